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
  if (!after_comment.empty()) {
    for (const document::Node& child : root->children()) {
      if (child.kind() == document::NodeKind::comment && child.text_content() == after_comment) {
        beside = child;
      }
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
