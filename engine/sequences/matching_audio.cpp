#include "engine/sequences/matching_audio.h"

#include <algorithm>
#include <utility>

#include "engine/bins/audio_choice.h"
#include "engine/bins/audio_start_index.h"
#include "engine/bins/file_names.h"
#include "engine/catalogue/sequence_parsing.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/multiclips/multiple_monos.h"
#include "engine/sequences/clipitem_reading.h"
#include "engine/timecode/frame_arithmetic.h"
#include "engine/timecode/rate_conversion.h"
#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string not_found_line(const std::string& timecode, const std::string& name) {
  return timecode + " Could not find replacement audio for " + quoted(name);
}

ClipitemMatch not_found(const std::string& timecode, const ClipitemValues& values) {
  return {MatchKind::not_found, not_found_line(timecode, values.name), std::nullopt, {}};
}

std::string joined_names(const std::vector<catalogue::ClipRecord>& sounds,
                         const std::vector<std::size_t>& candidates) {
  std::string names;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) {
      names += " and ";
    }
    names += sounds[candidates[i]].name;
  }
  return names;
}

// Removes candidates recorded wholly after the clipitem's out point or before
// its in point. The sound's slipped start and its length are counted in the
// camera file's frames first, so that sound at another rate is measured in
// the same frames as the marks.
void prune_by_marks(std::vector<std::size_t>& candidates, const bins::SoundSearch& sounds,
                    catalogue::TimecodeField sound_field, const bins::PictureSpan& camera,
                    const ClipitemValues& values) {
  std::vector<std::size_t> kept;
  for (const std::size_t position : candidates) {
    const catalogue::ClipRecord& sound = sounds.sounds[position];
    const std::optional<std::int64_t> frame = catalogue::frame_of(sound, sound_field);
    const std::optional<std::int64_t> timebase = catalogue::timebase_of(sound, sound_field);
    if (!frame || !timebase) {
      continue;
    }
    const std::optional<std::int64_t> start = timecode::to_picture_frames(
        timecode::saturating_add(*frame, sounds.offset_adjustment), *timebase, camera.timebase);
    const std::optional<std::int64_t> length =
        timecode::to_picture_frames(sound.duration, *timebase, camera.timebase);
    if (!start || !length) {
      continue;
    }
    if (timecode::saturating_add(camera.frame, values.out) < *start) {
      trace::line("***** this audio was recorded after the out point");
      continue;
    }
    if (timecode::saturating_add(camera.frame, values.in) >
        timecode::saturating_add(*start, *length)) {
      trace::line("***** this audio was recorded before the in point");
      continue;
    }
    kept.push_back(position);
  }
  candidates = std::move(kept);
}

// The bin and name rules among several candidates.
void narrow_by_bins_and_names(std::vector<std::size_t>& candidates, const MatchingInput& input,
                              const catalogue::FileRecord& camera_file) {
  const std::vector<catalogue::ClipRecord>& sounds = input.sounds.sounds;
  const std::optional<std::size_t> picture = input.lookups.pictures_by_file.find(camera_file.id);
  if (!picture) {
    return;
  }
  const catalogue::ClipRecord& matching_video = input.pictures[*picture];
  std::size_t most_in_common = 0;
  std::vector<std::size_t> best;
  std::vector<std::size_t> same_name;
  const std::string_view video_stem = bins::file_name_stem(matching_video.name);
  for (const std::size_t position : candidates) {
    const std::size_t in_common = bins::bins_in_common(matching_video, sounds[position]);
    if (in_common > most_in_common) {
      most_in_common = in_common;
      best.assign(1, position);
    } else if (in_common == most_in_common) {
      best.push_back(position);
    }
    if (bins::file_name_stem(sounds[position].name) == video_stem) {
      same_name.push_back(position);
    }
  }
  trace::line("bins in common: " + std::to_string(most_in_common) + " for " +
              std::to_string(best.size()) + " candidates");
  if (same_name.size() == 1) {
    candidates = std::move(same_name);
  } else if (!best.empty()) {
    std::stable_sort(best.begin(), best.end(), [&sounds](std::size_t a, std::size_t b) {
      return sounds[a].name < sounds[b].name;
    });
    candidates = std::move(best);
  }
}

