// What the session tells a person about its catalogue.

#include <array>

#include "engine/catalogue/bin_parsing.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/session/session.h"
#include "engine/session/session_state.h"
#include "engine/timecode/timecode.h"

namespace pairloom::session {
namespace {

// Gives one pair per timecode field in the fixed order below, zero counts included; the sound
// field is left out altogether when with_sound is false. A clip counts under each field it has, so
// the counts can add up to more than the clips: two sounds with source, one of them also with
// aux1, give source 2, aux1 1, aux2 0, sound 0.
std::vector<std::pair<Timecode, std::size_t>> timecode_counts(
    const std::vector<catalogue::ClipRecord>& clips, bool with_sound) {
  constexpr std::array all = {Timecode::source, Timecode::aux1, Timecode::aux2, Timecode::sound};
  std::vector<std::pair<Timecode, std::size_t>> counts;
  for (const Timecode timecode : all) {
    if (timecode == Timecode::sound && !with_sound) {
      continue;
    }
    std::size_t count = 0;
    for (const catalogue::ClipRecord& clip : clips) {
      count += catalogue::frame_of(clip, timecode).has_value() ? 1U : 0U;
    }
    counts.emplace_back(timecode, count);
  }
  return counts;
}

CataloguedClip catalogued(const catalogue::ClipRecord& clip) {
  constexpr std::array all = {Timecode::source, Timecode::aux1, Timecode::aux2, Timecode::sound};
  CataloguedClip listed;
  listed.id = clip.clip_id;
  listed.name = clip.name;
  // A clip without a bin path shows its bin instead, or an empty string when it has neither.
  listed.bin_path = clip.bin_path.empty() ? clip.bin.value_or("") : clip.bin_path;
  listed.kind = clip.kind == catalogue::ClipKind::picture ? ClipKind::picture : ClipKind::sound;
  listed.duration = clip.duration;
  if (!clip.ale_fps.empty()) {
    listed.fps = clip.ale_fps;
  }
  // A clip that states no display format, or one that isn't recognised, is written non-drop-frame.
  timecode::DisplayFormat format =
      timecode::display_format_from_text(clip.source_displayformat.value_or("NDF"));
  if (format == timecode::DisplayFormat::unrecognised) {
    format = timecode::DisplayFormat::non_drop_frame;
  }
  for (const Timecode timecode : all) {
    const auto frame = catalogue::frame_of(clip, timecode);
    const auto timebase = catalogue::timebase_of(clip, timecode);
    // A field needs a positive timebase as well as a frame to be written as a timecode.
    // timecode_counts asks only for the frame, so the summary can count a clip under a field that
    // has no entry here.
    if (!frame || !timebase || *timebase <= 0) {
      continue;
    }
    // The first usable field sets the clip's timebase: with source unusable and aux1 at 25, it is
    // 25 even if aux2 runs at 30. Each timecode is still written at its own field's timebase.
    if (!listed.timebase) {
      listed.timebase = timebase;
    }
    // Only the source timecode is written drop-frame when the clip says so.
    listed.timecodes.emplace_back(
        timecode,
        timecode::to_timecode(
            *frame, static_cast<double>(*timebase),
            timecode == Timecode::source ? format : timecode::DisplayFormat::non_drop_frame));
  }
  return listed;
}

}  // namespace

// Pictures come first, then sounds, each in catalogue order, so a picture's position here is also
// the index that picture_timebase takes.
std::vector<CataloguedClip> Session::catalogued_clips() const {
  const SessionState& s = *state_;
  std::vector<CataloguedClip> clips;
  clips.reserve(s.pictures.size() + s.sounds.size());
  for (const catalogue::ClipRecord& clip : s.pictures) {
    clips.push_back(catalogued(clip));
  }
  for (const catalogue::ClipRecord& clip : s.sounds) {
    clips.push_back(catalogued(clip));
  }
  return clips;
}

CatalogueSummary Session::summary() const {
  const SessionState& s = *state_;
  CatalogueSummary summary;
  summary.from_premiere = s.from_premiere;
  // Counted in the document on each call, nested bins included; count_text below uses the stored
  // counts, so the two need not agree.
  summary.bins = s.xml.all_matches("//bin").size();
  summary.clips = s.clips;
  summary.picture_clips = s.pictures.size();
  summary.sound_clips = s.sounds.size();
  summary.sequences = s.xml.all_matches("//sequence").size();
  summary.pictures_with_timecode = timecode_counts(s.pictures, false);
  summary.sounds_with_timecode = timecode_counts(s.sounds, true);
  if (s.sequence) {
    summary.chosen_sequence = SequenceSummary{s.sequence->name, s.sequence_audio_tracks,
                                              s.sequence->unique_audio_clips.size()};
  }
  summary.clips_without_file_timecode = s.no_file_tc_report;
  summary.pictures_without_timecode = s.no_video_tc_report;
  summary.sounds_without_timecode = s.no_audio_tc_report;
  summary.count_text = catalogue::bin_clip_sequence_count_text(s.bins, s.clips, s.chosen_sequences);
  return summary;
}

std::optional<std::int64_t> Session::picture_timebase(std::size_t picture,
                                                      Timecode timecode) const {
  // An index past the last picture gives no value. For a valid one the timebase is returned as it
  // stands, without the positive test that catalogued makes.
  if (picture >= state_->pictures.size()) {
    return std::nullopt;
  }
  return catalogue::timebase_of(state_->pictures[picture], timecode);
}

}  // namespace pairloom::session

namespace pairloom::session {
namespace {

// Copies the id and name of each entry into the session's own type, keeping the order and any
// duplicates.
std::vector<SequenceName> names_of(const std::vector<catalogue::SequenceName>& sequences) {
  std::vector<SequenceName> names;
  names.reserve(sequences.size());
  for (const catalogue::SequenceName& sequence : sequences) {
    names.push_back({sequence.id, sequence.name});
  }
  return names;
}

}  // namespace

std::vector<SequenceName> Session::named_sequences() const {
  return names_of(catalogue::named_sequences(state_->xml));
}

std::vector<SequenceName> Session::sequences_named(std::string_view wanted) const {
  return names_of(catalogue::sequences_named(state_->xml, wanted));
}

}  // namespace pairloom::session
