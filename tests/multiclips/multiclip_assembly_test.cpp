// make_tandrel_multiclips over small hand-made working copies: merged-looking
// clip elements of several cameras, their picture records pointing at them and
// the media file records of their sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"
#include "tests/support/recording_host.h"

namespace pairloom {
namespace {

using catalogue::ClipRecord;
using catalogue::FileRecord;
using document::Node;
using Lines = std::vector<std::string>;

// One camera clip of the fixture. Its merged clip has the id NAME + "5", a
// picture clip item NAME + "-v5" and one sound clip item per sound file,
// NAME + "-a" + track + "5", all linked to each other.
struct Camera {
  std::string name;
  std::int64_t start = 0;  // source timecode, frames
  std::int64_t duration = 100;
  // The member with the smallest value becomes the base, the clip that the multiclip is built on.
  std::int64_t defaultangle = 0;
  bool merged = true;  // false: an unsynced clip, no merged clip
  // Each entry makes one sound track and serves as both the clip item's name and its file id. It
  // has to match the id of a FileRecord given to make_engine, or the sound counts as not
  // catalogued.
  std::vector<std::string> sound_files = {"snd1"};
  // Defects of the merged clip element.
  bool with_clip_id = true;
  // When false, only the id attributes go; the link references still name the ids that the items
  // would have had.
  bool with_item_ids = true;
  bool with_fielddominance = true;
  bool with_itemhistory = true;
  // When false, only the duration element goes; make_engine still puts the duration in the record,
  // so a test can tell which of the two a step reads.
  bool with_duration = true;
};

// Writes a merged clip whose in and out points (10/90, 3/83), syncoffset (-7) and ismasterclip
// (TRUE) differ from what a finished multiclip holds (-1, 0 and FALSE). A reset that was left out
// would therefore show in the tree test.
std::string merged_clip_markup(const Camera& c) {
  const std::string id = c.name + "5";
  // The returned text begins with a space, so that leaving the id out still gives a well-formed
  // tag.
  const auto item_id = [&](const std::string& item) {
    return c.with_item_ids ? " id=\"" + item + "\"" : std::string();
  };
  // Index 0 is the picture item and index t + 1 the item of sound file t. A001 with two sound
  // files gives "A001-v5", "A001-a15" and "A001-a25".
  std::vector<std::string> items = {c.name + "-v5"};
  for (std::size_t t = 0; t < c.sound_files.size(); ++t) {
    items.push_back(c.name + "-a" + std::to_string(t + 1) + "5");
  }
  // One block of links serves all the items, so each item also links to itself.
  std::string links;
  for (const std::string& item : items) {
    links += "<link><linkclipref>" + item + "</linkclipref></link>";
  }
  const std::string history =
      c.with_itemhistory ? "<itemhistory><uuid>u-" + c.name + "</uuid></itemhistory>" : "";
  std::string text = "<clip" + (c.with_clip_id ? " id=\"" + id + "\"" : std::string()) + ">";
  text += "<updatebehavior>add</updatebehavior><name>" + c.name + " Synced</name>";
  if (c.with_duration) {
    text += "<duration>" + std::to_string(c.duration) + "</duration>";
  }
  text += "<rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate><in>10</in><out>90</out>";
  text += "<masterclipid>" + id + "</masterclipid><ismasterclip>TRUE</ismasterclip>";
  text += "<defaultangle>" + std::to_string(c.defaultangle) + "</defaultangle>";
  text += "<media><video><track><clipitem" + item_id(items[0]) + "><name>" + c.name +
          "</name><in>10</in><out>90</out><start>0</start><end>80</end><masterclipid>" + id +
          "</masterclipid><file id=\"f-" + c.name + "\"/>";
  if (c.with_fielddominance) {
    text += "<fielddominance>none</fielddominance>";
  }
  text += history + links + "</clipitem></track></video><audio><in>10</in><out>90</out>";
  for (std::size_t t = 0; t < c.sound_files.size(); ++t) {
    text += "<track><clipitem" + item_id(items[t + 1]) + "><name>" + c.sound_files[t] +
            "</name><in>3</in><out>83</out><start>0</start><end>80</end><masterclipid>" + id +
            "</masterclipid><syncoffset>-7</syncoffset><file id=\"" + c.sound_files[t] +
            "\"/><sourcetrack><mediatype>audio</mediatype></sourcetrack>" + history + links +
            "</clipitem></track>";
  }
  text += "</audio></media></clip>";
  return text;
}

// Only the id and the source timecode are set; the other fields keep their defaults.
FileRecord sound_file(std::string id, std::int64_t source_frame) {
  FileRecord file;
  file.id = std::move(id);
  file.source_frame = source_frame;
  return file;
}

// A working copy holding the cameras' clips in one bin, and the engine with
// their records; sound files "snd1" (source timecode frame 1000) and "snd2"
// (frame 5000) unless the test gives others.
SyncEngine make_engine(const std::vector<Camera>& cameras,
                       const std::vector<FileRecord>& files = {sound_file("snd1", 1000),
                                                               sound_file("snd2", 5000)}) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\">\n"
      "<bin><name>Day 1 Synced</name><children>\n";
  for (const Camera& c : cameras) {
    // An unsynced clip has the bare camera name as its id, without the "5", and no media. It is
    // still written, so that the document holds one clip element per camera.
    text += c.merged ? merged_clip_markup(c)
                     : "<clip id=\"" + c.name + "\"><name>" + c.name + "</name></clip>";
    text += "\n";
  }
  text += "</children></bin>\n</xmeml>\n";

