/*
 * Writes a run's settings and offsets into a project as comments directly under the root element,
 * and reads them back. A comment is a row of words split at whitespace: a mark that tells its
 * kind, then key=value pairs. Writers build the text, drop comments of the same kind left by an
 * earlier run and add the new ones; readers test the mark first and return none for a comment that
 * is not theirs. Text builders and parsers must therefore agree on the marks, the keys and the
 * escaping of ids.
 */
#include "engine/proof/proof_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <tuple>
#include <utility>

namespace pairloom::proof {
namespace {

// These words are stored in written projects, so changing one leaves comments written with the old
// word unrecognised.
constexpr std::string_view kMark = "tandrel-settings";
constexpr std::string_view kSoundMark = "tandrel-by-sound";
constexpr std::string_view kCameraMark = "tandrel-camera-offset";

// Accepts the text only when from_chars uses all of it: "-12" gives -12, while "12x", "+12", an
// empty value or one too large for 64 bits gives none.
std::optional<std::int64_t> whole_number(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) {
    return std::nullopt;
  }
  return value;
}

// Words without an equals sign, unknown keys such as run, and values that do not parse leave the
// settings as they were, so the defaults remain in force.
void apply_word(ProofSettings& settings, std::string_view word) {
  const std::size_t equals = word.find('=');
  if (equals == std::string_view::npos) {
    return;
  }
  const std::string_view key = word.substr(0, equals);
  const std::string_view value = word.substr(equals + 1);
  if (key == "video-tc") {
    // The sound timecode is refused for the picture, while audio-tc accepts whichever field the
    // word names.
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
  // The text goes first, because a comment taken out of the tree no longer has a sibling to find.
  // Text other than a single line feed stays.
  if (const std::optional<document::Node> before = comment.previous_sibling();
      before && before->kind() == document::NodeKind::text && before->text_content() == "\n") {
    before->remove();
  }
  comment.remove();
}

std::string encoded_id(std::string_view id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    // Whitespace is escaped because the readers split at it, and '-' because XML forbids "--"
    // inside a comment. '%' is escaped so that decoding is unambiguous. "A-1 b" becomes
    // "A%2D1%20b"; bytes from 0x80 up, as in UTF-8, pass unchanged.
    if (c == '%' || c == '-' || byte < 0x21 || byte == 0x7F) {
      text += '%';
      text += digits[byte >> 4];
      text += digits[byte & 0xF];
    } else {
      text += c;
    }
  }
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

std::optional<std::string> decoded_id(std::string_view text) {
  std::string id;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      id += text[i];
      continue;
    }
    // Both digits must be there: "%2D" gives 2 * 16 + 13 = 45, which is '-', while "%2" or "%G1"
    // rejects the whole id rather than yielding a wrong one.
    const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    id += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return id;
}

bool is_sound_offset_comment(const document::Node& node) {
  return node.kind() == document::NodeKind::comment &&
         sound_offset_of_comment(node.text_content()).has_value();
}

bool is_camera_offset_comment(const document::Node& node) {
  return node.kind() == document::NodeKind::comment &&
         camera_offset_of_comment(node.text_content()).has_value();
}

// Replaces the comments at the root that `is_kind` recognises (an earlier
// run's) with one comment of each text, each on a line of its own.
template <typename IsKind>
void replace_root_comments(const document::Document& project, IsKind is_kind,
                           const std::vector<std::string>& texts) {
  const std::optional<document::Node> root = project.root();
  if (!root) {
    return;
  }
  for (const document::Node& child : root->children()) {
    if (is_kind(child)) {
      remove_with_its_line_feed(child);
    }
  }
  // With no texts the earlier comments are still removed, so an empty list clears the record.
  for (const std::string& text : texts) {
    root->append_child(project.new_text("\n"));
    root->append_child(project.new_comment(text));
  }
}

}  // namespace

std::string sound_offset_text(const SoundOffsetRecord& record) {
  char confidence[32];
  // Two decimals are kept, so 0.876 is written as 0.88 and reads back as 0.88.
  std::snprintf(confidence, sizeof confidence, "%.2f", record.confidence);
  return " " + std::string(kSoundMark) + " offset=" + std::to_string(record.offset) +
         " confidence=" + confidence + " clip=" + encoded_id(record.clip_id) + " ";
}

std::optional<SoundOffsetRecord> sound_offset_of_comment(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::string word;
  if (!(words >> word) || word != kSoundMark) {
    return std::nullopt;
  }
  SoundOffsetRecord record;
  bool has_offset = false;
  bool has_clip = false;
  while (words >> word) {
    const std::string_view view = word;
    if (view.starts_with("offset=")) {
      // The number starts after the 7 characters of "offset=". A repeated key replaces the earlier
      // value, and an unreadable repeat clears the flag, so the comment is rejected at the end.
      const auto offset = whole_number(view.substr(7));
      has_offset = offset.has_value();
      record.offset = offset.value_or(0);
    } else if (view.starts_with("confidence=")) {
      // Confidence is not required: strtod gives 0 for text that is no number, and the comment
      // still counts. It needs a terminated string, hence word and not the view.
      record.confidence = std::strtod(word.c_str() + 11, nullptr);
    } else if (view.starts_with("clip=")) {
      const auto id = decoded_id(view.substr(5));
      has_clip = id.has_value();
      record.clip_id = id.value_or("");
    }
  }
  if (!has_offset || !has_clip) {
    return std::nullopt;
  }
  return record;
}

