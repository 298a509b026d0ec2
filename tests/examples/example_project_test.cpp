// The shipped example project and the generated projects that benchmarks and
// sanitizer runs use: they must load as xmeml, hold the clips they claim, and
// place every picture clip against the sound that is meant to match it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/project_generator.h"
#include "engine/document/document.h"
#include "engine/document/load.h"
#include "engine/timecode/timecode.h"

namespace {

namespace doc = pairloom::document;
using tandrel::bench::ClipPlacement;
using tandrel::bench::Dialect;
using tandrel::bench::ProjectOptions;

// Taken from the source tree, so the test reads the very file that is shipped and not a copy.
const std::filesystem::path dailies_path =
    std::filesystem::path(TANDREL_SOURCE_DIR) / "examples" / "dailies" / "dailies.xml";

doc::LoadedDocument load(const std::filesystem::path& path) {
  auto result = doc::load_document_file(path);
  if (!result.loaded) {
    ADD_FAILURE() << "cannot load " << path << ": "
                  << (result.error ? result.error->message : std::string("no error given"));
    return doc::LoadedDocument{doc::Document::parse("<xmeml/>").document, "", 0};
  }
  return std::move(*result.loaded);
}

// Reads the digits at the start and ignores what follows, so "24 fps" would give 24. Empty text,
// text without a number and numbers too large for the type make stoll throw and give 0.
std::int64_t leading_integer(const std::string& text) {
  try {
    return std::stoll(text);
  } catch (...) {
    return 0;
  }
}

// A missing element and an empty one both give "", so callers that need to tell them apart have to
// look for the node itself.
std::string child_text(const doc::Node& node, const char* xpath) {
  const auto found = node.first_match(xpath);
  return found ? found->text_content() : std::string();
}

// Reads every clip of a document as the catalogue places it on the time
// line: the source timecode of its media file (found by id when the clip
// item only refers to the file) and the clip's duration.
std::vector<ClipPlacement> placements_in(const doc::Document& document) {
  // Full descriptions by id, gathered before any clip is read, so a clip may refer to a file that
  // is described anywhere in the document.
  std::map<std::string, doc::Node> full_files;
  for (const doc::Node& file : document.all_matches("//file")) {
    const auto id = file.attribute("id");
    // A file element with a name child is a description; one without is a mere reference. The
    // first description of an id is kept.
    if (id && file.child_element("name") && !full_files.count(*id)) {
      full_files.emplace(*id, file);
    }
  }
  std::vector<ClipPlacement> clips;
  // Clips are returned in the order of the document. The generated project test relies on this
  // when it compares them with the planned layout by index.
  for (const doc::Node& clip : document.all_matches("//clip")) {
    ClipPlacement placement;
    placement.name = child_text(clip, "name");
    // A clip with a video track counts as picture even if it carries camera sound as well.
    placement.picture = clip.first_match("media/video/track").has_value();
    placement.duration = leading_integer(child_text(clip, "duration"));
    const auto file = clip.first_match(placement.picture ? "media/video/track/clipitem/file"
                                                         : "media/audio/track/clipitem/file");
    // A clip without a file, or a file without an id, takes the same path as an unknown id: the
    // lookup ends at full_files.end().
    const auto id = file ? file->attribute("id") : std::nullopt;
    const auto full = id ? full_files.find(*id) : full_files.end();
    // Such a clip is reported and left out, so the list can be shorter than the number of clip
    // elements.
    if (full == full_files.end()) {
      ADD_FAILURE() << "clip " << placement.name << " has no described media file";
      continue;
    }
    // The timebase belongs to the media file's timecode. A timebase of 0 would later divide by
    // zero in candidates_for, which expects the sounds it gets to have a real one.
    placement.timebase = leading_integer(child_text(full->second, "timecode/rate/timebase"));
    placement.start = leading_integer(child_text(full->second, "timecode/frame"));
    clips.push_back(placement);
  }
  return clips;
}

// Names of the sound clips a picture clip finds when matching on source
// timecode without offset: sound start and length in whole seconds turned
// into picture frames; first the sounds running when the picture starts,
// then those starting while it runs.
std::vector<std::string> candidates_for(const ClipPlacement& picture,
                                        const std::vector<ClipPlacement>& clips) {
  // Two lists keep the passes apart, because a sound already running has to come before one that
  // starts later, whatever their order in the document.
  std::vector<std::string> first;
  std::vector<std::string> second;
  const std::int64_t p0 = picture.start;
  const std::int64_t p1 = p0 + picture.duration;
  for (const ClipPlacement& sound : clips) {
    if (sound.picture) {
      continue;
    }
    // The division comes first on purpose, as it drops the part of a second. A sound starting at
    // frame 1000 with timebase 30 begins at second 33, which is picture frame 792 at 24;
    // multiplying first would give 800.
    const std::int64_t s = sound.start / sound.timebase * picture.timebase;
    const std::int64_t l = sound.duration / sound.timebase * picture.timebase;
    // Both ends count, so a sound that ends on the picture's first frame still matches. One that
    // starts on that very frame is taken here and not in the second branch.
    if (s <= p0 && p0 <= s + l) {
      first.push_back(sound.name);
    } else if (p0 <= s && s <= p1) {
      second.push_back(sound.name);
    }
  }
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Binary mode keeps the line endings of the generated text, which differ by dialect. The unnamed
// stream is closed at the end of its statement, so the file is complete when the path is returned.
std::filesystem::path write_temporary(const std::string& name, const std::string& text) {
  const auto path = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ExampleProject, DailiesLoadsAsAClassicExportWithItsBinsAndClips) {
  const auto loaded = load(dailies_path);
  EXPECT_EQ(loaded.root_name, "xmeml");
  // The file must load at the first attempt; a higher count would mean it had to be parsed again.
  EXPECT_EQ(loaded.parse_count, 1);
  EXPECT_FALSE(doc::written_by_premiere(loaded.document));
  EXPECT_FALSE(loaded.document.first_match("//sequence"));

  std::vector<std::string> bins;
  for (const doc::Node& bin : loaded.document.all_matches("//bin")) {
    bins.push_back(child_text(bin, "name"));
    EXPECT_TRUE(bin.child_element("uuid")) << bins.back();
    EXPECT_TRUE(bin.child_element("updatebehavior")) << bins.back();
  }
  // all_matches gives document order, so this also fixes the order of the bins in the file.
  EXPECT_EQ(bins,
            (std::vector<std::string>{"Day 03", "A Camera", "B Camera", "Sound", "Iso Tracks"}));

  std::vector<std::string> pictures;
  std::vector<std::string> sounds;
  for (const ClipPlacement& clip : placements_in(loaded.document)) {
    (clip.picture ? pictures : sounds).push_back(clip.name);
    // Sound has another timebase than picture in this project, so matching has to convert between
    // the two rates.
    EXPECT_EQ(clip.timebase, clip.picture ? 24 : 30) << clip.name;
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"A001C001", "A001C002", "A001C003", "A001C004",
                                                "B001C001", "B001C002", "B001C003"}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"12-1.wav", "12-2.wav", "14-1_1.wav", "14-1_2.wav"}));
  // One recording has several tracks inside a single clip, unlike 14-1, whose two tracks are
  // separate files.
  EXPECT_EQ(loaded.document.all_matches("//clip[name='12-2.wav']/media/audio/track").size(), 4U);
}

