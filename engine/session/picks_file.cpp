/*
 * Turns picks into text and back. Reading goes from the file's bytes to lines, and from each line
 * to a pair split at its first "="; the first line that fails ends the read with an error, so a
 * caller gets the whole list or none of it. Writing builds the full text in memory, then stages it
 * in an output transaction and commits that. No state is kept between calls.
 */
#include "engine/session/picks_file.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/error.h"
#include "engine/document/output_transaction.h"

namespace pairloom::session {
namespace {

bool is_blank_or_comment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  // The npos test has to come first: it covers empty and all-blank lines, for which line[first]
  // would be out of range.
  return first == std::string_view::npos || line[first] == '#';
}

bool writable(const ClipPick& pick) {
  const auto has_line_break = [](const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
  };
  // Only the picture is tested for "=", because reading splits at the first one: "A=B=C" comes
  // back as picture "A" and sound "B=C".
  return pick.picture.find('=') == std::string::npos && !has_line_break(pick.picture) &&
         !has_line_break(pick.sound);
}

}  // namespace

std::variant<ClipPick, std::string> parse_pick(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return std::string("not PICTURE=SOUND (no \"=\")");
  }
  ClipPick pick{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
  if (pick.picture.empty()) {
    return std::string("not PICTURE=SOUND (no picture clip before \"=\")");
  }
  if (pick.sound.empty()) {
    return std::string("not PICTURE=SOUND (no sound clip after \"=\")");
  }
  return pick;
}

std::variant<std::vector<ClipPick>, Error> parse_picks(std::string_view text,
                                                       const std::string& name) {
  std::vector<ClipPick> picks;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline left, the rest was the last line and the text is emptied here. npos + 1
    // would wrap to 0, give the same text again and never end the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The file is read in binary, so a line ending in "\r\n" still carries its "\r", which would
    // otherwise become part of the sound's name.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (is_blank_or_comment(line)) {
      continue;
    }
    std::variant<ClipPick, std::string> pick = parse_pick(line);
    if (const std::string* problem = std::get_if<std::string>(&pick)) {
      return Error{ErrorKind::invalid_argument,
                   name + ":" + std::to_string(number) + ": " + *problem};
    }
    picks.push_back(std::move(std::get<ClipPick>(pick)));
  }
  return picks;
}

std::variant<std::vector<ClipPick>, Error> read_picks_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) {
    text << in.rdbuf();
  }
  // Tests `in` and not `text`: an empty file sets the fail bit of `text` alone, as nothing was
  // inserted, and so reads as an empty list of picks.
  if (!in || in.bad()) {
    return Error{ErrorKind::unreadable_input, "cannot read " + path};
  }
  return parse_picks(text.str(), path);
}

std::string picks_text(const std::vector<ClipPick>& picks) {
  std::string text = "# Sound picked by hand: PICTURE=SOUND, each a clip id or a unique name\n";
  for (const ClipPick& pick : picks) {
    if (writable(pick)) {
      text += pick.picture + "=" + pick.sound + "\n";
    }
  }
  return text;
}

std::optional<Error> write_picks_file(const std::string& path, const std::vector<ClipPick>& picks) {
  document::OutputTransaction transaction;
  // A failure to stage returns before the commit is reached.
  if (std::optional<Error> error = transaction.stage(path, std::string_view(picks_text(picks)))) {
    return error;
  }
  return transaction.commit();
}

}  // namespace pairloom::session
