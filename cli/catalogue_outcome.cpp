/*
 * Turns the outcome of opening an input into messages on standard error and an exit status, or
 * into nullopt when the command may go on. Loading problems are asked about first, because a
 * refusal can still come with a session worth describing before the command ends.
 */
#include "cli/catalogue_outcome.h"

#include <iostream>

#include "cli/command.h"

namespace tandrel {

using pairloom::session::OpenKind;

std::optional<ExitStatus> stop_after_loading(const pairloom::session::OpenOutcome& opened,
                                             const std::string& input) {
  // A missing session counts as unreadable whatever the kind says, so a caller that gets nullopt
  // may dereference opened.session.
  if (opened.kind == OpenKind::unreadable || !opened.session) {
    CommandContext::error(opened.error ? opened.error->message : "cannot read " + input);
    return ExitStatus::file_error;
  }
  if (opened.kind == OpenKind::uncollapsed_multiclips) {
    CommandContext::error(opened.multiclip_title);
    std::cerr << opened.multiclip_text << '\n'
              << "Collapse the multiclips of the sequence in the editor, export the file "
                 "again and run tandrel on the new file.\n";
    return ExitStatus::uncollapsed_multiclips;
  }
  return std::nullopt;
}

std::optional<ExitStatus> stop_when_refused(const pairloom::session::OpenOutcome& opened) {
  if (opened.kind != OpenKind::refused || !opened.refusal) {
    return std::nullopt;
  }
  CommandContext::error(opened.refusal->title);
  std::cerr << opened.refusal->text << '\n';
  return ExitStatus::refused;
}

}  // namespace tandrel
