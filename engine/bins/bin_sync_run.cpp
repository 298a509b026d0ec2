#include "engine/bins/bin_sync_run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/bins/audio_choice.h"
#include "engine/bins/audio_matching.h"
#include "engine/bins/bin_sync_report.h"
#include "engine/bins/clip_log.h"
#include "engine/bins/clip_naming.h"
#include "engine/bins/clip_picks.h"
#include "engine/bins/look_again.h"
#include "engine/bins/match_outcome.h"
#include "engine/bins/merged_clip.h"
#include "engine/bins/merged_ids.h"
#include "engine/bins/sound_match.h"
#include "engine/bins/sync_timing.h"
#include "engine/bins/unsynced_reason.h"
#include "engine/catalogue/clip_cataloguing.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_check.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/timecode/timecode.h"
#include "engine/trace/trace.h"

namespace pairloom::bins {
namespace {

using catalogue::ClipRecord;
using document::Node;

constexpr std::string_view progress_heading = "Finding Audio for Video clips...";

// Finds each picture record's clip element in the working copy by node. The
// elements are listed by their id once, before the run edits anything, so that
// a merged clip's new id (the old one followed by "5") can never lead a later
// record to another clip that happens to carry that id ("masterclip-8" merged
// becomes "masterclip-85", which Premiere Pro may already have given to
// another clip). A record merged by an earlier run on the same copy keeps its
// element (ClipRecord::merged_clip). Each element is handed out once per run:
// a second record with the same id gets the next element with that id.
class ClipElements {
 public:
  ClipElements(const document::Document& copy, const std::vector<ClipRecord>& pictures) {
    std::unordered_map<std::string_view, std::vector<Node>> wanted;
    for (const ClipRecord& record : pictures) {
      if (record.merged_clip) {
        claimed_.insert(record.merged_clip->raw());
      } else if (!record.clip_id.empty()) {
        wanted.try_emplace(record.clip_id);
      }
    }
    if (wanted.empty()) {
      return;
    }
    for (const Node& clip : copy.select_all("clip")) {
      // A clip inside another goes when the outer one is merged.
      if (catalogue::lies_inside_a_clip(clip)) {
        continue;
      }
      const std::optional<std::string> id = clip.attribute("id");
      if (!id) {
        continue;
      }
      const auto found = wanted.find(*id);
      if (found != wanted.end()) {
        found->second.push_back(clip);
      }
    }
    by_id_.reserve(wanted.size());
    for (auto& [id, nodes] : wanted) {
      by_id_.emplace(std::string(id), Entry{std::move(nodes), 0});
    }
  }

  // The element of `record`, or none when the copy has none left for it.
  std::optional<Node> take(const ClipRecord& record) {
    if (record.merged_clip) {
      return record.merged_clip;
    }
    const auto found = by_id_.find(record.clip_id);
    if (found == by_id_.end()) {
      return std::nullopt;
    }
    Entry& entry = found->second;
    while (entry.next < entry.nodes.size()) {
      const Node node = entry.nodes[entry.next++];
      if (claimed_.insert(node.raw()).second) {
        return node;
      }
    }
    return std::nullopt;
  }

