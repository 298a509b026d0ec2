#pragma once
// Bin parsing, step by step: preparing the loaded document for import,
// cataloguing its media files, choosing its sequence and passing the
// multiclip question, giving bins identifiers and cataloguing the bin clips.
// The engine runs these in order on the document it has loaded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/bin_identifiers.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/document/document.h"

namespace pairloom::catalogue {

// The counts shown after loading, three lines: "1 Bin" or "N Bins", "N Clips",
// then "0 Sequences" or "1 Sequence".
[[nodiscard]] std::string bin_clip_sequence_count_text(std::size_t bins, std::size_t clips,
                                                       std::size_t sequences);

// Everything in the document is imported only when it is not there yet: every
// `updatebehavior` becomes "addifnotfound".
void import_only_when_missing(document::Document& xml);

// One record per `file` element that describes a media file, in document order.
[[nodiscard]] std::vector<FileRecord> catalogue_files(
    const document::NodeList& files,
    FilesWithoutTimecode without_timecode = FilesWithoutTimecode::left_out);

// The sequence that holds the document's first audio clip item on one of its
// own audio tracks, or none.
[[nodiscard]] std::optional<document::Node> choose_sequence(const document::Document& xml);

// A sequence of the document as the user may name it.
struct SequenceName {
  document::Node sequence;
  std::string id;  // its `id`, empty when it has none
  std::string name;
};

// The sequences the document describes (each `sequence` element with a
// `name` child, in document order; the references without one are left out).
[[nodiscard]] std::vector<SequenceName> named_sequences(const document::Document& xml);

// The sequences `wanted` names: the one whose id it is, else every one whose
// name it is. Empty when none is.
[[nodiscard]] std::vector<SequenceName> sequences_named(const document::Document& xml,
                                                        std::string_view wanted);

// The sequence the user asked for: an empty `wanted` leaves the choice to
// choose_sequence above; otherwise the one sequence `wanted` names, or none
// when it names none or several.
[[nodiscard]] std::optional<document::Node> choose_sequence(const document::Document& xml,
                                                            std::string_view wanted);

// How the question about a sequence's uncollapsed multiclips ended.
enum class MulticlipGate {
  all_collapsed,  // nothing to ask: the sequence is catalogued
  continued,      // the user chose "Continue": multiclips removed, sequence catalogued
  cancelled,      // the user chose "Cancel": nothing more is catalogued
  notified,       // no window to ask: multiclips removed; the host sends its notice
};

struct MulticlipGateResult {
  MulticlipGate gate = MulticlipGate::all_collapsed;
  std::string sequence_name;
};

// The name of `sequence` (empty when it has none) when it holds a multiclip
// that is not collapsed; none when all are collapsed.
[[nodiscard]] std::optional<std::string> uncollapsed_multiclips(const document::Node& sequence);
// Removes every multiclip of `sequence`.
void remove_multiclips(const document::Node& sequence);

// Asks the host about `sequence`'s multiclips that are not collapsed; a host
// with no window to ask gives no answer (`notified`: telling the user some
// other way is the host's part). Removes the sequence's multiclips unless
// they are all collapsed or the user cancelled.
[[nodiscard]] MulticlipGateResult pass_multiclip_gate(const document::Node& sequence,
                                                      OperationHost& host);

// The bin clips of a document, as catalogued.
struct BinClips {
  std::vector<ClipRecord> pictures;
  std::vector<ClipRecord> sounds;
  std::vector<std::string> no_file_tc_report;  // clips whose media file has no timecode
  std::vector<std::string> left_out_report;    // clips the catalogue cannot take, and why
  bool has_camera_audio = false;
  std::int64_t multi_track_audio_tracks = 0;
};

// Catalogues `clips` (the document's `clip` elements, in order) against the
// media `files`, a bin without a `uuid` known by its identifier of
// `identifiers`; clips of multiclips are left out, and so are clips that lie
// inside another clip, with a line in the left-out report. Progress: two
// steps per clip, one for a multiclip's, each with the "Searching N Bins..."
// text.
[[nodiscard]] BinClips catalogue_bin_clips(const document::Document& xml,
                                           const document::NodeList& clips,
                                           const std::vector<FileRecord>& files,
                                           const BinIdentifiers& identifiers,
                                           std::size_t number_of_bins, OperationHost& host);

}  // namespace pairloom::catalogue
