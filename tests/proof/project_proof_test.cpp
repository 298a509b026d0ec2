// The check of written projects: projects tandrel wrote pass it, and each
// fault made in them by hand (a clip item's in or start moved by a frame, a
// dangling link, a merged clip given another clip's id, an out of -1) is
// found, in process (also through merged clips whose sound tracks are held as
// their markup) and by `tandrel check` (exit status 3). The run settings
// comment is read back as the check's defaults.
#include "engine/proof/project_proof.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/document/held_markup.h"
#include "engine/proof/proof_settings.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

const fs::path source_root = fs::path(TANDREL_SOURCE_DIR);

std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "the test's fixture has no " << from;
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The findings of the whole project, checked under its recorded settings.
proof::Findings findings_of(const std::string& text) {
  const document::ParsedDocument parsed = document::Document::parse(text);
  const proof::ProofSettings settings =
      proof::recorded_settings(parsed.document).value_or(proof::ProofSettings{});
  return proof::check_project(parsed.document, proof::find_proof_targets(parsed.document),
                              settings);
}

// The same, with each merged clip's synced sound tracks and each multiclip
// angle's media held as their markup, as a bin sync run holds them until its
// check.
proof::Findings findings_with_held_tracks(const std::string& text) {
  const document::ParsedDocument parsed = document::Document::parse(text);
  const proof::ProofSettings settings =
      proof::recorded_settings(parsed.document).value_or(proof::ProofSettings{});
  const proof::ProofTargets targets = proof::find_proof_targets(parsed.document);
  for (const document::Node& clip : targets.merged_clips) {
    for (const document::Node& track : clip.all_matches("media/audio/track[clipitem/syncoffset]")) {
      EXPECT_TRUE(document::hold_as_markup(document::NodeList({track})));
    }
  }
  for (const document::Node& clip : targets.multiclips) {
    for (const document::Node& media :
         clip.all_matches("media/video/track/clipitem/multiclip/angle/clip/media")) {
      EXPECT_TRUE(document::hold_as_markup(document::NodeList({media})));
    }
  }
  EXPECT_EQ(parsed.document.serialize(), document::Document::parse(text).document.serialize());
  return proof::check_project(parsed.document, targets, settings);
}

std::string all_lines(const proof::Findings& findings) {
  std::string lines;
  for (const proof::Finding& finding : findings) {
    lines += proof::finding_line(finding) + "\n";
  }
  return lines;
}

class WrittenProjects : public ScratchTest {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
  }

  // The project tandrel writes with `arguments` (INPUT -o OUTPUT added).
  std::string written(const std::string& command, const fs::path& input,
                      const std::string& extra = "") {
    const fs::path output = scratch_ / "written.xml";
    const ProgramRun run = run_tandrel(command + " -q " + shell_quoted(input.string()) + " -o " +
                                           shell_quoted(output.string()) + " " + extra,
                                       scratch_);
    EXPECT_EQ(run.status, 0) << run.err;
    return file_text(output);
  }

  ProgramRun check(const std::string& text, const std::string& extra = "") {
    const fs::path path = input("to_check.xml", text);
    return run_tandrel("check " + shell_quoted(path.string()) + " " + extra, scratch_);
  }
};

TEST_F(WrittenProjects, WhatTandrelWritesHolds) {
  const std::string dailies =
      written("bins", source_root / "examples/dailies/dailies.xml", "--multiclips 4");
  const std::string sequence =
      written("sequence", source_root / "examples/cut_sequence/cut_sequence.xml");
  for (const std::string* text : {&dailies, &sequence}) {
    EXPECT_EQ(all_lines(findings_of(*text)), "");
    const ProgramRun run = check(*text);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("All holds."), std::string::npos) << run.out;
  }
  const document::ParsedDocument parsed = document::Document::parse(dailies);
  const proof::ProofTargets targets = proof::find_proof_targets(parsed.document);
  EXPECT_EQ(targets.merged_clips.size(), 6U);
  EXPECT_EQ(targets.multiclips.size(), 3U);
  const document::ParsedDocument cut = document::Document::parse(sequence);
  ASSERT_EQ(proof::find_proof_targets(cut.document).sequences.size(), 1U);
  EXPECT_EQ(proof::find_proof_targets(cut.document).sequences[0].new_tracks, 2U);
}

