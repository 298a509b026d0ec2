/*
 * Passes an operation's progress, counts and questions on to a window and an observer, either of
 * which may be null and is checked on each call. Progress goes to both, the window first; the clip
 * counts and the questions concern the window alone. Neither pointer is owned, so both objects
 * must outlive this host.
 */
#include "engine/host/controller_operation_host.h"

namespace pairloom {

// Waiting mode is left first and the value set to 0 before the new maximum, so a count from an
// earlier operation is not shown against it.
void ControllerOperationHost::progress_start(std::string_view heading, std::int64_t maximum) {
  if (window_ != nullptr) {
    window_->progress_set_indeterminate(false);
    window_->progress_display();
    window_->progress_set_value(0);
    window_->progress_display();
    window_->progress_set_maximum(maximum);
    window_->progress_display();
    window_->progress_message(heading);
    window_->progress_display();
  }
  if (observer_ != nullptr) {
    observer_->progress_started(heading, maximum);
  }
}

// The observer gets just the text; the waiting state itself is shown in the window alone.
void ControllerOperationHost::progress_wait(std::string_view text) {
  if (window_ != nullptr) {
    window_->progress_set_indeterminate(true);
    window_->progress_display();
    window_->progress_message(text);
    window_->progress_display();
  }
  if (observer_ != nullptr) {
    observer_->progress_message(text);
  }
}

void ControllerOperationHost::progress_advance() {
  if (window_ != nullptr) {
    window_->progress_increment(1);
    window_->progress_display();
  }
  if (observer_ != nullptr) {
    observer_->progress_advanced(1);
  }
}

void ControllerOperationHost::progress_message(std::string_view text) {
  if (window_ != nullptr) {
    window_->progress_message(text);
    window_->progress_display();
  }
  if (observer_ != nullptr) {
    observer_->progress_message(text);
  }
}

void ControllerOperationHost::show_clip_counts(std::string_view text) {
  if (window_ != nullptr) {
    window_->bin_clip_sequence_count(text);
  }
}

// None means there is no window to read from, which differs from tags that were read.
std::optional<TimecodeTags> ControllerOperationHost::timecode_tags() {
  if (window_ == nullptr) {
    return std::nullopt;
  }
  TimecodeTags tags;
  tags.picture = window_->video_timecode_tag();
  tags.sound = window_->audio_timecode_tag();
  return tags;
}

// None means the question was not put, so a caller must not take it for a "no".
std::optional<bool> ControllerOperationHost::confirm_uncollapsed_multiclips(std::string_view title,
                                                                            std::string_view text) {
  if (window_ == nullptr) {
    return std::nullopt;
  }
  return window_->confirm_uncollapsed_multiclips(title, text);
}

}  // namespace pairloom
