// tandrel_bins: the bin sync run. Every picture record of the catalogue is
// matched with its sound; each match turns the picture clip's element in the
// working copy (xml_clone) into a merged clip. The run leaves the serialised
// working copy in new_xml, the report and the clip log.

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
#include "engine/bins/bin_sync_report.h"
#include "engine/bins/clip_log.h"
#include "engine/bins/match_outcome.h"
#include "engine/bins/sync_timing.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/sync_engine.h"
#include "engine/trace/trace.h"

namespace pairloom {
namespace {

using catalogue::ClipRecord;
using document::Node;

constexpr std::string_view progress_heading = "Finding Audio for Video clips...";

// Progress through the host's outlets (with a window) and the observer.
class RunProgress {
 public:
  RunProgress(HostController* host, ProgressObserver* observer)
      : host_(host), observer_(observer) {}

  void start(std::int64_t maximum) {
    if (host_ != nullptr) {
      host_->progress_set_indeterminate(false);
      host_->progress_display();
      host_->progress_set_value(0);
      host_->progress_display();
      host_->progress_set_maximum(maximum);
      host_->progress_display();
      host_->progress_message(progress_heading);
      host_->progress_display();
    }
    if (observer_ != nullptr) {
      observer_->progress_started(progress_heading, maximum);
    }
  }

  // The start of the n-th of `total` picture records.
  void clip(std::int64_t n, std::int64_t total) {
    if (host_ == nullptr && observer_ == nullptr) {
      return;
    }
    advance();
    const std::string message = std::string(progress_heading) + " Clip " + std::to_string(n) +
                                " of " + std::to_string(total) + "\n";
    if (host_ != nullptr) {
      host_->progress_message(message);
      host_->progress_display();
    }
    if (observer_ != nullptr) {
      observer_->progress_message(message);
    }
  }

  void advance() {
    if (host_ != nullptr) {
      host_->progress_increment(1);
      host_->progress_display();
    }
    if (observer_ != nullptr) {
      observer_->progress_advanced(1);
    }
  }

 private:
  HostController* host_;
  ProgressObserver* observer_;
};

// The settings of the run as a comment. A comment cannot hold "--", which a
// preference text given by a host might: it is written as "- -".
std::string settings_comment(const SyncEngine& engine) {
  std::string text = " Video " + engine.video_timecode_preference.value_or("") + ", Audio " +
                     engine.audio_timecode_preference.value_or("") + ", Trim " +
                     trim_preference_text(engine.trim_preference) + ", Keep camera audio? " +
                     engine.camera_audio_choice + ", Multiclip " +
                     std::to_string(engine.number_of_multiclip_angles) + " angles ";
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
    text.insert(at + 1, " ");
  }
  std::string markup = "\n<!--";
  markup.append(text).append("-->");
  return markup;
}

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

void drop_merged_clips(std::vector<ClipRecord>& pictures) {
  for (ClipRecord& record : pictures) {
    record.merged_clip.reset();
  }
}

}  // namespace

