// The layers called directly, as the engine's top calls them: the catalogue
// steps, the timecode check and the bin sync run, each given what it reads and
// returning what it makes, with no SyncEngine in between.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/bins/bin_sync_run.h"
#include "engine/catalogue/bin_parsing.h"
#include "engine/catalogue/timecode_check.h"
#include "engine/document/load.h"
#include "tests/bins/bin_sync_test_project.h"

namespace pairloom::testing {
namespace {

// Counts what a layer asks of its host; asks nothing back.
class CountingHost : public OperationHost {
 public:
  // Answers true so that this host counts as watched, unlike the plain OperationHost used in the
  // later tests.
  [[nodiscard]] bool watched() const override { return true; }
  // The heading is copied into a string, because the view need not outlive the call. Headings and
  // maxima grow together: entry i of both belongs to the same start.
  void progress_start(std::string_view heading, std::int64_t maximum) override {
    headings.emplace_back(heading);
    maxima.push_back(maximum);
  }
  void progress_advance() override { ++steps; }
  void progress_message(std::string_view) override { ++messages; }

  std::vector<std::string> headings;
  std::vector<std::int64_t> maxima;
  std::int64_t steps = 0;
  std::int64_t messages = 0;
};

// Runs the steps in the order they feed each other: load, catalogue, timecode check, sync. Each
// ASSERT guards a value that a later step relies on.
TEST(Layers, CatalogueCheckAndSyncWithoutTheEngine) {
  const auto path = std::filesystem::path(TANDREL_SOURCE_DIR) / "examples/dailies/dailies.xml";
  document::LoadResult loaded = document::load_document_file(path, [] {});
  ASSERT_TRUE(loaded.loaded);
  document::Document& xml = loaded.loaded->document;

  // Comes before the lists and the deep copy are taken, so whatever it changes in the tree is in
  // the copy too.
  catalogue::import_only_when_missing(xml);
  const document::NodeList bins = xml.select_all("bin");
  const document::NodeList clips = xml.select_all("clip");
  const std::vector<catalogue::FileRecord> files =
      catalogue::catalogue_files(xml.select_all("file"));
  ASSERT_FALSE(catalogue::choose_sequence(xml));
  // The sync writes into this copy, which lets the end of the test compare it with the document as
  // loaded.
  document::Document copy = xml.deep_copy();
  const catalogue::BinIdentifiers identifiers(bins);

  CountingHost host;
  catalogue::BinClips catalogued =
      catalogue::catalogue_bin_clips(xml, clips, files, identifiers, bins.size(), host);
  // Cataloguing advances the progress two steps for each clip, not one.
  EXPECT_EQ(host.steps, 2 * static_cast<std::int64_t>(clips.size()));
  EXPECT_TRUE(catalogued.left_out_report.empty());

  const catalogue::TimecodeCheck check = catalogue::check_for_timecode(
      "xmeml", catalogued.pictures, catalogued.sounds,
      {catalogue::TimecodeField::source, catalogue::TimecodeField::source});
  ASSERT_FALSE(check.refusal);
  EXPECT_EQ(check.choice.picture, catalogue::TimecodeField::source);
  // Every picture has a usable source timecode, so the one clip that fails below does not fail for
  // want of a timecode.
  EXPECT_EQ(check.useable_video, catalogued.pictures.size());

  std::optional<bins::AudioStartIndex> index;
  // The members are filled by position, so the order here must follow the declaration of
  // BinSyncInput. The text "settings" is looked for later as an XML comment in the copy.
  bins::BinSyncInput input{
      copy, catalogued.pictures, catalogued.sounds, files, index, {}, {}, "settings", {}, {}};
  // The sync has to use the same timecode fields that the check settled on.
  input.options.timecodes = check.choice;
  input.options.camera_audio = CameraAudio::drop;
  input.options.make_multiclips = true;
  CountingHost sync_host;
  const bins::BinSyncResult result = bins::sync_bins(input, sync_host);

  // Six clips found and one not found; the failure count below is that one clip.
  EXPECT_EQ(result.report.message,
            "Found audio for 6 clips\nCreated 3 multiclips\nCould not find audio for 1 clips\n");
  EXPECT_EQ(result.report.fails, 1);
  ASSERT_TRUE(result.multiclips);
  EXPECT_EQ(result.multiclips->lines.size(), 3U);
  // A new host was passed to the sync, so these are its headings alone: one for matching, one for
  // the multiclips.
  EXPECT_EQ(sync_host.headings,
            (std::vector<std::string>{"Finding Audio for Video clips...", "Making Multiclips..."}));
  // The merged clips are in the copy; the loaded document is unchanged.
  EXPECT_NE(copy.serialize().find("<!--settings-->"), std::string::npos);
  // The same name is searched for in both documents: present in the copy, absent from the loaded
  // one.
  EXPECT_NE(copy.serialize().find("A001C001 Synced"), std::string::npos);
  EXPECT_EQ(xml.serialize().find("A001C001 Synced"), std::string::npos);
  for (const catalogue::ClipRecord& picture : catalogued.pictures) {
    // A picture that found no sound has no merged clip, so the handle is checked before it is
    // used.
    if (picture.merged_clip) {
      EXPECT_EQ(picture.merged_clip->name(), "clip");
    }
  }
}

// The plain OperationHost can be used as it is, and an empty project ends with a message instead
// of an error.
TEST(Layers, SilentHostRunsTheSyncWithoutAnyoneWatching) {
  document::ParsedDocument parsed = document::Document::parse("<xmeml version=\"5\"/>");
  std::vector<catalogue::ClipRecord> none;
  std::vector<catalogue::ClipRecord> sounds;
  std::optional<bins::AudioStartIndex> index;
  // Here the parsed document itself is the working copy. The settings text is written even with
  // nothing to sync, and its " a--b " has to come out as " a- -b ".
  bins::BinSyncInput input{parsed.document, none, sounds, {}, index, {}, {}, " a--b ", {}, {}};
  OperationHost silent;
  const bins::BinSyncResult result = bins::sync_bins(input, silent);
  EXPECT_EQ(result.report.message, "There are no picture clips to sync\n");
  // A comment cannot hold "--".
  EXPECT_NE(parsed.document.serialize().find("<!-- a- -b -->"), std::string::npos);
}

// Picture clips without the chosen timecode (none has aux 1) that sync by
// sound are still said to have had no timecode, but are no failure: neither
// counted in `fails` nor given a reason for not syncing.
TEST(Layers, ClipsPlacedBySoundAreNoFailures) {
  // S1 runs from frame 990 for the default 200 frames, so it covers P1, which runs from 1000 to
  // 1100, while P2 at 5000 lies far outside.
  document::ParsedDocument parsed =
      document::Document::parse(test_project({{.id = "P1", .name = "A001.mov", .frame = 1000},
                                              {.id = "P2", .name = "A002.mov", .frame = 5000}},
                                             {{.id = "S1", .name = "S1.wav", .frame = 990}}));
  document::Document& xml = parsed.document;
  const std::vector<catalogue::FileRecord> files =
      catalogue::catalogue_files(xml.select_all("file"));
  document::Document copy = xml.deep_copy();
  OperationHost silent;
  const document::NodeList bins = xml.select_all("bin");
  const catalogue::BinIdentifiers identifiers(bins);
  catalogue::BinClips catalogued = catalogue::catalogue_bin_clips(
      xml, xml.select_all("clip"), files, identifiers, bins.size(), silent);
  // The test clips carry no aux 1 timecode, so asking for it puts both pictures in the report.
  const catalogue::TimecodeCheck check = catalogue::check_for_timecode(
      "xmeml", catalogued.pictures, catalogued.sounds,
      {catalogue::TimecodeField::aux1, catalogue::TimecodeField::source});
  ASSERT_EQ(check.no_video_tc_report.size(), 2U);

  std::optional<bins::AudioStartIndex> index;
  bins::BinSyncInput input{copy,
                           catalogued.pictures,
                           catalogued.sounds,
                           files,
                           index,
                           check.no_video_tc_report,
                           {},
                           "settings",
                           {},
                           {}};
  input.options.timecodes = check.choice;
  input.by_sound.mode = bins::SoundSyncMode::after_timecode;
  // Takes the place of a real sound comparison, with a fixed answer for each picture name, so no
  // media files are needed.
  input.by_sound.match = [](const catalogue::ClipRecord& picture,
                            std::vector<catalogue::ClipRecord>&) {
    bins::SoundMatchResult found;
    if (picture.name == "A001.mov") {
      // Position 0 is S1, the only sound. The offset is its start less that of the picture: 990 -
      // 1000 = -10.
      found.sound = 0;
      found.syncoffset = -10;
      found.confidence = 0.9;
    } else {
      // `sound` is left unset here, and the reason says why nothing was matched.
      found.reason = "best match 0.10, below 0.50";
    }
    return found;
  };
  const bins::BinSyncResult result = bins::sync_bins(input, silent);
  // A001.mov is counted twice, once as having no timecode and once as having found audio.
  EXPECT_EQ(result.report.message,
            "2 clips had no timecode\nFound audio for 1 clips\nCould not find audio for 1 clips\n");
  EXPECT_EQ(result.report.fails, 2);
  // Keeps only the part from this heading on, since clips may be named earlier in the report.
  // Without the heading, find gives npos and substr throws, which fails the test.
  const std::string reasons =
      result.report.text.substr(result.report.text.find("Why clips were not synced:"));
  EXPECT_EQ(reasons.find("Clip A001.mov"), std::string::npos) << reasons;
  EXPECT_NE(reasons.find("Video Clip A002.mov in Bin Picture has no"), std::string::npos)
      << reasons;
}

}  // namespace
}  // namespace pairloom::testing
