#include "engine/bins/bin_sync_run.h"

#include <cstddef>
#include <cstdint>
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
#include "engine/bins/look_again.h"
#include "engine/bins/match_outcome.h"
#include "engine/bins/merged_clip.h"
#include "engine/bins/merged_ids.h"
#include "engine/bins/sound_match.h"
#include "engine/bins/sync_timing.h"
#include "engine/bins/unsynced_reason.h"
#include "engine/catalogue/clip_cataloguing.h"
#include "engine/catalogue/clip_record.h"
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

std::string path_of(const ClipRecord& record) {
  return record.bin_path.empty() ? record.bin.value_or("") : record.bin_path;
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

SoundNamed sound_named(const SoundSearch& search, const ClipRecord& sound) {
  return {sound.name, path_of(sound),
          start_timecode(sound, search.choice.sound, search.offset_adjustment,
                         timecode::DisplayFormat::non_drop_frame)};
}

std::vector<SoundNamed> sounds_named(const SoundSearch& search,
                                     const std::vector<std::size_t>& positions) {
  std::vector<SoundNamed> named;
  named.reserve(positions.size());
  for (const std::size_t position : positions) {
    if (position < search.sounds.size()) {
      named.push_back(sound_named(search, search.sounds[position]));
    }
  }
  return named;
}

// What every outcome tells of its picture and its candidates.
void describe_picture(ClipOutcome& outcome, const SoundSearch& search, const ClipRecord& picture,
                      std::vector<SoundNamed> candidates) {
  outcome.picture_bin_path = path_of(picture);
  const timecode::DisplayFormat format =
      timecode::display_format_from_text(picture.source_displayformat.value_or("NDF"));
  outcome.picture_timecode = start_timecode(picture, search.choice.picture, 0,
                                            format == timecode::DisplayFormat::unrecognised
                                                ? timecode::DisplayFormat::non_drop_frame
                                                : format);
  outcome.candidate_sounds = std::move(candidates);
}

std::string in_bin_path(const ClipRecord& record) {
  return "\"" + record.name + "\" in bin \"" + path_of(record) + "\"";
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
  return "\"" + record.name + "\" in bin \"" +
         (record.bin_path.empty() ? record.bin.value_or("") : record.bin_path) +
         "\": " + reason.text;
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

// What the loop over the picture records shares with the match by sound.
struct SoundPass {
  BinSyncInput& input;
  BinSyncResult& result;
  BinSyncLists& lists;
  std::string& clip_log;
  std::vector<SyncedPair>& pairs;
  MergedIds& merged_ids;
};

// Syncs `v` by its camera's sound: a merged clip written as a timecode sync
// at the offset found would write it, or the reason there is none.
void sync_by_sound(SoundPass& pass, const SoundSearch& search, std::size_t picture, ClipRecord& v,
                   const Node& c, std::int64_t camera_sound_count) {
  const BinSyncOptions& options = pass.input.options;
  const SoundMatchResult found = pass.input.by_sound.match(v, pass.input.sounds);
  std::vector<SoundNamed> candidate_sounds = sounds_named(search, found.candidates);
  std::optional<SyncTiming> timing;
  if (found.sound && *found.sound < pass.input.sounds.size()) {
    timing = sync_timing_at_offset(v, pass.input.sounds[*found.sound], options.timecodes,
                                   found.syncoffset, options.trim);
  }
  if (!timing) {
    const std::string why =
        found.sound ? "the offset found cannot be written with its timecodes" : found.reason;
    pass.lists.failures.push_back(no_audio_line(v) + " by sound: " + why);
    pass.result.clips.push_back(outcome_of(picture, v.name, ClipOutcomeKind::no_sound,
                                           found.candidates, std::nullopt, std::nullopt,
                                           std::nullopt, pass.lists.failures.back()));
    ClipOutcome& outcome = pass.result.clips.back();
    outcome.reason = UnsyncedReason{UnsyncedReasonKind::no_sound_match, why};
    outcome.sound_confidence = found.confidence;
    describe_picture(outcome, search, v, std::move(candidate_sounds));
    pass.lists.reasons.push_back(reason_line(v, *outcome.reason));
    if (options.new_bins == NewBins::all_clips) {
      mark_bins_synced(c, v.enclosing_bins.size());
    }
    return;
  }
  ClipRecord& a = pass.input.sounds[*found.sound];
  pass.result.adjusted_audio_frame = timing->adjusted_audio_frame;
  pass.result.syncoffset = timing->syncoffset;
  const std::string confidence = confidence_text(found.confidence.value_or(0.0));
  pass.lists.found.push_back(in_bin(v) + " was synced with " + in_bin(a) +
                             " by sound (confidence " + confidence + ")");
  pass.result.clips.push_back(outcome_of(picture, v.name, ClipOutcomeKind::synced, found.candidates,
                                         found.sound, a.name, timing->syncoffset,
                                         pass.lists.found.back()));
  ClipOutcome& outcome = pass.result.clips.back();
  outcome.sound_confidence = found.confidence;
  describe_picture(outcome, search, v, std::move(candidate_sounds));
  outcome.chosen = sound_named(search, a);
  pass.pairs.push_back(
      {pass.result.clips.size() - 1, bins_in_common(v, a), in_bin_path(v), in_bin_path(a)});
  std::optional<std::int64_t> matched_timebase;
  if (options.timecodes.picture) {
    matched_timebase = catalogue::timebase_of(v, *options.timecodes.picture);
  }
  pass.clip_log += clip_log_line(v, a, *timing, options.trim, matched_timebase);
  build_merged_clip(c, v, a, *timing, camera_sound_count, options.merged_clip,
                    pass.merged_ids.give(v.clip_id));
}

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
  BinSyncResult result;
  const BinSyncOptions& options = input.options;
  std::vector<ClipRecord>& pictures = input.pictures;
  document::Document& copy = input.working_copy;
  SoundSearch search{input.sounds, input.files, input.sound_index, options.timecodes,
                     options.offset_adjustment};

  BinSyncLists lists;
  std::string clip_log = clip_log_header(pictures.empty() ? nullptr : &pictures.front());

  if (std::optional<Node> xmeml = copy.first_match("xmeml")) {
    xmeml->append_text("\n");
    xmeml->append_child(copy.new_comment(settings_comment(input.settings_text)));
  } else {
    trace::line("bin sync: the working copy has no xmeml element for the settings");
  }

  const auto total = static_cast<std::int64_t>(pictures.size());
  host.progress_start(progress_heading, 2 * total);
  const bool watched = host.watched();

  ClipElements elements(copy, pictures);
  MergedIds merged_ids(copy, pictures);
  const bool drop_camera_audio = options.camera_audio == CameraAudio::drop;
  const bool mark_all_bins = options.new_bins == NewBins::all_clips;

  std::optional<SoundTimeline> timeline;
  std::vector<SyncedPair> pairs;
  SoundPass sound_pass{input, result, lists, clip_log, pairs, merged_ids};
  result.clips.reserve(pictures.size());
  std::int64_t n = 0;
  for (ClipRecord& v : pictures) {
    const auto picture = static_cast<std::size_t>(n);
    ++n;
    if (watched) {
      host.progress_advance();
      host.progress_message(std::string(progress_heading) + " Clip " + std::to_string(n) + " of " +
                            std::to_string(total) + "\n");
    }
    if (trace::enabled()) {
      trace::line("Clip " + std::to_string(n) + " of " + std::to_string(total) + ": " + in_bin(v));
    }

    const std::optional<Node> c = elements.take(v);
    if (!c) {
      // The catalogue makes records from elements of the file, so only a clip
      // without an id (it cannot be told from the others) ends up here.
      trace::line("  its clip element is not in the working copy");
      lists.failures.push_back(in_bin(v) + " could not be synced: its clip element was not found");
      result.clips.push_back(outcome_of(picture, v.name, ClipOutcomeKind::element_missing, {},
                                        std::nullopt, std::nullopt, std::nullopt,
                                        lists.failures.back()));
      result.clips.back().reason =
          UnsyncedReason{UnsyncedReasonKind::element_missing, "its clip element was not found"};
      describe_picture(result.clips.back(), search, v, {});
      lists.reasons.push_back(reason_line(v, *result.clips.back().reason));
      host.progress_advance();
      continue;
    }

    std::int64_t camera_sound_count = v.number_of_audio_tracks;
    if (drop_camera_audio) {
      c->all_matches("./media/audio").remove();
      if (options.from_premiere) {
        c->all_matches(".//file/media/audio").remove();
      }
      camera_sound_count = 0;
    }

    const bool timecode_ignored = input.by_sound.mode == SoundSyncMode::only;
    const std::vector<std::size_t> candidates =
        timecode_ignored ? std::vector<std::size_t>{} : find_audio_candidates(search, v);
    // Named before the choice, which may merge them.
    std::vector<SoundNamed> candidate_sounds = sounds_named(search, candidates);
    const MatchOutcome outcome =
        timecode_ignored ? MatchOutcome{} : choose_audio(search, v, candidates);

    if (outcome.kind != MatchKind::chosen && input.by_sound.mode != SoundSyncMode::off &&
        input.by_sound.match) {
      sync_by_sound(sound_pass, search, picture, v, *c, camera_sound_count);
      host.progress_advance();
      continue;
    }

    if (outcome.kind != MatchKind::chosen || !outcome.record ||
        *outcome.record >= input.sounds.size()) {
      lists.failures.push_back(outcome.line.empty() ? no_audio_line(v) : outcome.line);
      result.clips.push_back(
          outcome_of(picture, v.name,
                     outcome.kind == MatchKind::ambiguous ? ClipOutcomeKind::ambiguous
                                                          : ClipOutcomeKind::no_sound,
                     candidates, std::nullopt, std::nullopt, std::nullopt, lists.failures.back()));
      // The mono merge happens only when a choice is made, so the candidates
      // still stand where they were found.
      result.clips.back().reason = explain(search, timeline, v, candidates);
      describe_picture(result.clips.back(), search, v, std::move(candidate_sounds));
      lists.reasons.push_back(reason_line(v, *result.clips.back().reason));
      if (outcome.kind != MatchKind::ambiguous) {
        host.progress_advance();
      }
      if (mark_all_bins) {
        mark_bins_synced(*c, v.enclosing_bins.size());
      }
      continue;
    }

    ClipRecord& a = input.sounds[*outcome.record];
    const std::optional<SyncTiming> timing =
        sync_timing_of(v, a, options.timecodes, options.offset_adjustment, options.trim);
    if (!timing) {
      // Chosen, but the two timecodes cannot be set against each other
      // (a timebase that is not above 0, or positions beyond 64 bits).
      lists.failures.push_back("Could not sync " + in_bin(v) + " with " + in_bin(a) +
                               ": their timecodes cannot be lined up");
      result.clips.push_back(outcome_of(picture, v.name, ClipOutcomeKind::not_lined_up, candidates,
                                        outcome.record, a.name, std::nullopt,
                                        lists.failures.back()));
      result.clips.back().reason = UnsyncedReason{
          UnsyncedReasonKind::cannot_line_up,
          "its timecode and that of " + in_bin(a) + " cannot be set against each other"};
      describe_picture(result.clips.back(), search, v, std::move(candidate_sounds));
      result.clips.back().chosen = sound_named(search, a);
      lists.reasons.push_back(reason_line(v, *result.clips.back().reason));
      host.progress_advance();
      if (mark_all_bins) {
        mark_bins_synced(*c, v.enclosing_bins.size());
      }
      continue;
    }
    result.adjusted_audio_frame = timing->adjusted_audio_frame;
    result.syncoffset = timing->syncoffset;
    if (trace::enabled()) {
      trace::line("  with " + in_bin(a) + ": syncoffset " + std::to_string(timing->syncoffset) +
                  ", in " + std::to_string(timing->clip_in) + ", out " +
                  std::to_string(timing->clip_out) + ", duration " +
                  std::to_string(timing->clip_duration));
    }
    lists.found.push_back(in_bin(v) + " was synced with " + in_bin(a));
    result.clips.push_back(outcome_of(picture, v.name, ClipOutcomeKind::synced, candidates,
                                      outcome.record, a.name, timing->syncoffset,
                                      lists.found.back()));
    describe_picture(result.clips.back(), search, v, std::move(candidate_sounds));
    result.clips.back().chosen = sound_named(search, a);
    pairs.push_back(
        {result.clips.size() - 1, bins_in_common(v, a), in_bin_path(v), in_bin_path(a)});
    std::optional<std::int64_t> matched_timebase;
    if (options.timecodes.picture) {
      matched_timebase = catalogue::timebase_of(v, *options.timecodes.picture);
    }
    clip_log += clip_log_line(v, a, *timing, options.trim, matched_timebase);
    build_merged_clip(*c, v, a, *timing, camera_sound_count, options.merged_clip,
                      merged_ids.give(v.clip_id));
    host.progress_advance();
  }

  if (options.make_multiclips) {
    result.multiclips = multiclips::make_multiclips(
        {copy, pictures, input.files, options.timecodes.picture, options.number_of_multiclip_angles,
         options.timecodes.sound, options.offset_adjustment, options.multiclips_within_bin},
        host);
    lists.multiclips = result.multiclips->lines;
  }

  for (LookAgain& warning : pairs_from_other_bins(pairs)) {
    result.clips[warning.clip].warnings.push_back(warning.text);
    lists.look_again.push_back(std::move(warning.text));
  }

  // Clips the run never saw keep the reason the catalogue gave them.
  lists.reasons.insert(lists.reasons.end(), input.no_timecode_lines.begin(),
                       input.no_timecode_lines.end());
  lists.reasons.insert(lists.reasons.end(), input.left_out_lines.begin(),
                       input.left_out_lines.end());
  lists.no_timecode = std::move(input.no_timecode_lines);
  lists.left_out = std::move(input.left_out_lines);
  result.report = compose_bin_sync_report(lists, std::move(clip_log));
  if (pictures.empty()) {
    result.report.message += "There are no picture clips to sync\n";
  }
  return result;
}

}  // namespace pairloom::bins
