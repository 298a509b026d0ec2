/*
 * Copies a bin sound clip into the form a new clipitem needs and works out, in 128-bit arithmetic,
 * which part of a camera clipitem it covers.
 */
#include "engine/sequences/clipitem_sound.h"

#include <limits>

#include "engine/sequences/clip_links.h"

namespace pairloom::sequences {
namespace {

__extension__ using Wide = __int128;

bool fits(Wide value) {
  return value >= std::numeric_limits<std::int64_t>::min() &&
         value <= std::numeric_limits<std::int64_t>::max();
}

}  // namespace

SoundClip sound_clip_of(const catalogue::ClipRecord& sound) {
  SoundClip clip;
  clip.file_id = sound.file_id;
  clip.clip_id = sound.clip_id;
  clip.name = sound.name;
  clip.number_of_audio_tracks = sound.number_of_audio_tracks;
  clip.files_xml = sound.files_xml;
  for (const document::Node& link : sound.link_nodes) {
    if (is_clip_link(link)) {
      clip.links.push_back(link);
    }
  }
  return clip;
}

std::optional<SoundCut> cut_to_sound(const CameraCut& camera, std::int64_t syncoffset,
                                     std::int64_t duration) {
  // With in 100, out 200, start 1000, end 1100, syncoffset 130 and duration 50, the sound points
  // are -30 and 70, so 30 frames go at the head and 20 at the tail, giving in 0, out 50, start
  // 1030 and end 1080.
  const Wide sound_in = Wide{camera.in} - syncoffset;
  const Wide sound_out = Wide{camera.out} - syncoffset;
  const Wide cut_head = sound_in < 0 ? -sound_in : 0;
  const Wide cut_tail = sound_out > duration ? sound_out - duration : 0;
  const Wide length = Wide{camera.out} - camera.in;
  // A clipitem of zero or negative length also ends here, as neither cut is ever below 0.
  if (cut_head + cut_tail >= length) {
    return std::nullopt;
  }
  const Wide start = Wide{camera.start} + cut_head;
  const Wide end = Wide{camera.end} - cut_tail;
  for (const Wide value : {sound_in, sound_out, cut_head, cut_tail, start, end}) {
    if (!fits(value)) {
      return std::nullopt;
    }
  }
  const auto narrow = [](Wide value) { return static_cast<std::int64_t>(value); };
  return SoundCut{narrow(sound_in + cut_head),
                  narrow(sound_out - cut_tail),
                  narrow(start),
                  narrow(end),
                  narrow(cut_head),
                  narrow(cut_tail)};
}

}  // namespace pairloom::sequences
