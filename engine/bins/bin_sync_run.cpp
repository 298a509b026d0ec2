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
#include "engine/bins/match_outcome.h"
#include "engine/bins/merged_clip.h"
#include "engine/bins/merged_ids.h"
#include "engine/bins/sync_timing.h"
#include "engine/catalogue/clip_cataloguing.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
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
      result.clips.push_back({picture,
                              v.name,
                              ClipOutcomeKind::element_missing,
                              {},
                              std::nullopt,
                              std::nullopt,
                              std::nullopt,
                              lists.failures.back()});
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

    const std::vector<std::size_t> candidates = find_audio_candidates(search, v);
    const MatchOutcome outcome = choose_audio(search, v, candidates);

    if (outcome.kind != MatchKind::chosen || !outcome.record ||
        *outcome.record >= input.sounds.size()) {
      lists.failures.push_back(outcome.line.empty() ? no_audio_line(v) : outcome.line);
      result.clips.push_back({picture, v.name,
                              outcome.kind == MatchKind::ambiguous ? ClipOutcomeKind::ambiguous
                                                                   : ClipOutcomeKind::no_sound,
                              candidates, std::nullopt, std::nullopt, std::nullopt,
                              lists.failures.back()});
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
      result.clips.push_back({picture, v.name, ClipOutcomeKind::not_lined_up, candidates,
                              outcome.record, a.name, std::nullopt, lists.failures.back()});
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
    result.clips.push_back({picture, v.name, ClipOutcomeKind::synced, candidates, outcome.record,
                            a.name, timing->syncoffset, lists.found.back()});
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
         options.timecodes.sound, options.offset_adjustment},
        host);
    lists.multiclips = result.multiclips->lines;
  }

  lists.no_timecode = std::move(input.no_timecode_lines);
  lists.left_out = std::move(input.left_out_lines);
  result.report = compose_bin_sync_report(lists, std::move(clip_log));
  if (pictures.empty()) {
    result.report.message += "There are no picture clips to sync\n";
  }
  return result;
}

}  // namespace pairloom::bins
