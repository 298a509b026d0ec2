#pragma once
// The main window: an interchange file is opened, the preferences are set,
// the bins (or the sequence) are synced and the result is saved. Each file is
// opened into a new session that replaces the open one only when it is
// catalogued, so a refused file or a Cancel leaves the previous file open.
// A run reads the controls into its settings before it starts; its result
// remembers them, and replaces the previous result only when the run ends.
// The session's work runs on WorkerHost's worker thread; the window stays
// responsive, with its actions disabled, while an operation runs.

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/session/session.h"
#include "shell/preferences.h"
#include "shell/results_model.h"
#include "shell/trace_log.h"
#include "shell/worker_host.h"

class QAction;
class QMenu;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class QTabWidget;

namespace tandrel::shell {

class CameraOffsetsBox;
class ProgressSheet;
class ReportView;
class ResultsView;

class WindowController final : public QMainWindow, public HostWindow {
 public:
  // Reads the preferences from `settings` and writes them back on every change.
  explicit WindowController(std::unique_ptr<QSettings> settings);
  ~WindowController() override;
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  // Starts loading `path`; false when an operation is running.
  bool open_file(const QString& path);
  // Starts syncing the loaded file's bins (sequence); false when there is
  // nothing to sync or an operation is running.
  bool sync_bins();
  bool sync_sequence();
  // Asks the running operation to stop at its next clip.
  void cancel_operation();
  // Save dialogs, then writing; false when nothing was written. The synced
  // project is written on the worker: true when its writing started. When a
  // setting changed since the result was made, saving the project first asks
  // to sync again ("Sync and Save") and saves once that run ends.
  bool save_synced_project();
  bool save_clip_log();

  [[nodiscard]] bool busy() const { return host_->busy(); }
  [[nodiscard]] const pairloom::session::Session* loaded_session() const { return session_.get(); }
  // The report and settings of the last run on the open file; none before one.
  [[nodiscard]] const pairloom::SyncReport* result_report() const;
  [[nodiscard]] std::optional<pairloom::session::SyncSettings> result_settings() const;
  [[nodiscard]] QString loaded_path() const { return loaded_path_; }
  [[nodiscard]] QString count_text() const;
  [[nodiscard]] const Preferences& preferences() const { return preferences_; }
  // Sets every control (and so the remembered preferences).
  void set_preferences(const Preferences& preferences);
  [[nodiscard]] ProgressSheet& progress_sheet() const { return *sheet_; }
  [[nodiscard]] ReportView& report_view() const { return *report_; }
  [[nodiscard]] ResultsView& results_view() const { return *results_; }
  // The tabs of the results table and the report.
  [[nodiscard]] QTabWidget& result_tabs() const { return *tabs_; }
  // Save dialog, then writing the report as the command line writes it.
  bool save_report();
  // The sequences of the open file, when it has several, and the one a
  // sequence sync uses; choosing another opens the file again with it.
  [[nodiscard]] QComboBox& sequence_choice() const { return *sequence_choice_; }
  bool choose_sequence(const QString& id_or_name);
  // Sync > Write Engine Trace to a File: on, after the save dialog chose the
  // log file (false when it was cancelled or the file cannot be opened), or
  // off. Remembered between runs.
  bool set_trace(bool on);
  [[nodiscard]] const TracePreference& trace_preference() const { return trace_; }
  [[nodiscard]] QAction& trace_action() const { return *trace_action_; }
  // Sound picked by hand: the picks the next bin sync follows. Picking in the
  // results' details pane syncs the bins again with the pick (false when it
  // cannot start); the picks are saved to a picks file (save dialog) and
  // loaded from one, which syncs again when a bin sync's results are shown.
  [[nodiscard]] const std::vector<pairloom::session::ClipPick>& picks() const { return picks_; }
  bool pick_sound(std::size_t picture, const std::string& sound);
  bool save_picks();
  bool load_picks(const QString& path);

  // Waits until what a replaced file or result held is destroyed.
  void finish_retiring();

