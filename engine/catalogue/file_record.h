#pragma once
// One media file of the document with all its timecodes.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/document/document.h"

namespace pairloom::catalogue {

struct FileRecord {
  std::string id;  // the `file` element's id; empty when it has none
  std::string name;
  std::int64_t duration = 0;

  std::optional<std::int64_t> source_timebase;
  std::optional<std::int64_t> source_frame;
  std::string source_displayformat = "NDF";
  std::optional<std::string> source_reelname;
  std::optional<std::int64_t> aux1_timebase;
  std::optional<std::int64_t> aux1_frame;
  std::optional<std::int64_t> aux2_timebase;
  std::optional<std::int64_t> aux2_frame;
  std::optional<std::int64_t> sound_timebase;
  std::optional<std::int64_t> sound_frame;

  // The `file` element itself, in the loaded Document.
  std::optional<document::Node> xml;
};

}  // namespace pairloom::catalogue
