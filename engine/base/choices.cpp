#include "engine/base/choices.h"

#include <array>
#include <utility>

namespace pairloom {
namespace {

constexpr std::array trim_texts = {
    std::pair{TrimPreference::common_duration, "common duration"},
    std::pair{TrimPreference::no_trim, "no trim"},
    std::pair{TrimPreference::full_duration, "full duration"},
};

// The one text of each two-way choice that selects its second value.
constexpr std::string_view drop_camera_audio_text = "no";
constexpr std::string_view all_clips_text = "all";
constexpr std::string_view sound_lognotes_text = "audio";

}  // namespace

std::optional<TrimPreference> trim_preference_from_text(std::string_view text) {
  for (const auto& [trim, trim_text] : trim_texts) {
    if (text == trim_text) {
      return trim;
    }
  }
  return std::nullopt;
}

const char* trim_preference_text(TrimPreference trim) {
  for (const auto& [each, text] : trim_texts) {
    if (each == trim) {
      return text;
    }
  }
  return trim_texts.front().second;
}

CameraAudio camera_audio_from_text(std::string_view text) {
  return text == drop_camera_audio_text ? CameraAudio::drop : CameraAudio::keep;
}

NewBins new_bins_from_text(std::string_view text) {
  return text == all_clips_text ? NewBins::all_clips : NewBins::synced_clips;
}

LogNotesSource lognotes_from_text(std::string_view text) {
  return text == sound_lognotes_text ? LogNotesSource::sound : LogNotesSource::picture;
}

}  // namespace pairloom
