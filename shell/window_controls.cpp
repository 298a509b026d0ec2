// The window's controls: the menus, the boxes of settings, and the preferences
// they show and remember.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "shell/app_helper.h"
#include "shell/camera_offsets_box.h"
#include "shell/progress_sheet.h"
#include "shell/report_view.h"
#include "shell/trace_log.h"
#include "shell/window_controller.h"
#include "shell/window_paths.h"

namespace tandrel::shell {
namespace {

// Radio buttons for the choices of `group`, one per (id, text), in a row of
// `grid` from `column` on.
void add_radios(QGridLayout* grid, int row, int column, QButtonGroup* group,
                std::initializer_list<std::pair<int, QString>> choices, const QString& name,
                QLabel* label) {
  // The id is both the button's number in the group and the end of its object name, so id 2 with
  // name "pictureTimecode" gives "pictureTimecode2". Callers pass enum values as ids, because
  // read_controls casts checkedId() straight back to the enum. `column` is a copy, so the caller's
  // column does not move.
  for (const auto& [id, text] : choices) {
    auto* button = new QRadioButton(text);
    button->setObjectName(name + QString::number(id));
    if (label != nullptr && label->buddy() == nullptr) {
      label->setBuddy(button);  // its mnemonic goes to the first choice
    }
    group->addButton(button, id);
    grid->addWidget(button, row, column++);
  }
}

// Labels of radio rows are made without a buddy. The row's first radio button becomes the buddy
// later, once it exists, and so receives the label's mnemonic.
QLabel* row_label(const QString& text, QWidget* buddy = nullptr) {
  auto* label = new QLabel(text);
  if (buddy != nullptr) {
    label->setBuddy(buddy);
  }
  return label;
}

}  // namespace

// Has to run before build_project_box and build_sync_buttons: their buttons are connected to the
// actions made here, and the Sync Bins tooltip reads its action's shortcut.
void WindowController::build_actions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  open_action_ = file->addAction(tr("&Open\u2026"), this, [this] {
    // The dialog starts in the open file's folder. Cancel gives an empty path, and then nothing is
    // opened.
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Final Cut Pro XML"), QFileInfo(loaded_path_).absolutePath(), xml_filter());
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
  save_report_action_ = file->addAction(tr("Save &Report\u2026"), this, [this] { save_report(); });
  save_report_action_->setObjectName(QStringLiteral("saveReportAction"));
  build_pick_actions(file);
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
  // tabs_ and report_ are read when the action is triggered, not here, so the tabs may be built
  // after the menus. The report's tab comes to the front before its text takes the focus.
  show_report_action_ = sync->addAction(tr("Show &Report"), this, [this] {
    tabs_->setCurrentWidget(report_);
    report_->text_view().setFocus(Qt::ShortcutFocusReason);
  });
  show_report_action_->setShortcut(QKeySequence(tr("Ctrl+R")));
  sync->addSeparator();
  trace_action_ = sync->addAction(tr("Write Engine &Trace to a File\u2026"));
  trace_action_->setObjectName(QStringLiteral("traceAction"));
  trace_action_->setCheckable(true);
  trace_action_->setToolTip(tr("Append a running account of the engine\u2019s work to a log file"));
  // Connected to triggered and not to toggled: setChecked does not emit triggered, so set_trace
  // can correct the check mark without calling itself again. A click has already flipped the mark
  // by the time set_trace runs, which is why its early returns set it back.
  connect(trace_action_, &QAction::triggered, this, [this](bool on) { set_trace(on); });
}

QWidget* WindowController::build_project_box() {
  auto* box = new QGroupBox(tr("Project"));
  auto* grid = new QGridLayout(box);
  open_button_ = new QPushButton(tr("&Open\u2026"));
  open_button_->setObjectName(QStringLiteral("openButton"));
  open_button_->setToolTip(
      tr("Open a Final Cut Pro XML file (%1), or drop one on the window")
          .arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
  // The button triggers the menu action instead of having a handler of its own, so the menu, the
  // shortcut and the button all open a file in the same way.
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
  // The file name's column takes the spare width, while the count keeps at least 140 pixels even
  // when it is empty, so the name does not spread into its place.
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(2, 140);
  return box;
}

// The radio ids here are written as plain numbers, yet read_controls casts them to PictureTimecode
// and SoundTimecode and show_preferences looks buttons up by those enums' values. Changing an id
// or the order of an enum needs the same change on the other side. Only the sound row has an id 3.
QGroupBox* WindowController::build_timecode_box() {
  timecode_box_ = new QGroupBox(tr("Timecode to sync on"));
  timecode_box_->setObjectName(QStringLiteral("timecodeBox"));
  auto* grid = new QGridLayout(timecode_box_);
  picture_timecode_ = new QButtonGroup(this);
  sound_timecode_ = new QButtonGroup(this);
  QLabel* picture_label = row_label(tr("P&icture clips:"));
  grid->addWidget(picture_label, 0, 0);
  add_radios(grid, 0, 1, picture_timecode_,
             {{0, tr("Source TC")}, {1, tr("Aux TC 1")}, {2, tr("Aux TC 2")}},
             QStringLiteral("pictureTimecode"), picture_label);
  QLabel* sound_label = row_label(tr("Soun&d clips:"));
  grid->addWidget(sound_label, 1, 0);
  add_radios(grid, 1, 1, sound_timecode_,
             {{0, tr("Source TC")}, {1, tr("Aux TC 1")}, {2, tr("Aux TC 2")}, {3, tr("Sound TC")}},
             QStringLiteral("soundTimecode"), sound_label);
  offset_ = new QSpinBox;
  offset_->setObjectName(QStringLiteral("offsetAdjustment"));
  offset_->setRange(static_cast<int>(offset_frames_range().minimum),
                    static_cast<int>(offset_frames_range().maximum));
  offset_->setSuffix(tr(" frames"));
  offset_->setToolTip(
      tr("Slip every sound clip by this many frames before syncing (negative: "
         "earlier), when the recorder's timecode drifted"));
  grid->addWidget(row_label(tr("Slip sound b&y:"), offset_), 2, 0);
  grid->addWidget(offset_, 2, 1, 1, 2);
  grid->setColumnStretch(5, 1);
  const auto changed = [this] { timecode_choice_changed(); };
  // Moving from one radio button to another emits idToggled twice, once for the button going off
  // and once for the one going on. Only the second is acted on, so the catalogue is checked once
  // for each change, and checkedId() already gives the new choice.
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
  // The slip does not change which timecode is read, so it is only stored; it needs no check
  // against the catalogue as the two radio groups above do.
  connect(offset_, &QSpinBox::valueChanged, this, [this] { read_controls(); });
  return timecode_box_;
}

QGroupBox* WindowController::build_synced_clips_box() {
  auto* box = new QGroupBox(tr("Synced clips"));
  auto* grid = new QGridLayout(box);
  // `row` runs through the whole grid: the label takes the current row and the last widget of that
  // row moves it on. The three trim choices take rows 0 to 2, so the names row is 3, the "Synced"
  // box 4, the notes 5, the camera audio 6 and the new bins 7.
  int row = 0;

  trim_ = new QButtonGroup(this);
  QLabel* trim_label = row_label(tr("In and ou&t points:"));
  grid->addWidget(trim_label, row, 0, Qt::AlignTop);
  const std::initializer_list<std::pair<Trim, QString>> trims = {
      {Trim::common_duration, tr("Where picture and sound both run")},
      {Trim::no_trim, tr("None (the sound keeps its own)")},
      {Trim::full_duration, tr("At the head and tail of the picture")}};
  // add_radios puts its choices side by side; these texts are long, so each gets a row of its own
  // and the label stays beside the first. The ids are again the enum's values, as read_controls
  // expects.
  for (const auto& [trim, text] : trims) {
    auto* button = new QRadioButton(text);
    button->setObjectName(QStringLiteral("trim") + QString::number(static_cast<int>(trim)));
    if (trim_label->buddy() == nullptr) {
      trim_label->setBuddy(button);
    }
    trim_->addButton(button, static_cast<int>(trim));
    grid->addWidget(button, row++, 1, 1, 2);
  }

  name_after_ = new QButtonGroup(this);
  QLabel* name_label = row_label(tr("Name clips &after:"));
  grid->addWidget(name_label, row, 0);
  add_radios(grid, row++, 1, name_after_,
             {{static_cast<int>(TakeFrom::picture_clip), tr("Picture clip")},
              {static_cast<int>(TakeFrom::sound_clip), tr("Sound clip")}},
             QStringLiteral("nameAfter"), name_label);
  add_synced_ = new QCheckBox(tr("Add \u201cSynced\u201d to the end of clip na&mes"));
  add_synced_->setObjectName(QStringLiteral("addSynced"));
  grid->addWidget(add_synced_, row++, 1, 1, 2);

  log_notes_from_ = new QButtonGroup(this);
  QLabel* notes_label = row_label(tr("S&cene, take and notes from:"));
  grid->addWidget(notes_label, row, 0);
  add_radios(grid, row++, 1, log_notes_from_,
             {{static_cast<int>(TakeFrom::picture_clip), tr("Picture clip")},
              {static_cast<int>(TakeFrom::sound_clip), tr("Sound clip")}},
             QStringLiteral("logNotesFrom"), notes_label);

  keep_camera_audio_ = new QCheckBox(tr("&Keep the camera\u2019s scratch audio"));
  keep_camera_audio_->setObjectName(QStringLiteral("keepCameraAudio"));
  grid->addWidget(row_label(tr("Camera audio:"), keep_camera_audio_), row, 0);
  grid->addWidget(keep_camera_audio_, row++, 1, 1, 2);

  new_bins_ = new QButtonGroup(this);
  QLabel* bins_label = row_label(tr("Import as ne&w bins:"));
  grid->addWidget(bins_label, row, 0);
  add_radios(grid, row++, 1, new_bins_,
             {{static_cast<int>(NewBins::synced_clips), tr("Bins of synced clips")},
              {static_cast<int>(NewBins::all_clips), tr("All bins")}},
             QStringLiteral("newBins"), bins_label);
  grid->setColumnStretch(3, 1);

  // As with the timecodes, only the button going on counts, so one change reads and saves the
  // preferences once and not twice.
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
  make_multiclips_ = new QCheckBox(tr("&Group cameras that rolled together into multiclips"));
  make_multiclips_->setObjectName(QStringLiteral("makeMulticlips"));
  angles_ = new QSpinBox;
  angles_->setObjectName(QStringLiteral("multiclipAngles"));
  angles_->setRange(static_cast<int>(multiclip_angles_range().minimum),
                    static_cast<int>(multiclip_angles_range().maximum));
  grid->addWidget(make_multiclips_, 0, 0, 1, 3);
  grid->addWidget(row_label(tr("Angles &per multiclip:"), angles_), 1, 0);
  grid->addWidget(angles_, 1, 1);
  grid->setColumnStretch(2, 1);
  // The handler also enables or disables the angles box, because read_controls sets that from the
  // check mark.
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
  sequence_choice_ = new QComboBox;
  sequence_choice_->setObjectName(QStringLiteral("sequenceChoice"));
  sequence_choice_->setToolTip(tr("The sequence Sync Sequence gives the synced sound"));
  // With this policy the width comes from the 18 characters below and not from the longest
  // sequence name. A long name therefore cannot widen the settings column, which has no sideways
  // scroll bar.
  sequence_choice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  sequence_choice_->setMinimumContentsLength(18);
  auto* sequence_label = row_label(tr("Se&quence to sync:"), sequence_choice_);
  sequence_label->setObjectName(QStringLiteral("sequenceChoiceLabel"));
  grid->addWidget(sequence_label, 0, 0);
  grid->addWidget(sequence_choice_, 0, 1, 1, 2);
  grid->addWidget(row_label(tr("Camera a&udio tracks:"), camera_audio_tracks_), 1, 0);
  grid->addWidget(camera_audio_tracks_, 1, 1);
  grid->setColumnStretch(2, 1);
  connect(camera_audio_tracks_, &QSpinBox::valueChanged, this, [this] { read_controls(); });
  // activated is emitted only when the user picks an entry, so filling the list or setting its
  // index from code does not open the file again. The entry's data, not its visible text, is what
  // goes to choose_sequence.
  connect(sequence_choice_, &QComboBox::activated, this,
          [this](int index) { choose_sequence(sequence_choice_->itemData(index).toString()); });
  return box;
}

QGroupBox* WindowController::build_by_sound_box() {
  using pairloom::session::BySound;
  auto* box = new QGroupBox(tr("Sync by sound"));
  box->setObjectName(QStringLiteral("bySoundBox"));
  auto* grid = new QGridLayout(box);
  by_sound_ = new QComboBox;
  by_sound_->setObjectName(QStringLiteral("bySound"));
  // Each entry carries its BySound value as data. show_preferences finds the entry with findData
  // and read_controls reads currentData, so the entries can be reordered or reworded without
  // changing what is stored.
  by_sound_->addItem(tr("Off: timecode only"), static_cast<int>(BySound::off));
  by_sound_->addItem(tr("For clips timecode did not sync"),
                     static_cast<int>(BySound::after_timecode));
  by_sound_->addItem(tr("For every clip, timecode ignored"), static_cast<int>(BySound::only));
  by_sound_->setToolTip(
      tr("Matches the camera’s scratch audio against the sound files; multiclips are "
         "grouped by timecode, so they are not made with sync by sound"));
  sound_threshold_ = new QDoubleSpinBox;
  sound_threshold_->setObjectName(QStringLiteral("soundThreshold"));
  sound_threshold_->setRange(0.0, 1.0);
  sound_threshold_->setSingleStep(0.05);
  // The box rounds to two decimals, and read_controls stores what the box holds. A threshold of
  // 0.657 set from code is shown as 0.66, and becomes 0.66 in the preferences at the next change
  // of any control.
  sound_threshold_->setDecimals(2);
  sound_threshold_->setToolTip(tr("Below this confidence no match by sound is claimed"));
  media_roots_ = new QPlainTextEdit;
  media_roots_->setObjectName(QStringLiteral("mediaRoots"));
  // Tab leaves the field instead of typing a tab character, so the keyboard can still reach the
  // controls after it.
  media_roots_->setTabChangesFocus(true);
  media_roots_->setPlaceholderText(tr("/Volumes/Media=/mnt/media (one a line)"));
  media_roots_->setMaximumHeight(media_roots_->fontMetrics().lineSpacing() * 4);
  media_roots_->setToolTip(
      tr("Where the project’s media paths are on this machine: OLD=NEW, one a line"));
  media_roots_problem_ = new QLabel;
  media_roots_problem_->setObjectName(QStringLiteral("mediaRootsProblem"));
  media_roots_problem_->setWordWrap(true);
  grid->addWidget(row_label(tr("S&ync by sound:"), by_sound_), 0, 0);
  grid->addWidget(by_sound_, 0, 1, 1, 2);
  grid->addWidget(row_label(tr("Least c&onfidence:"), sound_threshold_), 1, 0);
  grid->addWidget(sound_threshold_, 1, 1);
  grid->addWidget(row_label(tr("Media &roots:"), media_roots_), 2, 0, Qt::AlignTop);
  grid->addWidget(media_roots_, 2, 1, 1, 2);
  grid->addWidget(media_roots_problem_, 3, 1, 1, 2);
  grid->setColumnStretch(2, 1);
  // Disabling the box disables everything in it, but the controls still exist and keep their
  // values. That matters because read_controls and show_preferences use them whether or not sync
  // by sound is available.
  if (!pairloom::session::sound_sync_available()) {
    box->setEnabled(false);
    box->setToolTip(tr("This build of Tandrel cannot sync by sound"));
  }
  // activated leaves out the setCurrentIndex in show_preferences, so showing preferences does not
  // open the file again. Only a pick by the user reaches by_sound_choice_changed.
  connect(by_sound_, &QComboBox::activated, this, [this] { by_sound_choice_changed(); });
  connect(sound_threshold_, &QDoubleSpinBox::valueChanged, this, [this] { read_controls(); });
  // textChanged comes with every keystroke, so a root still being typed is judged at once and may
  // be named as a problem until its line is complete.
  connect(media_roots_, &QPlainTextEdit::textChanged, this, [this] { read_controls(); });
  return box;
}

QGroupBox* WindowController::build_camera_offsets_box() {
  camera_offsets_ = new CameraOffsetsBox;
  connect(camera_offsets_, &CameraOffsetsBox::rulesEdited, this, [this] { read_controls(); });
  return camera_offsets_;
}

QWidget* WindowController::build_settings_column() {
  auto* settings = new QWidget;
  auto* boxes = new QVBoxLayout(settings);
  boxes->setContentsMargins(0, 0, 0, 0);
  // The boxes are all added before the scroll area's width is worked out below, since that width
  // comes from the column's size hint.
  boxes->addWidget(build_timecode_box());
  boxes->addWidget(build_camera_offsets_box());
  boxes->addWidget(build_synced_clips_box());
  boxes->addWidget(build_multiclips_box());
  boxes->addWidget(build_sequence_box());
  boxes->addWidget(build_by_sound_box());
  boxes->addStretch(1);
  // A short screen scrolls the settings; they never scroll sideways.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("settingsScroll"));
  scroll->setWidget(settings);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the horizontal bar switched off, anything too wide would be cut off. The minimum is
  // therefore the content's width plus that of a vertical bar: a hint of 400 and a bar of 15 give
  // 415, which still fits once the vertical bar appears.
  scroll->setMinimumWidth(settings->sizeHint().width() +
                          scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll, 1);
  // The sync buttons sit below the scroll area and not inside it, so they stay in view however far
  // the settings are scrolled.
  layout->addWidget(build_sync_buttons());
  return column;
}

// Needs build_actions to have run. Both buttons only trigger the menu's actions, so a sync starts
// by the same path from either place.
QWidget* WindowController::build_sync_buttons() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  sync_bins_button_ = new QPushButton(tr("Sync &Bins"));
  sync_bins_button_->setObjectName(QStringLiteral("syncBinsButton"));
  // Not a default button: in a main window Enter never presses one, and its
  // frame would look like the focus frame, which must show where Tab went.
  sync_bins_button_->setToolTip(
      tr("Sync every picture clip in the bins with its sound (%1)")
          .arg(sync_bins_action_->shortcut().toString(QKeySequence::NativeText)));
  connect(sync_bins_button_, &QPushButton::clicked, sync_bins_action_, &QAction::trigger);
  sync_sequence_button_ = new QPushButton(tr("Sync Seque&nce"));
  sync_sequence_button_->setObjectName(QStringLiteral("syncSequenceButton"));
  connect(sync_sequence_button_, &QPushButton::clicked, sync_sequence_action_, &QAction::trigger);
  layout->addStretch(1);
  layout->addWidget(sync_sequence_button_);
  layout->addWidget(sync_bins_button_);
  return row;
}

// Copies preferences_ into the controls. Every group's value needs a button with that id, because
// button() returns null for an unknown one. The flag is needed because the setters emit change
// signals: without it the first one would make read_controls copy the controls not yet updated
// over preferences_, and the values still to be shown would be lost.
void WindowController::show_preferences() {
  showing_preferences_ = true;
  const Preferences& p = preferences_;
  picture_timecode_->button(static_cast<int>(p.picture_timecode))->setChecked(true);
  sound_timecode_->button(static_cast<int>(p.sound_timecode))->setChecked(true);
  offset_->setValue(static_cast<int>(p.offset_frames));
  camera_offsets_->show_rules(p.offset_rules);
  trim_->button(static_cast<int>(p.trim))->setChecked(true);
  keep_camera_audio_->setChecked(p.keep_camera_audio);
  name_after_->button(static_cast<int>(p.name_after))->setChecked(true);
  add_synced_->setChecked(p.add_synced_to_names);
  log_notes_from_->button(static_cast<int>(p.log_notes_from))->setChecked(true);
  new_bins_->button(static_cast<int>(p.new_bins))->setChecked(true);
  make_multiclips_->setChecked(p.make_multiclips);
  angles_->setValue(static_cast<int>(p.multiclip_angles));
  // Set here as well as in read_controls, which returns early while the flag is on and so cannot
  // do it.
  angles_->setEnabled(p.make_multiclips);
  camera_audio_tracks_->setValue(static_cast<int>(p.camera_audio_tracks));
  by_sound_->setCurrentIndex(by_sound_->findData(static_cast<int>(p.by_sound)));
  sound_threshold_->setValue(p.sound_threshold);
  QStringList roots;
  for (const std::string& root : p.media_roots) {
    roots.push_back(QString::fromStdString(root));
  }
  // setPlainText moves the cursor to the start and drops the undo history, so the text is replaced
  // only when it differs from the stored roots. Empty lines are skipped in the comparison: two
  // roots with an empty line between them count as equal and stay as typed.
  if (media_roots_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts) != roots) {
    media_roots_->setPlainText(roots.join(QLatin1Char('\n')));
  }
  // From here the field holds just the stored roots, which had no problem, so an earlier message
  // no longer applies.
  media_roots_problem_->clear();
  make_multiclips_->setEnabled(p.by_sound == pairloom::session::BySound::off);
  showing_preferences_ = false;
}

// Reads every control whichever one changed, so one slot serves them all. Each radio group must
// have a checked button by now, since checkedId() is -1 without one; show_preferences sees to
// that.
void WindowController::read_controls() {
  if (showing_preferences_) {
    return;
  }
  Preferences& p = preferences_;
  p.picture_timecode = static_cast<PictureTimecode>(picture_timecode_->checkedId());
  p.sound_timecode = static_cast<SoundTimecode>(sound_timecode_->checkedId());
  p.offset_frames = offset_->value();
  p.offset_rules = camera_offsets_->read_rules();
  p.trim = static_cast<Trim>(trim_->checkedId());
  p.keep_camera_audio = keep_camera_audio_->isChecked();
  p.name_after = static_cast<TakeFrom>(name_after_->checkedId());
  p.add_synced_to_names = add_synced_->isChecked();
  p.log_notes_from = static_cast<TakeFrom>(log_notes_from_->checkedId());
  p.new_bins = static_cast<NewBins>(new_bins_->checkedId());
  p.make_multiclips = make_multiclips_->isChecked();
  p.multiclip_angles = angles_->value();
  p.camera_audio_tracks = camera_audio_tracks_->value();
  p.by_sound = static_cast<pairloom::session::BySound>(by_sound_->currentData().toInt());
  p.sound_threshold = sound_threshold_->value();
  // Fills media_roots in the same preferences, so it has to come before the save at the end.
  read_media_roots();
  angles_->setEnabled(p.make_multiclips);
  // Disabling the check box leaves its mark as it was. Turning sync by sound off again brings back
  // the earlier multiclip choice.
  make_multiclips_->setEnabled(p.by_sound == pairloom::session::BySound::off);
  save_preferences(*settings_, preferences_);
}

// One root a line; a line that is not one is named under the box and left
// out.
void WindowController::read_media_roots() {
  // The list is built afresh from the text each time, so a deleted or edited line leaves nothing
  // behind. Order and repeated lines are kept as typed.
  preferences_.media_roots.clear();
  QString problems;
  for (const QString& line : media_roots_->toPlainText().split(QLatin1Char('\n'))) {
    const std::string root = line.trimmed().toStdString();
    if (root.empty()) {
      continue;
    }
    if (const std::optional<std::string> problem = pairloom::session::media_root_problem(root)) {
      // Both texts go into a single arg call, which fills the places in one pass. With two calls,
      // a typed line that itself contains %2 would have the reason put inside it.
      problems += tr("\u201c%1\u201d is left out: %2\n")
                      .arg(line.trimmed(), QString::fromStdString(*problem));
    } else {
      preferences_.media_roots.push_back(root);
    }
  }
  // Trimming drops the line break after the last problem. With no problems the text is empty and
  // an earlier message disappears.
  media_roots_problem_->setText(problems.trimmed());
}

void WindowController::by_sound_choice_changed() {
  using pairloom::session::BySound;
  // Taken before read_controls, which overwrites the stored choice. Only the step between off and
  // on matters: going from "for clips timecode did not sync" to "for every clip" gives true both
  // times and opens nothing again. While an operation runs, the choice is just stored.
  const bool was_on = preferences_.by_sound != BySound::off;
  read_controls();
  const bool is_on = preferences_.by_sound != BySound::off;
  if (was_on == is_on || busy()) {
    return;
  }
  if (session_) {
    // Opened from the beginning, with no session handed on, and with the sequence asked for
    // before, so the user's choice of sequence survives.
    start_opening(loaded_path_, nullptr, sequence_asked_);
  } else if (refused_) {
    // The path is copied because refused_path_ is cleared before the opening starts. A refused
    // file is tried again only when no file is open.
    const QString path = refused_path_;
    refused_.reset();
    refused_path_.clear();
    start_opening(path, nullptr);
  }
}

void WindowController::set_preferences(const Preferences& preferences) {
  // Compared before preferences_ is overwritten. show_preferences holds back the controls'
  // signals, so a changed timecode would not be checked against the catalogue unless it is done by
  // hand below.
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
    // When the refused file is refused again, the controls keep the new choice and refused_ stays,
    // so the next choice is tried on the same file.
    if (const std::optional<pairloom::Refusal> refusal = refused_->choose_timecodes(asked)) {
      show_timecode_alert(*refusal);
      return;
    }
    pairloom::session::OpenOutcome opened;
    // The timecodes now fit, so the kept session is handed on as a finished opening and the file
    // need not be read again. refused_ and refused_path_ are both emptied before take_opened runs.
    opened.kind = pairloom::session::OpenKind::catalogued;
    opened.session = std::move(refused_);
    const QString path = std::exchange(refused_path_, QString());
    take_opened(path, std::move(opened));
    return;
  }
  // Nothing is checked when the session already uses these timecodes, for example after choosing
  // one and going back.
  if (session_ && session_->timecodes() != asked) {
    if (const std::optional<pairloom::Refusal> refusal = session_->choose_timecodes(asked)) {
      // read_controls has already saved the refused choice, so the preferences, the controls and
      // the stored settings are all put back from the session's own timecodes. show_preferences
      // holds back the signals, so this does not start another check.
      preferences_ = with_timecodes(preferences_, session_->timecodes());
      show_preferences();
      save_preferences(*settings_, preferences_);
      show_timecode_alert(*refusal);
    }
  }
}