  // The save dialog: given the proposed path and the file type filter, the
  // chosen path or empty. Replaceable (tests answer it themselves).
  std::function<QString(const QString& proposed, const QString& filter)> choose_save_path;
  // Given each finished run's findings of the check, on the window's thread,
  // before the result is shown. Replaceable (tests add a finding to see a
  // failed check refused).
  std::function<void(pairloom::proof::Findings& findings)> review_findings;

  // ---- HostWindow ----
  void show_progress(const ProgressState& state) override;
  void show_count_text(const QString& text) override;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Operation { none, loading, syncing_bins, syncing_sequence, saving };

  void build_actions();
  void build_pick_actions(QMenu* file);
  // The sound clips the pick search offers and each picture's pick text, from
  // the open session.
  void take_clip_choices();
  QWidget* build_project_box();
  QGroupBox* build_timecode_box();
  QGroupBox* build_synced_clips_box();
  QGroupBox* build_multiclips_box();
  QGroupBox* build_sequence_box();
  QGroupBox* build_by_sound_box();
  QGroupBox* build_camera_offsets_box();
  QWidget* build_sync_buttons();
  QWidget* build_settings_column();
  // What the window shows of an opened file's catalogue, gathered on the worker.
  struct OpenedCatalogue {
    pairloom::session::CatalogueSummary summary;
    std::vector<pairloom::session::SequenceName> sequences;
  };
  void show_sequences(const OpenedCatalogue& catalogue);
  // Shows the result; returns the table's rows of the result before.
  [[nodiscard]] std::vector<ResultRow> show_result();
  // Destroys what a replaced file or result held on a thread of its own, and
  // gives its memory back to the system.
  void retire(std::shared_ptr<void> held);
  void saving_finished(const QString& path, OperationEnd outcome, const QString& failure);
  // The folder a save dialog starts in: the last one saved to, else the input's.
  [[nodiscard]] QString save_folder() const;
  void show_preferences();
  void apply_trace_preference();
  void read_controls();
  void read_media_roots();
  void timecode_choice_changed();
  // Sync by sound turned on or off: an open file is opened again, so that
  // clips without timecode are catalogued (or left out) as the choice says.
  void by_sound_choice_changed();
  void begin_operation(Operation operation, const QString& message, bool cancellable);
  void end_operation();
  // Opens (or goes on opening, with `held`) `path` on the worker.
  // `sequence` names the sequence to sync (its id or name; empty: the first
  // with audio clip items).
  void start_opening(const QString& path, std::unique_ptr<pairloom::session::Session> held,
                     const QString& sequence = QString());
  void loading_finished(const QString& path, OperationEnd outcome, const QString& failure);
  void take_opened(const QString& path, pairloom::session::OpenOutcome opened);
  void show_timecode_alert(const pairloom::Refusal& refusal);
  void ask_uncollapsed_multiclips(const QString& path, pairloom::session::OpenOutcome opened);
  bool start_sync(Operation operation);
  [[nodiscard]] bool result_is_current() const;
  // False, with an alert naming what the check found, when the result failed
  // the check every synced project passes before it is saved.
  [[nodiscard]] bool result_passed_check();
  bool ask_to_sync_again();
  void sync_finished(OperationEnd outcome, const QString& failure);
  void update_actions();
  void show_loaded_file();
  void alert(const QString& title, const QString& text);
  // True, after telling the user, when `path` is the open file itself.
  bool names_the_input(const QString& path);
  [[nodiscard]] QString choose_path_with_dialog(const QString& proposed, const QString& filter);
  // Writes `text` to `path` whole or not at all; false, after an alert titled
  // `failed`, when it could not.
  bool write_text(const QString& path, const std::string& text, const QString& failed);

  std::unique_ptr<QSettings> settings_;
  Preferences preferences_;
  TracePreference trace_;
  bool showing_preferences_ = false;

