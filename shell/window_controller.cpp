#include "shell/window_controller.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "shell/app_helper.h"
#include "shell/progress_sheet.h"
#include "shell/report_view.h"

namespace tandrel::shell {
namespace {

const QString xml_filter = QObject::tr("Final Cut Pro XML (*.xml *.fcpxml *.xmeml);;All files (*)");

QString file_name_of(const QString& path) {
  return QFileInfo(path).fileName();
}

std::string native_path(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Radio buttons for the choices of `group`, one per (id, text), in a row of
// `grid` from `column` on.
void add_radios(QGridLayout* grid, int row, int column, QButtonGroup* group,
                std::initializer_list<std::pair<int, QString>> choices, const QString& name) {
  for (const auto& [id, text] : choices) {
    auto* button = new QRadioButton(text);
    button->setObjectName(name + QString::number(id));
    group->addButton(button, id);
    grid->addWidget(button, row, column++);
  }
}

QLabel* row_label(const QString& text, QWidget* buddy = nullptr) {
  auto* label = new QLabel(text);
  if (buddy != nullptr) {
    label->setBuddy(buddy);
  }
  return label;
}

}  // namespace

WindowController::WindowController(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings)), host_(std::make_unique<EngineHost>(*this)) {
  setObjectName(QStringLiteral("mainWindow"));
  preferences_ = load_preferences(*settings_);
  choose_save_path = [this](const QString& proposed, const QString& filter) {
    return choose_path_with_dialog(proposed, filter);
  };

  build_actions();
  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(build_timecode_box());
  left->addWidget(build_multiclips_box());
  left->addWidget(build_sequence_box());
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(build_synced_clips_box());
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  auto* layout = new QVBoxLayout(central);
  layout->addWidget(build_project_box());
  layout->addLayout(columns, 1);
  layout->addWidget(build_sync_buttons());
  setCentralWidget(central);

  sheet_ = new ProgressSheet(this);
  sheet_->set_cancel_handler([this] { cancel_operation(); });
  report_ = new ReportView(this, save_project_action_, save_clip_log_action_);

  setAcceptDrops(true);
  app_set_window_title(*this, tr("Tandrel"));
  statusBar()->showMessage(tr("Open a Final Cut Pro XML file of your dailies to begin."));
  show_preferences();
  show_loaded_file();
}

WindowController::~WindowController() {
  // The worker may still be inside a session: stop it before the sessions go.
  host_.reset();
}

void WindowController::build_actions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  open_action_ = file->addAction(tr("&Open\u2026"), this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Final Cut Pro XML"), QFileInfo(loaded_path_).absolutePath(), xml_filter);
    if (!path.isEmpty()) {
      open_file(path);
    }
  });
  open_action_->setObjectName(QStringLiteral("openAction"));
  open_action_->setShortcut(QKeySequence::Open);
  file->addSeparator();
  save_project_action_ =
      file->addAction(tr("&Save Synced Project\u2026"), this, [this] { save_synced_project(); });
  save_project_action_->setObjectName(QStringLiteral("saveProjectAction"));
  save_project_action_->setShortcut(QKeySequence::Save);
  save_clip_log_action_ =
      file->addAction(tr("Save Clip &Log\u2026"), this, [this] { save_clip_log(); });
  save_clip_log_action_->setObjectName(QStringLiteral("saveClipLogAction"));
  save_clip_log_action_->setShortcut(QKeySequence(tr("Ctrl+L")));
  file->addSeparator();
  quit_action_ = file->addAction(tr("&Quit"), this, [] { app_terminate(); });
  quit_action_->setShortcut(QKeySequence::Quit);

  QMenu* sync = menuBar()->addMenu(tr("&Sync"));
  sync_bins_action_ = sync->addAction(tr("Sync &Bins"), this, [this] { sync_bins(); });
  sync_bins_action_->setObjectName(QStringLiteral("syncBinsAction"));
  sync_bins_action_->setShortcut(QKeySequence(tr("Ctrl+B")));
  sync_sequence_action_ = sync->addAction(tr("Sync Se&quence"), this, [this] { sync_sequence(); });
  sync_sequence_action_->setObjectName(QStringLiteral("syncSequenceAction"));
  sync_sequence_action_->setShortcut(QKeySequence(tr("Ctrl+Shift+B")));
  sync->addSeparator();
  show_report_action_ = sync->addAction(tr("Show &Report"), this, [this] {
    report_->show();
    report_->raise();
  });
  show_report_action_->setShortcut(QKeySequence(tr("Ctrl+R")));
}

