#include "engine/proof/proof_settings.h"

#include <charconv>
#include <sstream>

namespace pairloom::proof {
namespace {

constexpr std::string_view kMark = "tandrel-settings";

std::optional<std::int64_t> whole_number(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) {
    return std::nullopt;
  }
  return value;
}

void apply_word(ProofSettings& settings, std::string_view word) {
  const std::size_t equals = word.find('=');
  if (equals == std::string_view::npos) {
    return;
  }
  const std::string_view key = word.substr(0, equals);
  const std::string_view value = word.substr(equals + 1);
  if (key == "video-tc") {
    if (const auto field = catalogue::timecode_from_word(value);
        field && *field != catalogue::TimecodeField::sound) {
      settings.picture = *field;
    }
  } else if (key == "audio-tc") {
    if (const auto field = catalogue::timecode_from_word(value)) {
      settings.sound = *field;
    }
  } else if (key == "offset") {
    if (const auto offset = whole_number(value)) {
      settings.offset = *offset;
    }
  }
}

// An earlier run's comment goes, with the line feed written before it, so
// that a project synced again records one run.
void remove_with_its_line_feed(const document::Node& comment) {
  if (const std::optional<document::Node> before = comment.previous_sibling();
      before && before->kind() == document::NodeKind::text && before->text_content() == "\n") {
    before->remove();
  }
  comment.remove();
}

}  // namespace

std::string run_settings_text(RunKind run, const ProofSettings& settings) {
  return " " + std::string(kMark) + " run=" + (run == RunKind::bins ? "bins" : "sequence") +
         " video-tc=" + std::string(catalogue::timecode_word(settings.picture)) +
         " audio-tc=" + std::string(catalogue::timecode_word(settings.sound)) +
         " offset=" + std::to_string(settings.offset) + " ";
}

void append_run_settings(const document::Document& project, RunKind run,
                         const ProofSettings& settings, std::string_view after_comment) {
  const std::optional<document::Node> root = project.root();
  if (!root) {
    return;
  }
  std::optional<document::Node> beside;
  for (const document::Node& child : root->children()) {
    if (child.kind() != document::NodeKind::comment) {
      continue;
    }
    const std::string text = child.text_content();
    if (!after_comment.empty() && text == after_comment) {
      beside = child;
    } else if (settings_of_comment(text)) {
      remove_with_its_line_feed(child);
    }
  }
  const document::Node comment = project.new_comment(run_settings_text(run, settings));
  if (beside) {
    beside->insert_after(comment);
    beside->insert_after(project.new_text("\n"));
  } else {
    root->append_child(project.new_text("\n"));
    root->append_child(comment);
  }
}

std::optional<ProofSettings> settings_of_comment(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::string word;
  if (!(words >> word) || word != kMark) {
    return std::nullopt;
  }
  ProofSettings settings;
  while (words >> word) {
    apply_word(settings, word);
  }
  return settings;
}

std::optional<ProofSettings> recorded_settings(const document::Document& project) {
  const std::optional<document::Node> root = project.root();
  if (!root) {
    return std::nullopt;
  }
  std::optional<ProofSettings> settings;
  for (const document::Node& child : root->children()) {
    if (child.kind() == document::NodeKind::comment) {
      if (auto read = settings_of_comment(child.text_content())) {
        settings = read;
      }
    }
  }
  return settings;
}

}  // namespace pairloom::proof
