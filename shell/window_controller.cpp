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
#include <QUrl>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "engine/sync_engine.h"
#include "shell/app_helper.h"
#include "shell/bin_sync_snapshot.h"
#include "shell/progress_sheet.h"
#include "shell/report_view.h"
#include "shell/sequence_sync.h"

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
  // The worker may still be inside an engine: stop it before the engines go.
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
  offset_->setRange(static_cast<int>(-max_offset_frames), static_cast<int>(max_offset_frames));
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
  angles_->setRange(static_cast<int>(min_multiclip_angles), static_cast<int>(max_multiclip_angles));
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
  camera_audio_tracks_->setRange(0, static_cast<int>(max_camera_audio_tracks));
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

// The engine takes the timecode choice when it catalogues a file: a new
// choice opens the file again (or the one refused for its timecodes).
void WindowController::timecode_choice_changed() {
  if (showing_preferences_) {
    return;
  }
  read_controls();
  if (busy()) {
    return;
  }
  const QString path = !retry_path_.isEmpty() ? retry_path_ : loaded_path_;
  if (!path.isEmpty()) {
    open_file(path);
  }
}

QString WindowController::count_text() const {
  return count_->text();
}

bool WindowController::open_file(const QString& path) {
  if (busy()) {
    return false;
  }
  candidate_ = std::make_unique<pairloom::SyncEngine>();
  pairloom::SyncEngine& engine = *candidate_;
  engine.gui_enabled = true;
  engine.host = host_.get();
  engine.input_bin_file_name = file_name_of(path).toStdString();
  apply_preferences(preferences_, engine);
  candidate_count_text_.clear();
  begin_operation(Operation::loading, tr("Opening \u201c%1\u201d\u2026").arg(file_name_of(path)),
                  true);
  app_set_badge_label(tr("Opening"));
  host_->start([&engine, file = native_path(path)] { engine.parse_bins_xml(file); }, true,
               [this, path](OperationOutcome outcome, const QString& failure) {
                 loading_finished(path, outcome, failure);
               });
  return true;
}

bool WindowController::sync_bins() {
  if (busy() || !engine_) {
    return false;
  }
  pairloom::SyncEngine& engine = *engine_;
  apply_preferences(preferences_, engine);
  begin_operation(Operation::syncing_bins, tr("Syncing the bins\u2026"), true);
  app_set_badge_label(tr("Syncing"));
  host_->start([&engine] { sync_bins_or_leave_unchanged(engine); }, true,
               [this](OperationOutcome outcome, const QString& failure) {
                 sync_finished(outcome, failure);
               });
  return true;
}

