#include "engine/finder/offset_finder.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/bins/audio_start_index.h"
#include "engine/bins/clip_naming.h"
#include "engine/bins/sync_timing.h"
#include "engine/finder/offset_votes.h"
#include "engine/finder/sound_probe.h"
#include "engine/finder/timecode_readings.h"
#include "engine/timecode/timecode.h"

namespace pairloom::finder {
namespace {

using catalogue::ClipRecord;

// Clips of one camera that vote on its offset, at most.
constexpr std::size_t voters_at_most = 128;

bool found_no_sound(bins::ClipOutcomeKind kind) {
  return kind == bins::ClipOutcomeKind::no_sound || kind == bins::ClipOutcomeKind::ambiguous;
}

struct ClipGroup {
  std::vector<std::size_t> unsynced;  // picture positions
  std::size_t synced = 0;
};

struct CameraGroup {
  ClipGroup all;
  std::map<std::string, ClipGroup> days;
};

// What one offset or reading would sync: each picture with the sound it
// would get, in the order of the clips tried.
using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

std::map<std::string, CameraGroup> cameras_of(const FinderInput& input) {
  std::map<std::string, CameraGroup> cameras;
  for (const bins::ClipOutcome& outcome : input.outcomes) {
    if (outcome.picture >= input.pictures.size()) {
      continue;
    }
    const ClipRecord& picture = input.pictures[outcome.picture];
    CameraGroup& camera = cameras[catalogue::camera_of(picture)];
    ClipGroup& day = camera.days[catalogue::day_of(picture)];
    if (outcome.kind == bins::ClipOutcomeKind::synced) {
      ++camera.all.synced;
      ++day.synced;
    } else if (found_no_sound(outcome.kind)) {
      camera.all.unsynced.push_back(outcome.picture);
      day.unsynced.push_back(outcome.picture);
    }
  }
  return cameras;
}

// The option as a shell takes it: quoted unless every character is plain.
std::string option_text(const std::string& rule) {
  const bool plain = std::all_of(rule.begin(), rule.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./:=+-").find(c) != std::string_view::npos;
  });
  if (plain) {
    return "--offset=" + rule;
  }
  std::string quoted = "--offset='";
  for (const char c : rule) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Whether a finding of `enough` clips of `clips` is worth telling.
bool enough(std::size_t found, std::size_t clips) {
  return found >= 2 && found * 2 >= clips;
}

// The fewest of `clips` clips that are enough.
std::size_t fewest_enough(std::size_t clips) {
  return std::max<std::size_t>(2, (clips + 1) / 2);
}

class Finder {
 public:
  explicit Finder(const FinderInput& input)
      : input_(input),
        probe_(input.sounds, input.choice),
        current_(input.default_offset, input.rules, input.sound_timebase) {}

  std::vector<OffsetFinding> camera_findings(const std::string& camera, const CameraGroup& group) {
    std::vector<OffsetFinding> offsets = offset_findings(camera, group);
    std::size_t by_offsets = 0;
    for (const OffsetFinding& finding : offsets) {
      by_offsets += finding.would_sync.size();
    }
    if (std::optional<OffsetFinding> reading = reading_finding(camera, group.all.unsynced);
        reading && reading->would_sync.size() > by_offsets) {
      return {std::move(*reading)};
    }
    return offsets;
  }

 private:
  // An offset for the camera on every day when none of its clips synced and
  // no rule names one of its days, or for each of its days none of whose
  // clips synced: whichever syncs more, the camera's on a tie.
  std::vector<OffsetFinding> offset_findings(const std::string& camera, const CameraGroup& group) {
    std::optional<OffsetFinding> whole;
    if (group.all.synced == 0 && !has_day_rule(camera)) {
      whole = offset_finding(camera, std::nullopt, group.all.unsynced);
    }
    std::vector<OffsetFinding> days;
    std::size_t by_days = 0;
    for (const auto& [day, clips] : group.days) {
      if (clips.synced > 0 || clips.unsynced.size() < 2) {
        continue;
      }
      if (std::optional<OffsetFinding> found = offset_finding(camera, day, clips.unsynced)) {
        by_days += found->would_sync.size();
        days.push_back(std::move(*found));
      }
    }
    if (whole && whole->would_sync.size() >= by_days) {
      return {std::move(*whole)};
    }
    return days;
  }

  bool has_day_rule(const std::string& camera) const {
    return std::any_of(input_.rules.begin(), input_.rules.end(),
                       [&](const catalogue::OffsetRule& rule) {
                         return rule.day && rule.camera && *rule.camera == camera;
                       });
  }

  std::optional<bins::PictureSpan> span_of(std::size_t picture) const {
    return bins::picture_span(input_.pictures[picture], *input_.choice.picture,
                              *input_.choice.picture);
  }

