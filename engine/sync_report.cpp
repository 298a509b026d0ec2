/*
 * Gives the wording for a trim preference; a value outside the listed cases also reads "common
 * duration".
 */
#include "engine/sync_report.h"

namespace pairloom {

const char* trim_preference_text(TrimPreference trim) {
  switch (trim) {
    case TrimPreference::common_duration:
      return "common duration";
    case TrimPreference::no_trim:
      return "no trim";
    case TrimPreference::full_duration:
      return "full duration";
  }
  return "common duration";
}

}  // namespace pairloom