TEST(ExampleProject, DailiesTimecodeTextsAgreeWithTheirFrames) {
  const auto loaded = load(dailies_path);
  const auto timecodes = loaded.document.all_matches("//file/timecode");
  // Seven picture files and four sound files, each with its timecode described once.
  EXPECT_EQ(timecodes.size(), 11U);
  for (const doc::Node& timecode : timecodes) {
    const std::string text = child_text(timecode, "string");
    // Works out the frame from the label and compares it with the number stored beside it, so an
    // edit to one of them alone in the example is caught.
    const auto frames = pairloom::timecode::to_frames(
        text, static_cast<double>(leading_integer(child_text(timecode, "rate/timebase"))),
        pairloom::timecode::display_format_from_text(child_text(timecode, "displayformat")));
    EXPECT_EQ(frames, leading_integer(child_text(timecode, "frame"))) << text;
  }
}

TEST(ExampleProject, DailiesPicturesOverlapTheSoundTheReadmeNames) {
  const auto loaded = load(dailies_path);
  const auto clips = placements_in(loaded.document);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"A001C001", {"12-1.wav"}},
      {"A001C002", {"12-2.wav"}},
      {"A001C003", {"14-1_1.wav", "14-1_2.wav"}},
      {"A001C004", {}},
      {"B001C001", {"12-1.wav"}},
      {"B001C002", {"12-2.wav"}},  // starts before the sound: found by the second pass
      {"B001C003", {"14-1_1.wav", "14-1_2.wav"}},
  };
  for (const ClipPlacement& clip : clips) {
    if (clip.picture) {
      // The order of the names matters, not just which ones are found. For a picture clip missing
      // from the table, at() throws and the test fails.
      EXPECT_EQ(candidates_for(clip, clips), expected.at(clip.name)) << clip.name;
    }
  }
}

