/*
 * Looks a trim preference up in a constant table; the returned text is a string literal, so
 * callers never free it.
 */
#include "engine/base/choices.h"

#include <array>
#include <utility>

namespace pairloom {
namespace {

constexpr std::array trim_texts = {
    std::pair{TrimPreference::common_duration, "common duration"},
    std::pair{TrimPreference::no_trim, "no trim"},
    std::pair{TrimPreference::full_duration, "full duration"},
};

}  // namespace

const char* trim_preference_text(TrimPreference trim) {
  for (const auto& [each, text] : trim_texts) {
    if (each == trim) {
      return text;
    }
  }
  // A value outside the table reads as "common duration".
  return trim_texts.front().second;
}

}  // namespace pairloom