void SyncEngine::tandrel_bins() {
  // 1.
  bins::BinSyncLists lists;
  multiclip_win_report.clear();
  const ClipRecord* first_picture = bin_video_clips.empty() ? nullptr : &bin_video_clips.front();
  std::string clip_log = bins::clip_log_header(first_picture);
  // The sound index follows the catalogue as it is now.
  audio_start_index.reset();

  HostController* host_ui = ui();
  const auto end_run = [&] {
    if (host_ui == nullptr) {
      return;
    }
    // The next run starts again from a fresh copy; references into this one go.
    xml_clone.reset();
    drop_merged_clips(bin_video_clips);
    multiclip_angles_nodes.clear();
    host_ui->didEndProgressSheet_returnCode_contextInfo(2, std::nullopt);
  };

  // 2. A new copy holds none of the elements that records kept from an
  // earlier copy.
  if (!xml_clone) {
    drop_merged_clips(bin_video_clips);
    if (xml) {
      xml_clone = xml->deep_copy();
    }
  }
  if (!xml_clone) {
    trace::line("tandrel_bins: no file is loaded");
    report = SyncReport{};
    report->message = "There is no loaded file to sync\n";
    report->ale = std::move(clip_log);
    new_xml.reset();
    end_run();
    return;
  }

  // 3.
  if (std::optional<Node> xmeml = xml_clone->first_match("xmeml")) {
    xmeml->append_child(settings_comment(*this));
  } else {
    trace::line("tandrel_bins: the working copy has no xmeml element for the settings");
  }

  // 4.
  total_xml_elements = static_cast<std::int64_t>(bin_video_clips.size());
  RunProgress progress(host_ui, progress_observer);
  progress.start(2 * total_xml_elements);

  // 5.
  ClipElements elements(*xml_clone, bin_video_clips);
  const bool drop_camera_audio = camera_audio_choice == "no";

  // 6.
  std::int64_t n = 0;
  for (ClipRecord& v : bin_video_clips) {
    // 6.1
    ++n;
    progress.clip(n, total_xml_elements);
    if (trace::enabled()) {
      trace::line("Clip " + std::to_string(n) + " of " + std::to_string(total_xml_elements) + ": " +
                  in_bin(v));
    }

    // 6.2
    const std::optional<Node> c = elements.take(v);
    if (!c) {
      // The catalogue makes records from elements of the file, so only a clip
      // without an id (it cannot be told from the others) ends up here.
      trace::line("  its clip element is not in the working copy");
      lists.failures.push_back(in_bin(v) + " could not be synced: its clip element was not found");
      progress.advance();
      continue;
    }

    // 6.3
    std::int64_t camera_sound_count = v.number_of_audio_tracks;
    if (drop_camera_audio) {
      c->all_matches("./media/audio").remove();
      if (from_ppro) {
        c->all_matches(".//file/media/audio").remove();
      }
      camera_sound_count = 0;
    }

    // 6.4
    const std::vector<std::size_t> candidates = find_audio_candidates(v);
    bins::MatchOutcome outcome = choose_audio(v, candidates);

    // 6.5 and 6.6
    if (outcome.kind != bins::MatchKind::chosen || !outcome.record ||
        *outcome.record >= bin_audio_clips.size()) {
      lists.failures.push_back(outcome.line.empty() ? bins::no_audio_line(v) : outcome.line);
      if (outcome.kind != bins::MatchKind::ambiguous) {
        progress.advance();
      }
      if (add_to_new_bins_pref == "all") {
        mark_bins_synced(*c, v.enclosing_bins.size());
      }
      continue;
    }

    // 6.7
    ClipRecord& a = bin_audio_clips[*outcome.record];
    const std::optional<bins::SyncTiming> timing = compute_sync_timing(v, a);
    if (!timing) {
      // Chosen, but the two timecodes cannot be set against each other
      // (a timebase that is not above 0, or positions beyond 64 bits).
      lists.failures.push_back("Could not sync " + in_bin(v) + " with " + in_bin(a) +
                               ": their timecodes cannot be lined up");
      progress.advance();
      if (add_to_new_bins_pref == "all") {
        mark_bins_synced(*c, v.enclosing_bins.size());
      }
      continue;
    }
    if (trace::enabled()) {
      trace::line("  with " + in_bin(a) + ": syncoffset " + std::to_string(timing->syncoffset) +
                  ", in " + std::to_string(timing->clip_in) + ", out " +
                  std::to_string(timing->clip_out) + ", duration " +
                  std::to_string(timing->clip_duration));
    }
    lists.found.push_back(in_bin(v) + " was synced with " + in_bin(a));
    std::optional<std::int64_t> matched_timebase;
    if (video_timebase) {
      matched_timebase = catalogue::timebase_of(v, *video_timebase);
    }
    clip_log += bins::clip_log_line(v, a, *timing, trim_preference, matched_timebase);
    build_merged_clip(*c, v, a, *timing, camera_sound_count);
    progress.advance();
  }

  // 7.
  if (make_multiclips) {
    make_tandrel_multiclips();
  }

  // 8.
  lists.no_timecode = no_file_tc_report;
  lists.no_timecode.insert(lists.no_timecode.end(), no_video_tc_report.begin(),
                           no_video_tc_report.end());
  lists.no_timecode.insert(lists.no_timecode.end(), no_audio_tc_report.begin(),
                           no_audio_tc_report.end());
  lists.multiclips = multiclip_win_report;
  report = bins::compose_bin_sync_report(lists, std::move(clip_log));
  if (bin_video_clips.empty()) {
    report->message += "There are no picture clips to sync\n";
  }

  // 9.
  new_xml = xml_clone->serialize();

  // 10.
  end_run();
}

}  // namespace pairloom