class GeneratedProject : public testing::TestWithParam<Dialect> {
 protected:
  // Small enough to check each clip, and with a fixed seed, so every run sees the same project. It
  // reads GetParam and can be called only from inside a running parameterised test.
  static ProjectOptions small_options() {
    ProjectOptions options;
    options.dialect = GetParam();
    options.pictures = 12;
    options.sounds = 8;
    options.cameras = 2;
    options.sound_tracks = 2;
    options.seed = 7;
    return options;
  }
};

TEST_P(GeneratedProject, LoadsWithTheClipsItsLayoutLists) {
  const ProjectOptions options = small_options();
  const auto project = tandrel::bench::generate_project(options);
  const bool premiere = GetParam() == Dialect::premiere;
  // Each dialect gets its own file name, so the two instances cannot overwrite each other when
  // they run at the same time.
  const auto path =
      write_temporary(premiere ? "generated_premiere.xml" : "generated_fcp7.xml", project.text);
  const auto loaded = load(path);
  EXPECT_EQ(loaded.root_name, "xmeml");
  EXPECT_EQ(loaded.parse_count, 1);
  EXPECT_EQ(doc::written_by_premiere(loaded.document), premiere);

  const auto& summary = project.layout.summary;
  EXPECT_EQ(summary.picture_clips, 12);
  EXPECT_EQ(summary.sound_clips, 8);
  EXPECT_EQ(summary.mono_sets, 1);
  EXPECT_GE(summary.pictures_without_sound, 1);
  // 12 picture clips and 8 sound clips make the 20 expected here.
  EXPECT_EQ(loaded.document.all_matches("//clip").size(), 20U);
  EXPECT_EQ(loaded.document.all_matches("//bin").size(), static_cast<std::size_t>(summary.bins));

  const auto clips = placements_in(loaded.document);
  // Must stop the test on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(clips.size(), project.layout.clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const ClipPlacement& read = clips[i];
    const ClipPlacement& planned = project.layout.clips[i];
    EXPECT_EQ(read.name, planned.name);
    EXPECT_EQ(read.picture, planned.picture) << read.name;
    EXPECT_EQ(read.start, planned.start) << read.name;
    EXPECT_EQ(read.timebase, planned.timebase) << read.name;
    EXPECT_EQ(read.duration, planned.duration) << read.name;
  }

  // The marks of each dialect.
  const std::string& bytes = project.text;
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with a UTF-8 byte order mark. Only the Premiere dialect has one.
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, premiere);
  // The other dialect is the one with carriage returns; a single pair anywhere in the text is
  // enough to count.
  EXPECT_EQ(bytes.find("\r\n") != std::string::npos, !premiere);
  const auto first_clip = loaded.document.first_match("//clip");
  ASSERT_TRUE(first_clip);
  if (premiere) {
    EXPECT_EQ(first_clip->attribute("id"), "masterclip-1");
    EXPECT_TRUE(loaded.document.all_matches("//bin/uuid").empty());
    EXPECT_FALSE(loaded.document.first_match("//clip/in"));
    EXPECT_FALSE(loaded.document.first_match("//clipitem/in"));
  } else {
    EXPECT_EQ(first_clip->attribute("id"), "A001C001");
    const auto items = loaded.document.all_matches("//clipitem").size();
    const auto items_with_in = loaded.document.all_matches("//clipitem[in]").size();
    // In this dialect some clip items have an in point and others do not. Both kinds must be
    // present, so that a loader is tried on each.
    EXPECT_GT(items_with_in, 0U);
    EXPECT_LT(items_with_in, items);
  }
  // Every file is described once in full, before any reference to it.
  std::set<std::string> described;
  for (const doc::Node& file : loaded.document.all_matches("//file")) {
    const std::string id = file.attribute("id").value_or("");
    if (file.child_element("name")) {
      // insert reports false for an id already in the set, so a file described twice fails here.
      // Because the walk follows document order, a reference that comes before its description
      // fails in the other branch.
      EXPECT_TRUE(described.insert(id).second) << id;
    } else {
      EXPECT_TRUE(described.count(id)) << id;
    }
  }
}