bool WindowController::sync_sequence() {
  if (busy() || !engine_ || !engine_->has_sequence_with_clips || !sequence_syncing_available()) {
    return false;
  }
  pairloom::SyncEngine& engine = *engine_;
  apply_preferences(preferences_, engine);
  // Sequence syncing edits the loaded document itself; it runs to its end.
  begin_operation(Operation::syncing_sequence, tr("Syncing the sequence\u2026"), false);
  app_set_badge_label(tr("Syncing"));
  host_->start([&engine] { shell::sync_sequence(engine); }, false,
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
  end_code_.reset();
  end_context_.reset();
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
  std::unique_ptr<pairloom::SyncEngine> loaded = std::move(candidate_);
  end_operation();
  const QString name = file_name_of(path);
  const QString still_open =
      engine_ ? tr(" \u201c%1\u201d is still open.").arg(file_name_of(loaded_path_)) : QString();
  if (outcome == OperationOutcome::completed && end_code_ == 1) {
    engine_ = std::move(loaded);
    loaded_path_ = path;
    loaded_count_text_ = candidate_count_text_;
    retry_path_.clear();
    report_->hide();
    show_loaded_file();
    statusBar()->showMessage(tr("Opened \u201c%1\u201d.").arg(name));
    return;
  }
  show_loaded_file();
  if (outcome == OperationOutcome::cancelled || end_code_ == -2) {
    statusBar()->showMessage(tr("Opening \u201c%1\u201d was cancelled.").arg(name) + still_open);
    return;
  }
  if (outcome == OperationOutcome::failed) {
    alert(tr("\u201c%1\u201d could not be opened").arg(name), failure);
  } else if (loaded && loaded->load_error) {
    alert(tr("\u201c%1\u201d could not be opened").arg(name),
          QString::fromStdString(loaded->load_error->message));
  } else if (loaded && loaded->refusal && loaded->refusal->suggests_preferences) {
    retry_path_ = path;
  }
  statusBar()->showMessage(tr("\u201c%1\u201d was not opened.").arg(name) + still_open);
}

void WindowController::sync_finished(OperationOutcome outcome, const QString& failure) {
  end_operation();
  if (outcome == OperationOutcome::cancelled) {
    statusBar()->showMessage(
        tr("Syncing was cancelled; \u201c%1\u201d is as it was.").arg(file_name_of(loaded_path_)));
    return;
  }
  if (outcome == OperationOutcome::failed) {
    alert(tr("Syncing stopped"), failure);
    return;
  }
  if (end_code_ == 2 && engine_->report) {
    const pairloom::SyncReport& report = *engine_->report;
    report_->show_report(file_name_of(loaded_path_), QString::fromStdString(report.message),
                         QString::fromStdString(report.text));
    statusBar()->showMessage(
        tr("Synced \u201c%1\u201d: save the synced project (%2).")
            .arg(file_name_of(loaded_path_),
                 save_project_action_->shortcut().toString(QKeySequence::NativeText)));
  }
  update_actions();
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
  const bool loaded = engine_ != nullptr;
  const bool has_sequence = loaded && engine_->has_sequence_with_clips;
  const bool has_result = loaded && engine_->new_xml.has_value();
  open_action_->setEnabled(idle);
  open_button_->setEnabled(idle);
  sync_bins_action_->setEnabled(idle && loaded);
  sync_bins_button_->setEnabled(idle && loaded);
  sync_sequence_action_->setVisible(has_sequence);
  sync_sequence_button_->setVisible(has_sequence);
  sync_sequence_action_->setEnabled(idle && has_sequence && sequence_syncing_available());
  sync_sequence_button_->setEnabled(sync_sequence_action_->isEnabled());
  sync_sequence_button_->setToolTip(
      sequence_syncing_available()
          ? tr("Replace the sequence's camera audio by the synced sound (%1)")
                .arg(sync_sequence_action_->shortcut().toString(QKeySequence::NativeText))
          : tr("Sequence syncing is not part of this build"));
  save_project_action_->setEnabled(idle && has_result);
  save_clip_log_action_->setEnabled(idle && has_result && engine_->report &&
                                    engine_->report->ale.has_value());
  show_report_action_->setEnabled(idle && loaded && engine_->report.has_value());
}

void WindowController::show_progress(const ProgressState& state) {
  sheet_->show_progress(state);
}

void WindowController::show_count_text(const QString& text) {
  candidate_count_text_ = text;
}

int WindowController::picture_timecode_tag() const {
  return picture_timecode_->checkedId();
}

int WindowController::sound_timecode_tag() const {
  return sound_timecode_->checkedId();
}

void WindowController::operation_ended(int code, const std::optional<QString>& context) {
  end_code_ = code;
  end_context_ = context;
  app_end_sheet(*sheet_);
}

void WindowController::show_timecode_alert(const QString& title, const QString& text,
                                           bool suggests_preferences, std::function<void()> done) {
  auto* box = new QMessageBox(QMessageBox::Warning, tr("Tandrel"), title, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("timecodeAlert"));
  box->setInformativeText(text);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* change = nullptr;
  if (suggests_preferences) {
    change = box->addButton(tr("Change Timecode Preferences"), QMessageBox::ActionRole);
    change->setObjectName(QStringLiteral("changeTimecodeButton"));
  }
  box->setDefaultButton(QMessageBox::Ok);
  connect(box, &QMessageBox::finished, this, [this, box, change, done = std::move(done)] {
    if (change != nullptr && box->clickedButton() == change) {
      // The picture or the sound choice, whichever the user reaches first.
      picture_timecode_->checkedButton()->setFocus(Qt::OtherFocusReason);
      statusBar()->showMessage(
          tr("Choose the timecode to sync on: the file opens again with the new choice."));
    }
    done();
  });
  box->open();
}

void WindowController::ask_uncollapsed_multiclips(const QString& message,
                                                  const QString& informative_text,
                                                  std::function<void(bool)> done) {
  auto* box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("multiclipAlert"));
  box->setIcon(QMessageBox::Information);
  box->setWindowTitle(tr("Tandrel"));
  box->setText(message);
  box->setInformativeText(informative_text);
  // One role for both keeps them in this order whatever the desktop's button
  // layout; Escape still means "Cancel".
  QPushButton* go_on = box->addButton(tr("Continue"), QMessageBox::AcceptRole);
  QPushButton* stop = box->addButton(tr("Cancel"), QMessageBox::AcceptRole);
  box->setDefaultButton(go_on);
  box->setEscapeButton(stop);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  connect(box, &QMessageBox::finished, this,
          [box, go_on, done = std::move(done)] { done(box->clickedButton() == go_on); });
  box->open();
}

bool WindowController::save_synced_project() {
  if (busy() || !engine_ || !engine_->new_xml) {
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
  if (const auto failure = engine_->save_xml_file(native_path(path), *engine_->new_xml)) {
    alert(tr("The synced project could not be saved"), QString::fromStdString(failure->message));
    return false;
  }
  statusBar()->showMessage(tr("Saved \u201c%1\u201d.").arg(file_name_of(path)));
  return true;
}

bool WindowController::save_clip_log() {
  if (busy() || !engine_ || !engine_->report || !engine_->report->ale) {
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
  const std::string& log = *engine_->report->ale;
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