  // The last run's result on the open file.
  struct RunResult {
    Operation kind = Operation::none;
    pairloom::session::SyncSettings settings;
    pairloom::SyncReport report;
    pairloom::session::SyncedProject project;
    // What the check of the finished project found wrong; such a result is
    // never saved.
    pairloom::proof::Findings findings;
    // The table's rows, and the report's lines as the window shows them:
    // both made on the worker, the window's thread only shows them.
    std::vector<ResultRow> rows;
    QString report_text;
  };

  // The session of the open file; what an operation in progress fills (an
  // opening's outcome, a run's result); a file refused for its timecodes,
  // checked again when they change. All are declared before the host, whose
  // worker uses them: the host goes first.
  std::unique_ptr<pairloom::session::Session> session_;
  std::optional<pairloom::session::OpenOutcome> opening_;
  std::optional<OpenedCatalogue> opened_catalogue_;
  std::optional<RunResult> running_;
  std::optional<RunResult> result_;
  std::unique_ptr<pairloom::session::Session> refused_;
  std::unique_ptr<pairloom::session::Session> continuing_;  // opening goes on with it
  std::optional<pairloom::Error> save_failure_;             // what saving on the worker met
  std::unique_ptr<WorkerHost> host_;
  // The threads that destroy what `retire` was given, each with a flag it
  // sets when it is done.
  struct Retirer {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Retirer> retirers_;
  QString loaded_path_;
  QString loaded_count_text_;
  QString candidate_count_text_;
  QString refused_path_;
  QString sequence_asked_;    // the sequence the open file was opened with; empty: the first
  QString opening_sequence_;  // the sequence the opening in progress asks for
  QString last_save_folder_;
  Operation operation_ = Operation::none;
  bool close_when_idle_ = false;   // the window was closed while an operation ran
  bool save_when_synced_ = false;  // "Sync and Save": the run ends in the save dialog

  ProgressSheet* sheet_ = nullptr;
  ReportView* report_ = nullptr;
  ResultsView* results_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QComboBox* sequence_choice_ = nullptr;

  QAction* open_action_ = nullptr;
  QAction* sync_bins_action_ = nullptr;
  QAction* sync_sequence_action_ = nullptr;
  QAction* save_project_action_ = nullptr;
  QAction* save_clip_log_action_ = nullptr;
  QAction* show_report_action_ = nullptr;
  QAction* save_report_action_ = nullptr;
  QAction* quit_action_ = nullptr;
  QAction* trace_action_ = nullptr;
  QAction* save_picks_action_ = nullptr;
  QAction* load_picks_action_ = nullptr;

  // The picks of sound by hand; each picture clip's text for a pick (its id,
  // else its name), by its position; the picture whose row is selected again
  // once the run its pick started ends.
  std::vector<pairloom::session::ClipPick> picks_;
  std::vector<std::string> picture_pick_texts_;
  std::optional<std::size_t> reselect_picture_;

  QPushButton* open_button_ = nullptr;
  QLabel* file_name_ = nullptr;
  QLabel* count_ = nullptr;
  QGroupBox* timecode_box_ = nullptr;
  QButtonGroup* picture_timecode_ = nullptr;
  QButtonGroup* sound_timecode_ = nullptr;
  QSpinBox* offset_ = nullptr;
  QButtonGroup* trim_ = nullptr;
  QCheckBox* keep_camera_audio_ = nullptr;
  QButtonGroup* name_after_ = nullptr;
  QCheckBox* add_synced_ = nullptr;
  QButtonGroup* log_notes_from_ = nullptr;
  QButtonGroup* new_bins_ = nullptr;
  QCheckBox* make_multiclips_ = nullptr;
  QSpinBox* angles_ = nullptr;
  QSpinBox* camera_audio_tracks_ = nullptr;
  CameraOffsetsBox* camera_offsets_ = nullptr;
  QComboBox* by_sound_ = nullptr;
  QDoubleSpinBox* sound_threshold_ = nullptr;
  QPlainTextEdit* media_roots_ = nullptr;
  QLabel* media_roots_problem_ = nullptr;
  QPushButton* sync_bins_button_ = nullptr;
  QPushButton* sync_sequence_button_ = nullptr;
};

}  // namespace tandrel::shell