bool WindowController::set_trace(bool on) {
  // Changes are made on a copy, and trace_ takes them only once the log is installed; a Cancel or
  // a file that cannot be opened does not replace the remembered path. Turning the trace off keeps
  // the path too, so it is proposed the next time.
  TracePreference wanted = trace_;
  wanted.enabled = on;
  if (on) {
    const QString proposed = trace_.path.isEmpty()
                                 ? QDir(save_folder()).filePath(QStringLiteral("tandrel-trace.log"))
                                 : trace_.path;
    wanted.path = choose_save_path(proposed, tr("Log files (*.log *.txt);;All files (*)"));
    if (wanted.path.isEmpty()) {
      // Back to the state in force, which may be on when the trace was already running.
      trace_action_->setChecked(trace_.enabled);
      return false;
    }
  }
  // An empty path turns the trace off. If the chosen file cannot be opened, the trace is stored as
  // off, while trace_ keeps its earlier path and not the one that failed.
  if (!install_trace_log(on ? wanted.path : QString())) {
    trace_action_->setChecked(false);
    trace_.enabled = false;
    save_trace_preference(*settings_, trace_);
    alert(tr("The trace cannot be written"),
          tr("\u201c%1\u201d cannot be opened for writing.").arg(wanted.path));
    return false;
  }
  trace_ = wanted;
  // Needed for callers other than the menu, since only a click on the action changes its mark by
  // itself.
  trace_action_->setChecked(on);
  save_trace_preference(*settings_, trace_);
  statusBar()->showMessage(
      on ? tr("The engine\u2019s trace is added to \u201c%1\u201d.").arg(wanted.path)
         : tr("The engine\u2019s trace is off."));
  return true;
}

// The remembered trace preference, in force from the start; a file that
// cannot be opened any more turns it off.
void WindowController::apply_trace_preference() {
  // Runs after build_actions, as it sets the action's mark. It does not save: when the file cannot
  // be opened, the trace is off for this run but the stored preference is left as it was.
  trace_ = load_trace_preference(*settings_);
  if (trace_.enabled && !install_trace_log(trace_.path)) {
    trace_.enabled = false;
    statusBar()->showMessage(
        tr("The trace file \u201c%1\u201d cannot be opened: the trace is off.").arg(trace_.path));
  } else if (!trace_.enabled) {
    install_trace_log(QString());
  }
  trace_action_->setChecked(trace_.enabled);
}

}  // namespace tandrel::shell
