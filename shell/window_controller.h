#pragma once
// The main window: an interchange file is opened, the preferences are set,
// the bins (or the sequence) are synced and the result is saved. Each file is
// loaded into a fresh engine that replaces the loaded one only when the
// loading ends with code 1, so a refused file or a Cancel leaves the previous
// file open. The engine runs on EngineHost's worker thread; the window stays
// responsive, with its actions disabled, while an operation runs.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "shell/engine_host.h"
#include "shell/preferences.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;

namespace pairloom {
class SyncEngine;
}

namespace tandrel::shell {

class ProgressSheet;
class ReportView;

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
  // Save dialogs, then writing; false when nothing was written.
  bool save_synced_project();
  bool save_clip_log();

  [[nodiscard]] bool busy() const { return host_->busy(); }
  [[nodiscard]] const pairloom::SyncEngine* loaded_engine() const { return engine_.get(); }
  [[nodiscard]] QString loaded_path() const { return loaded_path_; }
  [[nodiscard]] QString count_text() const;
  [[nodiscard]] const Preferences& preferences() const { return preferences_; }
  // Sets every control (and so the remembered preferences).
  void set_preferences(const Preferences& preferences);
  [[nodiscard]] ProgressSheet& progress_sheet() const { return *sheet_; }
  [[nodiscard]] ReportView& report_view() const { return *report_; }

  // The save dialog: given the proposed path and the file type filter, the
  // chosen path or empty. Replaceable (tests answer it themselves).
  std::function<QString(const QString& proposed, const QString& filter)> choose_save_path;

  // ---- HostWindow ----
  void show_progress(const ProgressState& state) override;
  void show_count_text(const QString& text) override;
  [[nodiscard]] int picture_timecode_tag() const override;
  [[nodiscard]] int sound_timecode_tag() const override;
  void operation_ended(int code, const std::optional<QString>& context) override;
  void show_timecode_alert(const QString& title, const QString& text, bool suggests_preferences,
                           std::function<void()> done) override;
  void ask_uncollapsed_multiclips(const QString& message, const QString& informative_text,
                                  std::function<void(bool)> done) override;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Operation { none, loading, syncing_bins, syncing_sequence };

  void build_actions();
  QWidget* build_project_box();
  QGroupBox* build_timecode_box();
  QGroupBox* build_synced_clips_box();
  QGroupBox* build_multiclips_box();
  QGroupBox* build_sequence_box();
  QWidget* build_sync_buttons();
  void show_preferences();
  void read_controls();
  void timecode_choice_changed();
  void begin_operation(Operation operation, const QString& message, bool cancellable);
  void end_operation();
  void loading_finished(const QString& path, OperationOutcome outcome, const QString& failure);
  void sync_finished(OperationOutcome outcome, const QString& failure);
  void update_actions();
  void show_loaded_file();
  void alert(const QString& title, const QString& text);
  // True, after telling the user, when `path` is the open file itself.
  bool names_the_input(const QString& path);
  [[nodiscard]] QString choose_path_with_dialog(const QString& proposed, const QString& filter);

  std::unique_ptr<QSettings> settings_;
  Preferences preferences_;
  bool showing_preferences_ = false;

  // The engine of the open file, and the one a load in progress fills. Both
  // are declared before the host, whose worker uses them: the host goes first.
  std::unique_ptr<pairloom::SyncEngine> engine_;
  std::unique_ptr<pairloom::SyncEngine> candidate_;
  std::unique_ptr<EngineHost> host_;
  QString loaded_path_;
  QString loaded_count_text_;
  QString candidate_count_text_;
  QString retry_path_;  // a file refused for its timecodes, opened again when they change
  Operation operation_ = Operation::none;
  bool close_when_idle_ = false;  // the window was closed while an operation ran
  std::optional<int> end_code_;
  std::optional<QString> end_context_;

  ProgressSheet* sheet_ = nullptr;
  ReportView* report_ = nullptr;

  QAction* open_action_ = nullptr;
  QAction* sync_bins_action_ = nullptr;
  QAction* sync_sequence_action_ = nullptr;
  QAction* save_project_action_ = nullptr;
  QAction* save_clip_log_action_ = nullptr;
  QAction* show_report_action_ = nullptr;
  QAction* quit_action_ = nullptr;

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
  QPushButton* sync_bins_button_ = nullptr;
  QPushButton* sync_sequence_button_ = nullptr;
};

}  // namespace tandrel::shell