 private:
  struct Entry {
    std::vector<Node> nodes;
    std::size_t next = 0;
  };
  std::unordered_map<std::string, Entry> by_id_;
  std::unordered_set<const void*> claimed_;
};

std::string in_bin(const ClipRecord& record) {
  return "\"" + record.name + "\" in bin \"" + record.bin.value_or("") + "\"";
}

// The start of `record` under `field`, `offset` frames later, as timecode.
std::optional<std::string> start_timecode(const ClipRecord& record,
                                          std::optional<catalogue::TimecodeField> field,
                                          std::int64_t offset, timecode::DisplayFormat format) {
  if (!field) {
    return std::nullopt;
  }
  const auto frame = catalogue::frame_of(record, *field);
  const auto timebase = catalogue::timebase_of(record, *field);
  if (!frame || !timebase || *timebase <= 0 || __builtin_add_overflow(*frame, offset, &offset)) {
    return std::nullopt;
  }
  return timecode::to_timecode(offset, static_cast<double>(*timebase), format);
}

// The frames picture and sound of `timing` run together; none or 0 and
// below when they do not.
std::int64_t overlap_frames(const SyncTiming& timing) {
  return std::min(timing.video_end, timing.audio_end) -
         std::max(timing.video_start, timing.audio_start);
}

SoundNamed sound_named(const SoundSearch& search, const ClipRecord& sound,
                       const ClipRecord* picture = nullptr) {
  SoundNamed named{sound.name, shown_bin_path(sound),
                   start_timecode(sound, search.choice.sound, search.offset_adjustment,
                                  timecode::DisplayFormat::non_drop_frame),
                   sound.clip_id, std::nullopt};
  if (picture) {
    if (const std::optional<SyncTiming> timing = sync_timing_of(
            *picture, sound, search.choice, search.offset_adjustment, TrimPreference::no_trim)) {
      named.overlap = std::max<std::int64_t>(0, overlap_frames(*timing));
    }
  }
  return named;
}

std::vector<SoundNamed> sounds_named(const SoundSearch& search,
                                     const std::vector<std::size_t>& positions,
                                     const ClipRecord& picture) {
  std::vector<SoundNamed> named;
  named.reserve(positions.size());
  for (const std::size_t position : positions) {
    if (position < search.sounds.size()) {
      named.push_back(sound_named(search, search.sounds[position], &picture));
    }
  }
  return named;
}

// What every outcome tells of its picture and its candidates.
void describe_picture(ClipOutcome& outcome, const SoundSearch& search, const ClipRecord& picture,
                      std::vector<SoundNamed> candidates) {
  outcome.picture_bin_path = shown_bin_path(picture);
  const timecode::DisplayFormat format =
      timecode::display_format_from_text(picture.source_displayformat.value_or("NDF"));
  outcome.picture_timecode = start_timecode(picture, search.choice.picture, 0,
                                            format == timecode::DisplayFormat::unrecognised
                                                ? timecode::DisplayFormat::non_drop_frame
                                                : format);
  outcome.candidate_sounds = std::move(candidates);
}

std::string in_bin_path(const ClipRecord& record) {
  return "\"" + record.name + "\" in bin \"" + shown_bin_path(record) + "\"";
}

ClipOutcome outcome_of(std::size_t picture, const std::string& name, ClipOutcomeKind kind,
                       std::vector<std::size_t> candidates, std::optional<std::size_t> sound,
                       std::optional<std::string> sound_name,
                       std::optional<std::int64_t> sync_offset, const std::string& line) {
  ClipOutcome outcome;
  outcome.picture = picture;
  outcome.picture_name = name;
  outcome.kind = kind;
  outcome.candidates = std::move(candidates);
  outcome.sound = sound;
  outcome.sound_name = std::move(sound_name);
  outcome.sync_offset = sync_offset;
  outcome.line = line;
  return outcome;
}

// A clip's reason line: its name, its bin path and why.
std::string reason_line(const ClipRecord& record, const UnsyncedReason& reason) {
  return named_in_bin(record) + ": " + reason.text;
}

// Why a clip that got no sound got none. The time line of the sound clips is
// set out on the first clip that needs it.
UnsyncedReason explain(SoundSearch& search, std::optional<SoundTimeline>& timeline,
                       const ClipRecord& picture, const std::vector<std::size_t>& candidates) {
  std::vector<const ClipRecord*> records;
  for (const std::size_t position : candidates) {
    if (position < search.sounds.size()) {
      records.push_back(&search.sounds[position]);
    }
  }
  if (records.size() > 1) {
    return explain_several_candidates(picture, records, search.choice, search.offset_adjustment);
  }
  if (!timeline || !timeline->follows(search.sounds)) {
    timeline.emplace(search.sounds, search.choice, search.offset_adjustment);
  }
  return timeline->explain_no_candidate(picture);
}

// The settings the run was made with, as a comment at the end of the root.
void append_settings_comment(document::Document& copy, std::string_view settings_text) {
  if (std::optional<Node> xmeml = copy.first_match("xmeml")) {
    xmeml->append_text("\n");
    xmeml->append_child(copy.new_comment(settings_comment(settings_text)));
  } else {
    trace::line("bin sync: the working copy has no xmeml element for the settings");
  }
}

// One picture record as the run looks at it, once its clip element is found.
struct PictureAtHand {
  std::size_t position = 0;  // among the run's picture records
  ClipRecord& record;
  Node clip;
  std::int64_t camera_sound_count = 0;
  std::vector<std::size_t> candidates;
  // The candidates as named before the choice, which may merge them.
  std::vector<SoundNamed> candidate_sounds;
  // The sound's offset for this picture, in the sound's frames.
  std::int64_t offset = 0;
};

// The state the steps of one bin sync run share: the sound search, the
// elements of the working copy, the report's lists and the outcomes so far.
class BinSyncRun {
 public:
  BinSyncRun(BinSyncInput& input, OperationHost& host, std::string clip_log)
      : input_(input),
        options_(input.options),
        host_(host),
        search_{input.sounds, input.files, input.sound_index, input.options.timecodes,
                input.options.offset_adjustment},
        clip_log_(std::move(clip_log)),
        elements_(input.working_copy, input.pictures),
        merged_ids_(input.working_copy, input.pictures),
        picks_(plan_picks(input.options.picks, input.pictures, input.sounds)) {
    result_.clips.reserve(input.pictures.size());
    lists_.picks_refused = std::move(picks_.refused);
  }