TEST_P(GeneratedProject, IsTheSameForTheSameSeed) {
  ProjectOptions options = small_options();
  const auto once = tandrel::bench::generate_project(options);
  const auto again = tandrel::bench::generate_project(options);
  EXPECT_EQ(once.text, again.text);
  // Only the seed differs from the first run, so equal texts would mean that the seed is ignored.
  options.seed = 8;
  EXPECT_NE(tandrel::bench::generate_project(options).text, once.text);
}

// The text between the first `<name>` and `</name>` at or after `from`.
std::string element_text(const std::string& text, const std::string& name, std::size_t from) {
  // Plain text search: it matches tags without attributes and does not handle an element nested in
  // another of the same name.
  const std::string open = "<" + name + ">";
  const std::size_t begin = text.find(open, from);
  if (begin == std::string::npos) {
    return {};
  }
  const std::size_t end = text.find("</" + name + ">", begin);
  // For <frame>12</frame> found at 0, the text starts at 7, the length of the opening tag, and is
  // 2 characters long. An element that is never closed gives "".
  return end == std::string::npos ? std::string()
                                  : text.substr(begin + open.size(), end - begin - open.size());
}

// At 29.97 fps drop-frame every picture timecode text is the engine's own
// label of its frame, so no dropped label (such as 06:01:00;00) appears, and
// the sound keeps its 29.97 non-drop-frame timecode. Thousands of takes put
// labels all over the clock, across hundreds of minute starts.
TEST(GeneratedProjectAt2997DropFrame, TimecodeTextsAreTheLabelsOfTheirFrames) {
  namespace tc = pairloom::timecode;
  ProjectOptions options;
  options.dialect = Dialect::premiere;
  options.picture_rate = tandrel::bench::PictureRate::fps29_97_df;
  options.pictures = 3000;
  options.sounds = 1500;
  // Together with the clip counts this settles how many timecodes the text holds, which the totals
  // at the end compare exactly.
  options.camera_tracks = 0;
  options.sequence_clipitems = 4;
  const std::string text = tandrel::bench::generate_project(options).text;
  std::int64_t drop_frame = 0;
  std::int64_t non_drop_frame = 0;
  std::set<std::int64_t> minutes;
  // Searches the raw text, which avoids building a tree for thousands of clips. Starting one past
  // the last hit keeps the loop from finding the same tag again.
  for (std::size_t at = text.find("<timecode>"); at != std::string::npos;
       at = text.find("<timecode>", at + 1)) {
    // Each search runs forward from this timecode's tag. A missing child would be read from a
    // later element, so the fields are right only while every timecode holds all of them.
    const std::string label = element_text(text, "string", at);
    const std::string format = element_text(text, "displayformat", at);
    const std::int64_t frame = leading_integer(element_text(text, "frame", at));
    // The timebase is the whole number 30 even at 29.97 frames a second; the display format alone
    // tells the two ways of counting apart.
    ASSERT_EQ(element_text(text, "timebase", at), "30") << label;
    if (format == "DF") {
      ++drop_frame;
      // A minute with dropped labels has 1800 - 2 = 1798 frames, so the quotient roughly numbers
      // the minutes: 107892 / 1798 gives 60. It is used only to count how widely the labels are
      // spread.
      minutes.insert(frame / 1798);
      EXPECT_EQ(tc::to_timecode(frame, 30.0, tc::DisplayFormat::drop_frame), label) << frame;
    } else {
      ++non_drop_frame;
      EXPECT_EQ(format, "NDF") << label;
      EXPECT_EQ(tc::to_timecode(frame, 30.0, tc::DisplayFormat::non_drop_frame), label) << frame;
    }
  }
  EXPECT_EQ(drop_frame, options.pictures + 1);  // and the sequence's
  // One timecode for each sound, and none of them may be drop-frame.
  EXPECT_EQ(non_drop_frame, options.sounds);
  // Guards the test itself: with labels bunched in a few minutes, a wrong dropped label could go
  // unseen.
  EXPECT_GT(minutes.size(), 500U);
  EXPECT_NE(text.find("<string>01:00:00;00</string>"), std::string::npos);
  // The frame number that belongs to 01:00:00;00 in drop-frame, one hour of 108000 labels less the
  // 108 skipped.
  EXPECT_NE(text.find("<frame>107892</frame>"), std::string::npos);
}

// Runs each GeneratedProject test once per dialect and puts the dialect's name, not its index,
// into the test name.
INSTANTIATE_TEST_SUITE_P(Dialects, GeneratedProject,
                         testing::Values(Dialect::fcp7, Dialect::premiere),
                         [](const testing::TestParamInfo<Dialect>& param_info) {
                           return param_info.param == Dialect::fcp7 ? "fcp7" : "premiere";
                         });