QWidget* WindowController::build_project_box() {
  auto* box = new QGroupBox(tr("Project"));
  auto* grid = new QGridLayout(box);
  open_button_ = new QPushButton(tr("Open\u2026"));
  open_button_->setObjectName(QStringLiteral("openButton"));
  open_button_->setToolTip(
      tr("Open a Final Cut Pro XML file (%1), or drop one on the window")
          .arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
  connect(open_button_, &QPushButton::clicked, open_action_, &QAction::trigger);
  file_name_ = new QLabel;
  file_name_->setObjectName(QStringLiteral("fileName"));
  QFont bold = file_name_->font();
  bold.setBold(true);
  file_name_->setFont(bold);
  file_name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("binClipSequenceCount"));
  count_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(open_button_, 0, 0, Qt::AlignTop);
  grid->addWidget(file_name_, 0, 1, Qt::AlignTop);
  grid->addWidget(count_, 0, 2, Qt::AlignTop);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(2, 140);
  return box;
}

QGroupBox* WindowController::build_timecode_box() {
  timecode_box_ = new QGroupBox(tr("Timecode to sync on"));
  timecode_box_->setObjectName(QStringLiteral("timecodeBox"));
  auto* grid = new QGridLayout(timecode_box_);
  picture_timecode_ = new QButtonGroup(this);
  sound_timecode_ = new QButtonGroup(this);
  grid->addWidget(row_label(tr("Picture clips:")), 0, 0);
  add_radios(grid, 0, 1, picture_timecode_,
             {{0, tr("Source TC")}, {1, tr("Aux TC 1")}, {2, tr("Aux TC 2")}},
             QStringLiteral("pictureTimecode"));
  grid->addWidget(row_label(tr("Sound clips:")), 1, 0);
  add_radios(grid, 1, 1, sound_timecode_,
             {{0, tr("Source TC")}, {1, tr("Aux TC 1")}, {2, tr("Aux TC 2")}, {3, tr("Sound TC")}},
             QStringLiteral("soundTimecode"));
  offset_ = new QSpinBox;
  offset_->setObjectName(QStringLiteral("offsetAdjustment"));
  offset_->setRange(static_cast<int>(offset_frames_range().minimum),
                    static_cast<int>(offset_frames_range().maximum));
  offset_->setSuffix(tr(" frames"));
  offset_->setToolTip(
      tr("Slip every sound clip by this many frames before syncing (negative: "
         "earlier), when the recorder's timecode drifted"));
  grid->addWidget(row_label(tr("Slip sound by:"), offset_), 2, 0);
  grid->addWidget(offset_, 2, 1, 1, 2);
  grid->setColumnStretch(5, 1);
  const auto changed = [this] { timecode_choice_changed(); };
  connect(picture_timecode_, &QButtonGroup::idToggled, this, [changed](int, bool on) {
    if (on) {
      changed();
    }
  });
  connect(sound_timecode_, &QButtonGroup::idToggled, this, [changed](int, bool on) {
    if (on) {
      changed();
    }
  });
  connect(offset_, &QSpinBox::valueChanged, this, [this] { read_controls(); });
  return timecode_box_;
}

