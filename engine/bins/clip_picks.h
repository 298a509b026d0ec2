#pragma once
// Sound chosen by hand: a picture clip and the sound clip it is to be synced
// with, each named by its clip id or by its name where no other clip of its
// kind has that name; the look-up of such names through indexes, and the
// overlap of a pair.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::bins {

struct ClipPick {
  std::string picture;
  std::string sound;
  friend bool operator==(const ClipPick&, const ClipPick&) = default;
};

// "PICTURE=SOUND", as a picks file and the command line write a pick.
[[nodiscard]] std::string pick_text(const ClipPick& pick);

// A clip a name may mean: its position among the records, its id, name and
// bin path.
struct NamedClip {
  std::size_t position = 0;
  std::string id;
  std::string name;
  std::string bin_path;
};

// The clips of one kind by id and by name. A text names the clips whose id
// it is; when no clip has it as id, those whose name it is. Holds positions,
// so it follows `records` only while they are not moved about.
class ClipNames {
 public:
  explicit ClipNames(const std::vector<catalogue::ClipRecord>& records);
  // Every clip `text` names, in catalogue order: one when it names a clip
  // unambiguously, none when no clip has that id or name.
  [[nodiscard]] std::vector<NamedClip> named(std::string_view text) const;
  // How many records the index was built over.
  [[nodiscard]] std::size_t size() const { return records_->size(); }

 private:
  const std::vector<catalogue::ClipRecord>* records_;
  // Keys are copies: merging mono recordings moves the records about.
  std::unordered_multimap<std::string, std::size_t> by_id_;
  std::unordered_multimap<std::string, std::size_t> by_name_;
};

// "\"NAME\" (id ID) in bin \"PATH\"" for each clip, joined by ", ".
[[nodiscard]] std::string clips_listed(const std::vector<NamedClip>& clips);

// "\"TEXT\" names N KIND clips: " and the clips listed.
[[nodiscard]] std::string several_clips_line(std::string_view text, std::string_view kind,
                                             const std::vector<NamedClip>& clips);

// The picks of a run settled against its picture and sound records: for each
// picture position the sound text of its pick, and the lines of the picks
// refused before the run (a clip named that does not exist, is of the other
// kind or is named ambiguously; a picture picked again later, where the later
// pick holds).
struct PickPlan {
  std::unordered_map<std::size_t, ClipPick> by_picture;
  std::vector<std::string> refused;
};

[[nodiscard]] PickPlan plan_picks(const std::vector<ClipPick>& picks,
                                  const std::vector<catalogue::ClipRecord>& pictures,
                                  const std::vector<catalogue::ClipRecord>& sounds);

// Why `text` does not name exactly one clip of `kind` ("picture" or "sound"):
// none when it does. `other` holds the clips of the other kind.
[[nodiscard]] std::optional<std::string> naming_problem(std::string_view text,
                                                        std::string_view kind, const ClipNames& own,
                                                        const ClipNames& other);

// The line of a refused pick: "Pick PICTURE=SOUND refused: REASON".
[[nodiscard]] std::string refused_pick_line(const ClipPick& pick, std::string_view reason);

}  // namespace pairloom::bins