  SyncEngine engine;
  // With the window off, the engine runs in these tests without a host being set.
  engine.gui_enabled = false;
  engine.xml_clone = document::Document::parse(text).document;
  // Selects the source timecode, which is where the records below put each camera's start.
  engine.video_frame = catalogue::TimecodeField::source;
  engine.files_array = files;
  // The matches line up with the cameras by index, because the fixture writes one clip element per
  // camera, in order, and nests none in another. Markup with a clip inside a clip would shift
  // clips[i] to the wrong camera.
  const document::NodeList clips = engine.xml_clone->all_matches("//clip");
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const Camera& c = cameras[i];
    ClipRecord record;
    record.clip_id = c.name;
    // The record holds "A001" while the merged clip's own name is "A001 Synced". The reports
    // expect the plain name, which shows that they are made from the record.
    record.name = c.name;
    record.duration = c.duration;
    record.defaultangle = c.defaultangle;
    record.source_frame = c.start;
    record.source_timebase = 24;
    // Without a merged clip both fields stay unset, which marks the camera as unsynced.
    if (c.merged) {
      record.synced_clip_id = c.name + "5";
      record.merged_clip = clips[i];
    }
    // The order of the records matters: a multiclip's number is the position, counted from 1, of
    // the record that started its group.
    engine.bin_video_clips.push_back(record);
  }
  return engine;
}

// The clips of the last "Multiclips" bin.
std::vector<Node> multiclip_clips(const SyncEngine& engine) {
  // Each run appends a bin of its own, so the last one belongs to the latest run. Before the first
  // run this would find the fixture's "Day 1 Synced" bin, so call it only after
  // make_tandrel_multiclips.
  const auto children =
      engine.xml_clone->all_matches("/xmeml/bin").last()->first_match("./children");
  // Takes direct children only; the clips inside the angles are clip elements too and must not be
  // counted as multiclips.
  const document::NodeList clips = children->all_matches("./clip");
  return {clips.begin(), clips.end()};
}

Lines multiclip_ids(const SyncEngine& engine) {
  Lines ids;
  for (const Node& clip : multiclip_clips(engine)) {
    // A missing id becomes a visible entry, so it fails a comparison instead of shortening the
    // list.
    ids.push_back(clip.attribute("id").value_or("<none>"));
  }
  return ids;
}

Lines texts(const document::NodeList& nodes) {
  Lines out;
  for (const Node& node : nodes) {
    out.push_back(node.text_content());
  }
  return out;
}

Lines ids_of(const document::NodeList& nodes) {
  Lines out;
  for (const Node& node : nodes) {
    out.push_back(node.attribute("id").value_or("<none>"));
  }
  return out;
}

// The marks come in record order, so the position in an expected list is the position of the
// camera given to make_engine.
std::vector<bool> used_marks(const SyncEngine& engine) {
  std::vector<bool> marks;
  for (const ClipRecord& record : engine.bin_video_clips) {
    marks.push_back(record.used_in_multiclip);
  }
  return marks;
}

// The element tree below `node`, one line per element, indented by depth:
// its name, its id when it has one, and the text of elements without element
// children. Whitespace between elements is not part of it.
void outline(const Node& node, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.name();
  if (const auto id = node.attribute("id")) {
    out += " id=[" + *id + "]";
  }
  // Looks for element children first, because the text of a parent would contain the text of its
  // whole subtree. Such a parent gets a bare name line, and any text placed directly in it is left
  // out.
  bool has_elements = false;
  for (const Node& child : node.children()) {
    has_elements = has_elements || child.is_element();
  }
  // An empty element still prints its colon and a space, so expected lines such as
  // "targetprojectname: " need that trailing space.
  if (!has_elements) {
    out += ": " + node.text_content() + "\n";
    return;
  }
  out += "\n";
  for (const Node& child : node.children()) {
    if (child.is_element()) {
      outline(child, depth + 1, out);
    }
  }
}

std::string outline(const Node& node) {
  std::string out;
  outline(node, 0, out);
  return out;
}