QGroupBox* WindowController::build_synced_clips_box() {
  auto* box = new QGroupBox(tr("Synced clips"));
  auto* grid = new QGridLayout(box);
  int row = 0;

  trim_ = new QButtonGroup(this);
  grid->addWidget(row_label(tr("In and out points:")), row, 0, Qt::AlignTop);
  const std::initializer_list<std::pair<Trim, QString>> trims = {
      {Trim::common_duration, tr("Where picture and sound both run")},
      {Trim::no_trim, tr("None (the sound keeps its own)")},
      {Trim::full_duration, tr("At the head and tail of the picture")}};
  for (const auto& [trim, text] : trims) {
    auto* button = new QRadioButton(text);
    button->setObjectName(QStringLiteral("trim") + QString::number(static_cast<int>(trim)));
    trim_->addButton(button, static_cast<int>(trim));
    grid->addWidget(button, row++, 1, 1, 2);
  }

  name_after_ = new QButtonGroup(this);
  grid->addWidget(row_label(tr("Name clips after:")), row, 0);
  add_radios(grid, row++, 1, name_after_,
             {{static_cast<int>(TakeFrom::picture_clip), tr("Picture clip")},
              {static_cast<int>(TakeFrom::sound_clip), tr("Sound clip")}},
             QStringLiteral("nameAfter"));
  add_synced_ = new QCheckBox(tr("Add \u201cSynced\u201d to the end of clip names"));
  add_synced_->setObjectName(QStringLiteral("addSynced"));
  grid->addWidget(add_synced_, row++, 1, 1, 2);

  log_notes_from_ = new QButtonGroup(this);
  grid->addWidget(row_label(tr("Scene, take and notes from:")), row, 0);
  add_radios(grid, row++, 1, log_notes_from_,
             {{static_cast<int>(TakeFrom::picture_clip), tr("Picture clip")},
              {static_cast<int>(TakeFrom::sound_clip), tr("Sound clip")}},
             QStringLiteral("logNotesFrom"));

  keep_camera_audio_ = new QCheckBox(tr("Keep the camera's scratch audio"));
  keep_camera_audio_->setObjectName(QStringLiteral("keepCameraAudio"));
  grid->addWidget(row_label(tr("Camera audio:")), row, 0);
  grid->addWidget(keep_camera_audio_, row++, 1, 1, 2);

  new_bins_ = new QButtonGroup(this);
  grid->addWidget(row_label(tr("Import as new bins:")), row, 0);
  add_radios(grid, row++, 1, new_bins_,
             {{static_cast<int>(NewBins::synced_clips), tr("Bins of synced clips")},
              {static_cast<int>(NewBins::all_clips), tr("All bins")}},
             QStringLiteral("newBins"));
  grid->setColumnStretch(3, 1);

  for (QButtonGroup* group : {trim_, name_after_, log_notes_from_, new_bins_}) {
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
      if (on) {
        read_controls();
      }
    });
  }
  for (QCheckBox* check : {add_synced_, keep_camera_audio_}) {
    connect(check, &QCheckBox::toggled, this, [this] { read_controls(); });
  }
  return box;
}

QGroupBox* WindowController::build_multiclips_box() {
  auto* box = new QGroupBox(tr("Multiclips"));
  auto* grid = new QGridLayout(box);
  make_multiclips_ = new QCheckBox(tr("Group cameras that rolled together into multiclips"));
  make_multiclips_->setObjectName(QStringLiteral("makeMulticlips"));
  angles_ = new QSpinBox;
  angles_->setObjectName(QStringLiteral("multiclipAngles"));
  angles_->setRange(static_cast<int>(multiclip_angles_range().minimum),
                    static_cast<int>(multiclip_angles_range().maximum));
  grid->addWidget(make_multiclips_, 0, 0, 1, 3);
  grid->addWidget(row_label(tr("Angles per multiclip:"), angles_), 1, 0);
  grid->addWidget(angles_, 1, 1);
  grid->setColumnStretch(2, 1);
  connect(make_multiclips_, &QCheckBox::toggled, this, [this] { read_controls(); });
  connect(angles_, &QSpinBox::valueChanged, this, [this] { read_controls(); });
  return box;
}

QGroupBox* WindowController::build_sequence_box() {
  auto* box = new QGroupBox(tr("Sequence"));
  auto* grid = new QGridLayout(box);
  camera_audio_tracks_ = new QSpinBox;
  camera_audio_tracks_->setObjectName(QStringLiteral("cameraAudioTracks"));
  camera_audio_tracks_->setRange(static_cast<int>(camera_audio_tracks_range().minimum),
                                 static_cast<int>(camera_audio_tracks_range().maximum));
  camera_audio_tracks_->setToolTip(
      tr("How many audio tracks of the sequence carry camera audio, to be replaced by the synced "
         "sound"));
  grid->addWidget(row_label(tr("Camera audio tracks:"), camera_audio_tracks_), 0, 0);
  grid->addWidget(camera_audio_tracks_, 0, 1);
  grid->setColumnStretch(2, 1);
  connect(camera_audio_tracks_, &QSpinBox::valueChanged, this, [this] { read_controls(); });
  return box;
}