// Each picture must find exactly the sound clips of its own take: one
// recording, the files of a mono set, or nothing for a MOS take. Checked on
// layouts from a loose day to one crowded with takes seven seconds apart,
// with an index of sounds by start so that large layouts stay cheap.
TEST(GeneratedLayout, EveryPictureFindsOnlyTheSoundOfItsTake) {
  struct Case {
    std::int64_t pictures;
    std::int64_t sounds;
    int cameras;
    int tracks;
    // Rows that leave the rate out use 23.976.
    tandrel::bench::PictureRate rate = tandrel::bench::PictureRate::fps23_976;
  };
  const Case cases[] = {{40, 20, 2, 2},
                        {300, 200, 3, 4},
                        {3000, 1200, 4, 1},
                        {20000, 10000, 2, 2},
                        {40, 20, 2, 2, tandrel::bench::PictureRate::fps29_97_df},
                        {20000, 10000, 3, 2, tandrel::bench::PictureRate::fps29_97_df}};
  for (const Case& c : cases) {
    ProjectOptions options;
    options.pictures = c.pictures;
    options.sounds = c.sounds;
    options.cameras = c.cameras;
    options.sound_tracks = c.tracks;
    options.picture_rate = c.rate;
    options.seed = 3;
    const auto layout = tandrel::bench::lay_out_project(options);
    // Matching compares times of day alone, so the check of takes against each other is made on
    // layouts that stay within one day.
    ASSERT_EQ(layout.summary.days, 1);
    SCOPED_TRACE(testing::Message() << c.pictures << " pictures, " << c.sounds << " sounds");
    const std::int64_t rate = tandrel::bench::picture_timebase(c.rate);

    // The pointers lead into layout.clips, which must not change while this index is in use. A
    // multimap is needed because the files of a mono set can start together.
    std::multimap<std::int64_t, const ClipPlacement*> sounds_by_start;  // in picture frames
    std::map<std::int64_t, std::set<std::string>> sounds_of_take;
    // The longest sound in picture frames, which limits how far back the search for a running
    // sound has to go.
    std::int64_t longest = 0;
    for (const ClipPlacement& clip : layout.clips) {
      if (!clip.picture) {
        // Rounds down to whole seconds before converting, the same rule as in candidates_for, so
        // both tests agree on what overlaps.
        sounds_by_start.emplace(clip.start / clip.timebase * rate, &clip);
        sounds_of_take[clip.take].insert(clip.name);
        longest = std::max(longest, clip.duration / clip.timebase * rate);
      }
    }
    std::int64_t matched = 0;
    std::int64_t without = 0;
    for (const ClipPlacement& picture : layout.clips) {
      if (!picture.picture) {
        continue;
      }
      std::set<std::string> found;
      const std::int64_t p0 = picture.start;
      const std::int64_t p1 = p0 + picture.duration;
      // A sound that starts before p0 - longest has ended before the picture begins, and one after
      // p1 starts too late. With p0 at 1000 and a longest sound of 240, the walk begins at 760.
      for (auto it = sounds_by_start.lower_bound(p0 - longest);
           it != sounds_by_start.end() && it->first <= p1; ++it) {
        const std::int64_t s = it->first;
        const std::int64_t l = it->second->duration / it->second->timebase * rate;
        // Still needed inside the range, because a sound shorter than the longest one may be over
        // before the picture starts.
        if ((s <= p0 && p0 <= s + l) || (p0 <= s && s <= p1)) {
          found.insert(it->second->name);
        }
      }
      const auto own = sounds_of_take.find(picture.take);
      // A take without sound has no entry in the map, so its pictures must find nothing at all.
      // Sets are compared, so the order of the matches does not count here.
      EXPECT_EQ(found, own == sounds_of_take.end() ? std::set<std::string>{} : own->second)
          << picture.name;
      // The conditional picks one of the two counters itself, not a copy, so the increment reaches
      // it.
      ++(found.empty() ? without : matched);
    }
    // The generator's own totals have to agree with what the search found.
    EXPECT_EQ(matched, layout.summary.matched_pictures);
    EXPECT_EQ(without, layout.summary.pictures_without_sound);
    // Keeps the layouts useful: more than ten pictures with sound for each one without.
    EXPECT_GT(matched, without * 10);
  }
}

}  // namespace