TEST(MakeTandrelMulticlips, WithoutQualifyingClipsStillAddsImportOptionsAndAnEmptyBin) {
  // A merged clip alone in time, an unsynced camera beside a synced one, and
  // a clip whose sound file is not catalogued.
  SyncEngine engine =
      make_engine({Camera{.name = "A001", .start = 1000},
                   Camera{.name = "B001", .start = 5000, .merged = false},
                   Camera{.name = "C001", .start = 9000, .sound_files = {"missing"}},
                   Camera{.name = "D001", .start = 9010, .merged = false}});
  // A leftover report shows that a run clears the list even when it makes nothing.
  engine.multiclip_win_report = {"left from an earlier run"};
  engine.make_tandrel_multiclips();

  EXPECT_EQ(engine.multiclip_win_report, Lines{});
  // All four records are counted, whether or not they can form a group.
  EXPECT_EQ(engine.total_xml_elements, 4);
  EXPECT_EQ(used_marks(engine), (std::vector<bool>{false, false, false, false}));
  const Node xmeml = *engine.xml_clone->root();
  const document::NodeList top = xmeml.all_matches("./*");
  // Stops here on a wrong count, because top[1] and top[2] are read next. top[0] is the fixture's
  // own bin.
  ASSERT_EQ(top.size(), 3U);
  EXPECT_EQ(outline(top[1]),
            "importoptions\n"
            "  createnewproject: FALSE\n"
            "  targetprojectname: \n"
            "  defsequencepresetname: (auto)\n"
            "  filterreconnectmediafiles: TRUE\n"
            "  filterincludemarkers: TRUE\n"
            "  filterincludeeffects: TRUE\n"
            "  filterincludesequencesettings: FALSE\n"
            "  displaynonfatalerrors: FALSE\n"
            "  createfcpprojectatxmlfilepath: FALSE\n"
            "  deletethisxmlfileatimport: FALSE\n");
  EXPECT_EQ(outline(top[2]), "bin\n  name: Multiclips\n  children: \n");

  // Every call adds them again.
  engine.make_tandrel_multiclips();
  // Two runs give two importoptions elements; the third bin is the fixture's.
  EXPECT_EQ(xmeml.all_matches("./importoptions").size(), 2U);
  EXPECT_EQ(xmeml.all_matches("./bin").size(), 3U);
}

