// Saving a result: the synced project and the clip log, after the result is
// found current and checked, never over the opened file.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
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
#include "shell/window_controller.h"
#include "shell/window_paths.h"

namespace tandrel::shell {

// The result was made with the settings the controls show: those a run of its
// kind reads.
bool WindowController::result_is_current() const {
  if (!result_ || !session_) {
    return false;
  }
  // Stands for what a run started now would use. Timecodes come from the session and picks from
  // the window, so both are added to what the preferences give.
  pairloom::session::SyncSettings now = sync_settings_of(preferences_);
  now.timecodes = session_->timecodes();
  now.picks = picks_;
  pairloom::session::SyncSettings made = result_->settings;
  // A sequence run is judged by these three fields alone; a changed pick, for example, leaves its
  // result current.
  if (result_->kind == Operation::syncing_sequence) {
    return now.timecodes == made.timecodes && now.offset_frames == made.offset_frames &&
           now.camera_audio_tracks == made.camera_audio_tracks;
  }
  // A bin run is compared on the whole struct. Copying this one field across first makes a
  // difference in it count for nothing.
  made.camera_audio_tracks = now.camera_audio_tracks;
  return now == made;
}

// "Sync Again and Save": the same kind of run with the current settings, then
// the save dialog. False, syncing nothing, when the user cancels.
bool WindowController::ask_to_sync_again() {
  // Allocated on the heap because open() returns at once: the box outlives this call and deletes
  // itself when closed.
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
  // Copied now, because the handler runs after this method has returned and result_ may have
  // changed by then.
  const Operation kind = result_->kind;
  // The flag is set only once start_sync has accepted the run, so a refused start leaves no save
  // waiting for a later sync.
  connect(box, &QMessageBox::finished, this, [this, box, again, kind] {
    if (box->clickedButton() == again && start_sync(kind)) {
      save_when_synced_ = true;
    }
  });
  box->open();
  // Nothing has been saved yet, whatever the user will answer, so the caller gets false.
  return false;
}

// Returns true once the write has been started, not once it has succeeded; saving_finished reports
// how it ended. An outdated result leads to the question instead, and a result with findings stops
// before a file name is asked for.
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
  // The proposed name keeps the input's last suffix: "film.v2.fcpxml" gives "film.v2
  // Synced.fcpxml". An input without a suffix gets no trailing dot.
  const QString suffix = input.suffix().isEmpty() ? QString() : "." + input.suffix();
  const QString proposed =
      QDir(save_folder()).filePath(input.completeBaseName() + tr(" Synced") + suffix);
  const QString path = choose_save_path(proposed, xml_filter());
  if (path.isEmpty() || names_the_input(path)) {
    return false;
  }
  // A big project takes a while to write: on the worker, with the sheet.
  save_failure_.reset();
  begin_operation(Operation::saving, tr("Saving \u201c%1\u201d\u2026").arg(file_name_of(path)),
                  false);
  app_set_badge_label(tr("Saving"));
  // The worker reads result_ and writes save_failure_, so neither may be touched on the window's
  // thread until the finished handler runs. The `false` means a Cancel request does not stop the
  // write halfway.
  host_->start([this, file = native_path(path)] { save_failure_ = result_->project.save_to(file); },
               false,
               [this, path](OperationEnd outcome, const QString& failure) {
                 saving_finished(path, outcome, failure);
               });
  return true;
}

// A save fails in two ways: save_to returns an error, which lands in save_failure_ although the
// outcome is completed, or the work throws, and then `failure` holds the text. Both are tested,
// and the returned error's message is preferred.
void WindowController::saving_finished(const QString& path, OperationEnd outcome,
                                       const QString& failure) {
  end_operation();
  if (outcome != OperationEnd::completed || save_failure_) {
    alert(tr("The synced project could not be saved"),
          save_failure_ ? QString::fromStdString(save_failure_->message) : failure);
    save_failure_.reset();
    statusBar()->showMessage(tr("\u201c%1\u201d was not saved.").arg(file_name_of(path)));
    return;
  }
  // Remembered only after a successful save; save_folder offers it for the next one.
  last_save_folder_ = QFileInfo(path).absolutePath();
  statusBar()->showMessage(tr("Saved \u201c%1\u201d.").arg(file_name_of(path)));
}

