/*
 * Turns mistyped commands, options and values into "did you mean" hints. Words are compared
 * without regard to case by edit distance, and the closest one within a limit is offered. For a
 * failed command line, the arguments are walked from left to right while the current command is
 * tracked, because that decides which options are valid. The validator for fixed word lists uses
 * the same search.
 */
#include "cli/spelling.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace tandrel {
namespace {

std::string lower(std::string_view text) {
  std::string lowered(text);
  // std::tolower is undefined for negative values other than EOF, so each char goes through
  // unsigned char first.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Letters added, removed, changed or two neighbours swapped to turn `a` into
// `b` (optimal string alignment distance).
std::size_t edit_distance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b; the extra row
  // and column stand for empty prefixes.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    d[i][0] = i;
  }
  for (std::size_t j = 0; j <= b.size(); ++j) {
    d[0][j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap costs 1 instead of two changes: for "josn" and "json", at i = 3 and j = 3 the
      // letters cross, giving d[1][1] + 1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : ", ") + word;
  }
  return text;
}

// The long names of `command`'s options, with their dashes.
std::vector<std::string> long_options(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      names.push_back("--" + name);
    }
  }
  return names;
}

// The subcommand of `app` named `name`, if any.
const CLI::App* command_named(const CLI::App& app, const std::string& name) {
  const auto found =
      app.get_subcommands([&name](const CLI::App* sub) { return sub->get_name() == name; });
  return found.empty() ? nullptr : found.front();
}

}  // namespace

std::optional<std::string> nearest_spelling(std::string_view typed,
                                            const std::vector<std::string>& valid) {
  const std::string wanted = lower(typed);
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  for (const std::string& word : valid) {
    const std::string candidate = lower(word);
    // A word that differs only in case ends the search without a suggestion, even when a near one
    // was found earlier.
    if (candidate == wanted) {
      return std::nullopt;
    }
    const std::size_t distance = edit_distance(wanted, candidate);
    // A third of the word's length may differ, but at least one letter: 2 for "sequence" (8 / 3),
    // 1 for "bins". "seq" is 5 letters short of "sequence" and passes only as a beginning of three
    // letters or more.
    const bool near = distance <= std::max<std::size_t>(1, candidate.size() / 3) ||
                      (wanted.size() >= 3 && candidate.rfind(wanted, 0) == 0);
    // On equal distances the earlier word in the list stays.
    if (near && (!best || distance < best_distance)) {
      best = word;
      best_distance = distance;
    }
  }
  return best;
}

std::vector<std::string> spelling_suggestions(const CLI::App& app,
                                              const std::vector<std::string>& arguments) {
  std::vector<std::string> suggestions;
  // Null until a command is recognised; up to then, options are looked up among those of the app
  // itself.
  const CLI::App* command = nullptr;
  std::vector<std::string> commands;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    commands.push_back(sub->get_name());
  }
  for (const std::string& argument : arguments) {
    // What follows a bare "--" is positional, so it cannot be a misspelt option.
    if (argument == "--") {
      break;
    }
    if (argument.rfind("--", 0) == 0) {
      // Cuts off an attached value, so "--jsn=out.json" is compared as "--jsn".
      const std::string name = argument.substr(0, argument.find('='));
      const std::vector<std::string> options = long_options(command ? *command : app);
      if (std::find(options.begin(), options.end(), name) != options.end()) {
        continue;
      }
      if (const auto near = nearest_spelling(name, options)) {
        suggestions.push_back("`" + name + "` is not an option" +
                              (command ? " of " + command->get_name() : std::string()) +
                              "; did you mean `" + *near + "`?");
      }
    } else if (command == nullptr && argument.rfind('-', 0) != 0) {
      command = command_named(app, argument);
      if (command == nullptr) {
        if (const auto near = nearest_spelling(argument, commands)) {
          suggestions.push_back("`" + argument + "` is not a command; did you mean `" + *near +
                                "`?");
          // Goes on as if the suggested command had been typed, so its options can be checked too.
          command = command_named(app, *near);
        } else {
          // Without a command there is no telling which options are valid, so the walk ends here.
          break;
        }
      }
    }
  }
  return suggestions;
}

CLI::Validator one_of(const std::vector<std::string>& words) {
  // The list is captured by copy because the validator outlives this call. An empty return accepts
  // the value, and text is replaced by the listed spelling, so later code sees one form whatever
  // case was typed.
  return CLI::Validator(
      [words](std::string& text) -> std::string {
        const std::string wanted = lower(text);
        for (const std::string& word : words) {
          if (lower(word) == wanted) {
            text = word;
            return "";
          }
        }
        std::string message = "`" + text + "` is not one of " + joined(words);
        if (const auto near = nearest_spelling(text, words)) {
          message += "; did you mean `" + *near + "`?";
        }
        return message;
      },
      "{" + joined(words) + "}");
}

}  // namespace tandrel
