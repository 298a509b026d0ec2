/*
 * Builds the XML text of small xmeml projects in memory, so a test states only the fields it cares
 * about and the struct defaults fill in the rest. test_project turns each description into a clip
 * element through the detail helpers, gathers the clips by bin and wraps the bins in one document.
 * nested then edits such finished text, so it depends on the exact tags and line breaks that
 * test_project writes. Values go into the markup unescaped, so names and ids must hold no
 * characters that XML reserves.
 */
#pragma once
// Small projects written from a few lines of description, for the tests of the
// bin sync run: picture and sound clips in bins, each clip with its media file
// described in full, with the timecodes the test needs.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pairloom::testing {

// The id is the stem of the other ids: "P1" gives the clip item "P1 v", the camera sound items "P1
// a1", "P1 a2" and the file "P1 f". Two clips of one project must therefore not share an id.
struct TestPicture {
  std::string id;
  std::string name;
  std::string bin = "Picture";
  std::int64_t frame = 0;  // source timecode frame
  std::int64_t timebase = 25;
  bool ntsc = false;
  std::string displayformat = "NDF";
  std::int64_t duration = 100;
  std::string reel = "A001";
  int camera_tracks = 0;  // camera sound tracks
};

// There is no ntsc or displayformat to set: sound_clip writes FALSE and NDF whatever the timebase.
struct TestSound {
  std::string id;
  std::string name;
  std::string bin = "Sound";
  std::int64_t frame = 0;  // source (and sound) timecode frame
  std::int64_t timebase = 25;
  std::int64_t duration = 200;
  std::string reel = "SR01";
  int tracks = 2;
};

namespace detail {

inline std::string rate(std::int64_t timebase, bool ntsc) {
  return "<rate><ntsc>" + std::string(ntsc ? "TRUE" : "FALSE") + "</ntsc><timebase>" +
         std::to_string(timebase) + "</timebase></rate>";
}

// `source` becomes the text of the source element, which tells apart several timecodes of one
// file; sound_clip writes one "source" and one "sound".
inline std::string timecode(std::int64_t frame, std::int64_t timebase, bool ntsc,
                            const std::string& displayformat, const std::string& reel,
                            const std::string& source) {
  return "<timecode>" + rate(timebase, ntsc) + "<frame>" + std::to_string(frame) +
         "</frame><displayformat>" + displayformat + "</displayformat><source>" + source +
         "</source><reel><name>" + reel + "</name></reel></timecode>";
}

// Uses the whole length without trimming: a duration of 100 gives in 0, out 100, start 0, end 100.
inline std::string marks(std::int64_t duration) {
  const std::string d = std::to_string(duration);
  return "<in>0</in><out>" + d + "</out><start>0</start><end>" + d + "</end>";
}

inline std::string picture_clip(const TestPicture& p) {
  const std::string d = std::to_string(p.duration);
  // The clip itself has in and out of -1, while its clip item gets real marks over the full
  // duration. The file is described in full inside this video item, so it comes before the camera
  // sound items that refer to it by id alone.
  std::string clip = "<clip id=\"" + p.id + "\"><updatebehavior>add</updatebehavior><name>" +
                     p.name + "</name><duration>" + d + "</duration>" + rate(p.timebase, p.ntsc) +
                     "<in>-1</in><out>-1</out><masterclipid>" + p.id +
                     "</masterclipid><logginginfo><description/><scene>" + p.name +
                     " scene</scene><shottake>1</shottake><lognote>note</lognote><good/>"
                     "</logginginfo><comments><mastercomment1/><mastercomment2/>"
                     "<mastercomment3/><mastercomment4/></comments><media><video><track>"
                     "<clipitem id=\"" +
                     p.id + " v\"><name>" + p.name + "</name><duration>" + d + "</duration>" +
                     rate(p.timebase, p.ntsc) + marks(p.duration) + "<masterclipid>" + p.id +
                     "</masterclipid><file id=\"" + p.id + " f\"><name>" + p.name + "</name>" +
                     rate(p.timebase, p.ntsc) + "<duration>" + d + "</duration>" +
                     timecode(p.frame, p.timebase, p.ntsc, p.displayformat, p.reel, "source") +
                     "<media><video><samplecharacteristics><width>1920</width></"
                     "samplecharacteristics></video></media></file><sourcetrack><mediatype>"
                     "video</mediatype></sourcetrack><fielddominance>none</fielddominance>"
                     "</clipitem></track></video>";
  // Without camera tracks the audio element is left out altogether, not written empty.
  if (p.camera_tracks > 0) {
    clip += "<audio>";
    // Counts from 1 because the number is also written as the trackindex. Each item names the
    // picture's own file with an empty file element.
    for (int t = 1; t <= p.camera_tracks; ++t) {
      clip += "<track><clipitem id=\"" + p.id + " a" + std::to_string(t) + "\"><name>" + p.name +
              "</name>" + marks(p.duration) + "<file id=\"" + p.id +
              " f\"/><sourcetrack><mediatype>audio</mediatype><trackindex>" + std::to_string(t) +
              "</trackindex></sourcetrack></clipitem></track>";
    }
    clip += "</audio>";
  }
  return clip + "</media></clip>";
}

inline std::string sound_clip(const TestSound& s) {
  const std::string d = std::to_string(s.duration);
  std::string clip =
      "<clip id=\"" + s.id + "\"><updatebehavior>add</updatebehavior><name>" + s.name +
      "</name><duration>" + d + "</duration>" + rate(s.timebase, false) + "<masterclipid>" + s.id +
      "</masterclipid><logginginfo><description>tracks</description><scene>" + s.name +
      " scene</scene><shottake>1</shottake><lognote/><good/>"
      "</logginginfo><media><audio>";
  for (int t = 1; t <= s.tracks; ++t) {
    clip += "<track><clipitem id=\"" + s.id + " a" + std::to_string(t) + "\"><name>" + s.name +
            "</name><duration>" + d + "</duration>" + rate(s.timebase, false) + marks(s.duration) +
            "<masterclipid>" + s.id + "</masterclipid>";
    // Only the first track describes the file; later tracks repeat its id in an empty element.
    // With `tracks` at 0 the clip would have no file at all, so a usable sound needs at least one.
    if (t == 1) {
      // Both timecodes start at the same frame, so a test finds the sound at the same place
      // whether it chooses the source or the sound timecode.
      clip += "<file id=\"" + s.id + " f\"><name>" + s.name + "</name>" + rate(s.timebase, false) +
              "<duration>" + d + "</duration>" +
              timecode(s.frame, s.timebase, false, "NDF", s.reel, "source") +
              timecode(s.frame, s.timebase, false, "NDF", s.reel, "sound") +
              "<media><audio><samplecharacteristics><samplerate>48000</samplerate>"
              "</samplecharacteristics><channelcount>" +
              std::to_string(s.tracks) + "</channelcount><layout>stereo</layout></audio></media>" +
              "</file>";
    } else {
      clip += "<file id=\"" + s.id + " f\"/>";
    }
    clip += "<sourcetrack><mediatype>audio</mediatype><trackindex>" + std::to_string(t) +
            "</trackindex></sourcetrack></clipitem></track>";
  }
  return clip + "</audio></media></clip>";
}

}  // namespace detail