// Where a sound clip lies against a camera file, in the camera's frames: its
// start (`adjusted`), its start slipped by the offset (sound frames) less the
// camera file's start (`sync_offset`), and its length. None when the sound
// lacks the chosen timecode or a value does not fit.
struct Placed {
  std::int64_t adjusted = 0;
  std::int64_t sync_offset = 0;
  std::int64_t length = 0;
};
std::optional<Placed> placed_in_camera_frames(const catalogue::ClipRecord& sound,
                                              catalogue::TimecodeField field,
                                              const bins::PictureSpan& camera,
                                              std::int64_t offset_adjustment) {
  const std::optional<std::int64_t> frame = catalogue::frame_of(sound, field);
  const std::optional<std::int64_t> timebase = catalogue::timebase_of(sound, field);
  if (!frame || !timebase) {
    return std::nullopt;
  }
  const auto slipped = timecode::to_picture_frames(
      timecode::saturating_add(*frame, offset_adjustment), *timebase, camera.timebase);
  const auto adjusted = timecode::to_picture_frames(*frame, *timebase, camera.timebase);
  const auto length = timecode::to_picture_frames(sound.duration, *timebase, camera.timebase);
  if (!slipped || !adjusted || !length) {
    return std::nullopt;
  }
  return Placed{*adjusted, timecode::saturating_sub(*slipped, camera.frame), *length};
}

// Whether the sound covers at least one frame of the clipitem's in to out.
bool covers(const ClipitemSound& sound, const ClipitemValues& values) {
  return cut_to_sound({values.in, values.out, 0, timecode::saturating_sub(values.out, values.in)},
                      sound.syncoffset, sound.duration)
      .has_value();
}

// The match of a clipitem that already plays the bin sound clip `sound`: its
// in and out points are the sound's own, at offset 0.
ClipitemMatch already_playing(const catalogue::ClipRecord& sound, const ClipitemValues& values,
                              const std::string& timecode, const MatchingInput& input) {
  trace::line("the file is a bin sound clip's");
  const std::optional<std::size_t> record = input.audio_records.find(values.file_id);
  if (!record) {
    return not_found(timecode, values);
  }
  ClipitemSound own{sound_clip_of(sound), 0, input.sequence.unique_audio_clips[*record].duration};
  if (!covers(own, values)) {
    return not_found(timecode, values);
  }
  return {MatchKind::previously_synced,
          timecode + " Previously synced " + quoted(values.name) + " in sequence " +
              quoted(input.sequence.name) + " was synced with " + quoted(sound.name) + " in bin " +
              quoted(sound.bin.value_or("")),
          std::nullopt, std::move(own)};
}

// The line for several candidates left: mono files of one take, or sound
// clips the rules cannot choose between.
ClipitemMatch several_found(const std::vector<catalogue::ClipRecord>& sounds,
                            const std::vector<std::size_t>& candidates,
                            const ClipitemValues& values, const std::string& timecode) {
  const std::string count = std::to_string(candidates.size());
  const std::string names = joined_names(sounds, candidates);
  if (multiclips::check_for_multiple_monos(sounds, candidates) ==
      static_cast<std::int64_t>(candidates.size())) {
    trace::line("ALL THESE AUDIO FILES ARE THE SAME TAKE");
    return {MatchKind::multiple_monos,
            timecode + " Found " + count + " audio clips for " + quoted(values.name) +
                " (a single polyphonic clip of the take is needed instead of the mono clips: " +
                names + ")",
            std::nullopt,
            {},
            candidates};
  }
  return {MatchKind::several,
          timecode + " Found " + count + " audio clips for " + quoted(values.name) +
              " (unable to choose between " + names + ")",
          std::nullopt,
          {},
          candidates};
}

// The match of a clipitem (or the clipitem it refers to, `source`) whose
// values cannot be read: there is nothing to match on (no name, marks, file
// or start).
ClipitemMatch unreadable(const document::Node& clipitem,
                         const std::optional<document::Node>& source,
                         const catalogue::SequenceRecord& sequence) {
  const document::Node& named = source ? *source : clipitem;
  const std::optional<std::int64_t> start = clipitem_start(named);
  trace::line("clipitem " + clipitem.attribute("id").value_or("") + " cannot be read");
  return {MatchKind::not_found,
          not_found_line(record_timecode(start.value_or(0), sequence), name_for_report(named)),
          std::nullopt,
          {}};
}

