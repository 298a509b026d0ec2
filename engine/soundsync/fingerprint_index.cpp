/*
 * Ranks sound files by how many of a camera's landmarks agree with them on one time offset.
 * Landmarks gather in one flat table that finish sorts, and a lookup binary searches that table
 * for each camera landmark, so finish must run after the last add and before candidates.
 */
#include "engine/soundsync/fingerprint_index.h"

#include <algorithm>
#include <unordered_map>

namespace pairloom::soundsync {
namespace {

// One (sound, offset) pair as a single key for the vote count.
std::uint64_t vote_key(std::uint32_t sound, std::int64_t offset) {
  // The sound fills the high 32 bits and the offset the low 32 in two's complement: sound 2 at
  // offset -1 gives 0x00000002FFFFFFFF. The cast to unsigned 32 bits stops a negative offset from
  // spreading its sign over the sound.
  return (static_cast<std::uint64_t>(sound) << 32) |
         static_cast<std::uint32_t>(static_cast<std::int32_t>(offset));
}

}  // namespace

void FingerprintIndex::add(std::size_t sound, const std::vector<Landmark>& landmarks) {
  entries_.reserve(entries_.size() + landmarks.size());
  for (const Landmark& landmark : landmarks) {
    entries_.push_back({landmark.hash, static_cast<std::uint32_t>(sound), landmark.frame});
  }
}

void FingerprintIndex::finish() {
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.hash != b.hash     ? a.hash < b.hash
           : a.sound != b.sound ? a.sound < b.sound
                                : a.frame < b.frame;
  });
  entries_.shrink_to_fit();
}

std::vector<IndexCandidate> FingerprintIndex::candidates(const std::vector<Landmark>& camera,
                                                         const CandidateSettings& settings) const {
  std::unordered_map<std::uint64_t, std::uint32_t> votes;
  votes.reserve(camera.size() * 4);
  for (const Landmark& landmark : camera) {
    // The comparison reads the hash alone, so the zeros in the probe entry play no part and the
    // range covers every sound holding that hash.
    const auto [first, last] =
        std::equal_range(entries_.begin(), entries_.end(), Entry{landmark.hash, 0, 0},
                         [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    for (auto entry = first; entry != last; ++entry) {
      const std::int64_t offset =
          static_cast<std::int64_t>(entry->frame) - static_cast<std::int64_t>(landmark.frame);
      ++votes[vote_key(entry->sound, offset)];
    }
  }
  // Per sound, the offset whose votes with its two neighbours' are most.
  std::unordered_map<std::uint32_t, IndexCandidate> best;
  for (const auto& [key, count] : votes) {
    const auto sound = static_cast<std::uint32_t>(key >> 32);
    const std::int64_t offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
    std::uint32_t total = count;
    // With 4, 7 and 5 votes at offsets 99, 100 and 101, offset 100 totals 16. The lookup uses find
    // because operator[] could insert and rehash the map while it is being iterated.
    for (const std::int64_t neighbour : {offset - 1, offset + 1}) {
      const auto found = votes.find(vote_key(sound, neighbour));
      total += found != votes.end() ? found->second : 0;
    }
    IndexCandidate& held = best[sound];
    // On equal totals the smaller offset wins, so the result does not depend on the map's
    // iteration order.
    if (total > held.votes || (total == held.votes && offset < held.frame_offset)) {
      held = {sound, total, offset};
    }
  }
  std::vector<IndexCandidate> result;
  for (const auto& [sound, candidate] : best) {
    if (candidate.votes >= settings.minimum_votes) {
      result.push_back(candidate);
    }
  }
  std::sort(result.begin(), result.end(), [](const IndexCandidate& a, const IndexCandidate& b) {
    return a.votes != b.votes ? a.votes > b.votes : a.sound < b.sound;
  });
  if (result.size() > settings.most) {
    result.resize(settings.most);
  }
  return result;
}

}  // namespace pairloom::soundsync
