#pragma once
// Cataloguing the bin clips: one ClipRecord per picture or sound clip whose
// media file is catalogued, a report line for each clip whose file is not.
// Used by SyncEngine::parse_bins_xml after the bins have their identifiers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/catalogue/bin_identifiers.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/id_index.h"
#include "engine/document/document.h"

namespace pairloom::catalogue {

// What cataloguing writes; the references point at the engine's fields.
struct ClipCatalogue {
  std::vector<ClipRecord>& bin_video_clips;
  std::vector<ClipRecord>& bin_audio_clips;
  std::vector<std::string>& no_file_tc_report;
  std::vector<std::string>& left_out_report;
  bool& has_camera_audio;
  std::int64_t& multi_track_audio_tracks;
};

// The `uuid` texts of `enclosing` (a clip's grandparent) and of the bins that
// enclose it, innermost first: the enclosing element's own when it has one
// (else the identifier `identifiers` gave it), then each `bin` two levels
// further up, at most six more. Empty for the document node or a missing
// element.
[[nodiscard]] std::vector<std::string> enclosing_bins(
    const std::optional<document::Node>& enclosing, const BinIdentifiers& identifiers);

// The name of a clip's bin: the first `name` child's text of its enclosing
// element, or none.
[[nodiscard]] std::optional<std::string> bin_name(const std::optional<document::Node>& enclosing);
// The names of the bin `enclosing` and of the bins around it, outermost first,
// joined by "/" ("Dailies/Day 02/Picture"); empty outside any bin.
[[nodiscard]] std::string bin_path(const std::optional<document::Node>& enclosing);

// The outermost clip element that `clip` lies inside (in a link, a source
// channel, a multiclip's angle, ...), or none. Such a clip is no bin clip of
// its own: merging the outer clip drops what lies inside it, so it is never
// catalogued nor merged.
[[nodiscard]] std::optional<document::Node> outermost_enclosing_clip(const document::Node& clip);
[[nodiscard]] bool lies_inside_a_clip(const document::Node& clip);

// The report line of a clip the catalogue cannot take: "NAME" in bin "BIN"
// was left out: `reason` (the clip's id where it has no name).
[[nodiscard]] std::string left_out_line(const document::Node& clip,
                                        const std::optional<std::string>& bin,
                                        std::string_view reason);

// Whether the clip is left out of the catalogue without a report: its
// enclosing element is a `multiclip` (an angle's clip) or its bin's name
// contains "Multiclip".
[[nodiscard]] bool is_multiclip_member(const std::optional<document::Node>& enclosing,
                                       const std::optional<std::string>& bin);

class ClipCataloguer {
 public:
  // `document` is the loaded document (made links are parsed into it) and
  // `files` the catalogued media files; both outlive the cataloguer.
  // `identifiers` those of the bins without a `uuid`; it outlives the
  // cataloguer too.
  ClipCataloguer(const document::Document& document, const std::vector<FileRecord>& files,
                 const BinIdentifiers& identifiers, ClipCatalogue out);

  // Catalogues one clip of a bin (not left out by is_multiclip_member) whose
  // enclosing element is `enclosing`. A clip without picture or audio tracks,
  // `name`, `duration` or (picture) `rate` is left out with a line in the
  // left-out report.
  void add(const document::Node& clip, const std::optional<document::Node>& enclosing);

 private:
  void add_picture(const document::Node& clip, ClipRecord record);
  void add_sound(const document::Node& clip, ClipRecord record);
  [[nodiscard]] document::NodeList made_link(const std::string& clipitem_id) const;
  [[nodiscard]] std::optional<EnclosingBinKeys> keys_of(const std::vector<std::string>& uuids);

  const document::Document& document_;
  const std::vector<FileRecord>& files_;
  const BinIdentifiers& identifiers_;
  FileIndex file_index_;
  ClipitemIndex clipitem_index_;
  ClipCatalogue out_;
  std::unordered_map<std::string, std::uint32_t> bin_keys_;  // bin uuid -> its key
};

}  // namespace pairloom::catalogue
