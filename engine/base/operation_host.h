#pragma once
// What a long operation needs from whoever runs it: a place to show its
// progress, the clip counts after loading, the timecode choice of the window
// and an answer to the multiclip question. The engine passes one of these to
// every layer operation; a window and the command line's progress bar are
// both served through it. The base class does nothing: an operation given it
// runs silently, as without a window.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairloom {

// The tags of the window's timecode radio groups: 0 Source TC, 1 Aux TC 1,
// 2 Aux TC 2 and, for sound, 3 Sound TC.
struct TimecodeTags {
  int picture = 0;
  int sound = 0;
};

class OperationHost {
 public:
  OperationHost() = default;
  virtual ~OperationHost() = default;
  OperationHost(const OperationHost&) = delete;
  OperationHost& operator=(const OperationHost&) = delete;

  // True when anyone watches the progress, so that an operation may skip
  // building progress texts nobody reads.
  [[nodiscard]] virtual bool watched() const { return false; }

  // A new stretch of work of `maximum` steps under `heading`: the bar is
  // emptied, made determinate and given its maximum, and the heading shown.
  virtual void progress_start(std::string_view heading, std::int64_t maximum) {
    (void)heading;
    (void)maximum;
  }
  // Work of unknown length begins: the bar stops counting and `text` is shown.
  virtual void progress_wait(std::string_view text) { (void)text; }
  // One step done.
  virtual void progress_advance() {}
  // The text under the bar.
  virtual void progress_message(std::string_view text) { (void)text; }

  // The window's count of bins, clips and sequences after loading.
  virtual void show_clip_counts(std::string_view text) { (void)text; }

  // The window's timecode radio groups; none without a window.
  [[nodiscard]] virtual std::optional<TimecodeTags> timecode_tags() { return std::nullopt; }

  // Asks whether to go on with a sequence whose multiclips are not collapsed
  // ("Continue" true, "Cancel" false); none when there is no window to ask.
  [[nodiscard]] virtual std::optional<bool> confirm_uncollapsed_multiclips(std::string_view title,
                                                                           std::string_view text) {
    (void)title;
    (void)text;
    return std::nullopt;
  }
};

}  // namespace pairloom
