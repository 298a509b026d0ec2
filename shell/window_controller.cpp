/*
 * Takes the main window through its two kinds of background work, opening a file and syncing it,
 * and puts the outcome on screen. A start method empties the slot for the outcome, calls
 * begin_operation and hands a job to host_. The job fills opening_ or running_, and its end
 * handler moves that into session_ or result_. The members a job uses are shared without a lock
 * here, so the starts are refused while busy() holds. A replaced file or result goes to retire,
 * which destroys it on another thread.
 */
#include "shell/window_controller.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <tuple>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>

#include "shell/app_helper.h"
#include "shell/progress_sheet.h"
#include "shell/report_view.h"
#include "shell/results_view.h"
#include "shell/window_paths.h"

namespace tandrel::shell {
namespace {

// Hands the memory freed by a replaced file back to the system, which the
// allocator keeps for the process otherwise.
void give_memory_back() {
#ifdef __GLIBC__
  // The argument is the slack to leave at the top of the heap, so zero asks for as much as
  // possible to be returned.
  malloc_trim(0);
#endif
}

}  // namespace

// The order matters: the closing calls fill in widgets and end in update_actions, which
// dereferences the actions, the buttons and the sequence choice. They must therefore come after
// build_actions and the build methods, and the preferences must be loaded before show_preferences
// displays them.
WindowController::WindowController(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings)), host_(std::make_unique<WorkerHost>(*this)) {
  setObjectName(QStringLiteral("mainWindow"));
  preferences_ = load_preferences(*settings_);
  choose_save_path = [this](const QString& proposed, const QString& filter) {
    return choose_path_with_dialog(proposed, filter);
  };

  build_actions();
  // Built in reading order, which is the keyboard's order: the file, the
  // settings and the sync buttons under them, then the results.
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(build_project_box());
  auto* columns = new QHBoxLayout;
  // Stretch 0 here against 1 for the tabs gives the extra width of a wider window to the results.
  columns->addWidget(build_settings_column(), 0);
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("resultTabs"));
  // Created without a parent: addTab takes ownership of both views, and they are destroyed with
  // the window's widget tree.
  results_ = new ResultsView;
  report_ = new ReportView;
  report_->save_requested = [this] { save_report(); };
  results_->on_pick = [this](std::size_t picture, const std::string& sound) {
    pick_sound(picture, sound);
  };
  // The two tabs need different mnemonics, hence R for one and E for the other, although both
  // names begin with R.
  tabs_->addTab(results_, tr("&Results"));
  tabs_->addTab(report_, tr("R&eport"));
  columns->addWidget(tabs_, 1);
  layout->addLayout(columns, 1);
  setCentralWidget(central);

  sheet_ = new ProgressSheet(this);
  // Cancelling in the sheet passes on a request and no more. The sheet stays up until the
  // operation's end handler reaches end_operation.
  sheet_->set_cancel_handler([this] { cancel_operation(); });

  setAcceptDrops(true);
  app_set_window_title(*this, QString());
  statusBar()->showMessage(tr("Open a Final Cut Pro XML file of your dailies to begin."));
  show_preferences();
  show_loaded_file();
  apply_trace_preference();
}

WindowController::~WindowController() {
  // The worker may still be inside a session: stop it before the sessions go.
  host_.reset();
  // Destroying a std::thread that is still joinable terminates the program, so the retiring
  // threads are waited for here.
  finish_retiring();
}

QString WindowController::count_text() const {
  return count_->text();
}

// True means that the opening has begun, not that it succeeded: loading_finished learns the
// outcome later. Until take_opened runs, the file open before stays in place with its result.
bool WindowController::open_file(const QString& path) {
  if (busy()) {
    return false;
  }
  start_opening(path, nullptr);
  return true;
}