QWidget* WindowController::build_sync_buttons() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  sync_bins_button_ = new QPushButton(tr("Sync Bins"));
  sync_bins_button_->setObjectName(QStringLiteral("syncBinsButton"));
  sync_bins_button_->setDefault(true);
  sync_bins_button_->setToolTip(
      tr("Sync every picture clip in the bins with its sound (%1)")
          .arg(sync_bins_action_->shortcut().toString(QKeySequence::NativeText)));
  connect(sync_bins_button_, &QPushButton::clicked, sync_bins_action_, &QAction::trigger);
  sync_sequence_button_ = new QPushButton(tr("Sync Sequence"));
  sync_sequence_button_->setObjectName(QStringLiteral("syncSequenceButton"));
  connect(sync_sequence_button_, &QPushButton::clicked, sync_sequence_action_, &QAction::trigger);
  layout->addStretch(1);
  layout->addWidget(sync_sequence_button_);
  layout->addWidget(sync_bins_button_);
  return row;
}

void WindowController::show_preferences() {
  showing_preferences_ = true;
  const Preferences& p = preferences_;
  picture_timecode_->button(static_cast<int>(p.picture_timecode))->setChecked(true);
  sound_timecode_->button(static_cast<int>(p.sound_timecode))->setChecked(true);
  offset_->setValue(static_cast<int>(p.offset_frames));
  trim_->button(static_cast<int>(p.trim))->setChecked(true);
  keep_camera_audio_->setChecked(p.keep_camera_audio);
  name_after_->button(static_cast<int>(p.name_after))->setChecked(true);
  add_synced_->setChecked(p.add_synced_to_names);
  log_notes_from_->button(static_cast<int>(p.log_notes_from))->setChecked(true);
  new_bins_->button(static_cast<int>(p.new_bins))->setChecked(true);
  make_multiclips_->setChecked(p.make_multiclips);
  angles_->setValue(static_cast<int>(p.multiclip_angles));
  angles_->setEnabled(p.make_multiclips);
  camera_audio_tracks_->setValue(static_cast<int>(p.camera_audio_tracks));
  showing_preferences_ = false;
}

void WindowController::read_controls() {
  if (showing_preferences_) {
    return;
  }
  Preferences& p = preferences_;
  p.picture_timecode = static_cast<PictureTimecode>(picture_timecode_->checkedId());
  p.sound_timecode = static_cast<SoundTimecode>(sound_timecode_->checkedId());
  p.offset_frames = offset_->value();
  p.trim = static_cast<Trim>(trim_->checkedId());
  p.keep_camera_audio = keep_camera_audio_->isChecked();
  p.name_after = static_cast<TakeFrom>(name_after_->checkedId());
  p.add_synced_to_names = add_synced_->isChecked();
  p.log_notes_from = static_cast<TakeFrom>(log_notes_from_->checkedId());
  p.new_bins = static_cast<NewBins>(new_bins_->checkedId());
  p.make_multiclips = make_multiclips_->isChecked();
  p.multiclip_angles = angles_->value();
  p.camera_audio_tracks = camera_audio_tracks_->value();
  angles_->setEnabled(p.make_multiclips);
  save_preferences(*settings_, preferences_);
}

void WindowController::set_preferences(const Preferences& preferences) {
  const bool timecodes_changed = preferences.picture_timecode != preferences_.picture_timecode ||
                                 preferences.sound_timecode != preferences_.sound_timecode;
  preferences_ = preferences;
  show_preferences();
  save_preferences(*settings_, preferences_);
  if (timecodes_changed) {
    timecode_choice_changed();
  }
}

// A new timecode choice is checked against the open file's catalogue (or the
// file refused for its timecodes) at once. A refusal is shown, and the
// controls go back to the choice in force.
void WindowController::timecode_choice_changed() {
  if (showing_preferences_) {
    return;
  }
  read_controls();
  if (busy()) {
    return;
  }
  const pairloom::session::TimecodeSettings asked = timecode_settings_of(preferences_);
  if (refused_) {
    if (const std::optional<pairloom::Refusal> refusal = refused_->choose_timecodes(asked)) {
      show_timecode_alert(*refusal);
      return;
    }
    pairloom::session::OpenOutcome opened;
    opened.kind = pairloom::session::OpenKind::catalogued;
    opened.session = std::move(refused_);
    const QString path = std::exchange(refused_path_, QString());
    take_opened(path, std::move(opened));
    return;
  }
  if (session_ && session_->timecodes() != asked) {
    if (const std::optional<pairloom::Refusal> refusal = session_->choose_timecodes(asked)) {
      preferences_ = with_timecodes(preferences_, session_->timecodes());
      show_preferences();
      save_preferences(*settings_, preferences_);
      show_timecode_alert(*refusal);
    }
  }
}

