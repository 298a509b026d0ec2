// Media paths from pathurls and media roots: the forms editors write, the
// forms refused, and prefixes mapped by whole path steps.
#include "engine/media/media_location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::testing {
namespace {

using media::MediaRoot;

// A row with a null path expects no path and the given refusal; the others expect the path and no
// refusal. So a result carries one of the two, never both.
TEST(MediaLocation, PathFromPathurl) {
  struct Row {
    const char* pathurl;
    const char* path;  // nullptr: refused
    // The end of the message, after the quoted pathurl; left empty and unread in rows that have a
    // path.
    const char* refusal;
  };
  // Scheme and host match in any case, and escapes take hex digits of either case: %23 becomes "#"
  // and %c3%a9 two UTF-8 bytes. Empty and "." steps drop out. A ".." step is refused even when
  // written %2e%2e, so the check has to see decoded steps. An escape cut short, one without hex
  // digits and %00 share one refusal.
  const Row rows[] = {
      {"file://localhost/Volumes/Media/A001.mov", "/Volumes/Media/A001.mov", ""},
      {"file:///Volumes/Media/A001.mov", "/Volumes/Media/A001.mov", ""},
      {"FILE://LocalHost/Volumes/Media/A001.mov", "/Volumes/Media/A001.mov", ""},
      {"file://localhost/Volumes/Day%201/Sound%20Roll%2301/T%C3%A9l%c3%a9.wav",
       "/Volumes/Day 1/Sound Roll#01/T\xC3\xA9l\xC3\xA9.wav", ""},
      {"file://localhost/Volumes//Media/./A001.mov", "/Volumes/Media/A001.mov", ""},
      {"file://localhost/C%3a/Footage/A001.mov", "C:/Footage/A001.mov", ""},
      {"file://localhost/Volumes/Media/../../etc/passwd", nullptr, "has a \"..\" step"},
      {"file://localhost/Volumes/%2e%2e/etc/passwd", nullptr, "has a \"..\" step"},
      {"file://localhost/Volumes/A%2", nullptr, "has a bad percent escape"},
      {"file://localhost/Volumes/A%zz.mov", nullptr, "has a bad percent escape"},
      {"file://localhost/Volumes/A%00.mov", nullptr, "has a bad percent escape"},
      {"file://server/share/A001.mov", nullptr, "names a file on another machine"},
      {"http://example.com/A001.mov", nullptr, "is not a file URL"},
      {"/Volumes/Media/A001.mov", nullptr, "is not a file URL"},
      {"", nullptr, "is not a file URL"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pathurl);
    const media::MediaLocation location = media::path_from_pathurl(row.pathurl);
    if (row.path != nullptr) {
      EXPECT_EQ(location.path, row.path);
      EXPECT_FALSE(location.refusal);
    } else {
      EXPECT_FALSE(location.path);
      // The message quotes the pathurl as it came in, still escaped.
      EXPECT_EQ(location.refusal, "pathurl \"" + std::string(row.pathurl) + "\" " + row.refusal);
    }
  }
}

// The first "=" splits the text: "C:/Footage=/mnt/a=b" keeps "/mnt/a=b" whole as its new prefix,
// so an old prefix cannot hold a "=". A trailing slash of the old prefix is dropped.
TEST(MediaLocation, ParseMediaRoot) {
  EXPECT_EQ(media::parse_media_root("/Volumes/Media/=/mnt/media")->old_prefix, "/Volumes/Media");
  EXPECT_EQ(media::parse_media_root("/Volumes/Media/=/mnt/media")->new_prefix, "/mnt/media");
  EXPECT_EQ(media::parse_media_root("C:/Footage=/mnt/a=b")->new_prefix, "/mnt/a=b");
  // Both sides must be there, and neither may hold a ".." step.
  for (const char* bad : {"", "=", "/a=", "=/b", "/a", "/a/../b=/c", "/a=/c/.."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(media::parse_media_root(bad));
  }
}

TEST(MediaLocation, MediaRootsMapWholeStepsAndTheLongestWins) {
  // "/Volumes/Media" is listed twice on purpose: A001.mov goes to "/mnt/media", so between equal
  // prefixes the earlier one wins.
  const std::vector<MediaRoot> roots = {
      {"/Volumes/Media", "/mnt/media"},
      {"/Volumes/Media/Sound", "/srv/sound"},
      {"C:/Footage", "/mnt/footage"},
      {"/Volumes/Media", "/elsewhere"},
  };
  struct Row {
    const char* path;
    const char* mapped;
  };
  // "/Volumes/MediaB" shares characters with a root but not a whole step, so it stays as it is. A
  // path equal to a prefix becomes the bare new prefix, and a path under no root passes through.
  const Row rows[] = {
      {"/Volumes/Media/A001.mov", "/mnt/media/A001.mov"},
      {"/Volumes/Media/Sound/T01.wav", "/srv/sound/T01.wav"},
      {"/Volumes/MediaB/A001.mov", "/Volumes/MediaB/A001.mov"},
      {"/Volumes/Media", "/mnt/media"},
      {"C:/Footage/A001.mov", "/mnt/footage/A001.mov"},
      {"/Other/A001.mov", "/Other/A001.mov"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(media::apply_media_roots(row.path, roots), row.mapped);
  }
  // A prefix of "/" is a slash already, so joining must neither lose the separator nor double it.
  EXPECT_EQ(media::apply_media_roots("/Volumes/A.mov", {{"/", "/mnt/old"}}),
            "/mnt/old/Volumes/A.mov");
  EXPECT_EQ(media::apply_media_roots("/Volumes/A.mov", {{"/Volumes", "/"}}), "/A.mov");
}

TEST(MediaLocation, LocateMediaNeedsAnAbsolutePathAfterTheRoots) {
  const std::vector<MediaRoot> roots = {{"C:/Footage", "/mnt/footage"}};
  EXPECT_EQ(media::locate_media("file://localhost/C:/Footage/A001.mov", roots).path,
            "/mnt/footage/A001.mov");
  // No root covers "D:/Sound", so the path keeps its drive letter and is refused as not absolute;
  // "C:/Footage" above passes only because a root maps it.
  EXPECT_EQ(media::locate_media("file://localhost/D:/Sound/T01.wav", roots).refusal,
            "pathurl \"file://localhost/D:/Sound/T01.wav\" names \"D:/Sound/T01.wav\", which is "
            "not a path on this machine");
  EXPECT_TRUE(media::locate_media("file:///Volumes/x/../y", roots).refusal);
}

TEST(MediaLocation, FilePathurl) {
  const document::Document doc =
      document::Document::parse(
          "<xmeml><file "
          "id=\"f1\"><name>A001.mov</name><pathurl>file://localhost/A%20001.mov</pathurl>"
          "</file><file id=\"f1\"/></xmeml>")
          .document;
  // The second file element only repeats the id. No pathurl is expected from it, so the lookup
  // reads the given element and does not follow the id to the full one.
  const document::NodeList files = doc.all_matches("//file");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(media::file_pathurl(files[0]), "file://localhost/A%20001.mov");
  EXPECT_FALSE(media::file_pathurl(files[1]));
}

}  // namespace
}  // namespace pairloom::testing