  // Finds the sound of the picture record at `position` and merges the two,
  // or records why not.
  void sync_picture(std::size_t position, ClipRecord& picture) {
    const std::optional<Node> clip = elements_.take(picture);
    if (!clip) {
      refuse_missing_element(position, picture);
      return;
    }
    PictureAtHand at_hand{
        position, picture, *clip, camera_sound_count(*clip, picture), {}, {}, offset_of(picture)};
    SoundSearch search = search_at(at_hand.offset);
    const bool timecode_ignored = input_.by_sound.mode == SoundSyncMode::only;
    if (!timecode_ignored) {
      at_hand.candidates = find_audio_candidates(search, picture);
      name_candidates(at_hand, search);
    }
    if (const auto pick = picks_.by_picture.find(position);
        pick != picks_.by_picture.end() && sync_picked(at_hand, pick->second)) {
      return;
    }
    const MatchOutcome match =
        timecode_ignored ? MatchOutcome{} : choose_audio(search, picture, at_hand.candidates);
    if (match.kind != MatchKind::chosen && input_.by_sound.mode != SoundSyncMode::off &&
        input_.by_sound.match) {
      sync_by_sound(at_hand);
      return;
    }
    if (match.kind != MatchKind::chosen || !match.record || *match.record >= input_.sounds.size()) {
      refuse_unmatched(at_hand, match);
      return;
    }
    const std::optional<SyncTiming> timing = sync_timing_of(
        picture, input_.sounds[*match.record], options_.timecodes, at_hand.offset, options_.trim);
    if (!timing || !shares_a_frame(*timing)) {
      refuse_not_lined_up(at_hand, *match.record, timing.has_value());
      return;
    }
    merge(at_hand, *match.record, *timing);
  }