// With `held` null the job reads the file at `path`. Otherwise it carries on with that session
// after the user chose Continue in the multiclip question, and the settings gathered here are not
// used.
void WindowController::start_opening(const QString& path,
                                     std::unique_ptr<pairloom::session::Session> held,
                                     const QString& sequence) {
  candidate_count_text_.clear();
  opening_sequence_ = sequence;
  opening_.reset();
  // The held session travels in a member, not in the job's captures, and the job moves it on from
  // there. loading_finished resets the member in case the job never got that far.
  continuing_ = std::move(held);
  begin_operation(Operation::loading, tr("Opening \u201c%1\u201d\u2026").arg(file_name_of(path)),
                  true);
  app_set_badge_label(tr("Opening"));
  pairloom::session::OpeningSettings opening;
  opening.timecodes = timecode_settings_of(preferences_);
  opening.shown_name = file_name_of(path).toStdString();
  opening.sequence = sequence.toStdString();
  opening.by_sound = preferences_.by_sound;
  // The job captures its path and settings by value because this method returns while the job is
  // still to run. opening_, continuing_ and opened_catalogue_ belong to the job until its end
  // handler is called.
  host_->start(
      [this, file = native_path(path), opening] {
        if (continuing_) {
          opening_ = pairloom::session::continue_opening(std::move(continuing_), *host_);
        } else {
          opening_ = pairloom::session::open(file, opening, *host_);
        }
        // What the window shows of a big file takes a while to gather: here.
        if (opening_->session) {
          // Gathered on the worker so that take_opened has only to move it into the widgets. An
          // outcome without a session, such as an unreadable file, has nothing to gather.
          opened_catalogue_ =
              OpenedCatalogue{opening_->session->summary(), opening_->session->named_sequences()};
        }
      },
      true,
      [this, path](OperationEnd outcome, const QString& failure) {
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
  // A sync needs an open file, and a sequence sync also needs a sequence in it. The tests run left
  // to right, so session_ is not dereferenced when null.
  if (busy() || !session_ || (sequence && !session_->has_sequence())) {
    return false;
  }
  // Emptied first, so that a run which yields nothing cannot be mistaken for a success with the
  // previous run's outcome.
  running_.reset();
  pairloom::session::SyncSettings settings = sync_settings_of(preferences_);
  // The session's own timecode settings replace those from the preferences, which may have been
  // changed since the file was opened.
  settings.timecodes = session_->timecodes();
  settings.picks = picks_;
  begin_operation(operation,
                  sequence ? tr("Syncing the sequence\u2026") : tr("Syncing the bins\u2026"), true);
  app_set_badge_label(tr("Syncing"));
  // The job keeps a reference, not a copy, so session_ must not be replaced while it runs. The
  // busy() tests before each opening uphold that.
  const pairloom::session::Session& session = *session_;
  host_->start(
      [this, &session, settings, operation] {
        if (operation == Operation::syncing_sequence) {
          // When the engine gives no run, running_ stays empty and sync_finished raises the alert
          // even though the job itself completed.
          if (auto run = session.sync_sequence(settings, *host_)) {
            std::vector<ResultRow> rows;
            rows.reserve(run->clipitems.size());
            for (pairloom::session::ClipitemOutcome& clipitem : run->clipitems) {
              rows.push_back(row_of(std::move(clipitem)));
            }
            // Copied out before the next statement moves the report away. The bin branch below
            // keeps the same order.
            QString text = QString::fromStdString(run->report.text);
            running_.emplace(RunResult{operation, run->settings, std::move(run->report),
                                       std::move(run->project), std::move(run->findings),
                                       std::move(rows), std::move(text)});
          }
          return;
        }
        pairloom::session::BinSyncResult run = session.sync_bins(settings, *host_);
        std::vector<ResultRow> rows;
        rows.reserve(run.clips.size());
        for (pairloom::session::ClipOutcome& clip : run.clips) {
          // Looked up before the clip is moved into its row, since it needs the clip's picture
          // position.
          const auto timebase =
              session.picture_timebase(clip.picture, run.settings.timecodes.picture);
          rows.push_back(ResultRow{std::move(clip), timebase});
        }
        QString text = QString::fromStdString(run.report.text);
        running_.emplace(RunResult{operation, run.settings, std::move(run.report),
                                   std::move(run.project), std::move(run.findings), std::move(rows),
                                   std::move(text)});
      },
      true,
      [this](OperationEnd outcome, const QString& failure) { sync_finished(outcome, failure); });
  return true;
}

void WindowController::cancel_operation() {
  if (busy()) {
    host_->request_cancel();
  }
}

// Called before the host is started. operation_ is set first because update_actions reads it, and
// that is what disables the actions from this moment on.
void WindowController::begin_operation(Operation operation, const QString& message,
                                       bool cancellable) {
  operation_ = operation;
  statusBar()->showMessage(message);
  sheet_->begin(message, cancellable);
  app_begin_sheet(*sheet_, *this);
  update_actions();
}

// The end handlers call this after taking the job's outcome and before raising an alert, so the
// progress sheet is gone by the time a message box opens.
void WindowController::end_operation() {
  operation_ = Operation::none;
  app_end_sheet(*sheet_);
  app_set_badge_label(QString());
  update_actions();
  if (close_when_idle_) {
    // Queued, not called directly, so that the end handler which led here finishes its work before
    // the window closes.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

// session_ is untouched unless the file was catalogued, so after a refusal, an error or a
// cancellation the earlier file is still there to work on. The branches that break out share the
// "was not opened" message at the end.
void WindowController::loading_finished(const QString& path, OperationEnd outcome,
                                        const QString& failure) {
  std::optional<pairloom::session::OpenOutcome> opened = std::move(opening_);
  opening_.reset();
  // Must come before ask_uncollapsed_multiclips, which stores the newly opened session in this
  // same member.
  continuing_.reset();
  end_operation();
  const QString name = file_name_of(path);
  const QString still_open =
      session_ ? tr(" \u201c%1\u201d is still open.").arg(file_name_of(loaded_path_)) : QString();
  using pairloom::session::OpenKind;
  if (outcome == OperationEnd::completed && opened) {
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
            // Kept along with its path because the file can be checked again once the user picks
            // another timecode. take_opened drops both as soon as a file opens.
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
  } else if (outcome == OperationEnd::cancelled) {
    show_loaded_file();
    statusBar()->showMessage(tr("Opening \u201c%1\u201d was cancelled.").arg(name) + still_open);
    return;
  } else if (outcome == OperationEnd::failed) {
    alert(tr("\u201c%1\u201d could not be opened").arg(name), failure);
  }
  show_loaded_file();
  statusBar()->showMessage(tr("\u201c%1\u201d was not opened.").arg(name) + still_open);
}

void WindowController::take_opened(const QString& path, pairloom::session::OpenOutcome opened) {
  // The file open before, its result and its table's rows go on a thread of
  // their own, out of the way.
  auto replaced = std::make_shared<std::tuple<std::unique_ptr<pairloom::session::Session>,
                                              std::optional<RunResult>, std::vector<ResultRow>>>(
      std::move(session_), std::move(result_), std::vector<ResultRow>{});
  // The old session was moved into `replaced` above. Assigning over it directly would destroy it
  // here and stall the window on a big project.
  session_ = std::move(opened.session);
  // An equal path means the file was opened again, as choose_sequence does for another sequence,
  // and the picks are then kept.
  if (path != loaded_path_) {
    picks_.clear();  // picks name the clips of one file
  }
  take_clip_choices();
  refused_.reset();
  refused_path_.clear();
  result_.reset();
  loaded_path_ = path;
  sequence_asked_ = opening_sequence_;
  OpenedCatalogue catalogue =
      opened_catalogue_ ? std::move(*opened_catalogue_)
                        : OpenedCatalogue{session_->summary(), session_->named_sequences()};
  opened_catalogue_.reset();
  loaded_count_text_ = QString::fromStdString(catalogue.summary.count_text);
  report_->clear();
  // The rows can join the old session only now, because clear hands them back as it empties the
  // table.
  std::get<std::vector<ResultRow>>(*replaced) =
      results_->clear(tr("Sync the bins to see every clip here."));
  // Needs sequence_asked_, set above, to select the right entry.
  show_sequences(catalogue);
  show_loaded_file();
  QString said = tr("Opened \u201c%1\u201d.").arg(file_name_of(path));
  if (const std::optional<std::string> warning = session_->ends_early_warning()) {
    said += QStringLiteral(" ") + QString::fromStdString(*warning).trimmed();
  }
  statusBar()->showMessage(said);
  retire(std::move(replaced));
}

void WindowController::show_sequences(const OpenedCatalogue& catalogue) {
  sequence_choice_->clear();
  const std::vector<pairloom::session::SequenceName>& names = catalogue.sequences;
  for (const auto& sequence : names) {
    // The count includes the sequence itself, so more than one means a shared name. Two sequences
    // named "Day 1" with ids s1 and s2 are listed as "Day 1 (s1)" and "Day 1 (s2)", while a lone
    // "Day 2" stays bare.
    const bool name_repeats = std::count_if(names.begin(), names.end(), [&](const auto& other) {
                                return other.name == sequence.name;
                              }) > 1;
    QString shown = QString::fromStdString(sequence.name);
    if (name_repeats && !sequence.id.empty()) {
      shown += QStringLiteral(" (%1)").arg(QString::fromStdString(sequence.id));
    }
    // Each entry carries its id, or its name when it has no id. findData compares this value with
    // sequence_asked_.
    sequence_choice_->addItem(
        shown, QString::fromStdString(sequence.id.empty() ? sequence.name : sequence.id));
  }
  // The sequence the file was opened with: the one asked for, else the first
  // with audio clip items.
  int chosen = sequence_asked_.isEmpty() ? -1 : sequence_choice_->findData(sequence_asked_);
  if (chosen < 0 && catalogue.summary.chosen_sequence) {
    chosen =
        sequence_choice_->findText(QString::fromStdString(catalogue.summary.chosen_sequence->name));
  }
  // An index of -1 leaves the box with nothing selected.
  sequence_choice_->setCurrentIndex(chosen);
  const bool several = names.size() > 1;
  sequence_choice_->setVisible(several);
  if (auto* label = findChild<QWidget*>(QStringLiteral("sequenceChoiceLabel"))) {
    label->setVisible(several);
  }
}

// Choosing the sequence already asked for is refused, which spares a needless reload.
// sequence_asked_ changes only in take_opened, so after a failed or cancelled attempt the same
// choice can be tried again.
bool WindowController::choose_sequence(const QString& id_or_name) {
  if (busy() || !session_ || id_or_name == sequence_asked_) {
    return false;
  }
  // The file is read again from the start with the new sequence. The session in use stays until
  // that succeeds.
  start_opening(loaded_path_, nullptr, id_or_name);
  return true;
}

// Blocks until all the retiring threads have ended, so a big project still being destroyed holds
// up the caller.
void WindowController::finish_retiring() {
  for (Retirer& retirer : retirers_) {
    retirer.thread.join();
  }
  retirers_.clear();
}

// Never waits for an earlier retirement: the window's thread must not stall
// behind a big project's destruction.
void WindowController::retire(std::shared_ptr<void> held) {
  // Sweeps out the threads that have finished. Setting `done` is the last thing a thread does, so
  // the join hardly waits, and it is required before the thread object may be erased.
  std::erase_if(retirers_, [](Retirer& retirer) {
    if (!retirer.done->load()) {
      return false;
    }
    retirer.thread.join();
    return true;
  });
  // Shared between the thread and its Retirer: the flag has to stay at one address while the list
  // moves its entries about, and an atomic cannot be moved.
  auto done = std::make_shared<std::atomic<bool>>(false);
  retirers_.push_back(Retirer{std::thread([held = std::move(held), done]() mutable {
                                // The order counts: the objects are freed first, then the memory
                                // is handed back, then the flag is raised. The caller must have
                                // moved in its last reference, or the destruction would happen
                                // elsewhere. The shared pointer to void still runs the right
                                // destructor.
                                held.reset();
                                give_memory_back();
                                done->store(true);
                              }),
                              done});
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
  // The session waits here while the question is open, because the box is answered after this
  // method has returned.
  continuing_ = std::move(opened.session);
  connect(box, &QMessageBox::finished, this, [this, box, go_on, path] {
    // Taken out whatever the answer, so continuing_ is left empty. If the user declines, the
    // session is destroyed when this handler ends.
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

void WindowController::sync_finished(OperationEnd outcome, const QString& failure) {
  std::optional<RunResult> run = std::move(running_);
  running_.reset();
  // Read and cleared in one step. A cancelled or failed run must not leave the flag set and cause
  // a save after some later sync.
  const bool save_after = std::exchange(save_when_synced_, false);
  end_operation();
  if (outcome != OperationEnd::completed) {
    // Without a new table there is no row to select again, and a leftover position would move the
    // selection after a later sync.
    reselect_picture_.reset();
  }
  if (outcome == OperationEnd::cancelled) {
    statusBar()->showMessage(
        tr("Syncing was cancelled; \u201c%1\u201d is as it was.").arg(file_name_of(loaded_path_)));
    return;
  }
  if (outcome == OperationEnd::failed || !run) {
    alert(tr("Syncing stopped"), failure);
    return;
  }
  // The callback is optional. It sees the findings before the run is moved into result_.
  if (review_findings) {
    review_findings(run->findings);
  }
  // The result before and the rows shown of it go out of the way.
  auto replaced = std::make_shared<std::pair<std::optional<RunResult>, std::vector<ResultRow>>>(
      std::exchange(result_, std::move(run)), std::vector<ResultRow>{});
  // Reads result_, so it must follow the exchange above. The rows it returns are those of the
  // table before.
  replaced->second = show_result();
  statusBar()->showMessage(
      tr("Synced \u201c%1\u201d: save the synced project (%2).")
          .arg(file_name_of(loaded_path_),
               save_project_action_->shortcut().toString(QKeySequence::NativeText)));
  // end_operation updated the actions before result_ held this run. Without a second update,
  // saving would stay disabled after the first sync.
  update_actions();
  retire(std::move(replaced));
  if (save_after) {
    save_synced_project();
  }
}

// Requires result_ to hold a run, and works once per run: the rows are moved into the table, which
// owns them from then on.
std::vector<ResultRow> WindowController::show_result() {
  report_->show_report(QString::fromStdString(result_->report.message), result_->report_text);
  std::vector<ResultRow> shown_before = results_->show_rows(
      std::move(result_->rows),
      result_->kind == Operation::syncing_sequence ? RowsOf::clip_items : RowsOf::picture_clips);
  // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
  result_->rows.clear();
  tabs_->setCurrentWidget(results_);
  // Used once: the wish to return to a picture clip is cleared as it is read.
  if (const std::optional<std::size_t> picture = std::exchange(reselect_picture_, std::nullopt)) {
    results_->select_picture(*picture);
  }
  return shown_before;
}

// Null without a result. The pointer is good until the next successful sync or opening replaces
// result_.
const pairloom::SyncReport* WindowController::result_report() const {
  return result_ ? &result_->report : nullptr;
}

std::optional<pairloom::session::SyncSettings> WindowController::result_settings() const {
  if (!result_) {
    return std::nullopt;
  }
  return result_->settings;
}

// Draws the file's name and count from loaded_path_ and loaded_count_text_, so the end handlers
// can also call it to restore the display after an opening that came to nothing.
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
  app_set_window_title(*this, file_name_of(loaded_path_));
  update_actions();
}

// Works out the whole state afresh from operation_, session_, result_ and picks_, so it must be
// called after a change to any of them.
void WindowController::update_actions() {
  const bool idle = operation_ == Operation::none && !busy();
  const bool loaded = session_ != nullptr;
  const bool has_sequence = loaded && session_->has_sequence();
  const bool has_result = loaded && result_.has_value();
  open_action_->setEnabled(idle);
  open_button_->setEnabled(idle);
  sync_bins_action_->setEnabled(idle && loaded);
  sync_bins_button_->setEnabled(idle && loaded);
  // Without a sequence the command is hidden, not just disabled. With one, it is visible and
  // greyed while an operation runs.
  sync_sequence_action_->setVisible(has_sequence);
  sync_sequence_button_->setVisible(has_sequence);
  sync_sequence_action_->setEnabled(idle && has_sequence);
  sync_sequence_button_->setEnabled(sync_sequence_action_->isEnabled());
  sync_sequence_button_->setToolTip(
      tr("Replace the sequence\u2019s camera audio by the synced sound (%1)")
          .arg(sync_sequence_action_->shortcut().toString(QKeySequence::NativeText)));
  save_project_action_->setEnabled(idle && has_result);
  // The test of has_result comes before result_ is dereferenced, so the order of the conditions
  // matters.
  save_clip_log_action_->setEnabled(idle && has_result && result_->report.ale.has_value());
  show_report_action_->setEnabled(idle && has_result);
  save_report_action_->setEnabled(idle && has_result);
  save_picks_action_->setEnabled(idle && !picks_.empty());
  load_picks_action_->setEnabled(idle && loaded);
  sequence_choice_->setEnabled(idle);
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
    // `change` is null when the refusal offers no such button, and the clicked button can be null
    // too. Without the first test, two nulls would compare equal and move the focus.
    if (change != nullptr && box->clickedButton() == change) {
      // The picture or the sound choice, whichever the user reaches first.
      picture_timecode_->checkedButton()->setFocus(Qt::OtherFocusReason);
      statusBar()->showMessage(
          tr("Choose the timecode to sync on: the file is checked again with the new choice."));
    }
  });
  box->open();
}

void WindowController::alert(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Critical, tr("Tandrel"), title, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("errorAlert"));
  box->setInformativeText(text);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  // Returns at once, unlike exec, so the calling end handler goes on while the alert is up. The
  // box deletes itself when closed.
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
  // Checked again at the drop, since an operation may have begun during the drag. open_file then
  // returns false and the drop is not accepted.
  if (urls.size() == 1 && urls.front().isLocalFile() && open_file(urls.front().toLocalFile())) {
    event->acceptProposedAction();
  }
}

void WindowController::closeEvent(QCloseEvent* event) {
  // An operation in flight is asked to stop; the window closes once it has.
  if (busy()) {
    cancel_operation();
    // Remembered for end_operation, which queues another close. That one finds the window idle and
    // is accepted below.
    close_when_idle_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tandrel::shell
