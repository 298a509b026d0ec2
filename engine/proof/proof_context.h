#pragma once
// What the checks of merged clips, multiclips and synced sequences share:
// the project's index, the settings, the findings they add to, and the rules
// of time they apply. Internal to this layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/document/document.h"
#include "engine/proof/finding.h"
#include "engine/proof/project_index.h"
#include "engine/proof/proof_settings.h"

namespace pairloom::proof {

// The input a run started from, indexed on first use (or its described files,
// gathered before the run edited it in place): a file it leaves undescribed is
// the input's gap, not the run's.
class InputIndex {
 public:
  explicit InputIndex(const document::Document* input) : input_(input) {}
  explicit InputIndex(const DescribedFiles& described) : described_(&described) {}
  // True when there is an input and it describes no file with this id.
  [[nodiscard]] bool lacks_file(const std::string& id) const {
    if (described_ != nullptr) {
      return !described_->describes(id);
    }
    if (input_ == nullptr) {
      return false;
    }
    if (!index_) {
      index_.emplace(*input_);
    }
    return !index_->file_description(id);
  }

 private:
  const document::Document* input_ = nullptr;
  const DescribedFiles* described_ = nullptr;
  mutable std::optional<ProjectIndex> index_;
};

struct ProofContext {
  const ProjectIndex& index;
  const ProofSettings& settings;
  Findings& findings;
  const InputIndex& input;

  void add(const std::string& element, std::string what, std::string expected,
           std::string found) const {
    findings.push_back({element, std::move(what), std::move(expected), std::move(found)});
  }
};

// A media file's start under a chosen timecode.
struct TimecodeStart {
  std::int64_t frame = 0;
  std::int64_t timebase = 0;  // above 0
};

// The integer held by `element`'s first child of that name; none when it is
// missing or holds no text.
[[nodiscard]] std::optional<std::int64_t> integer_child(const document::Node& element,
                                                        std::string_view name);

// `clipitem "ID"` followed by " of " + `owner`.
[[nodiscard]] std::string clipitem_label(const document::Node& clipitem, const std::string& owner);

// The start of the file that `element`'s `file` child names, under `field`.
// None, with a finding on `label`, when the file has no full description or no
// such timecode.
[[nodiscard]] std::optional<TimecodeStart> file_start(const ProofContext& context,
                                                      const document::Node& element,
                                                      catalogue::TimecodeField field,
                                                      const std::string& label);

// The sound's start slipped by the offset (sound frames) and counted in
// frames of `timebase`, unrounded.
[[nodiscard]] double sound_start_at(const TimecodeStart& sound, std::int64_t offset,
                                    std::int64_t timebase);

// True when `found` lies within half a frame of `expected`.
[[nodiscard]] bool within_half_frame(double found, double expected);

// `value` rounded to a whole frame, halves away from zero, as text.
[[nodiscard]] std::string frames_text(double value);

// True for a `linkclipref` below `scope` that a link of its holds: its parent
// is a `link` below `scope` (as `select_all("link/linkclipref")` finds them).
[[nodiscard]] bool is_link_reference(const document::Node& linkclipref,
                                     const document::Node& scope);

// What the checks of links and files read below `scope`, found in one walk,
// in document order: the link references, the clipitems and the files.
struct LinksAndFiles {
  document::NodeList references;
  document::NodeList clipitems;
  document::NodeList files;
};
[[nodiscard]] LinksAndFiles links_and_files(const document::Node& scope);

// The ids of every clipitem below `scope`.
[[nodiscard]] std::unordered_set<std::string> clipitem_ids(const document::Node& scope);
// The ids of `clipitems`, the clipitems already found.
[[nodiscard]] std::unordered_set<std::string> clipitem_ids(const document::NodeList& clipitems);

// Every `linkclipref` that `links_path` reaches from `element` names one of
// `ids` (a finding names the clipitem holding the link, "of " + `label`); every `file` below
// `element` has a full description in the project.
void check_links(const ProofContext& context, const document::Node& element,
                 std::string_view links_path, const std::unordered_set<std::string>& ids,
                 const std::string& label, std::string_view scope_name);
// The same for `references`, the `linkclipref`s already found.
void check_links(const ProofContext& context, const document::NodeList& references,
                 const std::unordered_set<std::string>& ids, const std::string& label,
                 std::string_view scope_name);
void check_files(const ProofContext& context, const document::Node& element,
                 const std::string& label);
// The same for `files`, the `file` elements already found.
void check_files(const ProofContext& context, const document::NodeList& files,
                 const std::string& label);

// An `in`/`out` pair: both unset (-1), or 0 <= in <= out; `out` also at most
// `duration` when one is given.
void check_in_out(const ProofContext& context, const document::Node& element,
                  const std::string& label, std::optional<std::int64_t> duration);

}  // namespace pairloom::proof
