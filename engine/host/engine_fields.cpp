/*
 * Maps field names to small functions that write or read one SyncEngine member as text. Two tables
 * do the work: setters() holds the input fields and parses each value into the member's type,
 * getters() holds those same names plus the results. The public functions look the name up in one
 * table and run what they find. A new input field therefore needs an entry in both tables, while a
 * result belongs in getters() alone so that it cannot be set from outside.
 */
#include "engine/host/engine_fields.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/host/host_settings.h"
#include "engine/host/sync_engine.h"
#include "engine/host/text_values.h"

namespace pairloom {
namespace {

Error invalid(std::string message) {
  return Error{ErrorKind::invalid_argument, std::move(message)};
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The match is exact: "True", "yes" and the empty text give none, which boolean_field turns into
// an error.
std::optional<bool> boolean_from_text(std::string_view text) {
  if (text == "true" || text == "1") {
    return true;
  }
  if (text == "false" || text == "0") {
    return false;
  }
  return std::nullopt;
}

using Setter = std::function<std::optional<Error>(SyncEngine&, std::string_view)>;

// Captures a pointer to member, not an engine, so one table entry serves whichever engine is
// passed at the call. It takes any text and cannot report a wrong value.
Setter text_field(std::string SyncEngine::*field) {
  return [field](SyncEngine& engine, std::string_view value) -> std::optional<Error> {
    engine.*field = std::string(value);
    return std::nullopt;
  };
}

// Empty text clears the field, so a preference that is set but empty cannot be made through this
// function; reading it back gives none.
Setter optional_text_field(std::optional<std::string> SyncEngine::*field) {
  return [field](SyncEngine& engine, std::string_view value) -> std::optional<Error> {
    engine.*field = value.empty() ? std::nullopt : std::optional<std::string>(std::string(value));
    return std::nullopt;
  };
}

// The name is kept as a view inside a setter that lives as long as the static table, so it must
// point to text that lasts as long; the table passes string literals.
Setter integer_field(std::int64_t SyncEngine::*field, std::string_view name) {
  return [field, name](SyncEngine& engine, std::string_view value) -> std::optional<Error> {
    const std::optional<std::int64_t> number = integer_from_text(value);
    // Parsing comes before the assignment, so a rejected text leaves the old number in place.
    if (!number) {
      return invalid(std::string(name) + " must be a whole number, not " + quoted(value));
    }
    engine.*field = *number;
    return std::nullopt;
  };
}

// Works like integer_field: the name must outlive the table, and the member is written only once
// the text has been understood.
Setter boolean_field(bool SyncEngine::*field, std::string_view name) {
  return [field, name](SyncEngine& engine, std::string_view value) -> std::optional<Error> {
    const std::optional<bool> flag = boolean_from_text(value);
    if (!flag) {
      return invalid(std::string(name) + " must be true or false, not " + quoted(value));
    }
    engine.*field = *flag;
    return std::nullopt;
  };
}

// The table is built on the first call and shared by all engines after that. Its keys are views of
// string literals, so a key made from a temporary string would dangle. A field missing here is
// reported by set_field_from_text as unknown, even if it can be read.
const std::unordered_map<std::string_view, Setter>& setters() {
  static const std::unordered_map<std::string_view, Setter> table = {
      {"gui_enabled", boolean_field(&SyncEngine::gui_enabled, "gui_enabled")},
      {"input_bin_file_name", text_field(&SyncEngine::input_bin_file_name)},
      {"video_timecode_preference", optional_text_field(&SyncEngine::video_timecode_preference)},
      {"audio_timecode_preference", optional_text_field(&SyncEngine::audio_timecode_preference)},
      {"trim_preference",
       [](SyncEngine& engine, std::string_view value) -> std::optional<Error> {
         // The text is turned into the enum here, so the engine never holds a trim choice that was
         // not recognised.
         const std::optional<TrimPreference> trim = trim_preference_from_text(value);
         if (!trim) {
           return invalid(
               "trim_preference must be \"common duration\", \"no trim\" or "
               "\"full duration\", not " +
               quoted(value));
         }
         engine.trim_preference = *trim;
         return std::nullopt;
       }},
      {"camera_audio_choice", text_field(&SyncEngine::camera_audio_choice)},
      {"make_multiclips", boolean_field(&SyncEngine::make_multiclips, "make_multiclips")},
      {"number_of_multiclip_angles",
       integer_field(&SyncEngine::number_of_multiclip_angles, "number_of_multiclip_angles")},
      {"offset_adjustment", integer_field(&SyncEngine::offset_adjustment, "offset_adjustment")},
      {"add_to_new_bins_pref", text_field(&SyncEngine::add_to_new_bins_pref)},
      {"use_video_clip_name",
       boolean_field(&SyncEngine::use_video_clip_name, "use_video_clip_name")},
      {"add_synced_to_clip_name",
       boolean_field(&SyncEngine::add_synced_to_clip_name, "add_synced_to_clip_name")},
      {"lognotes_choice", text_field(&SyncEngine::lognotes_choice)},
      {"camera_audio_tracks",
       integer_field(&SyncEngine::camera_audio_tracks, "camera_audio_tracks")},
      {"cocoa_dialog", text_field(&SyncEngine::cocoa_dialog)},
  };
  return table;
}

std::string boolean_text(bool value) {
  return value ? "true" : "false";
}

// Every entry is ended by a newline, the last one too: "a" and "b" give four characters. An empty
// list gives empty text, not none.
std::string lines_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

using Getter = std::function<std::optional<std::string>(const SyncEngine&)>;

// Built once like setters(). Each getter returns a fresh string, so the result does not depend on
// the engine staying unchanged. Plain members always give a text, while the two timecode
// preferences pass their own none through.
const std::unordered_map<std::string_view, Getter>& getters() {
  using E = const SyncEngine&;
  static const std::unordered_map<std::string_view, Getter> table = {
      {"gui_enabled", [](E e) { return boolean_text(e.gui_enabled); }},
      {"input_bin_file_name", [](E e) { return e.input_bin_file_name; }},
      {"video_timecode_preference", [](E e) { return e.video_timecode_preference; }},
      {"audio_timecode_preference", [](E e) { return e.audio_timecode_preference; }},
      {"trim_preference", [](E e) { return std::string(trim_preference_text(e.trim_preference)); }},
      {"camera_audio_choice", [](E e) { return e.camera_audio_choice; }},
      {"make_multiclips", [](E e) { return boolean_text(e.make_multiclips); }},
      {"number_of_multiclip_angles",
       [](E e) { return std::to_string(e.number_of_multiclip_angles); }},
      {"offset_adjustment", [](E e) { return std::to_string(e.offset_adjustment); }},
      {"add_to_new_bins_pref", [](E e) { return e.add_to_new_bins_pref; }},
      {"use_video_clip_name", [](E e) { return boolean_text(e.use_video_clip_name); }},
      {"add_synced_to_clip_name", [](E e) { return boolean_text(e.add_synced_to_clip_name); }},
      {"lognotes_choice", [](E e) { return e.lognotes_choice; }},
      {"camera_audio_tracks", [](E e) { return std::to_string(e.camera_audio_tracks); }},
      {"cocoa_dialog", [](E e) { return e.cocoa_dialog; }},
      {"new_xml", [](E e) { return e.new_xml; }},
      {"from_ppro", [](E e) { return boolean_text(e.from_ppro); }},
      {"has_camera_audio", [](E e) { return boolean_text(e.has_camera_audio); }},
      {"has_sequence_with_clips", [](E e) { return boolean_text(e.has_sequence_with_clips); }},
      {"has_uncollapsed_multiclips_in_sequence",
       [](E e) { return boolean_text(e.has_uncollapsed_multiclips_in_sequence); }},
      {"number_of_audio_tracks_in_sequence",
       [](E e) { return std::to_string(e.number_of_audio_tracks_in_sequence); }},
      {"multi_track_audio_tracks", [](E e) { return std::to_string(e.multi_track_audio_tracks); }},
      {"no_file_tc_report", [](E e) { return lines_text(e.no_file_tc_report); }},
      {"left_out_report", [](E e) { return lines_text(e.left_out_report); }},
      {"no_video_tc_report", [](E e) { return lines_text(e.no_video_tc_report); }},
      {"no_audio_tc_report", [](E e) { return lines_text(e.no_audio_tc_report); }},
      {"multiclip_win_report", [](E e) { return lines_text(e.multiclip_win_report); }},
      {"report.fails",
       [](E e) -> std::optional<std::string> {
         // The report is optional, and reading through it while it is unset would be undefined, so
         // each report entry tests it first. These lambdas spell out their return type because
         // nullopt and a string would otherwise deduce two different types.
         if (!e.report) {
           return std::nullopt;
         }
         return std::to_string(e.report->fails);
       }},
      {"report.message",
       [](E e) -> std::optional<std::string> {
         if (!e.report) {
           return std::nullopt;
         }
         return e.report->message;
       }},
      {"report.text",
       [](E e) -> std::optional<std::string> {
         if (!e.report) {
           return std::nullopt;
         }
         return e.report->text;
       }},
      {"report.ale",
       [](E e) -> std::optional<std::string> {
         if (!e.report) {
           return std::nullopt;
         }
         return e.report->ale;
       }},
      {"refusal.title",
       [](E e) -> std::optional<std::string> {
         // No refusal gives none, which a host can tell from a refusal whose title is empty.
         if (!e.refusal) {
           return std::nullopt;
         }
         return e.refusal->title;
       }},
      {"refusal.text",
       [](E e) -> std::optional<std::string> {
         if (!e.refusal) {
           return std::nullopt;
         }
         return e.refusal->text;
       }},
      {"ends_early_line",
       [](E e) -> std::optional<std::string> {
         if (!e.ends_early_line) {
           return std::nullopt;
         }
         // The test above looks at whether a line is held, not at its value, so a stored 0 reads
         // as "0".
         return std::to_string(*e.ends_early_line);
       }},
      {"load_error",
       [](E e) -> std::optional<std::string> {
         if (!e.load_error) {
           return std::nullopt;
         }
         // Only the message of the error is handed out; its kind is not readable by name.
         return e.load_error->message;
       }},
  };
  return table;
}

}  // namespace

std::optional<Error> set_field_from_text(SyncEngine& engine, std::string_view name,
                                         std::string_view value) {
  // The lookup comes before any write, so an unknown name leaves the engine untouched. The match
  // is exact, case included.
  const auto& table = setters();
  const auto found = table.find(name);
  if (found == table.end()) {
    return invalid("no input field named " + quoted(name));
  }
  // The setter's own error, if any, is passed on unchanged.
  return found->second(engine, value);
}

// Three outcomes are possible: an error for an unknown name, a text, or neither, which means that
// the field exists but holds nothing now. Callers must check the error before they take a missing
// text for an empty field.
FieldText field_as_text(const SyncEngine& engine, std::string_view name) {
  const auto& table = getters();
  const auto found = table.find(name);
  if (found == table.end()) {
    return {std::nullopt, invalid("no field named " + quoted(name))};
  }
  return {found->second(engine), std::nullopt};
}

}  // namespace pairloom