// The sound clips a camera file's timecode finds, as positions among the
// bin sound clips, with the camera file's span they were found by (none
// without a picture and a sound timecode). Several candidates are pruned by
// the clipitem's marks and then narrowed by the bin and name rules.
struct Candidates {
  std::optional<bins::PictureSpan> camera;
  std::vector<std::size_t> positions;
};
Candidates find_candidates(const catalogue::FileRecord& camera_file, const ClipitemValues& values,
                           MatchingInput& input) {
  const catalogue::TimecodeChoice choice = input.sounds.choice;
  Candidates found;
  if (choice.picture && choice.sound) {
    found.camera = bins::picture_span(camera_file, *choice.picture, *choice.picture);
  }
  if (found.camera) {
    trace::line("camera file frame " + std::to_string(found.camera->frame) + " timebase " +
                std::to_string(found.camera->timebase));
    found.positions = bins::find_audio_candidates(input.sounds, *found.camera);
  }
  trace::line("candidates: " + std::to_string(found.positions.size()));
  if (found.positions.size() > 1) {
    prune_by_marks(found.positions, input.sounds, *choice.sound, *found.camera, values);
  }
  if (found.positions.size() > 1) {
    narrow_by_bins_and_names(found.positions, input, camera_file);
  }
  return found;
}

// The match of a clipitem with the one sound clip its camera file's
// timecode found: the sound placed against the camera file, if it covers a
// frame of the clipitem.
ClipitemMatch synced_with(const catalogue::ClipRecord& sound, const bins::PictureSpan& camera,
                          const ClipitemValues& values, const std::string& timecode,
                          const MatchingInput& input) {
  if (!input.audio_records.find(values.file_id)) {
    trace::line("the camera file has no audio record in the sequence");
    return not_found(timecode, values);
  }
  const std::optional<Placed> placed = placed_in_camera_frames(
      sound, *input.sounds.choice.sound, camera, input.sounds.offset_adjustment);
  if (!placed) {
    return not_found(timecode, values);
  }
  ClipitemSound own{sound_clip_of(sound), placed->sync_offset, placed->length};
  trace::line(values.name + " synced with " + sound.name + ": length " +
              std::to_string(placed->length) + ", sync offset " +
              std::to_string(placed->sync_offset));
  if (!covers(own, values)) {
    trace::line("***** the sound covers no frame of the clipitem");
    return not_found(timecode, values);
  }
  return {MatchKind::synced,
          timecode + " " + quoted(values.name) + " in sequence " + quoted(input.sequence.name) +
              " was synced with " + quoted(sound.name) + " in bin " +
              quoted(sound.bin.value_or("")),
          placed->adjusted, std::move(own)};
}

}  // namespace

ClipitemMatch find_matching_audio(const document::Node& clipitem, MatchingInput& input) {
  const catalogue::SequenceRecord& sequence = input.sequence;
  const std::optional<document::Node> source = clipitem_source(clipitem, input.lookups.clipitems);
  const std::optional<ClipitemValues> values =
      source ? read_clipitem_values(*source) : std::nullopt;
  if (!values) {
    return unreadable(clipitem, source, sequence);
  }
  const std::string timecode = record_timecode(values->start, sequence);
  trace::line(timecode + " start " + std::to_string(values->start) + " first frame " +
              std::to_string(sequence.first_frame) + " " + values->name + " file " +
              values->file_id);

  // A clipitem that already plays a bin sound clip keeps it.
  if (const std::optional<std::size_t> sound = input.lookups.sounds_by_file.find(values->file_id)) {
    return already_playing(input.sounds.sounds[*sound], *values, timecode, input);
  }

  const std::optional<std::size_t> camera_position = input.lookups.files.find(values->file_id);
  if (!camera_position) {
    return not_found(timecode, *values);
  }
  const Candidates candidates =
      find_candidates(input.sounds.files[*camera_position], *values, input);
  if (candidates.positions.empty()) {
    return not_found(timecode, *values);
  }
  if (candidates.positions.size() > 1) {
    return several_found(input.sounds.sounds, candidates.positions, *values, timecode);
  }
  return synced_with(input.sounds.sounds[candidates.positions.front()], *candidates.camera, *values,
                     timecode, input);
}

}  // namespace pairloom::sequences
