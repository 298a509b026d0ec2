#pragma once
// One thing a written project does not hold as it should: which element, what
// is wrong with it, and the value it should have beside the value it has.

#include <string>
#include <vector>

namespace pairloom::proof {

struct Finding {
  // The element, e.g. `clip "A001C0015"` or `clipitem "12-1 35" of clip
  // "A001C0015"`.
  std::string element;
  // What was checked, e.g. "sync offset".
  std::string what;
  std::string expected;
  std::string found;
};

// "ELEMENT: WHAT: expected EXPECTED, found FOUND".
[[nodiscard]] std::string finding_line(const Finding& finding);

using Findings = std::vector<Finding>;

}  // namespace pairloom::proof