  // The multiclips, the look-again warnings and the report, after every
  // picture record had its turn.
  BinSyncResult finish() {
    if (options_.make_multiclips) {
      result_.multiclips = multiclips::make_multiclips(
          {input_.working_copy, input_.pictures, input_.files, options_.timecodes.picture,
           options_.number_of_multiclip_angles, options_.timecodes.sound,
           options_.offset_adjustment, options_.multiclips_within_bin,
           options_.offsets ? &*options_.offsets : nullptr, options_.hold_angles_as_markup},
          host_);
      lists_.multiclips = result_.multiclips->lines;
    }
    for (LookAgain& warning : pairs_from_other_bins(pairs_)) {
      result_.clips[warning.clip].warnings.push_back(warning.text);
      lists_.look_again.push_back(std::move(warning.text));
    }
    if (result_.multiclips) {
      warn_of_multiclips_from_other_bins();
    }
    // Clips the run never synced keep the reason the catalogue gave them.
    add_no_timecode_reasons();
    lists_.reasons.insert(lists_.reasons.end(), input_.left_out_lines.begin(),
                          input_.left_out_lines.end());
    if (input_.more_reasons) {
      for (std::string& line : input_.more_reasons(result_.clips)) {
        lists_.reasons.push_back(std::move(line));
      }
    }
    lists_.no_timecode = std::move(input_.no_timecode_lines);
    lists_.left_out = std::move(input_.left_out_lines);
    result_.refused_picks = lists_.picks_refused;
    result_.report = compose_bin_sync_report(lists_, std::move(clip_log_));
    if (input_.pictures.empty()) {
      result_.report.message += "There are no picture clips to sync\n";
    }
    return std::move(result_);
  }

 private:
  std::int64_t offset_of(const ClipRecord& picture) const {
    return options_.offsets ? options_.offsets->of(picture) : options_.offset_adjustment;
  }

  // The sound search with the sound clips slipped by `offset`, each offset
  // with its own index.
  SoundSearch search_at(std::int64_t offset) {
    if (offset == search_.offset_adjustment) {
      return search_;
    }
    return SoundSearch{input_.sounds, input_.files, other_indexes_[offset],
                       input_.options.timecodes, offset};
  }

  // The no-timecode lines among the reasons, but those of the picture clips
  // placed by sound: they synced, so their lines count as no failure.
  void add_no_timecode_reasons() {
    std::unordered_map<std::string, std::size_t> synced;
    for (const std::string& start : placed_without_timecode_) {
      ++synced[start];
    }
    for (const std::string& line : input_.no_timecode_lines) {
      const std::size_t space = line.rfind(" has no ");
      const auto found =
          space == std::string::npos
              ? synced.end()
              : synced.find(line.substr(0, space + std::string_view(" has no ").size()));
      if (found != synced.end() && found->second > 0) {
        --found->second;
        ++lists_.no_timecode_synced;
      } else {
        lists_.reasons.push_back(line);
      }
    }
  }

  // A multiclip whose angles lie as far apart as a pair worth a second look:
  // the warning goes to every angle's outcome and once to the report.
  void warn_of_multiclips_from_other_bins() {
    const std::vector<LookAgain> warnings = multiclips_from_other_bins(
        result_.multiclips->groups, input_.pictures, bins_most_pairs_share(pairs_));
    for (const LookAgain& warning : warnings) {
      for (const std::size_t member : result_.multiclips->groups.at(warning.clip).members) {
        result_.clips.at(member).warnings.push_back(warning.text);
      }
      lists_.look_again.push_back(warning.text);
    }
  }

  // The number of camera sound tracks the merged clip keeps: none when the
  // camera's sound is dropped, which happens here.
  std::int64_t camera_sound_count(const Node& clip, const ClipRecord& picture) const {
    if (options_.camera_audio != CameraAudio::drop) {
      return picture.number_of_audio_tracks;
    }
    clip.all_matches("./media/audio").remove();
    if (options_.from_premiere) {
      clip.all_matches(".//file/media/audio").remove();
    }
    return 0;
  }

  // A clip that got no sound: its failure line, its outcome with the reason,
  // and the reason's line.
  void add_refusal(const ClipRecord& picture, ClipOutcome outcome, UnsyncedReason reason,
                   std::vector<SoundNamed> candidate_sounds) {
    outcome.line = lists_.failures.back();
    outcome.reason = std::move(reason);
    describe_picture(outcome, search_, picture, std::move(candidate_sounds));
    lists_.reasons.push_back(reason_line(picture, *outcome.reason));
    result_.clips.push_back(std::move(outcome));
  }

