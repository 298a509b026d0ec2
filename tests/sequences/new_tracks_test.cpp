// New tracks: one copy of a prototype per sound channel, clipitems kept only
// where their sound has the channel, the file described in full on track 1
// and, for a record of mono files, each mono file on its own track.
#include "engine/sequences/new_tracks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/id_index.h"
#include "engine/sequences/clipitem_sound.h"

namespace pairloom::sequences {
namespace {

struct Case {
  const char* name;
  std::int64_t tracks_per_prototype;     // multi_track_audio_tracks
  std::int64_t channels;                 // of the one sound clip
  bool mono_files;                       // the record stands for mono files
  std::vector<std::string> track_files;  // per new track added: the file's name, "" for a reference
};

TEST(NewTracks, OneTrackPerChannel) {
  const std::vector<Case> cases = {
      {"two channels on two tracks", 2, 2, false, {"poly.wav", ""}},
      {"two channels on four tracks", 4, 2, false, {"poly.wav", ""}},
      {"three mono files on three tracks", 3, 3, true, {"mono1.wav", "mono2.wav", "mono3.wav"}},
      {"no track per prototype", 0, 2, false, {}},
  };
  for (const Case& c : cases) {
    const document::Document media =
        document::Document::parse(
            "<x><file id=\"snd\"><name>poly.wav</name></file><file id=\"m1\"><name>mono1.wav</name>"
            "</file><file id=\"m2\"><name>mono2.wav</name></file><file id=\"m3\"><name>mono3.wav"
            "</name></file></x>")
            .document;
    const document::NodeList files = media.select_all("file");
    std::vector<catalogue::FileRecord> files_array(1);
    files_array[0].id = "snd";
    files_array[0].xml = c.mono_files ? files[1] : files[0];
    const catalogue::FileIndex file_index(files_array);

    const document::Document sequence =
        document::Document::parse(
            "<sequence><media><audio><out>-1</out><track><enabled>FALSE</enabled></track></audio>"
            "</media></sequence>")
            .document;
    ClipitemSound own;
    own.sound.file_id = "snd";
    own.sound.number_of_audio_tracks = c.channels;
    if (c.mono_files) {
      own.sound.files_xml = std::vector<document::Node>{files[1], files[2], files[3]};
    }
    const std::vector<std::optional<ClipitemSound>> sounds = {own, std::nullopt};
    const std::vector<std::int64_t> no_transitions;

    const document::Document prototype =
        document::Document::parse(
            "<track><clipitem id=\"A00100\"><name>A</name><file id=\"snd\"/><sourcetrack>"
            "<trackindex>1</trackindex></sourcetrack></clipitem><clipitem id=\"gone\"/></track>")
            .document;
    std::int64_t track_counter = 0;
    const auto audio = sequence.select_first("audio");
    NewTracksInput input{0, *audio, files_array, file_index, c.tracks_per_prototype, track_counter};
    OperationHost host;
    const std::string prototype_before = prototype.serialize();
    const NewTracksResult result =
        add_new_audio_tracks({*prototype.root(), sounds, no_transitions}, input, host);
    EXPECT_EQ(prototype.serialize(), prototype_before) << c.name;

    // A channel the sound lacks gets no track at all.
    const document::NodeList tracks = audio->select_all("track");
    ASSERT_EQ(tracks.size(), c.track_files.size() + 1) << c.name;
    EXPECT_EQ(result.tracks_added, static_cast<std::int64_t>(c.track_files.size())) << c.name;
    EXPECT_EQ(track_counter, static_cast<std::int64_t>(c.track_files.size())) << c.name;
    for (std::size_t n = 0; n < c.track_files.size(); ++n) {
      const document::NodeList clipitems = tracks[n].select_all("clipitem");
      const std::string label = std::string(c.name) + ", track " + std::to_string(n + 1);
      ASSERT_EQ(clipitems.size(), 1U) << label;
      EXPECT_EQ(clipitems[0].attribute("id"), "A00100" + std::to_string(n + 1)) << label;
      EXPECT_EQ(clipitems[0].select_first("sourcetrack/trackindex")->text_content(),
                std::to_string(n + 1))
          << label;
      const auto name = clipitems[0].select_first("file/name");
      EXPECT_EQ(name ? name->text_content() : "", c.track_files[n]) << label;
    }
    // The sequence's own track stays last.
    EXPECT_TRUE(tracks[tracks.size() - 1].select_first("enabled")) << c.name;
  }
}

}  // namespace
}  // namespace pairloom::sequences
