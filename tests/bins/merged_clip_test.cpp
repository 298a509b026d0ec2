// The merged clip: whole element trees for a two-track sound clip with camera
// sound dropped and kept, Premiere Pro style clips without marks, one-track
// layouts, links, names, bins marked once, and elements a clip lacks.
#include "engine/bins/merged_clip.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/host/sync_engine.h"

namespace pairloom::testing {
namespace {

using catalogue::ClipRecord;
using document::Node;

std::string data_path(const std::string& name) {
  return std::string(TANDREL_TEST_DATA_DIR) + "/bins/" + name;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Loads a project, matches its first picture clip and builds its merged clip
// in the working copy, as the bin sync run does.
class MergedProject {
 public:
  MergedProject(const std::string& file, bool keep_camera_sound, std::string lognotes = "video") {
    engine.gui_enabled = false;
    engine.lognotes_choice = std::move(lognotes);
    engine.parse_bins_xml(data_path(file));
    loaded_ = engine.xml && !engine.refusal && !engine.bin_video_clips.empty() && engine.xml_clone;
    if (!loaded_)
      return;
    loaded_before = engine.xml->serialize();
    ClipRecord& v = engine.bin_video_clips[0];
    clip = document::find_element_with_id(engine.xml_clone->node(), "clip", v.clip_id);
    if (!clip)
      return;
    std::int64_t camera_sound_count = v.number_of_audio_tracks;
    if (!keep_camera_sound) {
      clip->all_matches("./media/audio").remove();
      camera_sound_count = 0;
    }
    const auto outcome = engine.choose_audio(v, engine.find_audio_candidates(v));
    if (!outcome.record)
      return;
    sound = *outcome.record;
    sound_tracks_before = engine.bin_audio_clips[sound].track_nodes.serialize();
    const auto timing = engine.compute_sync_timing(v, engine.bin_audio_clips[sound]);
    if (!timing)
      return;
    engine.build_merged_clip(*clip, v, engine.bin_audio_clips[sound], *timing, camera_sound_count);
    built = true;
  }

  SyncEngine engine;
  std::optional<Node> clip;
  std::size_t sound = 0;
  std::string loaded_before;
  std::string sound_tracks_before;
  bool built = false;

 private:
  bool loaded_ = false;
};

// Every clip item id below the merged clip ends in the extra "5", and every
// link points at one of them.
void expect_links_resolve(const Node& clip) {
  std::set<std::string> ids;
  for (const Node& item : clip.select_all("clipitem")) {
    const auto id = item.attribute("id");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->back(), '5') << *id;
    ids.insert(*id);
  }
  for (const Node& ref : clip.select_all("link/linkclipref")) {
    EXPECT_EQ(ids.count(ref.text_content()), 1U) << ref.text_content();
  }
  for (const Node& master : clip.select_all("masterclipid")) {
    EXPECT_EQ(master.text_content(), *clip.attribute("id"));
  }
}

TEST(MergedClip, TwoTrackSoundWithCameraSoundDropped) {
  MergedProject p("two_track_sound.xml", false, "audio");
  ASSERT_TRUE(p.built);
  EXPECT_EQ(p.clip->serialize() + "\n",
            read_text(data_path("two_track_sound.camera_dropped.expected.xml")));
  expect_links_resolve(*p.clip);

  const ClipRecord& v = p.engine.bin_video_clips[0];
  EXPECT_EQ(v.synced_clip_id, "P15");
  EXPECT_EQ(v.new_name, "A001 Synced");
  EXPECT_EQ(v.sound_rollname, "SR001");
  EXPECT_EQ(v.merged_clip, p.clip);
  // The sound's own tracks and the loaded document are as they were.
  const ClipRecord& a = p.engine.bin_audio_clips[p.sound];
  EXPECT_FALSE(a.track_nodes_copy);
  EXPECT_EQ(a.track_nodes.serialize(), p.sound_tracks_before);
  EXPECT_EQ(p.engine.xml->serialize(), p.loaded_before);
  // The bins that hold the clip are marked; the sound's bin is not.
  const Node root = *p.engine.xml_clone->root();
  EXPECT_EQ(root.all_matches("bin/name").text_content(), "Day 1 Synced");
  EXPECT_EQ(root.all_matches("//bin[uuid='B-PIC']/name").text_content(), "Picture Synced");
  EXPECT_EQ(root.all_matches("//bin[uuid='B-SND']/name").text_content(), "Sound");
}

TEST(MergedClip, TwoTrackSoundWithCameraSoundKept) {
  MergedProject p("two_track_sound.xml", true);
  ASSERT_TRUE(p.built);
  EXPECT_EQ(p.clip->serialize() + "\n",
            read_text(data_path("two_track_sound.camera_kept.expected.xml")));
  expect_links_resolve(*p.clip);
  // Camera tracks first, then the synced tracks; every clip item carries the
  // full link set (one link per clip item).
  std::vector<std::string> track_items;
  for (const Node& item : p.clip->all_matches("media/audio/track/clipitem")) {
    track_items.push_back(*item.attribute("id"));
    EXPECT_EQ(item.all_matches("link").size(), 5U);
  }
  EXPECT_EQ(track_items, (std::vector<std::string>{"P1-a15", "P1-a25", "S1-a15", "S1-a25"}));
  EXPECT_EQ(p.engine.xml->serialize(), p.loaded_before);
}

TEST(MergedClip, PremiereClipsWithoutMarksAndAOneTrackSound) {
  MergedProject p("premiere_one_track.xml", false);
  ASSERT_TRUE(p.built);
  const Node& clip = *p.clip;
  expect_links_resolve(clip);
  EXPECT_EQ(*clip.attribute("id"), "masterclip-85");
  EXPECT_EQ(clip.attribute("frameBlend"), "FALSE");

  // The clip had no in and out: they follow its name.
  const auto clip_name = clip.child_element("name");
  ASSERT_TRUE(clip_name);
  EXPECT_EQ(clip_name->text_content(), "A001 Synced");
  EXPECT_EQ(clip.first_match("name/following-sibling::*[1]")->serialize(), "<in>10</in>");
  EXPECT_EQ(clip.first_match("name/following-sibling::*[2]")->serialize(), "<out>110</out>");

  // The picture clip item had no start and end, and no sourcetrack: its links
  // follow its file.
  const auto picture_item = clip.first_match("media/video/track/clipitem");
  ASSERT_TRUE(picture_item);
  EXPECT_EQ(picture_item->first_match("name/following-sibling::*[1]")->serialize(),
            "<start>10</start>");
  EXPECT_EQ(picture_item->first_match("name/following-sibling::*[2]")->serialize(),
            "<end>110</end>");
  EXPECT_EQ(picture_item->first_match("file/following-sibling::*[1]")->name(), "link");
  EXPECT_EQ(picture_item->all_matches("link/linkclipref").text_content(), "clipitem-15clipitem-25");

  // The sound clip item: the four marks after its name, then the master clip
  // and the offset; its file gets the layout "mono".
  const auto sound_item = clip.first_match("media/audio/track/clipitem");
  ASSERT_TRUE(sound_item);
  std::string order;
  for (const Node& child : sound_item->children()) {
    if (child.is_element())
      order += child.name() + " ";
  }
  EXPECT_EQ(order,
            "masterclipid name in out start end syncoffset rate file sourcetrack link link ");
  EXPECT_EQ(sound_item->child_element("in")->text_content(), "0");
  EXPECT_EQ(sound_item->child_element("out")->text_content(), "200");
  EXPECT_EQ(sound_item->child_element("syncoffset")->text_content(), "-10");
  EXPECT_EQ(sound_item->first_match("file/media/audio/layout")->text_content(), "mono");
  EXPECT_EQ(clip.first_match("media/audio/in")->text_content(), "10");
  EXPECT_EQ(clip.first_match("media/audio/out")->text_content(), "110");
  // Premiere Pro bins have no update behaviour: no " Synced".
  EXPECT_EQ(p.engine.xml_clone->root()->all_matches("bin/name").text_content(), "PictureSound");
}

// A small tree built by hand for the cases the catalogue never produces.
constexpr const char* kHandMade = R"(<xmeml>
<bin><updatebehavior>addifnotfound</updatebehavior><name>Outer</name><children>
<bin><updatebehavior>addifnotfound</updatebehavior><name>Inner</name><children>
<clip id="V1"><updatebehavior>addifnotfound</updatebehavior><name>V1.mov</name>
<media><video><track><clipitem id="v"><name>V1</name><file id="fv"/></clipitem></track></video></media></clip>
<clip id="V2"><updatebehavior>addifnotfound</updatebehavior><name>V2.mov</name></clip>
</children></bin>
</children></bin>
<clip id="S"><media><audio>
<track><clipitem id="s&amp;1"><name>S</name><in>1</in><out>2</out><start>0</start><end>2</end><syncoffset>7</syncoffset><file id="fs"/><sourcetrack/>
<link><linkclipref>s&amp;1</linkclipref><groupindex>1</groupindex></link></clipitem></track>
<track><clipitem id="s2"><file id="fs"/><sourcetrack/></clipitem></track>
<track/>
</audio></media></clip>
</xmeml>)";

TEST(MergedClip, ElementsTheClipLacksLeaveSingleEditsOut) {
  auto parsed = document::Document::parse(kHandMade);
  const Node clip = *document::find_element_with_id(parsed.document.node(), "clip", "V1");
  const Node sound_clip = *document::find_element_with_id(parsed.document.node(), "clip", "S");
  ClipRecord v;
  v.clip_id = "V1";
  v.name = "V1.mov";
  v.enclosing_bins = {"inner", "outer", "beyond the top"};
  ClipRecord a;
  a.name = "Take <1> & 2.wav";
  a.track_nodes = sound_clip.all_matches("media/audio/track");
  bins::SyncTiming t;
  t.syncoffset = 3;
  t.audio_start = 3;
  t.audio_end = 5;
  t.item_in = 0;
  t.item_out = 2;
  const std::string tracks_before = a.track_nodes.serialize();

  bins::build_merged_clip(clip, v, a, t, 0, {false, false, LogNotesSource::picture});
  // The name is text, never markup.
  EXPECT_EQ(clip.child_element("name")->text_content(), "Take <1> & 2");
  EXPECT_NE(clip.serialize().find("<name>Take &lt;1&gt; &amp; 2</name>"), std::string::npos);
  // The clip has no "duration", "s2" no "name" nor "end", the third track no
  // clip item: those edits are left out, the rest is done.
  EXPECT_FALSE(clip.child_element("duration"));
  const auto items = clip.all_matches("media/audio/track/clipitem");
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(*items[0].attribute("id"), "s&15");
  EXPECT_EQ(items[0].child_element("syncoffset")->text_content(), "3");
  EXPECT_FALSE(items[1].child_element("in"));
  EXPECT_FALSE(items[1].child_element("syncoffset"));  // no "end" to put it after
  // The group index list has one entry for two sound items: the second link
  // is written without one.
  EXPECT_EQ(items[1].all_matches("link[linkclipref='s25']/groupindex").size(), 0U);
  EXPECT_EQ(items[1].all_matches("link[linkclipref='s&15']/groupindex").text_content(), "1");
  EXPECT_EQ(a.track_nodes.serialize(), tracks_before);
  // Both bins marked, and the walk stopped at the top of the tree.
  EXPECT_EQ(parsed.document.all_matches("//bin/name").text_content(), "Outer SyncedInner Synced");

  // A second clip of the same bin: the bin names gain the suffix once.
  bins::mark_bins_synced(*document::find_element_with_id(parsed.document.node(), "clip", "V2"), 2);
  EXPECT_EQ(parsed.document.all_matches("//bin/name").text_content(), "Outer SyncedInner Synced");
  EXPECT_EQ(parsed.document.all_matches("//clip[@id='V2']/updatebehavior").text_content(), "add");
}

TEST(MergedClip, MarksOnlyAsManyBinsAsEnclose) {
  auto parsed = document::Document::parse(kHandMade);
  bins::mark_bins_synced(*document::find_element_with_id(parsed.document.node(), "clip", "V2"), 1);
  EXPECT_EQ(parsed.document.all_matches("//bin/name").text_content(), "OuterInner Synced");
}

TEST(MergedClip, LinkSetNodes) {
  auto parsed = document::Document::parse("<xmeml/>");
  const document::Node context = parsed.document.node();
  struct Case {
    bins::LinkSet ids;
    std::string markup;
  };
  const std::vector<Case> cases = {
      {{{"v"}, {"a1", "a2"}, {}},
       "\n<link>\n<linkclipref>v5</linkclipref>\n</link>\n"
       "<link>\n<linkclipref>a15</linkclipref>\n</link>\n"
       "<link>\n<linkclipref>a25</linkclipref>\n</link>\n"},
      // n items each linking to all n: item i takes the group index of its
      // link to itself, position i * n + i.
      {{{}, {"a1", "a2"}, {"1", "x", "y", "2"}},
       "\n<link>\n<linkclipref>a15</linkclipref>\n<groupindex>1</groupindex>\n</link>\n"
       "<link>\n<linkclipref>a25</linkclipref>\n<groupindex>2</groupindex>\n</link>\n"},
      // Too few group indexes: the links past the list have none. Values are
      // text; an empty one makes an empty element.
      {{{}, {"a&1", "a2"}, {"<1>"}},
       "\n<link>\n<linkclipref>a&amp;15</linkclipref>\n<groupindex>&lt;1&gt;</groupindex>\n"
       "</link>\n<link>\n<linkclipref>a25</linkclipref>\n</link>\n"},
      {{{}, {"a\r1"}, {""}},
       "\n<link>\n<linkclipref>a&#13;15</linkclipref>\n<groupindex/>\n</link>\n"},
  };
  for (const Case& c : cases) {
    const document::NodeList nodes = bins::link_set_nodes(context, c.ids);
    EXPECT_EQ(nodes.serialize(), c.markup);
    // Each call makes new, detached nodes.
    for (const document::Node& node : nodes)
      EXPECT_FALSE(node.parent());
    EXPECT_NE(bins::link_set_nodes(context, c.ids)[0], nodes[0]);
  }
}

TEST(MergedClip, Names) {
  ClipRecord v;
  v.name = "A001.mov";
  ClipRecord a;
  a.name = "0001.wav";
  EXPECT_EQ(bins::merged_clip_name(v, a, {true, true, LogNotesSource::picture}), "A001 Synced");
  EXPECT_EQ(bins::merged_clip_name(v, a, {false, false, LogNotesSource::picture}), "0001");
  v.name = "take.mov.2.mov";
  EXPECT_EQ(bins::merged_clip_name(v, a, {true, false, LogNotesSource::picture}), "take.mov.2");
}

}  // namespace
}  // namespace pairloom::testing
