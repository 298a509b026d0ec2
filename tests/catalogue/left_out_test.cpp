// Clips the catalogue cannot take leave it with a report line, never silently:
// a clip without name, duration, rate or media, and a clip that lies inside
// another clip (which merging the outer clip would drop from under its
// record). The run goes on with the others.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/catalogue/catalogue_fixture.h"

namespace pairloom::testing {
namespace {

const std::string picture_clip_start = "<clip id=\"P1\">";
const std::string first_link = "<link><linkclipref>P1-v</linkclipref></link>";

// The two-track fixture with a copy of its picture clip inside that clip's
// first link (and a second copy inside a source channel), and clips that lack
// what a record needs, in the picture bin.
std::string defective_project() {
  const std::string fixture =
      read_text(std::filesystem::path(TANDREL_TEST_DATA_DIR) / "bins" / "two_track_sound.xml");
  const std::size_t start = fixture.find(picture_clip_start);
  const std::size_t end = fixture.find("</clip>", start) + std::string("</clip>").size();
  const std::string picture = fixture.substr(start, end - start);
  const std::string in_link = replaced(replaced(picture, "A001.mov", "Nested.mov"), "\"P1", "\"N1");
  const std::string in_channel =
      replaced(replaced(picture, "A001.mov", "Channel.mov"), "\"P1", "\"N2");
  std::string text = fixture;
  text.replace(text.find(first_link), first_link.size(),
               "<link><linkclipref>P1-v</linkclipref>" + in_link + "</link>");
  const std::string first_channel = "<sourcechannel>1</sourcechannel>";
  text.replace(text.find(first_channel), first_channel.size(),
               "<sourcechannel>1" + in_channel + "</sourcechannel>");
  const std::string lacking =
      "<clip id=\"no-duration\"><name>No Duration.mov</name>"
      "<rate><timebase>25</timebase></rate><media><video><track/></video></media></clip>\n"
      "<clip id=\"no-rate\"><name>No Rate.mov</name><duration>10</duration>"
      "<media><video><track/></video></media></clip>\n"
      "<clip id=\"no-name\"><duration>10</duration><media><video><track/></video></media></clip>\n"
      "<clip id=\"still\"><name>Title Card</name><duration>10</duration></clip>\n";
  text.insert(text.find(picture_clip_start), lacking);
  return text;
}

class LeftOut : public ScratchTest {};

TEST_F(LeftOut, EveryClipTheCatalogueCannotTakeGetsALineAndTheRunGoesOn) {
  SyncEngine engine;
  engine.gui_enabled = false;
  engine.parse_bins_xml(input("defective.xml", defective_project()).string());
  ASSERT_FALSE(engine.refusal) << engine.refusal->text;

  const std::vector<std::string> expected = {
      "\"No Duration.mov\" in bin \"Picture\" was left out: it has no duration",
      "\"No Rate.mov\" in bin \"Picture\" was left out: it has no rate",
      "\"no-name\" in bin \"Picture\" was left out: it has no name",
      "\"Title Card\" in bin \"Picture\" was left out: it has no media",
      "\"Channel.mov\" in bin \"Picture\" was left out: it lies inside another clip",
      "\"Nested.mov\" in bin \"Picture\" was left out: it lies inside another clip",
  };
  EXPECT_EQ(engine.left_out_report, expected);
  ASSERT_EQ(engine.bin_video_clips.size(), 1U);
  EXPECT_EQ(engine.bin_video_clips.front().name, "A001.mov");

  // Merging the outer clip drops the nested ones; nothing refers to them.
  engine.make_multiclips = true;
  engine.tandrel_bins();
  ASSERT_TRUE(engine.report);
  EXPECT_EQ(engine.report->fails, 0);
  EXPECT_NE(engine.report->message.find("Found audio for 1 clips\n6 clips were left out\n"),
            std::string::npos)
      << engine.report->message;
  std::string lines;
  for (const std::string& line : expected) {
    lines += line + "\n";
  }
  EXPECT_TRUE(engine.report->text.ends_with(lines + "\n")) << engine.report->text;
  ASSERT_TRUE(engine.new_xml);
  EXPECT_EQ(engine.new_xml->find("Nested.mov"), std::string::npos);
  EXPECT_NE(engine.new_xml->find("A001 Synced"), std::string::npos);
}

}  // namespace
}  // namespace pairloom::testing
