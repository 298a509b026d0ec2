#include "cli/catalogue_outcome.h"

#include <iostream>

#include "cli/command.h"

namespace tandrel {

std::optional<ExitStatus> stop_after_loading(const pairloom::SyncEngine& engine,
                                             const std::string& input) {
  if (engine.load_error || !engine.xml) {
    CommandContext::error(engine.load_error ? engine.load_error->message : "cannot read " + input);
    return ExitStatus::file_error;
  }
  if (engine.has_uncollapsed_multiclips_in_sequence) {
    const std::string name = engine.sequences.empty() ? "" : engine.sequences.front().name;
    CommandContext::error("The Sequence " + name + " has Multiclips");
    std::cerr << "Make sure the Multiclips have been collapsed before continuing.\n"
              << "Collapse the multiclips of the sequence in the editor, export the file "
                 "again and run tandrel on the new file.\n";
    return ExitStatus::uncollapsed_multiclips;
  }
  return std::nullopt;
}

std::optional<ExitStatus> stop_when_refused(const pairloom::SyncEngine& engine) {
  if (!engine.refusal) {
    return std::nullopt;
  }
  CommandContext::error(engine.refusal->title);
  std::cerr << engine.refusal->text << '\n';
  return ExitStatus::refused;
}

}  // namespace tandrel
