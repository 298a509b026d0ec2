#pragma once
// Mistyped words of the command line: the nearest valid spelling of a command,
// an option or an option's value, so that "tandrel bin" is answered with
// "did you mean `bins`?".

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// The word of `valid` nearest to `typed` (case aside) by the number of letters
// added, removed, changed or swapped, when it is near enough to be what was
// meant: at most a third of its letters, at least one, or `typed` is the start
// of it. Nothing when no word is near, or `typed` is one of them.
[[nodiscard]] std::optional<std::string> nearest_spelling(std::string_view typed,
                                                          const std::vector<std::string>& valid);

// After the command line failed to parse: one sentence per mistyped command or
// long option among `arguments` (the program's, without its name) that has a
// near valid spelling, e.g. "`bin` is not a command; did you mean `bins`?".
[[nodiscard]] std::vector<std::string> spelling_suggestions(
    const CLI::App& app, const std::vector<std::string>& arguments);

// A check of an option taking one of `words`: any case is accepted and becomes
// the word as listed; another value is refused, with its nearest spelling when
// there is one ("`auxl` is not one of source, aux1, aux2; did you mean `aux1`?").
[[nodiscard]] CLI::Validator one_of(const std::vector<std::string>& words);

}  // namespace tandrel
