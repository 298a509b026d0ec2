// The session's check of the names of picks before a run.
#include <string>
#include <vector>

#include "engine/bins/clip_picks.h"
#include "engine/session/session.h"
#include "engine/session/session_state.h"

namespace pairloom::session {

std::vector<std::string> Session::ambiguous_pick_names(const std::vector<ClipPick>& picks) const {
  std::vector<std::string> lines;
  if (picks.empty()) {
    return lines;
  }
  // Both name lookups are built once for all picks, and only when there are picks to check.
  // Pictures and sounds are kept apart, so a name shared by one picture and one sound is not
  // ambiguous.
  const bins::ClipNames pictures(state_->pictures);
  const bins::ClipNames sounds(state_->sounds);
  const auto check = [&lines](const std::string& text, const char* kind,
                              const bins::ClipNames& own) {
    const std::vector<bins::NamedClip> clips = own.named(text);
    if (clips.size() > 1) {
      lines.push_back(bins::several_clips_line(text, kind, clips));
    }
  };
  // Lines follow the order of the picks, picture before sound. An ambiguous name used in two picks
  // gets two lines.
  for (const ClipPick& pick : picks) {
    check(pick.picture, "picture", pictures);
    check(pick.sound, "sound", sounds);
  }
  return lines;
}

}  // namespace pairloom::session
