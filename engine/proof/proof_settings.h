#pragma once
// The settings a written project is checked under (the timecodes its clips
// were matched on and the offset), and the comment in which every run records
// them, so that a later check of the same file reads them back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"

namespace pairloom::proof {

// Which run wrote a project.
enum class RunKind { bins, sequence };

struct ProofSettings {
  catalogue::TimecodeField picture = catalogue::TimecodeField::source;
  catalogue::TimecodeField sound = catalogue::TimecodeField::source;
  // Slips every sound start by this many of the sound's own frames.
  std::int64_t offset = 0;
};

// The run settings comment's text, one line of words:
// " tandrel-settings run=bins video-tc=source audio-tc=sound offset=-2 ".
// Readers take the words after "tandrel-settings" as key=value pairs and skip
// keys they do not know.
[[nodiscard]] std::string run_settings_text(RunKind run, const ProofSettings& settings);

// Puts a line feed and the run settings comment among the children of the
// document's root element: right after the last comment whose text is
// `after_comment` when there is one (and it is not empty), else at the end.
// Run settings comments already among them are removed (with the line feed
// before each), so the project records this run only. Nothing when the
// document has no root element.
void append_run_settings(const document::Document& project, RunKind run,
                         const ProofSettings& settings, std::string_view after_comment = {});

// The settings of the last run settings comment among the root element's
// children; none when there is none. A key missing from the comment, or with
// a value that names no timecode or no whole number, keeps its default.
[[nodiscard]] std::optional<ProofSettings> recorded_settings(const document::Document& project);

// The settings read from one comment's text; none when it is not a run
// settings comment.
[[nodiscard]] std::optional<ProofSettings> settings_of_comment(std::string_view text);

}  // namespace pairloom::proof