// A project of version 5 with the bins in the order their clips first appear
// (pictures first). Every bin has a uuid and an updatebehavior.
inline std::string test_project(const std::vector<TestPicture>& pictures,
                                const std::vector<TestSound>& sounds) {
  // The map sorts its keys by name, so the order of first appearance has to be kept separately.
  std::vector<std::string> order;
  std::map<std::string, std::string> clips_of_bin;
  const auto add = [&](const std::string& bin, const std::string& clip) {
    // This check must come before the += below, since operator[] creates the missing entry and the
    // bin would then never get into `order`.
    if (clips_of_bin.find(bin) == clips_of_bin.end()) {
      order.push_back(bin);
    }
    clips_of_bin[bin] += clip + "\n";
  };
  for (const TestPicture& p : pictures) {
    add(p.bin, detail::picture_clip(p));
  }
  for (const TestSound& s : sounds) {
    add(s.bin, detail::sound_clip(s));
  }
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n"
      "<xmeml version=\"5\">\n";
  int number = 0;
  for (const std::string& bin : order) {
    ++number;
    // Bins are numbered from 1 in document order, so the uuids are bin-1, bin-2 and so on,
    // whatever the bins are called.
    text += "<bin><uuid>bin-" + std::to_string(number) +
            "</uuid><updatebehavior>add</updatebehavior><name>" + bin + "</name><children>\n" +
            clips_of_bin[bin] + "</children></bin>\n";
  }
  return text + "</xmeml>\n";
}

// Puts the flat bin `name` of a test project into a bin `day`, as its bin
// "Picture": a day of shooting, for the rules and reasons that name days.
inline std::string nested(std::string project, const std::string& name, const std::string& day) {
  // Including the children tag makes this match a bin and not a clip of the same name, whose name
  // is followed by a duration.
  const std::string head = "<name>" + name + "</name><children>\n";
  const std::size_t at = project.find(head);
  // The nearest "<bin>" before the name opens this bin, and the first closing pair after it ends
  // it, which holds only while the bin has no bins inside. If the name is not found, `close` is
  // npos and the insert below throws std::out_of_range.
  const std::size_t open = project.rfind("<bin>", at);
  const std::size_t close = project.find("</children></bin>", at);
  // The edits run from the back of the text to the front, so that each leaves the offsets still to
  // be used, `at` and then `open`, valid.
  project.insert(close, "</children></bin>\n");
  project.replace(at, head.size(), "<name>Picture</name><children>\n");
  // The new outer bin takes the old bin name as its uuid, while the inner bin keeps its bin-N. The
  // two differ as long as the old name does not itself look like bin-N.
  project.insert(open, "<bin><uuid>" + name + "</uuid><updatebehavior>add</updatebehavior><name>" +
                           day + "</name><children>\n");
  return project;
}

}  // namespace pairloom::testing