QString WindowController::count_text() const {
  return count_->text();
}

bool WindowController::open_file(const QString& path) {
  if (busy()) {
    return false;
  }
  start_opening(path, nullptr);
  return true;
}

void WindowController::start_opening(const QString& path,
                                     std::unique_ptr<pairloom::session::Session> held) {
  candidate_count_text_.clear();
  opening_.reset();
  continuing_ = std::move(held);
  begin_operation(Operation::loading, tr("Opening \u201c%1\u201d\u2026").arg(file_name_of(path)),
                  true);
  app_set_badge_label(tr("Opening"));
  pairloom::session::OpeningSettings opening;
  opening.timecodes = timecode_settings_of(preferences_);
  opening.shown_name = file_name_of(path).toStdString();
  host_->start(
      [this, file = native_path(path), opening] {
        if (continuing_) {
          opening_ = pairloom::session::continue_opening(std::move(continuing_), *host_);
        } else {
          opening_ = pairloom::session::open(file, opening, *host_);
        }
      },
      true,
      [this, path](OperationOutcome outcome, const QString& failure) {
        loading_finished(path, outcome, failure);
      });
}

bool WindowController::sync_bins() {
  return start_sync(Operation::syncing_bins);
}

bool WindowController::sync_sequence() {
  return start_sync(Operation::syncing_sequence);
}

// The run works on copies: the session stays as it was, whatever the run's end.
bool WindowController::start_sync(Operation operation) {
  const bool sequence = operation == Operation::syncing_sequence;
  if (busy() || !session_ || (sequence && !session_->has_sequence())) {
    return false;
  }
  running_.reset();
  pairloom::session::SyncSettings settings = sync_settings_of(preferences_);
  settings.timecodes = session_->timecodes();
  begin_operation(operation,
                  sequence ? tr("Syncing the sequence\u2026") : tr("Syncing the bins\u2026"), true);
  app_set_badge_label(tr("Syncing"));
  const pairloom::session::Session& session = *session_;
  host_->start(
      [this, &session, settings, operation] {
        if (operation == Operation::syncing_sequence) {
          if (auto run = session.sync_sequence(settings, *host_)) {
            running_.emplace(RunResult{operation, run->settings, std::move(run->report),
                                       std::move(run->project), std::move(run->findings)});
          }
          return;
        }
        pairloom::session::BinSyncResult run = session.sync_bins(settings, *host_);
        running_.emplace(RunResult{operation, run.settings, std::move(run.report),
                                   std::move(run.project), std::move(run.findings)});
      },
      true,
      [this](OperationOutcome outcome, const QString& failure) {
        sync_finished(outcome, failure);
      });
  return true;
}

void WindowController::cancel_operation() {
  if (busy()) {
    host_->request_cancel();
  }
}

void WindowController::begin_operation(Operation operation, const QString& message,
                                       bool cancellable) {
  operation_ = operation;
  sheet_->begin(message, cancellable);
  app_begin_sheet(*sheet_, *this);
  update_actions();
}

