// generate_project_tool: writes a synthetic dailies project (bins of camera
// clips and of sound clips) in the classic Final Cut Pro 7 dialect or in
// Premiere Pro's, for benchmarks and sanitizer runs.
//
//   generate_project_tool --dialect fcp7|premiere --pictures N --sounds M
//       [--cameras K] [--tracks T] [--camera-tracks C] [--seed S]
//       [--picture-rate 23.976|29.97df] [--sequence N] [--bom | --no-bom]
//       [--crlf | --lf] -o FILE
//
// Exit status: 0 written, 1 the file could not be written, 2 wrong usage.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/project_generator.h"

namespace {

// main prints this to standard output for --help, and usage_error prints it to standard error
// after the complaint. The ranges quoted here are plain text and are enforced by check_options, so
// a change there has to be repeated here. main also accepts --output as a longer form of -o.
constexpr std::string_view usage_text =
    "Usage: generate_project_tool --dialect fcp7|premiere --pictures N --sounds M\n"
    "           [--cameras K] [--tracks T] [--camera-tracks C] [--seed S]\n"
    "           [--picture-rate 23.976|29.97df] [--sequence N] [--bom | --no-bom]\n"
    "           [--crlf | --lf] -o FILE\n"
    "\n"
    "Writes a dailies project: one bin per camera and one \"Sound\" bin per shooting\n"
    "day, N picture clips at 23.976 fps (or 29.97 fps drop-frame) and M sound clips\n"
    "at 29.97 fps non-drop-frame timecode.\n"
    "Each take's camera clips overlap exactly one sound clip; a few pictures have\n"
    "no sound (MOS), now and then a take is recorded as T mono files.\n"
    "\n"
    "  --dialect fcp7|premiere  the editor whose export to imitate\n"
    "  --pictures N             picture clips\n"
    "  --sounds M               sound clips (each file of a mono set counts)\n"
    "  --cameras K              cameras, 1 to 26 (default 2)\n"
    "  --tracks T               tracks per sound recording, 1 to 24 (default 2)\n"
    "  --camera-tracks C        camera scratch sound tracks, 0 to 8 (default 2)\n"
    "  --seed S                 the same seed gives the same file (default 1)\n"
    "  --picture-rate R         23.976 (non-drop-frame, the default) or 29.97df\n"
    "                           (29.97 fps drop-frame timecode)\n"
    "  --sequence N             also a cut sequence of N clip items over the picture clips,\n"
    "                           on the picture track and the camera sound tracks\n"
    "  --bom, --no-bom          byte-order mark (default: premiere yes, fcp7 no)\n"
    "  --crlf, --lf             line ends (default: fcp7 CRLF, premiere LF)\n"
    "  -o FILE                  the file to write; \"-\" for standard output\n";

// Returns the exit status so that main can end with its result directly. Standard output is left
// untouched, since with "-o -" it is where a caller expects the project.
int usage_error(std::string_view message) {
  std::cerr << "generate_project_tool: " << message << "\n\n" << usage_text;
  return 2;
}

// std::from_chars takes no leading space and no plus sign, and reports an empty text or a value
// too large for Number as an error. A minus sign is accepted for signed types only, so --seed -1
// is refused here, while --pictures -1 gets through and is turned down by check_options.
template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character that does not fit: "12x" gives 12 with ptr at
  // the x. Comparing ptr with the end refuses such text.
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Writes through a temporary file next to the destination and renames it, so
// that a failed run leaves no half-written project.
bool write_file(const std::filesystem::path& path, const std::string& text) {
  // Appending to the whole name turns cut.xml into cut.xml.tmp in the same directory, which keeps
  // the rename below within one file system.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    // Binary mode keeps the line ends exactly as the generator chose them.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      return false;
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream is closed before it is tested because buffered bytes may be written out only at
    // close; a full disk could otherwise go unnoticed.
    file.close();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  // Replaces an existing destination, which until this moment still holds its old content.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using tandrel::bench::ProjectOptions;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  ProjectOptions options;
  std::optional<std::string> output;
  bool have_dialect = false;
  bool have_pictures = false;
  bool have_sounds = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << usage_text;
      return 0;
    }
    // Switches without a value are handled before the check for a following argument, so they may
    // come last. Of two opposite switches the later one wins; with neither given, generate_project
    // picks by dialect.
    if (arg == "--bom" || arg == "--no-bom") {
      options.byte_order_mark = arg == "--bom";
      continue;
    }
    if (arg == "--crlf" || arg == "--lf") {
      options.crlf = arg == "--crlf";
      continue;
    }
    // An unknown option in last place also ends up here, hence the double wording of the message.
    if (i + 1 >= args.size()) {
      return usage_error("missing value or unknown option: " + std::string(arg));
    }
    // Whatever follows is taken as the value, even if it looks like an option: in "--seed --bom"
    // the text --bom is parsed as a number and refused.
    const std::string_view value = args[++i];
    const auto bad_value = [&] {
      return usage_error("not a usable value for " + std::string(arg) + ": " + std::string(value));
    };
    if (arg == "--dialect") {
      const auto dialect = tandrel::bench::dialect_from_text(value);
      if (!dialect) {
        return bad_value();
      }
      options.dialect = *dialect;
      have_dialect = true;
    } else if (arg == "--picture-rate") {
      const auto rate = tandrel::bench::picture_rate_from_text(value);
      if (!rate) {
        return bad_value();
      }
      options.picture_rate = *rate;
    } else if (arg == "--pictures" || arg == "--sounds") {
      const auto number = parse_number<std::int64_t>(value);
      if (!number) {
        return bad_value();
      }
      (arg == "--pictures" ? options.pictures : options.sounds) = *number;
      (arg == "--pictures" ? have_pictures : have_sounds) = true;
    } else if (arg == "--sequence") {
      const auto number = parse_number<std::int64_t>(value);
      if (!number) {
        return bad_value();
      }
      options.sequence_clipitems = *number;
    } else if (arg == "--cameras" || arg == "--tracks" || arg == "--camera-tracks") {
      const auto number = parse_number<int>(value);
      if (!number) {
        return bad_value();
      }
      (arg == "--cameras"  ? options.cameras
       : arg == "--tracks" ? options.sound_tracks
                           : options.camera_tracks) = *number;
    } else if (arg == "--seed") {
      const auto number = parse_number<std::uint64_t>(value);
      if (!number) {
        return bad_value();
      }
      options.seed = *number;
    } else if (arg == "-o" || arg == "--output") {
      output = std::string(value);
    } else {
      return usage_error("unknown option: " + std::string(arg));
    }
  }
  // Flags rather than values record what was given, so that --pictures 0 counts as an answer.
  if (!have_dialect || !have_pictures || !have_sounds || !output) {
    return usage_error("--dialect, --pictures, --sounds and -o are required");
  }
  // generate_project returns an empty text for options that check_options refuses; testing here
  // gives a message instead of an empty file.
  if (const auto problem = tandrel::bench::check_options(options)) {
    return usage_error(*problem);
  }

  const auto project = tandrel::bench::generate_project(options);
  if (*output == "-") {
    std::cout.write(project.text.data(), static_cast<std::streamsize>(project.text.size()));
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "generate_project_tool: cannot write to standard output\n";
      return 1;
    }
  } else if (!write_file(*output, project.text)) {
    std::cerr << "generate_project_tool: cannot write " << *output << "\n";
    return 1;
  }
  // The report goes to standard error so that it does not mix with a project sent to standard
  // output.
  const auto& s = project.layout.summary;
  std::cerr << "wrote " << *output << ": " << s.picture_clips << " picture clips, " << s.sound_clips
            << " sound clips, " << s.takes << " takes over " << s.days
            << (s.days == 1 ? " day" : " days") << ", " << s.bins << " bins; " << s.matched_pictures
            << " pictures with sound (" << s.mono_set_pictures << " on " << s.mono_sets
            << " mono sets), " << s.pictures_without_sound << " without, " << s.wild_sounds
            << " wild tracks, " << project.text.size() << " bytes\n";
  return 0;
}