// Every golden run's output and every corpus file (projects other programs
// wrote, with nothing synced in them) holds; the outputs have something to
// check.
TEST_F(WrittenProjects, GoldenOutputsAndTheCorpusHold) {
  std::vector<fs::path> projects;
  for (const auto& entry : fs::recursive_directory_iterator(source_root / "tests/golden")) {
    if (entry.path().extension() == ".xml" && entry.path().parent_path().filename() == "expected") {
      projects.push_back(entry.path());
    }
  }
  ASSERT_GE(projects.size(), 4U);
  const std::size_t golden_outputs = projects.size();
  for (const auto& entry : fs::directory_iterator(fs::path(TANDREL_TEST_DATA_DIR) / "corpus")) {
    if (entry.path().extension() == ".xml") {
      projects.push_back(entry.path());
    }
  }
  for (std::size_t i = 0; i < projects.size(); ++i) {
    const fs::path& project = projects[i];
    const ProgramRun run = run_tandrel("check " + shell_quoted(project.string()), scratch_);
    EXPECT_EQ(run.status, 0) << project << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find("All holds."), std::string::npos) << project;
    if (i < golden_outputs) {
      // Each golden output holds what its run made: merged clips or a synced
      // sequence.
      EXPECT_EQ(run.out.find("Checked 0 merged clips, 0 multiclips and 0 synced"),
                std::string::npos)
          << project;
    }
  }
}

// The options override what the project records: the same project checked
// with an offset it was not synced with does not hold.
TEST_F(WrittenProjects, OptionsOverrideTheRecordedSettings) {
  const std::string dailies = written("bins", source_root / "examples/dailies/dailies.xml");
  const ProgramRun slipped = check(dailies, "--offset 3");
  EXPECT_EQ(slipped.status, 3);
  // 72 frames early at 24 fps; 3 sound frames at 30 fps are 2.4 picture frames.
  EXPECT_NE(slipped.out.find("clipitem \"12-1 35\" of clip \"A001C0015\": syncoffset: expected "
                             "-70, found -72"),
            std::string::npos)
      << slipped.out;
  EXPECT_EQ(check(dailies, "--offset 0 --video-tc source --audio-tc source").status, 0);
}

// A gap the input brought (a sound clip item refers to a file it describes
// nowhere) is not the run's fault: the run keeps its project; a later check
// of that project lists it.
TEST_F(WrittenProjects, TheInputsOwnGapsDoNotStopTheRun) {
  std::string input_text = file_text(source_root / "examples/dailies/dailies.xml");
  const std::string reference = "<file id=\"12-1 2\"/>";
  ASSERT_NE(input_text.find(reference), std::string::npos);
  input_text.replace(input_text.find(reference), reference.size(), "<file id=\"12-1 9\"/>");
  const std::string synced = written("bins", input("gap.xml", input_text));
  const ProgramRun run = check(synced);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.out.find("file \"12-1 9\": expected a full description in the project, found none"),
            std::string::npos)
      << run.out;
}

struct Breakage {
  const char* name;
  bool sequence;     // made in the synced sequence, else in the synced bins
  const char* from;  // the text changed (its first occurrence)
  const char* to;
  const char* element;  // the finding's element
  const char* what;     // and what it says of it
};

