#pragma once
// The sound one clipitem of a camera track plays: the bin sound clip its own
// search found, where that sound starts against the clipitem's camera file,
// and how the new clipitem is cut where the sound covers less than the camera
// sound. Every clipitem carries its own; nothing is shared between the
// clipitems of one camera file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/document/document.h"

namespace pairloom::sequences {

// The bin sound clip that replaces a clipitem's camera sound.
struct SoundClip {
  std::string file_id;
  std::string clip_id;
  std::string name;
  std::int64_t number_of_audio_tracks = 0;
  // The file elements of the mono recordings a polyphonic record stands for.
  std::optional<std::vector<document::Node>> files_xml;
  // The sound clip's clip links (is_clip_link), as the catalogue holds them:
  // each new clipitem gets copies of its own (link_for_new_clipitem).
  document::NodeList links;
};

// The sound clip as a replacement: its file, clip id, name, number of tracks,
// the mono files it stands for, and its clip links.
[[nodiscard]] SoundClip sound_clip_of(const catalogue::ClipRecord& sound);

// A clipitem's own match, counted in the frames of its camera file.
struct ClipitemSound {
  SoundClip sound;
  // The sound's start minus the camera file's start: positive when the sound
  // starts later.
  std::int64_t syncoffset = 0;
  std::int64_t duration = 0;  // the sound's length
};

// A camera clipitem: its in and out points (camera file frames) and its real
// start and end in the sequence (a transition's start or end where the
// clipitem has -1).
struct CameraCut {
  std::int64_t in = 0;
  std::int64_t out = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The new clipitem on the sound: its in and out points in the sound, its start
// and end in the sequence, and how many frames were cut at its head (the sound
// begins later than the camera sound) and at its tail (the sound ends earlier).
struct SoundCut {
  std::int64_t in = 0;
  std::int64_t out = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t cut_head = 0;
  std::int64_t cut_tail = 0;

  friend bool operator==(const SoundCut&, const SoundCut&) = default;
};

// Carries the camera clipitem through the sound's offset: the sound's in point
// is the camera in point minus `syncoffset`, cut to the sound's 0 to
// `duration` and to the clipitem's own place in the sequence. None when the
// sound covers no frame of the clipitem (or a value does not fit 64 bits).
[[nodiscard]] std::optional<SoundCut> cut_to_sound(const CameraCut& camera, std::int64_t syncoffset,
                                                   std::int64_t duration);

}  // namespace pairloom::sequences