void append_sound_offsets(const document::Document& project,
                          const std::vector<SoundOffsetRecord>& records) {
  std::vector<std::string> texts;
  texts.reserve(records.size());
  for (const SoundOffsetRecord& record : records) {
    texts.push_back(sound_offset_text(record));
  }
  replace_root_comments(project, is_sound_offset_comment, texts);
}

std::string camera_offset_text(const CameraOffsetRecord& record) {
  return " " + std::string(kCameraMark) + " offset=" + std::to_string(record.offset) +
         (record.of == CameraOffsetRecord::Of::merged_clip ? " clip=" : " file=") +
         encoded_id(record.id) + " ";
}

std::optional<CameraOffsetRecord> camera_offset_of_comment(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::string word;
  if (!(words >> word) || word != kCameraMark) {
    return std::nullopt;
  }
  CameraOffsetRecord record;
  std::optional<std::int64_t> offset;
  std::optional<std::string> id;
  while (words >> word) {
    const std::string_view view = word;
    if (view.starts_with("offset=")) {
      offset = whole_number(view.substr(7));
    } else if (view.starts_with("clip=") || view.starts_with("file=")) {
      // The key tells which kind of id follows; both keys are 5 characters long, so one substr
      // serves both.
      record.of = view.starts_with("clip=") ? CameraOffsetRecord::Of::merged_clip
                                            : CameraOffsetRecord::Of::camera_file;
      id = decoded_id(view.substr(5));
    }
  }
  if (!offset || !id) {
    return std::nullopt;
  }
  record.offset = *offset;
  record.id = std::move(*id);
  return record;
}

std::vector<CameraOffsetRecord> camera_offset_records(const ProofSettings& settings) {
  std::vector<CameraOffsetRecord> records;
  for (const auto& [id, offset] : settings.clip_offsets) {
    records.push_back({CameraOffsetRecord::Of::merged_clip, id, offset});
  }
  for (const auto& [id, offset] : settings.camera_file_offsets) {
    records.push_back({CameraOffsetRecord::Of::camera_file, id, offset});
  }
  // The maps are unordered, so without the sort the order of the comments could change between
  // runs with equal settings. Records are grouped by kind first, then ordered by id.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return std::tie(a.of, a.id) < std::tie(b.of, b.id);
  });
  return records;
}

void append_camera_offsets(const document::Document& project,
                           const std::vector<CameraOffsetRecord>& records) {
  std::vector<std::string> texts;
  texts.reserve(records.size());
  for (const CameraOffsetRecord& record : records) {
    texts.push_back(camera_offset_text(record));
  }
  replace_root_comments(project, is_camera_offset_comment, texts);
}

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
    // This test precedes the settings test, so a comment that matches after_comment is kept even
    // if it is itself a settings comment. With several matches the last one is used.
    if (!after_comment.empty() && text == after_comment) {
      beside = child;
    } else if (settings_of_comment(text)) {
      remove_with_its_line_feed(child);
    }
  }
  const document::Node comment = project.new_comment(run_settings_text(run, settings));
  if (beside) {
    // Both go directly after the same node, so the comment is inserted first and the line feed
    // then lands between the two.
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
  std::unordered_map<std::string, std::int64_t> sound_offsets;
  std::unordered_map<std::string, std::int64_t> clip_offsets;
  std::unordered_map<std::string, std::int64_t> camera_file_offsets;
  for (const document::Node& child : root->children()) {
    if (child.kind() == document::NodeKind::comment) {
      const std::string text = child.text_content();
      // A comment starts with one mark, so at most one of the three readers accepts it. A later
      // settings comment replaces the earlier one whole, and a later offset for the same id
      // replaces the earlier number.
      if (auto read = settings_of_comment(text)) {
        settings = read;
      } else if (auto placed = sound_offset_of_comment(text)) {
        sound_offsets[placed->clip_id] = placed->offset;
      } else if (auto slipped = camera_offset_of_comment(text)) {
        (slipped->of == CameraOffsetRecord::Of::merged_clip ? clip_offsets
                                                            : camera_file_offsets)[slipped->id] =
            slipped->offset;
      }
    }
  }
  // Offsets count only alongside a settings comment, which may stand before or after them; without
  // one the result is none and the offsets read are dropped.
  if (settings) {
    settings->sound_offsets = std::move(sound_offsets);
    settings->clip_offsets = std::move(clip_offsets);
    settings->camera_file_offsets = std::move(camera_file_offsets);
  }
  return settings;
}

}  // namespace pairloom::proof