TEST_F(WrittenProjects, FaultsMadeByHandAreFound) {
  const std::string dailies = written("bins", source_root / "examples/dailies/dailies.xml");
  const std::string sequence =
      written("sequence", source_root / "examples/cut_sequence/cut_sequence.xml");

  // The merged clip A001C0015: picture 10:14:05:08 at 24 fps (frame 884288),
  // sound 12-1.wav 10:14:02:10 at 30 fps (1105270, 884216 in picture frames):
  // the sound starts 72 frames before the picture, at start 0 against 72.
  // The first new clipitem of the synced cut replaces the camera cut
  // "cut-1-a1" (A001C001, 06:00:02:07 at 24 fps, frame 518455; in 994 at
  // start 0) with 1-1.wav (06:00:02:00 at 30 fps, frame 648060, 518448 in
  // picture frames): sync offset -7, so its in is 994 + 7 = 1001.
  const std::vector<Breakage> breakages{
      {"a new clipitem's in moved by a frame", true, "<in>1001</in>\n\t\t\t\t\t\t\t<out>2989</out>",
       "<in>1002</in>\n\t\t\t\t\t\t\t<out>2990</out>", "clipitem \"1-1001\" of sequence",
       "in (sound at the timecode of camera clipitem \"cut-1-a1\"): expected 1001, found 1002"},
      {"sound start moved by a frame", false,
       "<start>0</start>\n\t\t\t\t\t\t\t\t\t\t\t<end>1882</end>",
       "<start>1</start>\n\t\t\t\t\t\t\t\t\t\t\t<end>1882</end>",
       "clipitem \"12-1 35\" of clip \"A001C0015\"",
       "sound start - picture start (picture frames): expected -72, found -71"},
      {"a dangling link", false, "<linkclipref>12-1 45</linkclipref>",
       "<linkclipref>12-1 47</linkclipref>", "clipitem \"A001C001 35\"", "link"},
      {"a merged clip given another clip's id", false, "<clip id=\"A001C0025\">",
       "<clip id=\"12-1\">", "clip \"12-1\"", "clips with this id: expected 1, found 2"},
      {"an out of -1", false, "<in>0</in>\n\t\t\t\t\t\t\t\t\t\t\t<out>2352</out>",
       "<in>0</in>\n\t\t\t\t\t\t\t\t\t\t\t<out>-1</out>",
       "clipitem \"12-1 35\" of clip \"A001C0015\"", "in and out"},
  };
  for (const Breakage& breakage : breakages) {
    SCOPED_TRACE(breakage.name);
    const std::string broken =
        replaced_once(breakage.sequence ? sequence : dailies, breakage.from, breakage.to);
    const std::string lines = all_lines(findings_of(broken));
    if (!breakage.sequence) {
      EXPECT_EQ(all_lines(findings_with_held_tracks(broken)), lines);
    }
    EXPECT_NE(lines.find(breakage.element), std::string::npos) << lines;
    EXPECT_NE(lines.find(breakage.what), std::string::npos) << lines;
    const ProgramRun run = check(broken);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.out.find(breakage.what), std::string::npos) << run.out;
  }
}

// In multiclips: a link of the multiclip clip's own that names no clip item of
// its, a timing reset missed inside an angle and a file inside an angle that
// the project describes nowhere; also with the angles held as their markup.
TEST_F(WrittenProjects, FaultsMadeByHandInMulticlipsAreFound) {
  const std::string dailies =
      written("bins", source_root / "examples/dailies/dailies.xml", "--multiclips 4");
  const std::string multiclip = "multiclip clip \"A001C0015 Multiclip1\"";
  const std::vector<Breakage> breakages{
      {"a dangling link of the multiclip clip", false, "<linkclipref>A001C001 356</linkclipref>",
       "<linkclipref>A001C001 357</linkclipref>", "clipitem \"A001C001 356\" of multiclip clip",
       "\"A001C001 357\", which names none"},
      {"a sync offset left inside an angle", false, "<end>1882</end><syncoffset>0</syncoffset>",
       "<end>1882</end><syncoffset>5</syncoffset>", multiclip.c_str(),
       "syncoffset: expected 0, found 5"},
      {"a file inside the second angle described nowhere", false,
       "<end>1882</end>\n\t\t\t\t\t\t\t\t\t\t\t<masterclipid>B001C0015</masterclipid>\n"
       "\t\t\t\t\t\t\t\t\t\t\t<file id=\"B001C001 2\"/>",
       "<end>1882</end>\n\t\t\t\t\t\t\t\t\t\t\t<masterclipid>B001C0015</masterclipid>\n"
       "\t\t\t\t\t\t\t\t\t\t\t<file id=\"B001C001 9\"/>",
       multiclip.c_str(), "file \"B001C001 9\": expected a full description in the project"},
  };
  for (const Breakage& breakage : breakages) {
    SCOPED_TRACE(breakage.name);
    const std::string broken = replaced_once(dailies, breakage.from, breakage.to);
    const std::string lines = all_lines(findings_of(broken));
    EXPECT_EQ(all_lines(findings_with_held_tracks(broken)), lines);
    EXPECT_NE(lines.find(breakage.element), std::string::npos) << lines;
    EXPECT_NE(lines.find(breakage.what), std::string::npos) << lines;
  }
}