  void refuse_missing_element(std::size_t position, const ClipRecord& picture) {
    // The catalogue makes records from elements of the file, so only a clip
    // without an id (it cannot be told from the others) ends up here.
    trace::line("  its clip element is not in the working copy");
    lists_.failures.push_back(in_bin(picture) +
                              " could not be synced: its clip element was not found");
    add_refusal(
        picture,
        outcome_of(position, picture.name, ClipOutcomeKind::element_missing, {}, std::nullopt,
                   std::nullopt, std::nullopt, {}),
        UnsyncedReason{UnsyncedReasonKind::element_missing, "its clip element was not found"}, {});
    host_.progress_advance();
  }

  // No sound, or several and none chosen.
  void refuse_unmatched(PictureAtHand& at_hand, const MatchOutcome& match) {
    const ClipRecord& picture = at_hand.record;
    lists_.failures.push_back(match.line.empty() ? no_audio_line(picture) : match.line);
    const ClipOutcomeKind kind =
        match.kind == MatchKind::ambiguous ? ClipOutcomeKind::ambiguous : ClipOutcomeKind::no_sound;
    // The mono merge happens only when a choice is made, so the candidates
    // still stand where they were found.
    SoundSearch search = search_at(at_hand.offset);
    UnsyncedReason reason =
        explain(search, timelines_[at_hand.offset], picture, at_hand.candidates);
    add_refusal(picture,
                outcome_of(at_hand.position, picture.name, kind, at_hand.candidates, std::nullopt,
                           std::nullopt, std::nullopt, {}),
                std::move(reason), std::move(at_hand.candidate_sounds));
    if (match.kind != MatchKind::ambiguous) {
      host_.progress_advance();
    }
    if (options_.new_bins == NewBins::all_clips) {
      mark_bins_synced(at_hand.clip, picture.enclosing_bins.size());
    }
  }

  // Chosen, but the two timecodes cannot be set against each other (a
  // timebase that is not above 0, or positions beyond 64 bits), or, when
  // `apart`, they share no frame.
  void refuse_not_lined_up(PictureAtHand& at_hand, std::size_t sound_position, bool apart = false) {
    const ClipRecord& picture = at_hand.record;
    const ClipRecord& sound = input_.sounds[sound_position];
    lists_.failures.push_back("Could not sync " + in_bin(picture) + " with " + in_bin(sound) +
                              ": their timecodes cannot be lined up");
    add_refusal(picture,
                outcome_of(at_hand.position, picture.name, ClipOutcomeKind::not_lined_up,
                           at_hand.candidates, sound_position, sound.name, std::nullopt, {}),
                UnsyncedReason{UnsyncedReasonKind::cannot_line_up,
                               apart ? "it and " + in_bin(sound) +
                                           " meet within the same second but share no frame"
                                     : "its timecode and that of " + in_bin(sound) +
                                           " cannot be set against each other"},
                std::move(at_hand.candidate_sounds));
    result_.clips.back().chosen = sound_named(search_at(at_hand.offset), sound);
    host_.progress_advance();
    if (options_.new_bins == NewBins::all_clips) {
      mark_bins_synced(at_hand.clip, picture.enclosing_bins.size());
    }
  }

