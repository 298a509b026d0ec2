// Clip names taken as file names: stems for the same-name rule, names without
// extension for merged clips.
#include "engine/bins/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pairloom::testing {
namespace {

struct NameCase {
  std::string_view name;
  std::string_view extension;
  std::string_view stem;
  std::string_view without_extension;
};

TEST(FileNames, ExtensionStemAndNameWithoutExtension) {
  const NameCase cases[] = {
      {"A001.mov", ".mov", "A001", "A001"},
      {"A001", "", "A001", "A001"},
      {"rolls/day1/A001.wav", ".wav", "A001", "rolls/day1/A001"},
      {".hidden", "", ".hidden", ".hidden"},                   // dot first: no extension
      {"take.", "", "take.", "take."},                         // dot last: no extension
      {"dir.v2/take", "", "take", "dir.v2/take"},              // dot of a folder only
      {"take.wav.1.wav", ".wav", "take.wav.1", "take.wav.1"},  // only the trailing one goes
      {"A001.mov.mov", ".mov", "A001.mov", "A001.mov"},
      {"", "", "", ""},
      {"dir/", "", "", "dir/"},
      {"A 001 & co.<b>.wav", ".wav", "A 001 & co.<b>", "A 001 & co.<b>"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(bins::file_name_extension(c.name), c.extension);
    EXPECT_EQ(bins::file_name_stem(c.name), c.stem);
    EXPECT_EQ(bins::name_without_extension(c.name), c.without_extension);
  }
}

}  // namespace
}  // namespace pairloom::testing
