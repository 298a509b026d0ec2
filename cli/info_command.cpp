// tandrel info: loads an interchange file without a window and describes what
// the catalogue found in it, for a person.
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/timecode_words.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/sync_engine.h"

namespace tandrel {
namespace {

struct InfoOptions {
  std::string input;
  std::string video_tc = "source";
  std::string audio_tc = "source";
};

std::string timecode_counts(const std::vector<pairloom::catalogue::ClipRecord>& clips,
                            bool with_sound) {
  std::string text;
  for (const std::string& word : with_sound ? sound_timecode_words() : picture_timecode_words()) {
    const auto field = pairloom::catalogue::timecode_from_word(word);
    std::size_t count = 0;
    for (const auto& clip : clips) {
      count += field && pairloom::catalogue::frame_of(clip, *field).has_value() ? 1U : 0U;
    }
    text += (text.empty() ? "" : ", ") + word + " " + std::to_string(count);
  }
  return text;
}

void print_lines(std::ostream& out, const char* heading, const std::vector<std::string>& lines) {
  if (lines.empty()) {
    return;
  }
  out << heading << " (" << lines.size() << "):\n";
  for (const std::string& line : lines) {
    out << "  " << line << '\n';
  }
}

void print_summary(std::ostream& out, const pairloom::SyncEngine& engine,
                   const InfoOptions& options) {
  const auto& xml = *engine.xml;
  out << "File: " << options.input << '\n';
  out << "From Premiere Pro: " << (engine.from_ppro ? "yes" : "no") << '\n';
  out << "Bins: " << xml.all_matches("//bin").size() << '\n';
  out << "Clips: " << engine.total_xml_elements << '\n';
  out << "Picture clips: " << engine.bin_video_clips.size() << '\n';
  out << "Sound clips: " << engine.bin_audio_clips.size() << '\n';
  out << "Sequences: " << xml.all_matches("//sequence").size() << '\n';
  out << "Picture clips with timecode: " << timecode_counts(engine.bin_video_clips, false) << '\n';
  out << "Sound clips with timecode: " << timecode_counts(engine.bin_audio_clips, true) << '\n';
  out << "Matching on: " << engine.video_timecode_preference.value_or("") << " (picture), "
      << engine.audio_timecode_preference.value_or("") << " (sound)\n";
  if (engine.sequences.empty()) {
    out << "Chosen sequence: none\n";
  } else {
    const auto& sequence = engine.sequences.front();
    out << "Chosen sequence: \"" << sequence.name << "\" ("
        << engine.number_of_audio_tracks_in_sequence << " audio tracks, "
        << sequence.unique_audio_clips.size() << " audio files)\n";
  }
  print_lines(out, "Clips whose media file has no timecode", engine.no_file_tc_report);
  print_lines(out, "Picture clips without the chosen timecode", engine.no_video_tc_report);
  print_lines(out, "Sound clips without the chosen timecode", engine.no_audio_tc_report);
}

ExitStatus run_info(const InfoOptions& options, const CommandContext& context) {
  pairloom::SyncEngine& engine = process_engine();
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();  // tandrel starts no notification program
  engine.input_bin_file_name = options.input;
  engine.video_timecode_preference = timecode_preference_of_word(options.video_tc);
  engine.audio_timecode_preference = timecode_preference_of_word(options.audio_tc);
  engine.parse_bins_xml(options.input);

  if (const auto stop = stop_after_loading(engine, options.input)) {
    return *stop;
  }
  if (!context.quiet) {
    print_summary(std::cout, engine, options);
  }
  if (const auto stop = stop_when_refused(engine)) {
    return *stop;
  }
  return ExitStatus::done;
}

}  // namespace

void add_info_command(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command =
      context.add_command(app, "info", "Load an interchange file and describe what it holds");
  command->add_option("INPUT", options->input, "The interchange file (xmeml)")->required();
  command->add_option("--video-tc", options->video_tc, "Timecode of the picture clips to match on")
      ->check(CLI::IsMember(picture_timecode_words()))
      ->capture_default_str();
  command->add_option("--audio-tc", options->audio_tc, "Timecode of the sound clips to match on")
      ->check(CLI::IsMember(sound_timecode_words()))
      ->capture_default_str();
  context.on_run(command, [options, &context] { return run_info(*options, context); });
}

}  // namespace tandrel
