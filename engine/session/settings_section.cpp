/*
 * Builds the settings text line by line in a fixed order. The timecodes and offsets come first for
 * both kinds of run; a sequence run then ends with its camera audio tracks, while a bin run goes
 * on through names, bins, multiclips, picks and sync by sound. Offset rules and picks get a line
 * per entry, so an empty list leaves no trace. Values are printed as passed in, without being
 * brought into range here.
 */
#include "engine/session/settings_section.h"

#include <cstdio>

namespace pairloom::session {
namespace {

std::string names_text(const SyncSettings& settings) {
  std::string text =
      settings.name_after == ClipName::picture ? "after the picture clip" : "after the sound clip";
  text += settings.add_synced_to_names ? ", with \" Synced\" added" : ", as they are";
  return text;
}

// The sync by sound line, only for a run that syncs by sound.
std::string by_sound_text(const SyncSettings& settings) {
  // No newline here: the caller adds one, which then forms the closing empty line by itself.
  if (settings.by_sound == BySound::off) {
    return "";
  }
  std::string text = settings.by_sound == BySound::only
                         ? "By sound: every clip, timecode ignored"
                         : "By sound: clips without sound by timecode";
  char threshold[32];
  // Two decimals, so 0.756 reads 0.76; snprintf cuts a longer number to fit the buffer.
  std::snprintf(threshold, sizeof threshold, "%.2f", settings.sound_threshold);
  text += std::string(", threshold ") + threshold;
  for (const std::string& root : settings.media_roots) {
    text += ", media root " + root;
  }
  return text + "\n";
}

}  // namespace

std::string settings_section(const SyncSettings& settings, RunKind kind) {
  std::string text = "Settings:\n";
  text += "Video timecode: " + std::string(timecode_name(settings.timecodes.picture)) + "\n";
  text += "Audio timecode: " + std::string(timecode_name(settings.timecodes.sound)) + "\n";
  text += "Offset: " + std::to_string(settings.offset_frames) + " frames\n";
  for (const OffsetRule& rule : settings.offset_rules) {
    text += "Offset rule: " + catalogue::offset_rule_text(rule) + "\n";
  }
  // Returns early, so its second newline has to supply the empty line that ends the section.
  if (kind == RunKind::sequence) {
    text += "Camera audio tracks: " + std::to_string(settings.camera_audio_tracks) + "\n\n";
    return text;
  }
  text += "Trim: " + std::string(trim_preference_text(settings.trim)) + "\n";
  text += "Names: " + names_text(settings) + "\n";
  // The std::string is needed: both operands of the plus would otherwise be character pointers,
  // which can't be added.
  text += std::string("Log notes: from the ") +
          (settings.log_notes == LogNotesSource::sound ? "sound clip" : "picture clip") + "\n";
  text += std::string("Camera audio: ") +
          (settings.camera_audio == CameraAudio::drop ? "dropped" : "kept") + "\n";
  text += std::string("New bins: ") +
          (settings.new_bins == NewBins::all_clips ? "every bin" : "bins with synced clips") + "\n";
  text += "Multiclips: " +
          (settings.make_multiclips
               ? "up to " + std::to_string(settings.multiclip_angles) + " angles" +
                     (settings.multiclips_within_bin ? ", cameras of one bin group only" : "")
               : std::string("off")) +
          "\n";
  for (const ClipPick& pick : settings.picks) {
    text += "Pick: " + bins::pick_text(pick) + "\n";
  }
  text += by_sound_text(settings) + "\n";
  return text;
}

}  // namespace pairloom::session
