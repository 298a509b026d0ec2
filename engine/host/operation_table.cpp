/*
 * Maps operation names to functions that read text arguments, run the engine and leave a text
 * result or an error in an OperationCall. call_operation looks the name up in a hash map built
 * from the table, checks the argument count and then runs the entry, so an entry may index its
 * declared arguments without checking. The helpers above the table parse numbers, timebases and
 * position lists, and the argument readers set the call's error themselves, so a caller that gets
 * none from them just returns.
 */
#include "engine/host/operation_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/host/sync_engine.h"
#include "engine/host/text_values.h"
#include "engine/timecode/timecode.h"

namespace pairloom {
namespace {

Error invalid_argument(std::string message) {
  return Error{ErrorKind::invalid_argument, std::move(message)};
}

// A whole text read as a finite number; none for anything else.
std::optional<double> number_from_text(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "25fps" and an empty text give none. from_chars also
  // accepts "inf" and "nan", which the last test refuses.
  if (ec != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Positions in the sound catalogue written as "0,3,4" (the list of records the
// mono operations take); none when the text is not such a list.
std::optional<std::vector<std::size_t>> positions_from_text(std::string_view text) {
  std::vector<std::size_t> positions;
  // Each pass takes the piece before the next comma: "0,3,4" gives 0, then 3, then 4, where no
  // comma is left and the loop stops. An empty text never enters the loop and gives an empty list,
  // not none. An empty piece, as in "0,,3", or a minus sign gives none.
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    std::size_t value = 0;
    const auto [stop, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc() || stop != piece.data() + piece.size() || piece.empty()) {
      return std::nullopt;
    }
    positions.push_back(value);
    if (comma == std::string_view::npos) {
      break;
    }
    text.remove_prefix(comma + 1);
  }
  return positions;
}

// The timebase argument of the timecode operations, which must count frames.
std::optional<double> timebase_argument(OperationCall& call, const std::string& text) {
  const std::optional<double> timebase = number_from_text(text);
  // Both tests end in the same message: a text that is no finite number, and a number that
  // rounded_timebase does not accept.
  if (!timebase || !timecode::rounded_timebase(*timebase)) {
    call.error =
        invalid_argument("timebase \"" + text + "\" is not a usable number of frames per second");
    return std::nullopt;
  }
  return timebase;
}

void run_parse_xml_file(OperationCall& call) {
  document::LoadResult loaded = call.engine.parse_xml_file(call.arguments[0]);
  if (!loaded.loaded) {
    // A loader that gives neither a document nor a reason still yields an error here, so the
    // failure cannot pass for a success.
    call.error = loaded.error
                     ? std::move(loaded.error)
                     : Error{ErrorKind::unreadable_input, "cannot read " + call.arguments[0]};
    return;
  }
  call.result = loaded.loaded->root_name;
  // Reached only after a successful load, so a failed one does not replace the engine's document.
  call.engine.replace_document(std::move(loaded.loaded->document));
}

void run_save_xml_file(OperationCall& call) {
  call.error = call.engine.save_xml_file(call.arguments[0], call.arguments[1]);
}

void run_to_frames(OperationCall& call) {
  const std::optional<double> timebase = timebase_argument(call, call.arguments[1]);
  if (!timebase) {
    return;
  }
  // When the conversion gives none, the call ends with neither result nor error, which the caller
  // sees as a success without a result.
  if (const std::optional<std::int64_t> frames =
          call.engine.to_frames(call.arguments[0], *timebase, call.arguments[2])) {
    call.result = std::to_string(*frames);
  }
}

void run_to_timecode(OperationCall& call) {
  const std::optional<double> timebase = timebase_argument(call, call.arguments[1]);
  if (!timebase) {
    return;
  }
  const std::string& count = call.arguments[0];
  // Whole counts are tried first and stay 64-bit integers; a double cannot hold every integer
  // above 2^53. A count such as "12.5" falls through to the floating-point path below.
  if (const std::optional<std::int64_t> frames = integer_from_text(count)) {
    call.result = call.engine.to_timecode(*frames, *timebase, call.arguments[2]);
    return;
  }
  const std::optional<double> fractional = number_from_text(count);
  // The bound is 2^63, the first value past the signed 64-bit range, so a count that size or
  // larger, of either sign, is refused.
  if (!fractional || std::fabs(*fractional) >= 9223372036854775808.0) {
    call.error = invalid_argument("frame count \"" + count + "\" is not a number");
    return;
  }
  call.result = timecode::to_timecode(*fractional, *timebase,
                                      timecode::display_format_from_text(call.arguments[2]));
}

// The first argument as positions in the sound catalogue ("0,3"); none, with
// the call's error set, when it is not such a list.
std::optional<std::vector<std::size_t>> sound_positions_argument(OperationCall& call) {
  // Only the form of the list is checked here; the positions are not compared with the size of the
  // sound catalogue.
  auto positions = positions_from_text(call.arguments[0]);
  if (!positions) {
    call.error = invalid_argument("expected sound clip positions such as \"0,3\", got \"" +
                                  call.arguments[0] + "\"");
  }
  return positions;
}

// THE table of operations callable by name. To make an operation callable,
// add one line here: its name, its number of arguments and a function that
// reads the arguments from the call, runs the operation and sets `result` or
// `error`. Arguments are texts; numbers are parsed from them.
constexpr Operation operations[] = {
    {"parse_xml_file", 1, run_parse_xml_file},
    {"to_frames", 3, run_to_frames},
    {"to_timecode", 3, run_to_timecode},
    {"save_xml_file", 2, run_save_xml_file},
    {"make_tandrel_multiclips", 0, [](OperationCall& c) { c.engine.make_tandrel_multiclips(); }},
    {"parse_bins_xml", 1,
     [](OperationCall& c) {
       c.engine.parse_bins_xml(c.arguments[0]);
       // Only a file that could not be read becomes the call's error; the reason for refusing a
       // file that was read stays in the engine's refusal field.
       c.error = c.engine.load_error;
     }},
    {"check_for_timecode", 1,
     [](OperationCall& c) {
       // A failed check is the result "false", not an error, so the host has to read the result.
       c.result = c.engine.check_for_timecode(c.arguments[0]) ? "true" : "false";
     }},
    {"parse_sequence_xml", 1,
     [](OperationCall& c) { c.error = c.engine.parse_sequence_with_id(c.arguments[0]); }},
    {"tandrel_bins", 0, [](OperationCall& c) { c.engine.tandrel_bins(); }},
    {"tandrel_sequences", 0, [](OperationCall& c) { c.engine.tandrel_sequences(); }},
    {"check_for_multiple_monos", 1,
     [](OperationCall& c) {
       const auto positions = sound_positions_argument(c);
       if (!positions) {
         return;
       }
       c.result = std::to_string(c.engine.check_for_multiple_monos(*positions));
     }},
    {"multiple_monos_to_polyphonic", 1,
     [](OperationCall& c) {
       const auto positions = sound_positions_argument(c);
       if (!positions) {
         return;
       }
       // An empty list merges nothing and leaves the call without a result; otherwise the result
       // is the merged record's position.
       if (const auto merged = c.engine.multiple_monos_to_polyphonic(*positions)) {
         c.result = std::to_string(*merged);
       }
     }},
};

const std::unordered_map<std::string_view, const Operation*>& operations_by_name() {
  // A function-local static is initialised once, safely from any thread.
  static const std::unordered_map<std::string_view, const Operation*> by_name = [] {
    // The keys view the names in the constant table and the values point at its entries, so both
    // stay valid for the life of the program.
    std::unordered_map<std::string_view, const Operation*> map;
    for (const Operation& operation : operations) {
      map.emplace(operation.name, &operation);
    }
    return map;
  }();
  return by_name;
}

}  // namespace

std::span<const Operation> operation_table() {
  return operations;
}

const Operation* find_operation(std::string_view name) {
  const auto& by_name = operations_by_name();
  const auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : found->second;
}

CallOutcome call_operation(SyncEngine& engine, std::string_view name,
                           std::span<const std::string> arguments) {
  const Operation* operation = find_operation(name);
  if (operation == nullptr) {
    return {std::nullopt, invalid_argument("undefined operation \"" + std::string(name) + "\"")};
  }
  // This check is what lets the entries index call.arguments directly.
  if (arguments.size() != static_cast<std::size_t>(operation->argument_count)) {
    return {std::nullopt,
            invalid_argument("wrong number of arguments (" + std::to_string(arguments.size()) +
                             " for " + std::to_string(operation->argument_count) + ")")};
  }
  // The call holds a reference to the engine and a view of the arguments, so it must not outlive
  // this function.
  OperationCall call{engine, arguments, std::nullopt, std::nullopt};
  operation->run(call);
  return {std::move(call.result), std::move(call.error)};
}

}  // namespace pairloom
