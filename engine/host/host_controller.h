#pragma once
// What the engine requires of the application controller that owns it: the
// progress outlets, the timecode radio groups, the end-of-operation callback and
// the alerts. The engine calls these only when `gui_enabled` is true and a host
// is attached; with no window it runs without any of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairloom {

// How an operation ended, as the end-of-operation callback tells the host; the
// values are the codes of the host interface.
enum class SheetEnd : int {
  parsed = 1,                    // the file is catalogued
  synced = 2,                    // a bin or sequence sync run has finished
  nothing_to_sync = -1,          // the timecode check refused the file; an alert follows
  cancelled_at_multiclips = -2,  // the user cancelled at the multiclip question
};

class HostController {
 public:
  virtual ~HostController() = default;

  // progressMessage: setStringValue.
  virtual void progress_message(std::string_view text) = 0;
  // progressIndicator: setIndeterminate, setDoubleValue, setMaxValue, incrementBy.
  virtual void progress_set_indeterminate(bool indeterminate) = 0;
  virtual void progress_set_value(double value) = 0;
  virtual void progress_set_maximum(std::int64_t maximum) = 0;
  virtual void progress_increment(std::int64_t by) = 0;
  // progressView: displayIfNeeded, after every change above.
  virtual void progress_display() = 0;
  // binClipSequenceCount: setStringValue with the counts shown after loading.
  virtual void bin_clip_sequence_count(std::string_view text) = 0;
  // videoTimecodeRadiobuttons / audioTimecodeRadiobuttons: the tag of the
  // selected cell (0 Source TC, 1 Aux TC 1, 2 Aux TC 2, 3 Sound TC).
  virtual int video_timecode_tag() = 0;
  virtual int audio_timecode_tag() = 0;

  // didEndProgressSheet_returnCode_contextInfo: an operation has ended with
  // `code`; the context is none but for cancelled_at_multiclips (the
  // sequence's name).
  virtual void didEndProgressSheet_returnCode_contextInfo(SheetEnd code,
                                                          std::optional<std::string> context) = 0;
  // displayTimecodeAlert: right after SheetEnd::nothing_to_sync. `suggests_preferences` is true
  // when the text ends by suggesting to change the timecode preferences.
  virtual void displayTimecodeAlert(std::string_view title, std::string_view message,
                                    bool suggests_preferences) = 0;
  // The modal informational alert of bin parsing with the buttons "Continue"
  // and "Cancel"; true when the user chose "Continue".
  virtual bool confirm_uncollapsed_multiclips(std::string_view message,
                                              std::string_view informative_text) = 0;
};

// Observes the progress of long operations without changing anything of the
// run; the command line draws its progress bar from it. Called whether or not
// a window is attached.
class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  virtual void progress_started(std::string_view message, std::int64_t maximum) = 0;
  virtual void progress_advanced(std::int64_t by) = 0;
  virtual void progress_message(std::string_view message) = 0;
};

}  // namespace pairloom
