#include "cli/timecode_words.h"

#include "engine/catalogue/timecode_field.h"

namespace tandrel {
namespace {

using pairloom::catalogue::TimecodeField;

constexpr TimecodeField all_timecodes[] = {TimecodeField::source, TimecodeField::aux1,
                                           TimecodeField::aux2, TimecodeField::sound};

}  // namespace

std::vector<std::string> picture_timecode_words() {
  std::vector<std::string> words;
  for (const TimecodeField field : all_timecodes) {
    if (pairloom::catalogue::picture_timecode_from_preference(
            pairloom::catalogue::preference_text(field))) {
      words.emplace_back(pairloom::catalogue::timecode_word(field));
    }
  }
  return words;
}

std::vector<std::string> sound_timecode_words() {
  std::vector<std::string> words;
  for (const TimecodeField field : all_timecodes) {
    words.emplace_back(pairloom::catalogue::timecode_word(field));
  }
  return words;
}

std::string timecode_preference_of_word(const std::string& word) {
  const auto field = pairloom::catalogue::timecode_from_word(word);
  return field ? std::string(pairloom::catalogue::preference_text(*field)) : std::string();
}

}  // namespace tandrel
