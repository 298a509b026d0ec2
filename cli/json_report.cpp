/*
 * Builds the JSON reports of the info, bins and sequence commands. The three public functions
 * share one path: they convert the results one by one with the small helpers, wrap them with the
 * report version, the command and the input, and pass the whole to json_text. Keys come out in the
 * order they are written here, because ordered_json keeps insertion order. A missing value is
 * mostly written as null so that its key stays present, while a few keys appear just in runs or
 * clips they apply to.
 */
#include "cli/json_report.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace tandrel {
namespace {

using json = nlohmann::ordered_json;
using pairloom::session::ClipitemMatchKind;
using pairloom::session::ClipitemOutcome;
using pairloom::session::ClipOutcome;
using pairloom::session::ClipOutcomeKind;
using pairloom::session::SyncSettings;

// These strings are what programs reading the report compare with, so changing one changes the
// format even if the enumerator keeps its meaning.
const char* outcome_code(ClipOutcomeKind kind) {
  switch (kind) {
    case ClipOutcomeKind::synced:
      return "synced";
    case ClipOutcomeKind::no_sound:
      return "no_sound";
    case ClipOutcomeKind::ambiguous:
      return "ambiguous";
    case ClipOutcomeKind::not_lined_up:
      return "not_lined_up";
    case ClipOutcomeKind::element_missing:
      return "element_missing";
  }
  // Reached just by a value outside the cases above. The switch has no default, which lets a
  // compiler warn when a new enumerator is not handled.
  return "no_sound";
}

// Both arms are made json because a string and nullptr have no common type. An empty string stays
// "" and is not turned into null.
json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// The library makes an object of a braced list when every element is a pair that starts with a
// string. A row of another shape would turn the whole value into an array.
json sound_json(const pairloom::bins::SoundNamed& sound) {
  return {{"name", sound.name},
          {"bin_path", sound.bin_path},
          {"timecode", optional_text(sound.timecode)}};
}

json nearest_json(const std::optional<pairloom::bins::NearestSound>& nearest) {
  if (!nearest) {
    return nullptr;
  }
  return {{"name", nearest->name},
          {"bin_path", nearest->bin_path},
          {"gap", nearest->gap},
          {"gap_frames", nearest->gap_frames}};
}

// The two neighbours are independent: a reason with a sound before the clip and none after it has
// an object in nearest_before and null in nearest_after.
json reason_json(const std::optional<pairloom::bins::UnsyncedReason>& reason) {
  if (!reason) {
    return nullptr;
  }
  return {{"code", pairloom::bins::reason_code(reason->kind)},
          {"text", reason->text},
          {"nearest_before", nearest_json(reason->nearest_before)},
          {"nearest_after", nearest_json(reason->nearest_after)}};
}

// Names the reading with a fixed string, with the same kind of fallback after the switch as
// outcome_code.
const char* reading_code(pairloom::finder::Reading reading) {
  using pairloom::finder::Reading;
  switch (reading) {
    case Reading::sound_at_full_rate:
      return "sound_at_full_rate";
    case Reading::sound_at_ntsc_rate:
      return "sound_at_ntsc_rate";
    case Reading::drop_frame_as_non_drop:
      return "drop_frame_as_non_drop";
    case Reading::non_drop_as_drop_frame:
      return "non_drop_as_drop_frame";
  }
  return "sound_at_full_rate";
}

// would_sync is the number of entries in evidence, as both come from finding.would_sync, while
// clips is the finding's own figure and is passed on as it is. Option, offset and reading can each
// be null.
json finding_json(const pairloom::finder::OffsetFinding& finding) {
  json evidence = json::array();
  for (const pairloom::finder::FindingEvidence& clip : finding.would_sync) {
    evidence.push_back({{"name", clip.picture_name},
                        {"bin_path", clip.picture_bin_path},
                        {"sound", sound_json(clip.sound)}});
  }
  return {{"kind", pairloom::finder::finding_code(finding.kind)},
          {"camera", finding.camera},
          {"day", optional_text(finding.day)},
          {"option", optional_text(finding.option)},
          {"offset_frames", finding.offset_frames ? json(*finding.offset_frames) : json(nullptr)},
          {"reading", finding.reading ? json(reading_code(*finding.reading)) : json(nullptr)},
          {"clips", finding.clips},
          {"would_sync", finding.would_sync.size()},
          {"line", finding.line},
          {"evidence", std::move(evidence)}};
}

// The two-way choices test one enumerator and give the other word to everything else, so a third
// enumerator would be reported under the wrong word until its line is changed. multiclips is null
// when none were to be made and otherwise holds the angles setting. Picks are not written here;
// bins_json_report adds them.
json settings_json(const SyncSettings& settings) {
  using pairloom::session::timecode_name;
  return {
      {"video_timecode", std::string(timecode_name(settings.timecodes.picture))},
      {"audio_timecode", std::string(timecode_name(settings.timecodes.sound))},
      {"offset_frames", settings.offset_frames},
      {"trim", pairloom::trim_preference_text(settings.trim)},
      {"names_after",
       settings.name_after == pairloom::session::ClipName::picture ? "picture" : "sound"},
      {"synced_suffix", settings.add_synced_to_names},
      {"log_notes", settings.log_notes == pairloom::LogNotesSource::sound ? "sound" : "picture"},
      {"camera_audio", settings.camera_audio == pairloom::CameraAudio::drop ? "drop" : "keep"},
      {"new_bins", settings.new_bins == pairloom::NewBins::all_clips ? "all" : "synced"},
      {"multiclips", settings.make_multiclips ? json(settings.multiclip_angles) : json(nullptr)},
      {"multiclips_within_bin", settings.multiclips_within_bin},
  };
}

// sound is null unless a sound was chosen, while candidates and warnings are arrays even when
// empty, so a reader can loop over them without a test. The result is not const, because the two
// keys below are added on condition.
json clip_json(const ClipOutcome& clip) {
  json candidates = json::array();
  for (const auto& sound : clip.candidate_sounds) {
    candidates.push_back(sound_json(sound));
  }
  json warnings = json::array();
  for (const std::string& warning : clip.warnings) {
    warnings.push_back(warning);
  }
  json out = {{"name", clip.picture_name},
              {"bin_path", clip.picture_bin_path},
              {"outcome", outcome_code(clip.kind)},
              {"timecode", optional_text(clip.picture_timecode)},
              {"sound", clip.chosen ? sound_json(*clip.chosen) : json(nullptr)},
              {"candidates", std::move(candidates)},
              {"sync_offset", clip.sync_offset ? json(*clip.sync_offset) : json(nullptr)},
              {"line", clip.line},
              {"reason", reason_json(clip.reason)},
              {"warnings", std::move(warnings)}};
  // Only clips tried by sound have one.
  if (clip.sound_confidence) {
    out["sound_confidence"] = *clip.sound_confidence;
  }
  // Written just when true, so a reader has to take a missing key as false.
  if (clip.picked) {
    out["picked"] = true;
  }
  return out;
}

const char* clipitem_outcome_code(ClipitemMatchKind kind) {
  switch (kind) {
    case ClipitemMatchKind::previously_synced:
      return "previously_synced";
    case ClipitemMatchKind::synced:
      return "synced";
    case ClipitemMatchKind::not_found:
      return "not_found";
    case ClipitemMatchKind::several:
      return "several";
    case ClipitemMatchKind::multiple_monos:
      return "multiple_monos";
  }
  return "not_found";
}

// Decides what the sequence report counts as synced. Clip items synced before count too, though
// their own outcome still says previously_synced: 3 synced, 2 previously_synced and 1 not_found
// give synced 5 and not_synced 1.
bool given_sound(ClipitemMatchKind kind) {
  return kind == ClipitemMatchKind::synced || kind == ClipitemMatchKind::previously_synced;
}

// The counterpart of clip_json for clip items in a sequence. Here timecode is written directly and
// camera_timecode is the one that may be null.
json clipitem_json(const ClipitemOutcome& clipitem) {
  json candidates = json::array();
  for (const auto& sound : clipitem.candidates) {
    candidates.push_back(sound_json(sound));
  }
  return {{"sequence", clipitem.sequence},
          {"name", clipitem.name},
          {"timecode", clipitem.timecode},
          {"outcome", clipitem_outcome_code(clipitem.kind)},
          {"camera_timecode", optional_text(clipitem.camera_timecode)},
          {"sound", clipitem.sound ? sound_json(*clipitem.sound) : json(nullptr)},
          {"candidates", std::move(candidates)},
          {"sync_offset", clipitem.sync_offset ? json(*clipitem.sync_offset) : json(nullptr)},
          {"line", clipitem.line},
          {"reason", reason_json(clipitem.reason)}};
}

// Keys shared with settings_json have the same names and forms, so a change to one of them belongs
// in both functions. The settings about bins, names and multiclips are left out.
json sequence_settings_json(const SyncSettings& settings) {
  using pairloom::session::timecode_name;
  return {
      {"video_timecode", std::string(timecode_name(settings.timecodes.picture))},
      {"audio_timecode", std::string(timecode_name(settings.timecodes.sound))},
      {"offset_frames", settings.offset_frames},
      {"camera_audio_tracks", settings.camera_audio_tracks},
  };
}

// The text of a report for programs; invalid UTF-8 in a name is replaced,
// never a failed run.
std::string json_text(const json& report) {
  return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

json catalogued_clip_json(const pairloom::session::CataloguedClip& clip) {
  // Starting from an object makes a clip without timecodes give {} and not null. Entries are keyed
  // by timecode name, so two with the same name would leave just the later text.
  json timecodes = json::object();
  for (const auto& [timecode, text] : clip.timecodes) {
    timecodes[std::string(pairloom::session::timecode_name(timecode))] = text;
  }
  return {{"name", clip.name},
          {"bin_path", clip.bin_path},
          {"kind", clip.kind == pairloom::session::ClipKind::picture ? "picture" : "sound"},
          {"timebase", clip.timebase ? json(*clip.timebase) : json(nullptr)},
          {"fps", optional_text(clip.fps)},
          {"duration", clip.duration},
          {"timecodes", std::move(timecodes)}};
}

}  // namespace

std::string clips_json_report(const std::string& input,
                              const std::vector<pairloom::session::CataloguedClip>& clips) {
  // An explicit array, because a default json is null and an input without clips would then report
  // null in place of [].
  json listed = json::array();
  for (const pairloom::session::CataloguedClip& clip : clips) {
    listed.push_back(catalogued_clip_json(clip));
  }
  const json report = {
      {"version", json_report_version},
      {"command", "info"},
      {"input", input},
      {"catalogue", std::move(listed)},
  };
  return json_text(report);
}

std::string bins_json_report(const std::string& input,
                             const pairloom::session::BinSyncResult& result) {
  json clips = json::array();
  // Signed, and the size is cast to the same type below, so that the subtraction stays in signed
  // arithmetic: 10 clips with 7 synced give not_synced 3. The fails count is taken from
  // result.report and not from this loop.
  std::int64_t synced = 0;
  for (const ClipOutcome& clip : result.clips) {
    synced += clip.kind == ClipOutcomeKind::synced ? 1 : 0;
    clips.push_back(clip_json(clip));
  }
  json report = {
      {"version", json_report_version},
      {"command", "bins"},
      {"input", input},
      {"settings", settings_json(result.settings)},
      {"counts",
       {{"pictures", result.clips.size()},
        {"synced", synced},
        {"not_synced", static_cast<std::int64_t>(result.clips.size()) - synced},
        {"fails", result.report.fails},
        {"multiclips", result.multiclip_lines.size()}}},
      {"clips", std::move(clips)},
  };
  // Only a run whose finder found something has them.
  if (!result.offset_findings.findings.empty()) {
    json findings = json::array();
    for (const pairloom::finder::OffsetFinding& finding : result.offset_findings.findings) {
      findings.push_back(finding_json(finding));
    }
    report["findings"] = std::move(findings);
  }
  // Only a run with picks tells of them.
  if (!result.settings.picks.empty()) {
    json picks = json::array();
    for (const pairloom::session::ClipPick& pick : result.settings.picks) {
      picks.push_back({{"picture", pick.picture}, {"sound", pick.sound}});
    }
    // Adds to the settings object already inside the report, as settings_json leaves the picks
    // out.
    report["settings"]["picks"] = std::move(picks);
    // Written on the same condition as the picks, so a missing key means that no picks were given,
    // not that none was refused.
    report["refused_picks"] = result.refused_picks;
  }
  return json_text(report);
}

std::string sequence_json_report(const std::string& input,
                                 const pairloom::session::SequenceSyncResult& result) {
  json clipitems = json::array();
  std::int64_t synced = 0;
  for (const ClipitemOutcome& clipitem : result.clipitems) {
    // Uses given_sound and not a comparison with synced alone, unlike the bins report.
    synced += given_sound(clipitem.kind) ? 1 : 0;
    clipitems.push_back(clipitem_json(clipitem));
  }
  const json report = {
      {"version", json_report_version},
      {"command", "sequence"},
      {"input", input},
      {"settings", sequence_settings_json(result.settings)},
      {"counts",
       {{"clipitems", result.clipitems.size()},
        {"synced", synced},
        {"not_synced", static_cast<std::int64_t>(result.clipitems.size()) - synced},
        {"fails", result.report.fails}}},
      {"clipitems", std::move(clipitems)},
  };
  return json_text(report);
}

}  // namespace tandrel
