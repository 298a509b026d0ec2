#pragma once
// A HostController for tests: records every outlet call and callback, in order,
// as one text line each, and answers the questions the engine asks the host
// (the selected timecode radio tags, the "Continue"/"Cancel" alert) with
// values the test sets.
//
// Lines:
//   progress_message <text>
//   progress_set_indeterminate 1|0
//   progress_set_value <value>
//   progress_set_maximum <maximum>
//   progress_increment <by>
//   progress_display
//   bin_clip_sequence_count <text>
//   video_timecode_tag <answered tag>
//   audio_timecode_tag <answered tag>
//   didEnd <code>               (didEnd <code> <context> when there is a context)
//   alert <title>|<message>|<1 or 0>
//   confirm <message>|<informative text>|<answered 1 or 0>
//
// A ProgressObserver that records its calls the same way is below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/host/host_controller.h"

namespace pairloom::testing {

class RecordingHost : public HostController {
 public:
  // What the engine reads from the host.
  int video_tag = 0;           // 0 Source TC, 1 Aux TC 1, 2 Aux TC 2
  int audio_tag = 0;           // as above, and 3 Sound TC
  bool confirm_answer = true;  // true: "Continue", false: "Cancel"

  // Every call, in order.
  std::vector<std::string> lines;

  void progress_message(std::string_view text) override {
    record("progress_message " + std::string(text));
  }
  void progress_set_indeterminate(bool indeterminate) override {
    record(std::string("progress_set_indeterminate ") + (indeterminate ? "1" : "0"));
  }
  void progress_set_value(double value) override {
    std::ostringstream out;
    out << "progress_set_value " << value;
    record(out.str());
  }
  void progress_set_maximum(std::int64_t maximum) override {
    record("progress_set_maximum " + std::to_string(maximum));
  }
  void progress_increment(std::int64_t by) override {
    record("progress_increment " + std::to_string(by));
  }
  void progress_display() override { record("progress_display"); }
  void bin_clip_sequence_count(std::string_view text) override {
    record("bin_clip_sequence_count " + std::string(text));
  }
  int video_timecode_tag() override {
    record("video_timecode_tag " + std::to_string(video_tag));
    return video_tag;
  }
  int audio_timecode_tag() override {
    record("audio_timecode_tag " + std::to_string(audio_tag));
    return audio_tag;
  }
  void didEndProgressSheet_returnCode_contextInfo(SheetEnd code,
                                                  std::optional<std::string> context) override {
    std::string line = "didEnd " + std::to_string(static_cast<int>(code));
    if (context) {
      line += " " + *context;
    }
    record(line);
  }
  void displayTimecodeAlert(std::string_view title, std::string_view message,
                            bool suggests_preferences) override {
    record("alert " + std::string(title) + "|" + std::string(message) + "|" +
           (suggests_preferences ? "1" : "0"));
  }
  bool confirm_uncollapsed_multiclips(std::string_view message,
                                      std::string_view informative_text) override {
    record("confirm " + std::string(message) + "|" + std::string(informative_text) + "|" +
           (confirm_answer ? "1" : "0"));
    return confirm_answer;
  }

  // The recorded lines that start with `prefix` (e.g. "didEnd", "alert ").
  [[nodiscard]] std::vector<std::string> lines_starting_with(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      if (std::string_view(line).substr(0, prefix.size()) == prefix) {
        found.push_back(line);
      }
    }
    return found;
  }

  // How many recorded lines equal `line` exactly.
  [[nodiscard]] std::size_t count(std::string_view line) const {
    std::size_t n = 0;
    for (const std::string& recorded : lines) {
      if (recorded == line) {
        ++n;
      }
    }
    return n;
  }

 private:
  void record(std::string line) { lines.push_back(std::move(line)); }
};

// Records progress seen by a ProgressObserver:
//   started <message>|<maximum>
//   advanced <by>
//   message <message>
class RecordingProgress : public ProgressObserver {
 public:
  std::vector<std::string> lines;

  void progress_started(std::string_view message, std::int64_t maximum) override {
    lines.push_back("started " + std::string(message) + "|" + std::to_string(maximum));
  }
  void progress_advanced(std::int64_t by) override {
    lines.push_back("advanced " + std::to_string(by));
  }
  void progress_message(std::string_view message) override {
    lines.push_back("message " + std::string(message));
  }
};

}  // namespace pairloom::testing