TEST(MakeTandrelMulticlips, TwoCamerasOnTheSameFrameMakeOneMulticlip) {
  SyncEngine engine =
      make_engine({Camera{.name = "A001", .start = 1000}, Camera{.name = "B001", .start = 1000}});
  engine.make_tandrel_multiclips();

  EXPECT_EQ(engine.multiclip_win_report,
            Lines{"Multiclip 1 contains the clip angles \"A001\" and \"B001\""});
  // The id is the base clip's id followed by " Multiclip" and the number: "A0015" and 1 give
  // "A0015 Multiclip1".
  EXPECT_EQ(multiclip_ids(engine), Lines{"A0015 Multiclip1"});
  EXPECT_EQ(used_marks(engine), (std::vector<bool>{true, true}));
  // The entries are indexes into bin_video_clips, counted from 0, unlike the multiclip numbers,
  // which count from 1.
  EXPECT_EQ(engine.multiclip_bin_merged_clips, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(engine.multiclip_angles_nodes.size(), 2U);

  // A second call finds every clip used: only the empty bin is added.
  engine.make_tandrel_multiclips();
  EXPECT_EQ(engine.multiclip_win_report, Lines{});
  EXPECT_EQ(multiclip_ids(engine), Lines{});
}

// A range runs from start to start + duration with both ends included. A covers 1000 to 1100, so a
// B starting at 1100 still overlaps and one starting at 1101 does not. At the other end, 950 + 50
// = 1000 touches A and 949 + 50 = 999 misses it.
TEST(MakeTandrelMulticlips, BothEndsOfARangeCount) {
  struct Case {
    const char* what;
    std::int64_t b_start;
    std::int64_t b_duration;
    bool overlaps;
  };
  const Case cases[] = {
      {"B starts on A's last frame", 1100, 50, true},
      {"B starts one frame after A's end", 1101, 50, false},
      {"B ends on A's first frame", 950, 50, true},
      {"B ends one frame before A starts", 949, 50, false},
      {"B lies inside A", 1020, 10, true},
      {"B covers A", 900, 400, true},
  };
  for (const Case& c : cases) {
    SyncEngine engine =
        make_engine({Camera{.name = "A001", .start = 1000, .duration = 100},
                     Camera{.name = "B001", .start = c.b_start, .duration = c.b_duration}});
    engine.make_tandrel_multiclips();
    EXPECT_EQ(engine.multiclip_win_report.size(), c.overlaps ? 1U : 0U) << c.what;
  }
}

// Numbers follow the position of the clip that starts the group, not a count of multiclips made. A
// is 1 and D is 4, since B was taken and C stands alone. H001 is 8th but has no merged clip to
// start a group with, so I001 starts it as number 9 and takes H001 in.
TEST(MakeTandrelMulticlips, MulticlipNumbersAreListPositionsWithGaps) {
  SyncEngine engine = make_engine({
      Camera{.name = "A001", .start = 0},
      Camera{.name = "B001", .start = 10},
      Camera{.name = "C001", .start = 10000},
      Camera{.name = "D001", .start = 20000},
      Camera{.name = "E001", .start = 20050},
      Camera{.name = "F001", .start = 30000},
      Camera{.name = "G001", .start = 40000},
      Camera{.name = "H001", .start = 50000, .merged = false},
      Camera{.name = "I001", .start = 50020},
  });
  engine.make_tandrel_multiclips();

  EXPECT_EQ(engine.multiclip_win_report,
            (Lines{"Multiclip 1 contains the clip angles \"A001\" and \"B001\"",
                   "Multiclip 4 contains the clip angles \"D001\" and \"E001\"",
                   "Multiclip 9 contains the clip angles \"H001\" and \"I001\""}));
  // H001 and I001 tie on defaultangle. The report lists H001 first by name, yet the multiclip is
  // built on I001, the clip that started the group.
  EXPECT_EQ(multiclip_ids(engine),
            (Lines{"A0015 Multiclip1", "D0015 Multiclip4", "I0015 Multiclip9"}));
  Lines names;
  Lines ids;
  for (const Node& clip : multiclip_clips(engine)) {
    const Node m = *clip.first_match("./media/video/track/clipitem/multiclip");
    names.push_back(m.first_match("./name")->text_content());
    ids.push_back(*m.attribute("id"));
  }
  EXPECT_EQ(names, (Lines{"Multiclip 1", "Multiclip 4", "Multiclip 9"}));
  // The multiclip element's id ends in a space and its name does not; the two must be compared
  // separately.
  EXPECT_EQ(ids, (Lines{"Multiclip 1 ", "Multiclip 4 ", "Multiclip 9 "}));
  // C001, F001 and G001 overlap nothing and stay free. H001 is marked although it has no merged
  // clip, because it was named as a member.
  EXPECT_EQ(used_marks(engine),
            (std::vector<bool>{true, true, false, true, true, false, false, true, true}));
}

// The ranges are A 1000 to 1100, B 1010 to 1110, C 1050 to 1150 and D 1120 to 1220. With two
// angles A takes B and is full, which leaves C to take D as number 3. With three, A takes B and C;
// D overlaps C but not A, so overlap is measured against the clip that starts the group, and D is
// left alone.
TEST(MakeTandrelMulticlips, AngleLimitWithThreeCameras) {
  struct Case {
    std::int64_t angles;
    Lines report;
  };
  const Lines two_angles = {"Multiclip 1 contains the clip angles \"A001\" and \"B001\"",
                            "Multiclip 3 contains the clip angles \"C001\" and \"D001\""};
  const Case cases[] = {
      {1, two_angles},  // below 2 counts as 2
      {2, two_angles},
      {3, {"Multiclip 1 contains the clip angles \"A001\" and \"B001\" and \"C001\""}},
  };
  for (const Case& c : cases) {
    SyncEngine engine =
        make_engine({Camera{.name = "A001", .start = 1000}, Camera{.name = "B001", .start = 1010},
                     Camera{.name = "C001", .start = 1050}, Camera{.name = "D001", .start = 1120}});
    // The limit counts the starting clip too: 2 means that clip and one more.
    engine.number_of_multiclip_angles = c.angles;
    engine.make_tandrel_multiclips();
    EXPECT_EQ(engine.multiclip_win_report, c.report) << c.angles << " angles";
  }
}

// A001 starts the group and gives it number 1, but B001 has the smaller defaultangle and becomes
// the base. The report, the new clip's id and the order of the angles all begin with B001.
TEST(MakeTandrelMulticlips, BaseIsTheMemberWithTheSmallestDefaultAngle) {
  SyncEngine engine = make_engine({Camera{.name = "A001", .start = 1000, .defaultangle = 2},
                                   Camera{.name = "B001", .start = 1000, .defaultangle = 1}});
  engine.make_tandrel_multiclips();

  EXPECT_EQ(engine.multiclip_win_report,
            Lines{"Multiclip 1 contains the clip angles \"B001\" and \"A001\""});
  ASSERT_EQ(multiclip_ids(engine), Lines{"B0015 Multiclip1"});
  const Node mc = multiclip_clips(engine).front();
  // Each copy adds its own digit to the ids: "6" on the clip items of the multiclip clip, "4" on
  // the clips inside the angles. Base and angle are copies of the same merged clip here, so
  // without the digits their ids would clash.
  EXPECT_EQ(mc.first_match("./media/video/track/clipitem")->attribute("id"), "B001-v56");
  EXPECT_EQ(ids_of(mc.all_matches("./media/video/track/clipitem/multiclip/angle/clip")),
            (Lines{"B00154", "A00154"}));
  // Inside the multiclip, masterclipid names the new clip, not the merged clip it was copied from.
  EXPECT_EQ(mc.first_match("./media/video/track/clipitem/multiclip/masterclipid")->text_content(),
            "B0015 Multiclip1");
}

TEST(MakeTandrelMulticlips, MembersEqualInBothKeysKeepCandidateOrder) {
  // Three clips of the same name and angle: v first, then its candidates in
  // list order (the one containing v's start before the one starting inside).
  std::vector<Camera> cameras = {Camera{.name = "CAM", .start = 1000},
                                 Camera{.name = "CAM", .start = 1050},
                                 Camera{.name = "CAM", .start = 950}};
  // "first" runs from 1000 to 1100. "third" runs from 950 to 1050 and contains 1000, so it comes
  // before "second", which starts inside at 1050, although "second" is earlier in the list.
  SyncEngine engine = make_engine(cameras);
  // Tell the three apart by their merged clips' ids.
  const Lines own_ids = {"first", "second", "third"};
  for (std::size_t i = 0; i < 3; ++i) {
    // merged_clip is a node of the working copy, so the new id is set in the document itself and
    // carried into the copies made from it. All three would otherwise share the id "CAM5".
    engine.bin_video_clips[i].merged_clip->set_attribute("id", own_ids[i]);
  }
  engine.number_of_multiclip_angles = 3;
  engine.make_tandrel_multiclips();

  ASSERT_EQ(multiclip_ids(engine), Lines{"first Multiclip1"});
  EXPECT_EQ(ids_of(multiclip_clips(engine).front().all_matches(
                "./media/video/track/clipitem/multiclip/angle/clip")),
            (Lines{"first4", "third4", "second4"}));
}

// B001 overlaps A001 and is not the base, so lacking a merged clip does not stop the group. It
// takes up a place among the three members but gives nothing to copy an angle from.
TEST(MakeTandrelMulticlips, MemberWithoutMergedClipIsNamedAndMarkedButHasNoAngle) {
  // The sound file of A's last track starts at 1010: A started 10 frames
  // before it, so its media delay is negative.
  SyncEngine engine =
      make_engine({Camera{.name = "A001", .start = 1000, .sound_files = {"snd2", "snd1"}},
                   Camera{.name = "B001", .start = 1005, .merged = false},
                   Camera{.name = "C001", .start = 1025}},
                  {sound_file("snd1", 1010), sound_file("snd2", 5000)});
  engine.number_of_multiclip_angles = 3;
  engine.make_tandrel_multiclips();

  EXPECT_EQ(engine.multiclip_win_report,
            Lines{"Multiclip 1 contains the clip angles \"A001\" and \"B001\" and \"C001\""});
  EXPECT_EQ(used_marks(engine), (std::vector<bool>{true, true, true}));
  const Node mc = multiclip_clips(engine).front();
  const document::NodeList angles =
      mc.all_matches("./media/video/track/clipitem/multiclip/angle/clip");
  EXPECT_EQ(ids_of(angles), (Lines{"A00154", "C00154"}));
  // Angle numbers count the angles, not the group members.
  EXPECT_EQ(angles[1].first_match("./media/video/track/clipitem")->attribute("id"), "C001-v542");
  // A delay is the camera's start minus the start of its sound: 1000 - 1010 = -10 for A and 1025 -
  // 1010 = 15 for C. Had A's first track been used, its delay would be 1000 - 5000 = -4000. The
  // other three values belong to the multiclip clip: -10 on its picture item and 0 on each of its
  // two sound items.
  EXPECT_EQ(texts(mc.all_matches(".//mediadelay")), (Lines{"-10", "15", "-10", "0", "0"}));
  EXPECT_EQ(mc.first_match("./media/video/track/clipitem/mediadelay")->text_content(), "-10");
}

// A001 can start the group, but the smaller defaultangle makes B001 its base, and B001 has nothing
// to copy. No report line is written and both records stay unmarked.
TEST(MakeTandrelMulticlips, BaseWithoutMergedClipSkipsTheGroup) {
  SyncEngine engine =
      make_engine({Camera{.name = "A001", .start = 1000, .defaultangle = 2},
                   Camera{.name = "B001", .start = 1000, .defaultangle = 1, .merged = false}});
  Lines trace_lines;
  {
    // The sink lives only for this block. It copies each line into a string, because a string_view
    // need not stay valid after the call.
    trace::ScopedSink sink([&](std::string_view line) { trace_lines.emplace_back(line); });
    engine.make_tandrel_multiclips();
  }
  EXPECT_EQ(engine.multiclip_win_report, Lines{});
  EXPECT_EQ(multiclip_ids(engine), Lines{});
  EXPECT_EQ(used_marks(engine), (std::vector<bool>{false, false}));
  EXPECT_NE(std::find(trace_lines.begin(), trace_lines.end(),
                      "multiclip 1: the base clip \"B001\" has no merged clip; the group is "
                      "skipped"),
            trace_lines.end());
}

// Merged clips that lack what a step edits. A base without an id or without a
// picture fielddominance cannot hold a multiclip: its group is left out, and
// the records stay free, so the next clip can form the group as its base.
// Otherwise only the one edit is left out.
TEST(MakeTandrelMulticlips, DefectiveMergedClipsNeverBreakTheRun) {
  struct Case {
    const char* what;
    bool b_defective;  // B001 has the same defect as A001
    Camera a;
    Lines ids;  // of the multiclip clips made
    // The mediadelay texts of the first multiclip clip in document order: those in its angles come
    // before its own.
    Lines delays;
    std::string end;  // of the multiclip clip's picture clip item
  };
  // Starts from a sound A001 and lets the given change take one thing away, so each row has a
  // single defect.
  const auto a_without = [](auto change) {
    Camera c{.name = "A001", .start = 1000, .duration = 100};
    change(c);
    return c;
  };
  const auto no_fielddominance = [](Camera& c) { c.with_fielddominance = false; };
  const auto no_clip_id = [](Camera& c) { c.with_clip_id = false; };
  const auto no_itemhistory = [](Camera& c) { c.with_itemhistory = false; };
  const auto no_item_ids = [](Camera& c) { c.with_item_ids = false; };
  const auto no_duration = [](Camera& c) { c.with_duration = false; };
  // In order: A001's angle (1000 - 1000 = 0), B001's angle (1020 - 1000 = 20), then the picture
  // and sound items of the multiclip clip. The third value is 0 also in the rows built on B001, so
  // the picture item takes the delay of the first angle, not that of the base.
  const Lines whole = {"0", "20", "0", "0"};
  // The end is the longest duration in the group, here B's 150. It comes from the duration
  // elements, not the records: when both clips lack the element, the fixture's 80 stays. Without
  // itemhistory in A001, its angle loses its delay and the multiclip clip keeps one of its two,
  // which leaves "20" and "0".
  const Case cases[] = {
      {"no fielddominance",
       false,
       a_without(no_fielddominance),
       {"B0015 Multiclip2"},
       whole,
       "150"},
      {"no fielddominance in either", true, a_without(no_fielddominance), {}, {}, ""},
      {"no clip id", false, a_without(no_clip_id), {"B0015 Multiclip2"}, whole, "150"},
      {"no clip id in either", true, a_without(no_clip_id), {}, {}, ""},
      {"no itemhistory",
       false,
       a_without(no_itemhistory),
       {"A0015 Multiclip1"},
       {"20", "0"},
       "150"},
      {"no itemhistory in either",
       true,
       a_without(no_itemhistory),
       {"A0015 Multiclip1"},
       {"0"},
       "150"},
      {"no clip item ids", false, a_without(no_item_ids), {"A0015 Multiclip1"}, whole, "150"},
      {"no duration", false, a_without(no_duration), {"A0015 Multiclip1"}, whole, "150"},
      {"no duration in either", true, a_without(no_duration), {"A0015 Multiclip1"}, whole, "80"},
  };
  for (const Case& c : cases) {
    // Copying A carries its defect over to B; otherwise B starts again from the defaults. Name,
    // start and duration are set afterwards, so that both kinds of B run from 1020 to 1170 and
    // overlap A.
    Camera b = c.a;
    if (!c.b_defective) {
      b = Camera{};
    }
    b.name = "B001";
    b.start = 1020;
    b.duration = 150;
    SyncEngine engine = make_engine({c.a, b});
    engine.make_tandrel_multiclips();
    EXPECT_EQ(multiclip_ids(engine), c.ids) << c.what;
    EXPECT_EQ(engine.multiclip_win_report.size(), c.ids.size()) << c.what;
    // The marks go together: both records are used when a multiclip was made, whichever clip is
    // its base, and both stay free when none was.
    EXPECT_EQ(used_marks(engine), (std::vector<bool>{!c.ids.empty(), !c.ids.empty()})) << c.what;
    // With no multiclip made the list is empty, and front() below needs at least one clip.
    if (c.ids.empty()) {
      continue;
    }
    const Node mc = multiclip_clips(engine).front();
    EXPECT_EQ(texts(mc.all_matches(".//mediadelay")), c.delays) << c.what;
    EXPECT_EQ(mc.first_match("./media/video/track/clipitem/end")->text_content(), c.end) << c.what;
  }
}

TEST(MakeTandrelMulticlips, ReportsProgressToTheHostAndTheObserver) {
  SyncEngine engine =
      make_engine({Camera{.name = "A001", .start = 1000}, Camera{.name = "B001", .start = 1000}});
  testing::RecordingHost host;
  testing::RecordingProgress observer;
  // Setting a host is not enough; it is called only while the window is on.
  engine.gui_enabled = true;
  engine.host = &host;
  engine.progress_observer = &observer;
  engine.make_tandrel_multiclips();

  // Each change is followed by its own progress_display. The count moves on for both clips,
  // although the first step already used B001 as a member: progress follows the records, not the
  // multiclips made.
  EXPECT_EQ(
      host.lines,
      (Lines{"progress_set_indeterminate 0", "progress_display", "progress_set_value 0",
             "progress_display", "progress_set_maximum 2", "progress_display",
             "progress_message Making Multiclips...", "progress_display", "progress_increment 1",
             "progress_display", "progress_message Making Multiclips... Clip 1 of 2\n",
             "progress_display", "progress_increment 1", "progress_display",
             "progress_message Making Multiclips... Clip 2 of 2\n", "progress_display"}));
  // The observer gets the text and the total in one call and has no display steps. The messages
  // for the single clips end in a newline, the opening one does not.
  const Lines observed = {"started Making Multiclips...|2", "advanced 1",
                          "message Making Multiclips... Clip 1 of 2\n", "advanced 1",
                          "message Making Multiclips... Clip 2 of 2\n"};
  EXPECT_EQ(observer.lines, observed);

  // Without a window the host hears nothing; the observer still does.
  SyncEngine quiet = make_engine({Camera{.name = "A001", .start = 1000}});
  testing::RecordingHost unused;
  testing::RecordingProgress seen;
  quiet.gui_enabled = false;
  quiet.host = &unused;
  quiet.progress_observer = &seen;
  quiet.make_tandrel_multiclips();
  EXPECT_EQ(unused.lines, Lines{});
  // One clip gives three lines: the start, one advance and one message.
  EXPECT_EQ(seen.lines.size(), 3U);
}

// One take of two cameras, checked element by element: A001 (angle 1, from
// frame 1000, 100 frames) and B001 (angle 2, from frame 1010, 120 frames),
// with sound from frame 995.
TEST(MakeTandrelMulticlips, TwoCameraTakeBuildsTheWholeMulticlipTree) {
  // With sound from 995 the expected delays are 1000 - 995 = 5 for A001 and 1010 - 995 = 15 for
  // B001. The durations differ on purpose: each clip keeps its own, while the clip items end at
  // 120, the longer of the two.
  SyncEngine engine =
      make_engine({Camera{.name = "A001", .start = 1000, .duration = 100, .defaultangle = 1},
                   Camera{.name = "B001", .start = 1010, .duration = 120, .defaultangle = 2}},
                  {sound_file("snd1", 995)});
  engine.make_tandrel_multiclips();
  ASSERT_EQ(engine.multiclip_win_report,
            Lines{"Multiclip 1 contains the clip angles \"A001\" and \"B001\""});

  // An angle: the camera's merged clip with "4" on its id, "4" and the angle
  // number on its clip items and link references, its defaultangle kept, its
  // media delay after the picture item's history, and the timing reset.
  const auto angle = [](const std::string& name, const std::string& n, int defaultangle,
                        const std::string& delay) {
    // Built from the item's own id, the copy's "4" and the angle number: for A001 as angle 1 the
    // picture item "A001-v5" becomes "A001-v541" and the sound item "A001-a15" becomes
    // "A001-a1541". The links below use the same two strings, so each angle links only within
    // itself.
    const std::string v = name + "-v54" + n;
    const std::string a = name + "-a154" + n;
    return "    angle\n"
           "      clip id=[" +
           name +
           "54]\n"
           "        updatebehavior: add\n"
           "        name: " +
           name +
           " Synced\n"
           "        duration: " +
           (name == "A001" ? "100" : "120") +
           "\n"
           "        rate\n"
           "          timebase: 24\n"
           "          ntsc: TRUE\n"
           "        in: -1\n"
           "        out: -1\n"
           "        masterclipid: " +
           name +
           "5\n"
           "        ismasterclip: FALSE\n"
           "        defaultangle: " +
           std::to_string(defaultangle) +
           "\n"
           "        media\n"
           "          video\n"
           "            track\n"
           "              clipitem id=[" +
           v +
           "]\n"
           "                name: " +
           name +
           "\n"
           "                in: -1\n"
           "                out: -1\n"
           "                start: 0\n"
           "                end: 120\n"
           "                masterclipid: " +
           name +
           "5\n"
           "                file id=[f-" +
           name +
           "]: \n"
           "                fielddominance: none\n"
           "                itemhistory\n"
           "                  uuid: u-" +
           name +
           "\n"
           "                mediadelay: " +
           delay +
           "\n"
           "                link\n"
           "                  linkclipref: " +
           v +
           "\n"
           "                link\n"
           "                  linkclipref: " +
           a +
           "\n"
           "          audio\n"
           "            in: -1\n"
           "            out: -1\n"
           "            track\n"
           "              clipitem id=[" +
           a +
           "]\n"
           "                name: snd1\n"
           "                in: -1\n"
           "                out: -1\n"
           "                start: 0\n"
           "                end: 120\n"
           "                masterclipid: " +
           name +
           "5\n"
           "                syncoffset: 0\n"
           "                file id=[snd1]: \n"
           "                sourcetrack\n"
           "                  mediatype: audio\n"
           "                itemhistory\n"
           "                  uuid: u-" +
           name +
           "\n"
           "                link\n"
           "                  linkclipref: " +
           v +
           "\n"
           "                link\n"
           "                  linkclipref: " +
           a + "\n";
  };
  // The clip is a copy of the base A001. It has no defaultangle, and its own masterclipid stays
  // "A0015", while the one inside the multiclip names the new clip. The picture item holds the
  // full multiclip; the sound item has only an empty multiclip element with the same id.
  const std::string expected =
      "clip id=[A0015 Multiclip1]\n"
      "  updatebehavior: add\n"
      "  name: A001 Synced\n"
      "  duration: 100\n"
      "  rate\n"
      "    timebase: 24\n"
      "    ntsc: TRUE\n"
      "  in: -1\n"
      "  out: -1\n"
      "  masterclipid: A0015\n"
      "  ismasterclip: FALSE\n"
      "  media\n"
      "    video\n"
      "      track\n"
      "        clipitem id=[A001-v56]\n"
      "          name: A001\n"
      "          in: -1\n"
      "          out: -1\n"
      "          start: 0\n"
      "          end: 120\n"
      "          masterclipid: A0015\n"
      "          file id=[f-A001]: \n"
      "          fielddominance: none\n"
      "          multiclip id=[Multiclip 1 ]\n"
      "            name: Multiclip 1\n"
      "            collapsed: FALSE\n"
      "            synctype: 1\n" +
      [&] {
        // The angles sit two levels deeper inside the multiclip clip.
        std::string angles = angle("A001", "1", 1, "5") + angle("B001", "2", 2, "15");
        // Adds 8 spaces to each line. That moves the angle element from 4 spaces to 12, its depth
        // of 6 below the clip at two spaces a level.
        std::string indented;
        std::size_t from = 0;
        while (from < angles.size()) {
          // Relies on the last line ending in a newline too. Without one, find would give npos, to
          // + 1 would wrap to 0 and the loop would start over without end.
          const std::size_t to = angles.find('\n', from);
          indented += "        " + angles.substr(from, to + 1 - from);
          from = to + 1;
        }
        return indented;
      }() +
      "            masterclipid: A0015 Multiclip1\n"
      "          mediadelay: 5\n"
      "          itemhistory\n"
      "            uuid: u-A001\n"
      "          link\n"
      "            linkclipref: A001-v56\n"
      "          link\n"
      "            linkclipref: A001-a156\n"
      "    audio\n"
      "      in: -1\n"
      "      out: -1\n"
      "      track\n"
      "        clipitem id=[A001-a156]\n"
      "          name: snd1\n"
      "          in: -1\n"
      "          out: -1\n"
      "          start: 0\n"
      "          end: 120\n"
      "          masterclipid: A0015\n"
      "          syncoffset: 0\n"
      "          file id=[snd1]: \n"
      "          sourcetrack\n"
      "            mediatype: audio\n"
      "          itemhistory\n"
      "            uuid: u-A001\n"
      "          mediadelay: 0\n"
      "          multiclip id=[Multiclip 1 ]: \n"
      "          link\n"
      "            linkclipref: A001-v56\n"
      "          link\n"
      "            linkclipref: A001-a156\n";
  // front() on the next line needs a clip to be there, so a wrong count ends the test first.
  ASSERT_EQ(multiclip_clips(engine).size(), 1U);
  EXPECT_EQ(outline(multiclip_clips(engine).front()), expected);

  // The merged clips themselves are untouched.
  EXPECT_EQ(engine.bin_video_clips[0].merged_clip->attribute("id"), "A0015");
  // The fixture's in point is still 10, while the copies above show -1; so the timing is reset on
  // copies, and a later run finds the merged clips as they were.
  EXPECT_EQ(engine.bin_video_clips[1].merged_clip->first_match("./in")->text_content(), "10");
}

}  // namespace
}  // namespace pairloom
