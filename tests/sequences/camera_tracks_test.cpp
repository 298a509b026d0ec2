// Camera track preparation: the clamp of the camera track count and the
// de-duplication of copies that repeat their neighbour, empty tracks left out.
#include "engine/sequences/camera_tracks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::sequences {
namespace {

// A detached track copy in `doc` whose clipitems refer to the files named (an
// empty name: a clipitem without a file).
document::Node track_of(const document::Document& doc, const std::vector<std::string>& files) {
  std::string text = "<track>";
  for (const std::string& file : files) {
    text += file.empty() ? "<clipitem><name>x</name></clipitem>"
                         : "<clipitem><name>x</name><file id=\"" + file + "\"/></clipitem>";
  }
  return *doc.parse_fragment(text + "</track>").first();
}

TEST(CameraTracks, CountIsClampedToTheTracksThatExist) {
  struct Case {
    std::int64_t requested;
    std::size_t tracks;
    std::int64_t used;
  };
  for (const Case& c : std::vector<Case>{
           {0, 4, 1}, {-3, 4, 1}, {1, 4, 1}, {2, 4, 2}, {4, 4, 4}, {9, 4, 4}, {2, 0, 0}}) {
    EXPECT_EQ(usable_camera_tracks(c.requested, c.tracks), c.used)
        << c.requested << " of " << c.tracks;
  }
}

TEST(CameraTracks, RepeatedNeighboursAreDropped) {
  using Files = std::vector<std::string>;
  struct Case {
    const char* name;
    // Copies in list order: the highest-numbered camera track first.
    std::vector<Files> copies;
    std::vector<std::size_t> kept;  // positions of the original list that stay
    std::int64_t counted;           // clipitems of the kept entries after the first
  };
  const std::vector<Case> cases = {
      {"A2 and A1 of one camera", {{"a", "b"}, {"a", "b"}}, {0}, 0},
      {"A4 A3 A2 A1 as two pairs", {{"c", "d"}, {"c", "d"}, {"a", "b"}, {"a", "b"}}, {0, 2}, 2},
      {"shared only at position 4", {{"1", "2", "3", "4", "x"}, {"5", "6", "7", "8", "x"}}, {0}, 0},
      {"shared only at position 5",
       {{"1", "2", "3", "4", "5", "x"}, {"6", "7", "8", "9", "0", "x"}},
       {0, 1},
       6},
      {"different files", {{"a"}, {"b"}}, {0, 1}, 1},
      // An empty camera track plays nothing: it is left out, and the tracks
      // on either side of it are compared with each other.
      {"empty highest camera track is left out", {{}, {"a"}, {"b"}}, {1, 2}, 1},
      {"empty lower track goes", {{"a"}, {}}, {0}, 0},
      {"empty track between two of one camera", {{"a"}, {}, {"a"}}, {0}, 0},
      {"empty track between two cameras", {{"a"}, {}, {"b"}}, {0, 2}, 1},
      {"no track has clipitems", {{}, {}}, {}, 0},
      {"clipitems without a file are not alike", {{""}, {""}}, {0, 1}, 1},
      {"one camera track", {{"a"}}, {0}, 0},
  };
  for (const Case& c : cases) {
    const document::Document doc = document::Document::parse("<sequence/>").document;
    std::vector<document::Node> copies;
    for (const Files& files : c.copies) {
      copies.push_back(track_of(doc, files));
    }
    std::vector<std::string> kept_texts;
    for (const std::size_t position : c.kept) {
      kept_texts.push_back(copies[position].serialize());
    }
    EXPECT_EQ(drop_repeated_camera_tracks(copies), c.counted) << c.name;
    std::vector<std::string> texts;
    for (const document::Node& copy : copies) {
      texts.push_back(copy.serialize());
    }
    EXPECT_EQ(texts, kept_texts) << c.name;
  }
}

}  // namespace
}  // namespace pairloom::sequences
