/*
 * Holds the lookups and rules of time that the separate checks call. Reading a file's start adds
 * any finding itself, so a caller can stop on none without reporting again. Links and files can be
 * checked from an element, which is searched first, or from lists gathered earlier in a single
 * walk; the first form hands its search result to the second. Positions are compared as unrounded
 * frames and rounded for the text of a finding.
 */
#include "engine/proof/proof_context.h"

#include <cmath>
#include <vector>

#include "engine/catalogue/leading_integer.h"

namespace pairloom::proof {

std::optional<std::int64_t> integer_child(const document::Node& element, std::string_view name) {
  const std::optional<document::Node> child = element.child_element(name);
  if (!child) {
    return std::nullopt;
  }
  const std::string text = child->text_content();
  // Blank text is told apart here, so that it gives none whatever the integer parser makes of it.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    return std::nullopt;
  }
  return catalogue::leading_integer(text);
}

std::string clipitem_label(const document::Node& clipitem, const std::string& owner) {
  return "clipitem \"" + clipitem.attribute("id").value_or("") + "\" of " + owner;
}

std::optional<TimecodeStart> file_start(const ProofContext& context, const document::Node& element,
                                        catalogue::TimecodeField field, const std::string& label) {
  const std::optional<std::string> id = file_id_of(element);
  const catalogue::FileRecord* record = id ? context.index.file_record(*id) : nullptr;
  if (record == nullptr) {
    // A missing record can mean an absent description or an incomplete one. The finding is held
    // back only when the project and the input both lack the description.
    if (!context.index.file_description(id.value_or("")) &&
        context.input.lacks_file(id.value_or(""))) {
      return std::nullopt;  // the input describes it nowhere either
    }
    context.add(label, "file description", "a full description of file \"" + id.value_or("") + "\"",
                "none");
    return std::nullopt;
  }
  const std::optional<std::int64_t> frame = catalogue::frame_of(*record, field);
  const std::optional<std::int64_t> timebase = catalogue::timebase_of(*record, field);
  // A record exists here, so id holds a value. A timebase of 0 or less is refused because
  // sound_start_at divides by it.
  if (!frame || !timebase || *timebase <= 0) {
    context.add(label, "timecode of file \"" + *id + "\"",
                "a " + std::string(catalogue::timecode_word(field)) + " timecode", "none");
    return std::nullopt;
  }
  return TimecodeStart{*frame, *timebase};
}

double sound_start_at(const TimecodeStart& sound, std::int64_t offset, std::int64_t timebase) {
  // The offset is added in the sound's own frames, before the change of rate. A start of 100 at
  // timebase 25 with offset 5, counted at timebase 30, gives 105 / 25 * 30 = 126.
  return static_cast<double>(sound.frame + offset) / static_cast<double>(sound.timebase) *
         static_cast<double>(timebase);
}

bool within_half_frame(double found, double expected) {
  // The small margin lets an exact half frame pass despite floating-point error: 24.5 against 24
  // holds, 24.51 does not.
  return std::fabs(found - expected) <= 0.5 + 1e-9;
}

std::string frames_text(double value) {
  return std::to_string(std::llround(value));
}

bool is_link_reference(const document::Node& linkclipref, const document::Node& scope) {
  const std::optional<document::Node> link = linkclipref.parent();
  // A link that is the scope itself is refused, to match a search that looks below the scope.
  return link && !(*link == scope) && link->is_element_named("link");
}

LinksAndFiles links_and_files(const document::Node& scope) {
  // The lists come back in the order of the names asked for, so the indices below depend on this
  // order.
  std::vector<document::NodeList> found = scope.select_each({"linkclipref", "clipitem", "file"});
  LinksAndFiles parts;
  for (const document::Node& reference : found[0]) {
    if (is_link_reference(reference, scope)) {
      parts.references.push_back(reference);
    }
  }
  parts.clipitems = std::move(found[1]);
  parts.files = std::move(found[2]);
  return parts;
}

std::unordered_set<std::string> clipitem_ids(const document::Node& scope) {
  return clipitem_ids(scope.select_all("clipitem"));
}

std::unordered_set<std::string> clipitem_ids(const document::NodeList& clipitems) {
  std::unordered_set<std::string> ids;
  for (const document::Node& clipitem : clipitems) {
    if (const std::optional<std::string> id = clipitem.attribute("id")) {
      ids.insert(*id);
    }
  }
  return ids;
}

void check_links(const ProofContext& context, const document::Node& element,
                 std::string_view links_path, const std::unordered_set<std::string>& ids,
                 const std::string& label, std::string_view scope_name) {
  check_links(context, element.all_matches(links_path), ids, label, scope_name);
}

void check_links(const ProofContext& context, const document::NodeList& references,
                 const std::unordered_set<std::string>& ids, const std::string& label,
                 std::string_view scope_name) {
  for (const document::Node& reference : references) {
    const std::string target = reference.text_content();
    if (ids.count(target) == 0) {
      // Named by the clipitem that holds the link.
      std::optional<document::Node> holder = reference.parent();
      // The climb goes from linkclipref to link to clipitem; a link held elsewhere falls back to
      // the plain label.
      holder = holder ? holder->parent() : std::nullopt;
      const bool in_clipitem = holder && holder->is_element_named("clipitem");
      context.add(in_clipitem ? clipitem_label(*holder, label) : label, "link",
                  "a clipitem of the same " + std::string(scope_name),
                  "\"" + target + "\", which names none");
    }
  }
}

void check_files(const ProofContext& context, const document::Node& element,
                 const std::string& label) {
  check_files(context, element.select_all("file"), label);
}

void check_files(const ProofContext& context, const document::NodeList& files,
                 const std::string& label) {
  for (const document::Node& file : files) {
    const std::string id = file.attribute("id").value_or("");
    if (!context.index.file_description(id) && !context.input.lacks_file(id)) {
      context.add(label, "file \"" + id + "\"", "a full description in the project", "none");
    }
  }
}

void check_in_out(const ProofContext& context, const document::Node& element,
                  const std::string& label, std::optional<std::int64_t> duration) {
  const std::optional<std::int64_t> in = integer_child(element, "in");
  const std::optional<std::int64_t> out = integer_child(element, "out");
  // A missing or blank mark ends the check without a finding. One mark at -1 with the other set,
  // such as in -1 and out 40, goes on to the first finding below.
  if (!in || !out || (*in == -1 && *out == -1)) {
    return;
  }
  if (*in < 0 || *out < 0) {
    context.add(label, "in and out", "both set (0 or more) or both -1",
                "in " + std::to_string(*in) + ", out " + std::to_string(*out));
  } else if (*in > *out) {
    context.add(label, "in and out", "in at most out",
                "in " + std::to_string(*in) + ", out " + std::to_string(*out));
  } else if (duration && *out > *duration) {
    // An out equal to the duration passes: with duration 100, out 100 holds and 101 does not.
    context.add(label, "out", "at most the duration " + std::to_string(*duration),
                std::to_string(*out));
  }
}

}  // namespace pairloom::proof
