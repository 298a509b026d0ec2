// What the clip log reads from a picture clip's record: its frame rate and,
// from its media file, its video format.
#include "engine/catalogue/clip_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/catalogue/file_record.h"

namespace pairloom::catalogue {
namespace {

// The ntsc flag decides the rate only for timebases 24 and 60: with TRUE they become 23.976 and
// 59.94, otherwise they stay whole. A timebase of 30 gives 29.97 with either flag, and 25 and 50
// pass through unchanged, also with an empty flag. Rates are compared as text, since the clip log
// writes them as text.
TEST(ClipRecord, ClipLogFrameRate) {
  struct Case {
    const char* timebase;
    const char* ntsc;
    const char* fps;
  };
  for (const Case& c : std::vector<Case>{{"24", "TRUE", "23.976"},
                                         {"30", "TRUE", "29.97"},
                                         {"60", "TRUE", "59.94"},
                                         {"30", "FALSE", "29.97"},
                                         {"24", "FALSE", "24"},
                                         {"60", "FALSE", "60"},
                                         {"25", "", "25"},
                                         {"50", "TRUE", "50"}}) {
    EXPECT_EQ(clip_log_fps(c.timebase, c.ntsc), c.fps) << c.timebase << " " << c.ntsc;
  }
}

// A file without a picture height gets the same format as one of height 576, so PAL does not prove
// that a height was read.
TEST(ClipRecord, VideoFormatFromThePicturesHeight) {
  struct Case {
    const char* height;  // empty: the file gives none
    const char* format;
  };
  for (const Case& c :
       std::vector<Case>{{"1080", "1080"}, {"720", "720"}, {"576", "PAL"}, {"", "PAL"}}) {
    // For the empty case the whole video element is left out, not just its text.
    const std::string height = std::string(c.height).empty()
                                   ? ""
                                   : "<video><samplecharacteristics><height>" +
                                         std::string(c.height) +
                                         "</height></samplecharacteristics></video>";
    // Holds the duration and the timecode with a rate, without which no file record would be made.
    const document::ParsedDocument parsed = document::Document::parse(
        "<file id=\"f\"><name>A.mov</name><duration>10</duration><timecode><rate><timebase>25"
        "</timebase></rate><frame>0</frame></timecode><media>" +
        height + "</media></file>");
    const std::optional<FileRecord> file = make_file_record(*parsed.document.root());
    ASSERT_TRUE(file);
    const document::ParsedDocument clip = document::Document::parse(
        "<clip><name>A.mov</name><duration>10</duration><rate><timebase>25</timebase></rate>"
        "</clip>");
    std::optional<ClipRecord> record = read_clip_element(*clip.document.root(), ClipKind::picture);
    ASSERT_TRUE(record);
    // The format reaches the clip through this call, from the file's record; the clip element
    // above says nothing about it.
    copy_file_timecodes(*record, *file);
    EXPECT_EQ(record->ale_video_format, c.format) << c.height;
  }
}

}  // namespace
}  // namespace pairloom::catalogue
