#include "cli/json_report.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace tandrel {
namespace {

using json = nlohmann::ordered_json;
using pairloom::session::ClipOutcome;
using pairloom::session::ClipOutcomeKind;
using pairloom::session::SyncSettings;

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
  return "no_sound";
}

json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

json sound_json(const pairloom::bins::SoundNamed& sound) {
  return {{"name", sound.name},
          {"bin_path", sound.bin_path},
          {"timecode", optional_text(sound.timecode)}};
}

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

json clip_json(const ClipOutcome& clip) {
  json candidates = json::array();
  for (const auto& sound : clip.candidate_sounds) {
    candidates.push_back(sound_json(sound));
  }
  json warnings = json::array();
  for (const std::string& warning : clip.warnings) {
    warnings.push_back(warning);
  }
  json reason = nullptr;
  if (clip.reason) {
    reason = {{"code", pairloom::bins::reason_code(clip.reason->kind)},
              {"text", clip.reason->text}};
  }
  json out = {{"name", clip.picture_name},
              {"bin_path", clip.picture_bin_path},
              {"outcome", outcome_code(clip.kind)},
              {"timecode", optional_text(clip.picture_timecode)},
              {"sound", clip.chosen ? sound_json(*clip.chosen) : json(nullptr)},
              {"candidates", std::move(candidates)},
              {"sync_offset", clip.sync_offset ? json(*clip.sync_offset) : json(nullptr)},
              {"line", clip.line},
              {"reason", std::move(reason)},
              {"warnings", std::move(warnings)}};
  // Only clips tried by sound have one.
  if (clip.sound_confidence) {
    out["sound_confidence"] = *clip.sound_confidence;
  }
  return out;
}

}  // namespace

std::string bins_json_report(const std::string& input,
                             const pairloom::session::BinSyncResult& result) {
  json clips = json::array();
  std::int64_t synced = 0;
  for (const ClipOutcome& clip : result.clips) {
    synced += clip.kind == ClipOutcomeKind::synced ? 1 : 0;
    clips.push_back(clip_json(clip));
  }
  const json report = {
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
  // Invalid UTF-8 in a name is replaced, never a failed run.
  return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace tandrel