// A dangling link inside a multiclip's angle is found and named by its angle,
// also when the angles are held as their markup.
TEST_F(WrittenProjects, FaultsInsideAnglesAreFound) {
  const std::string dailies =
      written("bins", source_root / "examples/dailies/dailies.xml", "--multiclips 4");
  struct InAngle {
    const char* from;
    const char* to;
    const char* angle;
  };
  for (const InAngle& fault :
       {InAngle{"<linkclipref>A001C001 3541</linkclipref>",
                "<linkclipref>A001C001 3549</linkclipref>", "angle 1 (clip \"A001C00154\") of"},
        InAngle{"<linkclipref>B001C001 3542</linkclipref>",
                "<linkclipref>B001C001 3549</linkclipref>", "angle 2 (clip \"B001C00154\") of"}}) {
    SCOPED_TRACE(fault.angle);
    const std::string broken = replaced_once(dailies, fault.from, fault.to);
    const std::string lines = all_lines(findings_of(broken));
    EXPECT_NE(lines.find(std::string(fault.angle) + " multiclip clip"), std::string::npos) << lines;
    EXPECT_EQ(all_lines(findings_with_held_tracks(broken)), lines);
  }
}

TEST(RunSettingsComment, IsWrittenAndReadBack) {
  const proof::ProofSettings settings{
      catalogue::TimecodeField::aux1, catalogue::TimecodeField::sound, -3, {}, {}, {}};
  const std::string text = proof::run_settings_text(proof::RunKind::bins, settings);
  EXPECT_EQ(text, " tandrel-settings run=bins video-tc=aux1 audio-tc=sound offset=-3 ");
  const std::optional<proof::ProofSettings> read = proof::settings_of_comment(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->picture, catalogue::TimecodeField::aux1);
  EXPECT_EQ(read->sound, catalogue::TimecodeField::sound);
  EXPECT_EQ(read->offset, -3);

  // Unknown keys and bad values keep the defaults; other comments are not it.
  const std::optional<proof::ProofSettings> odd =
      proof::settings_of_comment(" tandrel-settings later=1 video-tc=sound offset=2x ");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->picture, catalogue::TimecodeField::source);
  EXPECT_EQ(odd->offset, 0);
  EXPECT_FALSE(proof::settings_of_comment(" Video Source TC, Audio Source TC "));

  // The last of several comments counts.
  const document::ParsedDocument parsed = document::Document::parse(
      "<xmeml><!-- tandrel-settings offset=1 --><!-- tandrel-settings offset=4 --></xmeml>");
  ASSERT_TRUE(proof::recorded_settings(parsed.document));
  EXPECT_EQ(proof::recorded_settings(parsed.document)->offset, 4);
}

// A clip placed by sound is recorded by its id, whatever characters the id
// holds, and read back with the run's settings.
TEST(SoundOffsetComment, IsWrittenAndReadBackForAnyId) {
  for (const std::string id : {"cam_speech_255", "A001 C002 5", "a--b%20c", "tab\there"}) {
    SCOPED_TRACE(id);
    const std::string text = proof::sound_offset_text({id, -187, 0.964});
    EXPECT_EQ(text.find("--"), std::string::npos);
    const std::optional<proof::SoundOffsetRecord> read = proof::sound_offset_of_comment(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->clip_id, id);
    EXPECT_EQ(read->offset, -187);
    EXPECT_NEAR(read->confidence, 0.96, 1e-9);
  }
  EXPECT_EQ(proof::sound_offset_text({"A 1", 75, 0.5}),
            " tandrel-by-sound offset=75 confidence=0.50 clip=A%201 ");
  EXPECT_FALSE(proof::sound_offset_of_comment(" tandrel-by-sound offset=x clip=A "));
  EXPECT_FALSE(proof::sound_offset_of_comment(" tandrel-by-sound offset=3 clip=A%2 "));
  EXPECT_FALSE(proof::sound_offset_of_comment(" tandrel-settings offset=3 "));

  const document::ParsedDocument parsed = document::Document::parse(
      "<xmeml><!-- tandrel-settings offset=1 -->"
      "<!-- tandrel-by-sound offset=-12 confidence=0.91 clip=A%201 --></xmeml>");
  const std::optional<proof::ProofSettings> recorded = proof::recorded_settings(parsed.document);
  ASSERT_TRUE(recorded);
  ASSERT_EQ(recorded->sound_offsets.count("A 1"), 1u);
  EXPECT_EQ(recorded->sound_offsets.at("A 1"), -12);
}

}  // namespace
}  // namespace pairloom::testing