void WindowController::end_operation() {
  operation_ = Operation::none;
  app_end_sheet(*sheet_);
  app_set_badge_label(QString());
  update_actions();
  if (close_when_idle_) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void WindowController::loading_finished(const QString& path, OperationOutcome outcome,
                                        const QString& failure) {
  std::optional<pairloom::session::OpenOutcome> opened = std::move(opening_);
  opening_.reset();
  continuing_.reset();
  end_operation();
  const QString name = file_name_of(path);
  const QString still_open =
      session_ ? tr(" \u201c%1\u201d is still open.").arg(file_name_of(loaded_path_)) : QString();
  using pairloom::session::OpenKind;
  if (outcome == OperationOutcome::completed && opened) {
    switch (opened->kind) {
      case OpenKind::catalogued:
        take_opened(path, std::move(*opened));
        return;
      case OpenKind::uncollapsed_multiclips:
        ask_uncollapsed_multiclips(path, std::move(*opened));
        return;
      case OpenKind::refused:
        if (opened->refusal) {
          if (opened->refusal->suggests_preferences) {
            refused_ = std::move(opened->session);
            refused_path_ = path;
          }
          show_timecode_alert(*opened->refusal);
        }
        break;
      case OpenKind::unreadable:
        alert(tr("\u201c%1\u201d could not be opened").arg(name),
              opened->error ? QString::fromStdString(opened->error->message) : QString());
        break;
    }
  } else if (outcome == OperationOutcome::cancelled) {
    show_loaded_file();
    statusBar()->showMessage(tr("Opening \u201c%1\u201d was cancelled.").arg(name) + still_open);
    return;
  } else if (outcome == OperationOutcome::failed) {
    alert(tr("\u201c%1\u201d could not be opened").arg(name), failure);
  }
  show_loaded_file();
  statusBar()->showMessage(tr("\u201c%1\u201d was not opened.").arg(name) + still_open);
}

void WindowController::take_opened(const QString& path, pairloom::session::OpenOutcome opened) {
  session_ = std::move(opened.session);
  refused_.reset();
  refused_path_.clear();
  result_.reset();
  loaded_path_ = path;
  loaded_count_text_ = QString::fromStdString(session_->summary().count_text);
  report_->hide();
  show_loaded_file();
  QString said = tr("Opened \u201c%1\u201d.").arg(file_name_of(path));
  if (const std::optional<std::string> warning = session_->ends_early_warning()) {
    said += QStringLiteral(" ") + QString::fromStdString(*warning).trimmed();
  }
  statusBar()->showMessage(said);
}

void WindowController::ask_uncollapsed_multiclips(const QString& path,
                                                  pairloom::session::OpenOutcome opened) {
  auto* box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("multiclipAlert"));
  box->setIcon(QMessageBox::Information);
  box->setWindowTitle(tr("Tandrel"));
  box->setText(QString::fromStdString(opened.multiclip_title));
  box->setInformativeText(QString::fromStdString(opened.multiclip_text));
  // One role for both keeps them in this order whatever the desktop's button
  // layout; Escape still means "Cancel".
  QPushButton* go_on = box->addButton(tr("Continue"), QMessageBox::AcceptRole);
  QPushButton* stop = box->addButton(tr("Cancel"), QMessageBox::AcceptRole);
  box->setDefaultButton(go_on);
  box->setEscapeButton(stop);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  continuing_ = std::move(opened.session);
  connect(box, &QMessageBox::finished, this, [this, box, go_on, path] {
    std::unique_ptr<pairloom::session::Session> held = std::move(continuing_);
    if (box->clickedButton() == go_on && held && !busy()) {
      start_opening(path, std::move(held));
      return;
    }
    show_loaded_file();
    const QString still_open =
        session_ ? tr(" \u201c%1\u201d is still open.").arg(file_name_of(loaded_path_)) : QString();
    statusBar()->showMessage(tr("Opening \u201c%1\u201d was cancelled.").arg(file_name_of(path)) +
                             still_open);
  });
  box->open();
}

void WindowController::sync_finished(OperationOutcome outcome, const QString& failure) {
  std::optional<RunResult> run = std::move(running_);
  running_.reset();
  const bool save_after = std::exchange(save_when_synced_, false);
  end_operation();
  if (outcome == OperationOutcome::cancelled) {
    statusBar()->showMessage(
        tr("Syncing was cancelled; \u201c%1\u201d is as it was.").arg(file_name_of(loaded_path_)));
    return;
  }
  if (outcome == OperationOutcome::failed || !run) {
    alert(tr("Syncing stopped"), failure);
    return;
  }
  result_ = std::move(run);
  const pairloom::SyncReport& report = result_->report;
  report_->show_report(file_name_of(loaded_path_), QString::fromStdString(report.message),
                       QString::fromStdString(report.text));
  statusBar()->showMessage(
      tr("Synced \u201c%1\u201d: save the synced project (%2).")
          .arg(file_name_of(loaded_path_),
               save_project_action_->shortcut().toString(QKeySequence::NativeText)));
  update_actions();
  if (save_after) {
    save_synced_project();
  }
}

const pairloom::SyncReport* WindowController::result_report() const {
  return result_ ? &result_->report : nullptr;
}