// True when the check found nothing. Otherwise it shows the findings itself, so callers just
// return.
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
  // With 12 findings the alert lists ten lines and "and 2 more"; with exactly ten there is no
  // extra line.
  if (result_->findings.size() > shown) {
    lines << tr("and %1 more").arg(result_->findings.size() - shown);
  }
  alert(tr("The synced project failed its check and was not saved"),
        tr("This is a fault of Tandrel, not of your file; please report it with the file. "
           "What the check found:\n%1")
            .arg(lines.join(QLatin1Char('\n'))));
  return false;
}

// The log is optional in a report, and the guard must come first because the text is dereferenced
// at the end.
bool WindowController::save_clip_log() {
  if (busy() || !result_ || !result_->report.ale) {
    return false;
  }
  if (!result_passed_check()) {
    return false;
  }
  const QString proposed =
      QDir(save_folder()).filePath(QFileInfo(loaded_path_).completeBaseName() + ".ale");
  const QString path = choose_save_path(proposed, tr("Avid Log Exchange (*.ale);;All files (*)"));
  if (path.isEmpty() || names_the_input(path)) {
    return false;
  }
  return write_text(path, *result_->report.ale, tr("The clip log could not be saved"));
}

// Findings do not hold the report back as they do the project and the clip log.
bool WindowController::save_report() {
  if (busy() || !result_ || !report_->has_report()) {
    return false;
  }
  const QString proposed =
      QDir(save_folder()).filePath(QFileInfo(loaded_path_).completeBaseName() + tr(" Report.txt"));
  const QString path = choose_save_path(proposed, tr("Text (*.txt);;All files (*)"));
  if (path.isEmpty() || names_the_input(path)) {
    return false;
  }
  return write_text(path, report_->saved_text().toStdString(), tr("The report could not be saved"));
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves an
// existing file as it was. The order of the tests matters: commit is reached only after every byte
// was accepted, and a short write counts as a failure. `failed` is the alert's heading.
bool WindowController::write_text(const QString& path, const std::string& text,
                                  const QString& failed) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    alert(failed, tr("Cannot write %1: %2").arg(path, file.errorString()));
    return false;
  }
  last_save_folder_ = QFileInfo(path).absolutePath();
  statusBar()->showMessage(tr("Saved \u201c%1\u201d.").arg(file_name_of(path)));
  return true;
}

// Until something has been saved, the folder of the opened file is proposed.
QString WindowController::save_folder() const {
  return last_save_folder_.isEmpty() ? QFileInfo(loaded_path_).absolutePath() : last_save_folder_;
}

// Shows the alert itself when it returns true, so callers only have to give up.
bool WindowController::names_the_input(const QString& path) {
  const QFileInfo chosen(path);
  const QFileInfo input(loaded_path_);
  // Differing absolute paths can still lead to one file, through a symbolic link for instance, so
  // canonical paths are compared too. That needs the exists test: a missing file's canonical path
  // is empty, and two empty ones would match.
  if (chosen.absoluteFilePath() != input.absoluteFilePath() &&
      (!chosen.exists() || chosen.canonicalFilePath() != input.canonicalFilePath())) {
    return false;
  }
  alert(tr("Choose another name"),
        tr("Tandrel never changes the file it opened; save to a new file."));
  return true;
}

// The input is refused before anything else, then an existing file is
// offered for replacing: the dialog itself asks neither.
QString WindowController::choose_path_with_dialog(const QString& proposed, const QString& filter) {
  QString start = proposed;
  for (;;) {
    // The dialog's own overwrite question is off so that the input can be refused before replacing
    // is offered.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save"), start, filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) {
      return path;
    }
    // After a refusal or a "No", the dialog opens again at the name just chosen.
    start = path;
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(loaded_path_).canonicalFilePath()) {
      QMessageBox::warning(this, tr("Choose another name"),
                           tr("Tandrel never changes the file it opened; save to a new file."));
      continue;
    }
    if (!QFileInfo::exists(path) ||
        QMessageBox::question(
            this, tr("Replace?"),
            tr("\u201c%1\u201d already exists. Replace it?").arg(file_name_of(path)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
      return path;
    }
  }
}

}  // namespace tandrel::shell