  // The picture merged with the sound picked for it, by their timecodes at
  // the picture's offset; false, with the pick refused in the report, when
  // the sound is no longer one clip of the run (mono recordings merged) or
  // the two do not run together, and the search goes on as without a pick.
  bool sync_picked(PictureAtHand& at_hand, const ClipPick& pick) {
    if (!sound_names_ || sound_names_->size() != input_.sounds.size()) {
      sound_names_.emplace(input_.sounds);
      picture_names_.emplace(input_.pictures);
    }
    if (const std::optional<std::string> problem =
            naming_problem(pick.sound, "sound", *sound_names_, *picture_names_)) {
      lists_.picks_refused.push_back(refused_pick_line(pick, *problem));
      return false;
    }
    const std::size_t sound_position = sound_names_->named(pick.sound).front().position;
    const ClipRecord& sound = input_.sounds[sound_position];
    const std::optional<SyncTiming> timing =
        sync_timing_of(at_hand.record, sound, options_.timecodes, at_hand.offset, options_.trim);
    std::optional<std::string> problem;
    if (!timing) {
      problem = "the timecodes of " + named_in_bin(at_hand.record) + " and " + named_in_bin(sound) +
                " cannot be set against each other";
    } else if (overlap_frames(*timing) <= 0) {
      problem = "the timecodes of " + named_in_bin(at_hand.record) + " and " + named_in_bin(sound) +
                " do not overlap";
    }
    if (problem) {
      lists_.picks_refused.push_back(refused_pick_line(pick, *problem));
      return false;
    }
    trace::line("  picked by hand: " + in_bin(sound));
    merge(at_hand, sound_position, *timing, std::nullopt, true);
    return true;
  }

  // The candidates as a reader of the outcomes is shown them, when one is.
  void name_candidates(PictureAtHand& at_hand, const SoundSearch& search) const {
    if (options_.name_candidate_sounds) {
      at_hand.candidate_sounds = sounds_named(search, at_hand.candidates, at_hand.record);
    }
  }

  // The picture placed by its camera's sound: a merged clip written as a
  // timecode sync at the offset found would write it, or the reason there is
  // none.
  void sync_by_sound(PictureAtHand& at_hand) {
    ClipRecord& picture = at_hand.record;
    const SoundMatchResult found = input_.by_sound.match(picture, input_.sounds);
    std::optional<SyncTiming> timing;
    if (found.sound && *found.sound < input_.sounds.size()) {
      timing = sync_timing_at_offset(picture, input_.sounds[*found.sound], options_.timecodes,
                                     found.syncoffset, options_.trim);
    }
    at_hand.candidates = found.candidates;
    name_candidates(at_hand, search_at(at_hand.offset));
    if (!timing) {
      const std::string why =
          found.sound ? "the offset found cannot be written with its timecodes" : found.reason;
      lists_.failures.push_back(no_audio_line(picture) + " by sound: " + why);
      add_refusal(picture,
                  outcome_of(at_hand.position, picture.name, ClipOutcomeKind::no_sound,
                             at_hand.candidates, std::nullopt, std::nullopt, std::nullopt, {}),
                  UnsyncedReason{UnsyncedReasonKind::no_sound_match, why},
                  std::move(at_hand.candidate_sounds));
      result_.clips.back().sound_confidence = found.confidence;
      host_.progress_advance();
      if (options_.new_bins == NewBins::all_clips) {
        mark_bins_synced(at_hand.clip, picture.enclosing_bins.size());
      }
      return;
    }
    if (!options_.timecodes.picture || !catalogue::frame_of(picture, *options_.timecodes.picture)) {
      placed_without_timecode_.push_back(catalogue::no_timecode_line_start("Video", picture));
    }
    merge(at_hand, *found.sound, *timing, found.confidence.value_or(0.0));
  }