  // What the clips would sync with, every sound slipped by `offset`; none as
  // soon as the clips left could no longer make it enough. Such an offset is
  // never the finding: one that syncs enough syncs more, so it neither loses
  // to it nor ties with it.
  std::optional<Pairs> try_offset(const std::vector<std::size_t>& clips, std::int64_t offset) {
    const std::size_t needed = fewest_enough(clips.size());
    Pairs pairs;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      if (pairs.size() + (clips.size() - i) < needed) {
        return std::nullopt;
      }
      const std::size_t picture = clips[i];
      if (const std::optional<bins::PictureSpan> span = span_of(picture)) {
        const auto sound = probe_.chosen(input_.pictures[picture], *span, offset);
        if (sound && lines_up(input_.pictures[picture], *sound, offset)) {
          pairs.emplace_back(picture, *sound);
        }
      }
    }
    if (pairs.size() < needed) {
      return std::nullopt;
    }
    return pairs;
  }

  // Whether the run would merge the two, as it does only when they share a
  // frame.
  bool lines_up(const ClipRecord& picture, std::size_t sound, std::int64_t offset) const {
    const std::optional<bins::SyncTiming> timing = bins::sync_timing_of(
        picture, input_.sounds[sound], input_.choice, offset, TrimPreference::common_duration);
    return timing && bins::shares_a_frame(*timing);
  }

  std::vector<VotingPicture> voters(const std::vector<std::size_t>& clips) const {
    std::vector<VotingPicture> voting;
    const std::size_t step = clips.size() / voters_at_most + 1;
    for (std::size_t i = 0; i < clips.size(); i += step) {
      const std::optional<bins::PictureSpan> span = span_of(clips[i]);
      if (!span || span->timebase <= 0) {
        continue;
      }
      const auto rate = static_cast<double>(span->timebase);
      voting.push_back(
          {catalogue::day_of(input_.pictures[clips[i]]), static_cast<double>(span->frame) / rate,
           (static_cast<double>(span->frame) + static_cast<double>(span->duration)) / rate});
    }
    return voting;
  }

  // The offset the vote proposes and the clips verify: the one that syncs the
  // most, unless another syncs as many with other sounds.
  std::optional<std::pair<std::int64_t, Pairs>> best_offset(const std::vector<std::size_t>& clips) {
    if (!starts_) {
      starts_.emplace(input_.sounds, *input_.choice.sound);
    }
    const std::int64_t current = current_.of(input_.pictures[clips.front()]);
    std::optional<std::pair<std::int64_t, Pairs>> best;
    bool tied = false;
    for (const std::int64_t offset : vote_offsets(*starts_, voters(clips), input_.sound_timebase)) {
      if (offset == current) {
        continue;
      }
      std::optional<Pairs> tried = try_offset(clips, offset);
      if (!tried) {
        continue;
      }
      Pairs& pairs = *tried;
      if (!best || pairs.size() > best->second.size()) {
        best.emplace(offset, std::move(pairs));
        tied = false;
      } else if (pairs.size() == best->second.size() && pairs != best->second) {
        // Of two offsets that sync as many clips with other sound, a
        // rounder one wins: clocks set wrong are off by whole hours or
        // seconds far more often than by a span between takes.
        const int rounder = roundness(offset) - roundness(best->first);
        if (rounder > 0) {
          best.emplace(offset, std::move(pairs));
          tied = false;
        } else if (rounder == 0) {
          tied = true;
        }
      }
    }
    if (!best || tied || !enough(best->second.size(), clips.size())) {
      return std::nullopt;
    }
    return best;
  }

  // How round an offset of the sound's frames is: 5 for whole hours, then
  // ten minutes, minutes, ten seconds, seconds, 0 for none of these.
  int roundness(std::int64_t offset) const {
    int round = 0;
    for (const std::int64_t seconds : {1, 10, 60, 600, 3600}) {
      if (offset % (seconds * input_.sound_timebase) != 0) {
        break;
      }
      ++round;
    }
    return round;
  }

  // The rule of an offset, written in timecode when that counts back to the
  // same frames, and read back as the option will be; none when the camera's
  // or day's name cannot be written in a rule.
  std::optional<catalogue::OffsetRule> rule_of(const std::string& camera,
                                               const std::optional<std::string>& day,
                                               std::int64_t offset) const {
    if (offset == INT64_MIN) {
      return std::nullopt;
    }
    catalogue::OffsetRule rule{day, camera, offset};
    const std::string labels = timecode::to_timecode(offset < 0 ? -offset : offset,
                                                     static_cast<double>(input_.sound_timebase),
                                                     timecode::DisplayFormat::non_drop_frame);
    catalogue::OffsetRule in_timecode{day, camera,
                                      catalogue::TimecodeDuration{offset < 0, false, labels}};
    if (!labels.empty() && catalogue::offset_frames(in_timecode, input_.sound_timebase) == offset) {
      rule = std::move(in_timecode);
    }
    const auto read_back = catalogue::parse_offset_rule(catalogue::offset_rule_text(rule));
    const auto* parsed = std::get_if<catalogue::OffsetRule>(&read_back);
    if (parsed == nullptr || !(*parsed == rule)) {
      return std::nullopt;
    }
    return rule;
  }