std::optional<pairloom::session::SyncSettings> WindowController::result_settings() const {
  if (!result_) {
    return std::nullopt;
  }
  return result_->settings;
}

// The result was made with the settings the controls show: those a run of its
// kind reads.
bool WindowController::result_is_current() const {
  if (!result_ || !session_) {
    return false;
  }
  pairloom::session::SyncSettings now = sync_settings_of(preferences_);
  now.timecodes = session_->timecodes();
  pairloom::session::SyncSettings made = result_->settings;
  if (result_->kind == Operation::syncing_sequence) {
    return now.timecodes == made.timecodes && now.offset_frames == made.offset_frames &&
           now.camera_audio_tracks == made.camera_audio_tracks;
  }
  made.camera_audio_tracks = now.camera_audio_tracks;
  return now == made;
}

// "Sync Again and Save": the same kind of run with the current settings, then
// the save dialog. False, syncing nothing, when the user cancels.
bool WindowController::ask_to_sync_again() {
  auto* box = new QMessageBox(QMessageBox::Question, tr("Tandrel"),
                              tr("Sync again with the current settings and save?"),
                              QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("syncAgainAlert"));
  box->setInformativeText(
      tr("A setting changed after the last sync; the synced project was made with the "
         "settings before."));
  QPushButton* again = box->addButton(tr("Sync and Save"), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(again);
  box->setEscapeButton(cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  const Operation kind = result_->kind;
  connect(box, &QMessageBox::finished, this, [this, box, again, kind] {
    if (box->clickedButton() == again && start_sync(kind)) {
      save_when_synced_ = true;
    }
  });
  box->open();
  return false;
}

void WindowController::show_loaded_file() {
  if (loaded_path_.isEmpty()) {
    file_name_->setText(
        tr("No file open: choose Open\u2026 or drop a Final Cut Pro XML file "
           "of your dailies on this window."));
    count_->clear();
  } else {
    file_name_->setText(file_name_of(loaded_path_));
    file_name_->setToolTip(QFileInfo(loaded_path_).absoluteFilePath());
    count_->setText(loaded_count_text_);
  }
  app_set_window_title(*this, loaded_path_.isEmpty()
                                  ? tr("Tandrel")
                                  : tr("%1 \u2014 Tandrel").arg(file_name_of(loaded_path_)));
  update_actions();
}

void WindowController::update_actions() {
  const bool idle = operation_ == Operation::none && !busy();
  const bool loaded = session_ != nullptr;
  const bool has_sequence = loaded && session_->has_sequence();
  const bool has_result = loaded && result_.has_value();
  open_action_->setEnabled(idle);
  open_button_->setEnabled(idle);
  sync_bins_action_->setEnabled(idle && loaded);
  sync_bins_button_->setEnabled(idle && loaded);
  sync_sequence_action_->setVisible(has_sequence);
  sync_sequence_button_->setVisible(has_sequence);
  sync_sequence_action_->setEnabled(idle && has_sequence);
  sync_sequence_button_->setEnabled(sync_sequence_action_->isEnabled());
  sync_sequence_button_->setToolTip(
      tr("Replace the sequence's camera audio by the synced sound (%1)")
          .arg(sync_sequence_action_->shortcut().toString(QKeySequence::NativeText)));
  save_project_action_->setEnabled(idle && has_result);
  save_clip_log_action_->setEnabled(idle && has_result && result_->report.ale.has_value());
  show_report_action_->setEnabled(idle && has_result);
}

void WindowController::show_progress(const ProgressState& state) {
  sheet_->show_progress(state);
}

void WindowController::show_count_text(const QString& text) {
  candidate_count_text_ = text;
}

void WindowController::show_timecode_alert(const pairloom::Refusal& refusal) {
  auto* box = new QMessageBox(QMessageBox::Warning, tr("Tandrel"),
                              QString::fromStdString(refusal.title), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("timecodeAlert"));
  box->setInformativeText(QString::fromStdString(refusal.text));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* change = nullptr;
  if (refusal.suggests_preferences) {
    change = box->addButton(tr("Change Timecode Preferences"), QMessageBox::ActionRole);
    change->setObjectName(QStringLiteral("changeTimecodeButton"));
  }
  box->setDefaultButton(QMessageBox::Ok);
  connect(box, &QMessageBox::finished, this, [this, box, change] {
    if (change != nullptr && box->clickedButton() == change) {
      // The picture or the sound choice, whichever the user reaches first.
      picture_timecode_->checkedButton()->setFocus(Qt::OtherFocusReason);
      statusBar()->showMessage(
          tr("Choose the timecode to sync on: the file is checked again with the new choice."));
    }
  });
  box->open();
}

bool WindowController::save_synced_project() {
  if (busy() || !session_ || !result_) {
    return false;
  }
  if (!result_is_current()) {
    return ask_to_sync_again();
  }
  if (!result_passed_check()) {
    return false;
  }
  const QFileInfo input(loaded_path_);
  const QString suffix = input.suffix().isEmpty() ? QString() : "." + input.suffix();
  const QString proposed =
      input.absoluteDir().filePath(input.completeBaseName() + tr(" Synced") + suffix);
  const QString path = choose_save_path(proposed, xml_filter);
  if (path.isEmpty()) {
    return false;
  }
  if (names_the_input(path)) {
    return false;
  }
  if (const auto failure = result_->project.save_to(native_path(path))) {
    alert(tr("The synced project could not be saved"), QString::fromStdString(failure->message));
    return false;
  }
  statusBar()->showMessage(tr("Saved \u201c%1\u201d.").arg(file_name_of(path)));
  return true;
}

bool WindowController::result_passed_check() {
  if (result_->findings.empty()) {
    return true;
  }
  // As many lines as an alert can show; the count says how many more.
  constexpr std::size_t shown = 10;
  QStringList lines;
  for (std::size_t i = 0; i < result_->findings.size() && i < shown; ++i) {
    lines << QString::fromStdString(pairloom::proof::finding_line(result_->findings[i]));
  }
  if (result_->findings.size() > shown) {
    lines << tr("and %1 more").arg(result_->findings.size() - shown);
  }
  alert(tr("The synced project failed its check and was not saved"),
        tr("This is a fault of Tandrel, not of your file; please report it with the file. "
           "What the check found:\n%1")
            .arg(lines.join(QLatin1Char('\n'))));
  return false;
}

bool WindowController::save_clip_log() {
  if (busy() || !result_ || !result_->report.ale) {
    return false;
  }
  if (!result_passed_check()) {
    return false;
  }
  const QFileInfo input(loaded_path_);
  const QString proposed = input.absoluteDir().filePath(input.completeBaseName() + ".ale");
  const QString path = choose_save_path(proposed, tr("Avid Log Exchange (*.ale);;All files (*)"));
  if (path.isEmpty()) {
    return false;
  }
  if (names_the_input(path)) {
    return false;
  }
  QSaveFile file(path);
  const std::string& log = *result_->report.ale;
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(log.data(), static_cast<qint64>(log.size())) != static_cast<qint64>(log.size()) ||
      !file.commit()) {
    alert(tr("The clip log could not be saved"),
          tr("Cannot write %1: %2").arg(path, file.errorString()));
    return false;
  }
  statusBar()->showMessage(tr("Saved \u201c%1\u201d.").arg(file_name_of(path)));
  return true;
}

bool WindowController::names_the_input(const QString& path) {
  const QFileInfo chosen(path);
  const QFileInfo input(loaded_path_);
  if (chosen.absoluteFilePath() != input.absoluteFilePath() &&
      (!chosen.exists() || chosen.canonicalFilePath() != input.canonicalFilePath())) {
    return false;
  }
  alert(tr("Choose another name"),
        tr("Tandrel never changes the file it opened; save to a new file."));
  return true;
}

QString WindowController::choose_path_with_dialog(const QString& proposed, const QString& filter) {
  return QFileDialog::getSaveFileName(this, tr("Save"), proposed, filter);
}

void WindowController::alert(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Critical, tr("Tandrel"), title, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("errorAlert"));
  box->setInformativeText(text);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

void WindowController::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!busy() && urls.size() == 1 && urls.front().isLocalFile()) {
    event->acceptProposedAction();
  }
}

void WindowController::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.front().isLocalFile() && open_file(urls.front().toLocalFile())) {
    event->acceptProposedAction();
  }
}

void WindowController::closeEvent(QCloseEvent* event) {
  // An operation in flight is asked to stop; the window closes once it has.
  if (busy()) {
    cancel_operation();
    close_when_idle_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tandrel::shell