  // The picture and its sound become one merged clip, with its clip log line;
  // `sound_confidence` is set for a clip placed by sound.
  void merge(PictureAtHand& at_hand, std::size_t sound_position, const SyncTiming& timing,
             std::optional<double> sound_confidence = std::nullopt, bool picked = false) {
    ClipRecord& picture = at_hand.record;
    ClipRecord& sound = input_.sounds[sound_position];
    result_.adjusted_audio_frame = timing.adjusted_audio_frame;
    result_.syncoffset = timing.syncoffset;
    if (trace::enabled()) {
      trace::line("  with " + in_bin(sound) + ": syncoffset " + std::to_string(timing.syncoffset) +
                  ", in " + std::to_string(timing.clip_in) + ", out " +
                  std::to_string(timing.clip_out) + ", duration " +
                  std::to_string(timing.clip_duration));
    }
    lists_.found.push_back(
        in_bin(picture) + " was synced with " + in_bin(sound) +
        (sound_confidence ? " by sound (confidence " + confidence_text(*sound_confidence) + ")"
                          : std::string()) +
        (picked ? " (picked by hand)" : ""));
    ClipOutcome outcome =
        outcome_of(at_hand.position, picture.name, ClipOutcomeKind::synced, at_hand.candidates,
                   sound_position, sound.name, timing.syncoffset, lists_.found.back());
    outcome.sound_confidence = sound_confidence;
    outcome.picked = picked;
    describe_picture(outcome, search_, picture, std::move(at_hand.candidate_sounds));
    outcome.chosen = sound_named(search_at(at_hand.offset), sound, &picture);
    result_.clips.push_back(std::move(outcome));
    pairs_.push_back({result_.clips.size() - 1, bins_in_common(picture, sound),
                      in_bin_path(picture), in_bin_path(sound)});
    std::optional<std::int64_t> matched_timebase;
    if (options_.timecodes.picture) {
      matched_timebase = catalogue::timebase_of(picture, *options_.timecodes.picture);
    }
    clip_log_ += clip_log_line(picture, sound, timing, options_.trim, matched_timebase);
    build_merged_clip(at_hand.clip, picture, sound, timing, at_hand.camera_sound_count,
                      options_.merged_clip, merged_ids_.give(picture.clip_id));
    host_.progress_advance();
  }

  BinSyncInput& input_;
  const BinSyncOptions& options_;
  OperationHost& host_;
  SoundSearch search_;
  std::string clip_log_;
  ClipElements elements_;
  MergedIds merged_ids_;
  BinSyncLists lists_;
  BinSyncResult result_;
  // The sound index of every other offset than the run's own.
  std::map<std::int64_t, std::optional<AudioStartIndex>> other_indexes_;
  // The time line of the sound clips at each offset, set out on the first
  // clip that needs it.
  std::map<std::int64_t, std::optional<SoundTimeline>> timelines_;
  std::vector<SyncedPair> pairs_;
  // How the no-timecode lines of the picture clips placed by sound begin.
  std::vector<std::string> placed_without_timecode_;
  PickPlan picks_;
  // The clips by id and name, for the picks; built on the first pick and
  // again when merged mono recordings moved the sound records.
  std::optional<ClipNames> sound_names_;
  std::optional<ClipNames> picture_names_;
};

}  // namespace

std::string settings_comment(std::string_view settings_text) {
  std::string text;
  text.reserve(settings_text.size());
  for (std::size_t i = 0; i < settings_text.size(); ++i) {
    const char c = settings_text[i];
    if (c == '\r') {
      // A line end as a reader of the file would see it.
      if (i + 1 == settings_text.size() || settings_text[i + 1] != '\n') {
        text += '\n';
      }
    } else if (c == '\t' || c == '\n' || static_cast<unsigned char>(c) >= 0x20) {
      text += c;
    }
  }
  return text;
}

BinSyncResult sync_bins(BinSyncInput& input, OperationHost& host) {
  std::vector<ClipRecord>& pictures = input.pictures;
  std::string clip_log = clip_log_header(pictures.empty() ? nullptr : &pictures.front());
  append_settings_comment(input.working_copy, input.settings_text);
  const auto total = static_cast<std::int64_t>(pictures.size());
  host.progress_start(progress_heading, 2 * total);
  const bool watched = host.watched();
  BinSyncRun run(input, host, std::move(clip_log));
  for (std::size_t position = 0; position < pictures.size(); ++position) {
    const std::string number = std::to_string(position + 1);
    if (watched) {
      host.progress_advance();
      host.progress_message(std::string(progress_heading) + " Clip " + number + " of " +
                            std::to_string(total) + "\n");
    }
    if (trace::enabled()) {
      trace::line("Clip " + number + " of " + std::to_string(total) + ": " +
                  in_bin(pictures[position]));
    }
    run.sync_picture(position, pictures[position]);
  }
  return run.finish();
}

}  // namespace pairloom::bins