  std::optional<OffsetFinding> offset_finding(const std::string& camera,
                                              const std::optional<std::string>& day,
                                              const std::vector<std::size_t>& clips) {
    if (clips.size() < 2) {
      return std::nullopt;
    }
    const auto best = best_offset(clips);
    if (!best) {
      return std::nullopt;
    }
    const std::optional<catalogue::OffsetRule> rule = rule_of(camera, day, best->first);
    if (!rule) {
      return std::nullopt;
    }
    OffsetFinding finding;
    finding.camera = camera;
    finding.day = day;
    finding.offset_frames = best->first;
    finding.option = option_text(catalogue::offset_rule_text(*rule));
    finding.clips = clips.size();
    finding.would_sync = evidence(best->second, [&](std::size_t) { return best->first; });
    return finding;
  }

  // The reading of the camera's timecode that syncs the most of its clips.
  std::optional<OffsetFinding> reading_finding(const std::string& camera,
                                               const std::vector<std::size_t>& clips) {
    std::optional<std::pair<Reading, Pairs>> best;
    for (const Reading reading : every_reading) {
      Pairs pairs = read_clips(reading, clips);
      if (!best || pairs.size() > best->second.size()) {
        best.emplace(reading, std::move(pairs));
      }
    }
    if (!best || !enough(best->second.size(), clips.size())) {
      return std::nullopt;
    }
    OffsetFinding finding;
    finding.kind = swaps_flags(best->first) ? FindingKind::drop_frame : FindingKind::rate;
    finding.camera = camera;
    finding.reading = best->first;
    finding.clips = clips.size();
    finding.would_sync = evidence(
        best->second, [&](std::size_t picture) { return current_.of(input_.pictures[picture]); });
    return finding;
  }

  Pairs read_clips(Reading reading, const std::vector<std::size_t>& clips) {
    Pairs pairs;
    for (const std::size_t picture : clips) {
      const ClipRecord& record = input_.pictures[picture];
      std::optional<bins::PictureSpan> span = span_of(picture);
      const std::string flag = record.source_displayformat.value_or("NDF");
      const std::optional<std::int64_t> frame =
          span ? read_as(reading, span->frame, span->timebase, flag) : std::nullopt;
      if (!frame) {
        continue;
      }
      span->frame = *frame;
      const auto sound = probe_.chosen(record, *span, current_.of(record));
      if (sound && (!swaps_flags(reading) || sound_flag(*sound) != flag)) {
        pairs.emplace_back(picture, *sound);
      }
    }
    return pairs;
  }

  // The drop-frame flag of a sound clip's file ("NDF" when unknown).
  std::string sound_flag(std::size_t sound) {
    if (files_by_id_.empty()) {
      for (const catalogue::FileRecord& file : input_.files) {
        files_by_id_.try_emplace(file.id, &file);
      }
    }
    const auto found = files_by_id_.find(input_.sounds[sound].file_id);
    return found == files_by_id_.end() ? "NDF" : found->second->source_displayformat;
  }

  template <typename OffsetOf>
  std::vector<FindingEvidence> evidence(const Pairs& pairs, OffsetOf offset_of) const {
    std::vector<FindingEvidence> found;
    found.reserve(pairs.size());
    for (const auto& [picture, sound] : pairs) {
      const ClipRecord& record = input_.pictures[picture];
      found.push_back({picture, record.name, bins::shown_bin_path(record),
                       sound_named(input_.sounds[sound], offset_of(picture))});
    }
    return found;
  }

  bins::SoundNamed sound_named(const ClipRecord& sound, std::int64_t offset) const {
    bins::SoundNamed named{sound.name, bins::shown_bin_path(sound), std::nullopt, sound.clip_id,
                           std::nullopt};
    const auto frame = catalogue::frame_of(sound, *input_.choice.sound);
    const auto timebase = catalogue::timebase_of(sound, *input_.choice.sound);
    std::int64_t start = 0;
    if (frame && timebase && *timebase > 0 && !__builtin_add_overflow(*frame, offset, &start)) {
      named.timecode = timecode::to_timecode(start, static_cast<double>(*timebase),
                                             timecode::DisplayFormat::non_drop_frame);
    }
    return named;
  }

  const FinderInput& input_;
  SoundProbe probe_;
  catalogue::PictureOffsets current_;
  std::optional<SoundStarts> starts_;
  std::unordered_map<std::string_view, const catalogue::FileRecord*> files_by_id_;
};

}  // namespace

OffsetFindings find_offsets(const FinderInput& input) {
  const auto started = std::chrono::steady_clock::now();
  OffsetFindings result;
  const bool unsynced =
      std::any_of(input.outcomes.begin(), input.outcomes.end(),
                  [](const bins::ClipOutcome& outcome) { return found_no_sound(outcome.kind); });
  if (unsynced && input.choice.picture && input.choice.sound && input.sound_timebase > 0 &&
      input.sound_timebase <= timecode::max_timebase) {
    Finder finder(input);
    for (const auto& [camera, group] : cameras_of(input)) {
      if (camera.empty() || group.all.unsynced.empty()) {
        continue;
      }
      for (OffsetFinding& finding : finder.camera_findings(camera, group)) {
        finding.line = finding_line(finding);
        result.findings.push_back(std::move(finding));
      }
    }
  }
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace pairloom::finder
