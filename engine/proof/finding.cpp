/*
 * Joins a finding's texts into one line as they stand, quotes included.
 */
#include "engine/proof/finding.h"

namespace pairloom::proof {

std::string finding_line(const Finding& finding) {
  return finding.element + ": " + finding.what + ": expected " + finding.expected + ", found " +
         finding.found;
}

}  // namespace pairloom::proof
