/*
 * Explains a finished match as a ClipitemOutcome by reading the clipitem again and repeating the
 * search on the same input. `clipitem_outcome` takes one of four paths: unreadable values, a file
 * that is a bin sound clip's own, a described camera file, or a file known nowhere. For a camera
 * file, `describe_camera_match` gathers the candidates and then hands the kinds without sound to
 * `explain_several` or `explain_not_found`. The input is not const because explaining may store a
 * sound timeline in its lookups for later clipitems. `add_clipitem_outcome` last files the outcome
 * and its reason line.
 */
#include "engine/sequences/clipitem_outcome.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/bins/audio_matching.h"
#include "engine/bins/clip_naming.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/sequences/clipitem_reading.h"
#include "engine/timecode/frame_arithmetic.h"
#include "engine/timecode/timecode.h"

namespace pairloom::sequences {
namespace {

using bins::UnsyncedReason;
using bins::UnsyncedReasonKind;

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

timecode::DisplayFormat display_of(std::string_view text) {
  const timecode::DisplayFormat format = timecode::display_format_from_text(text);
  return format == timecode::DisplayFormat::unrecognised ? timecode::DisplayFormat::non_drop_frame
                                                         : format;
}

UnsyncedReason reason(UnsyncedReasonKind kind, std::string text) {
  return {kind, std::move(text), std::nullopt, std::nullopt};
}

// A sound clip as the outcome names it, its start under the chosen sound
// timecode slipped by the offset.
bins::SoundNamed named(const catalogue::ClipRecord& sound, const bins::SoundSearch& search) {
  bins::SoundNamed sound_named{sound.name, bins::shown_bin_path(sound), std::nullopt, sound.clip_id,
                               std::nullopt};
  // The timecode stays none unless a sound timecode is chosen and the clip has it with a positive
  // timebase. The offset counts in sound frames, so it is added before conversion: frame 90000 at
  // timebase 25 with offset 10 is frame 90010, shown as 01:00:00:10.
  if (search.choice.sound) {
    const auto frame = catalogue::frame_of(sound, *search.choice.sound);
    const auto timebase = catalogue::timebase_of(sound, *search.choice.sound);
    if (frame && timebase && *timebase > 0) {
      sound_named.timecode = timecode::to_timecode(
          timecode::saturating_add(*frame, search.offset_adjustment),
          static_cast<double>(*timebase), timecode::DisplayFormat::non_drop_frame);
    }
  }
  return sound_named;
}

std::vector<const catalogue::ClipRecord*> records_at(const std::vector<std::size_t>& positions,
                                                     const bins::SoundSearch& search) {
  std::vector<const catalogue::ClipRecord*> records;
  for (const std::size_t position : positions) {
    // A position past the end of the sounds is dropped rather than read.
    if (position < search.sounds.size()) {
      records.push_back(&search.sounds[position]);
    }
  }
  return records;
}

std::string listed(const std::vector<const catalogue::ClipRecord*>& records) {
  std::string text;
  for (const catalogue::ClipRecord* record : records) {
    text += (text.empty() ? "" : ", ") + bins::named_in_bin(*record);
  }
  return text;
}

// Several sound clips left: mono files of one take, which a sequence cannot
// use one by one, or clips the name and bin rules cannot choose between.
UnsyncedReason explain_several(const ClipitemMatch& match, const catalogue::FileRecord& camera,
                               const std::string& name, const MatchingInput& input) {
  // `match.candidates` holds what was left after the matching pruned by marks and narrowed by bins
  // and names, not everything the timecode found.
  const std::vector<const catalogue::ClipRecord*> left = records_at(match.candidates, input.sounds);
  if (match.kind == MatchKind::multiple_monos) {
    return reason(UnsyncedReasonKind::monos_not_merged,
                  std::to_string(left.size()) +
                      " mono files of one take run over it, and a sequence needs one polyphonic "
                      "clip of the take in their place: " +
                      listed(left));
  }
  // The name and bin rules compare with the bin picture clip of the camera
  // file; without one, the camera file stands in for it.
  if (const auto position = input.lookups.pictures_by_file.find(camera.id)) {
    return bins::explain_several_candidates(input.pictures[*position], left, input.sounds.choice,
                                            input.sounds.offset_adjustment);
  }
  catalogue::ClipRecord stand_in;
  stand_in.name = name;
  stand_in.duration = camera.duration;
  catalogue::copy_file_timecodes(stand_in, camera);
  return bins::explain_several_candidates(stand_in, left, input.sounds.choice,
                                          input.sounds.offset_adjustment);
}

// No sound: none runs over the camera file, or none over the clipitem's
// marks.
UnsyncedReason explain_not_found(const ClipitemValues& values, const catalogue::FileRecord& camera,
                                 const std::optional<bins::PictureSpan>& span,
                                 const std::vector<std::size_t>& found, MatchingInput& input) {
  const std::string file = "its camera file " + quoted(camera.name);
  // The first test that holds gives the reason: no span, no sound at that time, no audio record
  // for the file, and last the marks, which is what remains.
  if (!span) {
    const auto field = input.sounds.choice.picture.value_or(catalogue::TimecodeField::source);
    return reason(UnsyncedReasonKind::no_timecode,
                  file + " has no " + std::string(catalogue::preference_text(field)));
  }
  if (found.empty()) {
    std::optional<bins::SoundTimeline>& timeline =
        input.lookups.sound_timelines[input.sounds.offset_adjustment];
    // Timelines are kept per offset in the lookups, so later clipitems at the same offset can
    // reuse one. It is built anew when there is none yet or when it no longer follows the current
    // sounds.
    if (!timeline || !timeline->follows(input.sounds.sounds)) {
      timeline.emplace(input.sounds.sounds, input.sounds.choice, input.sounds.offset_adjustment);
    }
    UnsyncedReason why =
        timeline->explain_no_candidate(span, display_of(camera.source_displayformat));
    why.text = file + ": " + why.text;
    return why;
  }
  if (!input.audio_records.find(values.file_id)) {
    return reason(UnsyncedReasonKind::file_unknown,
                  file + " is not among the sequence's audio files");
  }
  // `found` is the list before the marks pruned it, so the text can name the clips that were ruled
  // out.
  return reason(UnsyncedReasonKind::outside_marks,
                "sound runs over " + file + ", but none covers its in to out points (" +
                    std::to_string(values.in) + " to " + std::to_string(values.out) +
                    "): " + listed(records_at(found, input.sounds)));
}

// A clipitem that plays a bin sound clip's file itself.
void describe_playing(ClipitemOutcome& outcome, const catalogue::ClipRecord& sound,
                      const ClipitemValues& values, const MatchingInput& input) {
  outcome.sound = named(sound, input.sounds);
  // A clipitem on the sound's own file counts its marks in that sound, hence offset 0.
  if (outcome.kind == MatchKind::previously_synced) {
    outcome.sync_offset = 0;
  } else if (!input.audio_records.find(values.file_id)) {
    outcome.reason = reason(UnsyncedReasonKind::file_unknown,
                            "it plays " + bins::named_in_bin(sound) +
                                ", whose file is not among the sequence's audio files");
  } else {
    // The matching turns down a sound that is already playing for just two causes, a missing audio
    // record and no frame covered; the first is ruled out above, so this is the second.
    outcome.reason = reason(UnsyncedReasonKind::outside_marks,
                            "it plays " + bins::named_in_bin(sound) +
                                ", which covers no frame of its in to out points");
  }
}

// A clipitem whose camera file the project describes: its candidates, and
// the sound given or why none was.
void describe_camera_match(ClipitemOutcome& outcome, const ClipitemMatch& match,
                           const ClipitemValues& values, const catalogue::FileRecord& camera,
                           MatchingInput& input) {
  const catalogue::TimecodeChoice choice = input.sounds.choice;
  std::optional<bins::PictureSpan> span;
  std::vector<std::size_t> found;
  // The span is asked for only when both timecodes are chosen, as in the matching; otherwise it
  // stays none and a not_found match is explained as no_timecode.
  if (choice.picture && choice.sound) {
    span = bins::picture_span(camera, *choice.picture, *choice.picture);
  }
  // A timebase of zero or less gives no usable rate for a timecode, so the camera fields and the
  // candidates then stay empty.
  if (span && span->timebase > 0) {
    outcome.camera_timebase = span->timebase;
    outcome.camera_timecode = timecode::to_timecode(
        span->frame, static_cast<double>(span->timebase), display_of(camera.source_displayformat));
    // The search is run again because the match keeps only the positions left after narrowing, and
    // none at all when it synced. The candidates reported are thus everything the timecode found.
    found = bins::find_audio_candidates(input.sounds, *span);
  }
  for (const std::size_t position : found) {
    const catalogue::ClipRecord& sound = input.sounds.sounds[position];
    outcome.candidates.push_back(named(sound, input.sounds));
    // The match carries a copy of the sound, not its position, so clip id and name together
    // identify it among the candidates.
    if (match.kind == MatchKind::synced && match.sound &&
        match.sound->sound.clip_id == sound.clip_id && match.sound->sound.name == sound.name) {
      outcome.sound = outcome.candidates.back();
    }
  }
  switch (match.kind) {
    case MatchKind::previously_synced:
    case MatchKind::synced:
      // A synced kind leaves the reason unset, which is how `add_clipitem_outcome` tells it from
      // the kinds that need a line.
      outcome.sync_offset = match.sound ? std::optional(match.sound->syncoffset) : std::nullopt;
      return;
    case MatchKind::several:
    case MatchKind::multiple_monos:
      outcome.reason = explain_several(match, camera, values.name, input);
      return;
    case MatchKind::not_found:
      outcome.reason = explain_not_found(values, camera, span, found, input);
      return;
  }
}

}  // namespace

ClipitemOutcome clipitem_outcome(const document::Node& clipitem, const ClipitemMatch& match,
                                 MatchingInput& input) {
  ClipitemOutcome outcome;
  outcome.sequence = input.sequence.name;
  outcome.kind = match.kind;
  outcome.line = match.line;
  const std::optional<document::Node> source = clipitem_source(clipitem, input.lookups.clipitems);
  const std::optional<ClipitemValues> values =
      source ? read_clipitem_values(*source) : std::nullopt;
  if (!values) {
    const document::Node& named_node = source ? *source : clipitem;
    outcome.name = name_for_report(named_node);
    // A start that cannot be read counts as 0, so the line still begins with a timecode, that of
    // the sequence's first frame.
    outcome.timecode = record_timecode(clipitem_start(named_node).value_or(0), input.sequence);
    outcome.reason = reason(UnsyncedReasonKind::unreadable,
                            source ? "it lacks a name, an in or out point, a file or a start"
                                   : "it refers to a clip item the project does not hold");
    return outcome;
  }
  outcome.name = values->name;
  outcome.timecode = record_timecode(values->start, input.sequence);
  // The sound lookup comes first, as in `find_matching_audio`: a file that belongs to a bin sound
  // clip is treated as playing that sound even if it is also among the described files.
  if (const auto playing = input.lookups.sounds_by_file.find(values->file_id)) {
    describe_playing(outcome, input.sounds.sounds[*playing], *values, input);
  } else if (const auto camera = input.lookups.files.find(values->file_id)) {
    describe_camera_match(outcome, match, *values, input.sounds.files[*camera], input);
  } else {
    outcome.reason =
        reason(UnsyncedReasonKind::file_unknown,
               "its file " + quoted(values->file_id) + " is described nowhere in the project");
  }
  return outcome;
}

std::string clipitem_reason_line(const ClipitemOutcome& outcome) {
  return outcome.timecode + " " + quoted(outcome.name) + " in sequence " +
         quoted(outcome.sequence) + ": " + (outcome.reason ? outcome.reason->text : "");
}

void add_clipitem_outcome(ClipitemOutcome outcome, std::vector<ClipitemOutcome>& outcomes,
                          std::vector<std::string>& reason_lines) {
  // The line is built while `outcome` is still whole, since the move below may empty its strings.
  if (outcome.reason) {
    reason_lines.push_back(clipitem_reason_line(outcome));
  }
  outcomes.push_back(std::move(outcome));
}

}  // namespace pairloom::sequences
