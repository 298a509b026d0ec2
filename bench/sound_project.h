#pragma once
// Interchange files over the generated sound media: one bin of picture clips
// (each camera file with its own sound) and one of sound clips, in one day's
// bin. Media are named under "/sound-media/SET/" and read through a media
// root, so a project reads the same wherever the build tree is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::bench {

struct ProjectClip {
  std::string file;  // the media file's name in its set
  std::int64_t timebase = 25;
  bool ntsc = false;
  std::int64_t duration = 0;             // frames
  std::optional<std::int64_t> timecode;  // the source timecode's frame; none: no timecode
};

inline std::string rate_xml(const ProjectClip& clip) {
  return "<rate><timebase>" + std::to_string(clip.timebase) + "</timebase><ntsc>" +
         (clip.ntsc ? "TRUE" : "FALSE") + "</ntsc></rate>";
}

inline std::string file_xml(const std::string& set, const ProjectClip& clip, const std::string& id,
                            bool picture) {
  std::string xml = "<file id=\"" + id + "\"><name>" + clip.file +
                    "</name><pathurl>file:///sound-media/" + set + "/" + clip.file + "</pathurl>" +
                    rate_xml(clip) + "<duration>" + std::to_string(clip.duration) + "</duration>";
  if (clip.timecode) {
    xml += "<timecode>" + rate_xml(clip) + "<frame>" + std::to_string(*clip.timecode) +
           "</frame><displayformat>NDF</displayformat><source>source</source></timecode>";
  }
  xml += "<media>";
  if (picture) {
    xml += "<video><duration>" + std::to_string(clip.duration) + "</duration></video>";
  }
  return xml + "<audio><channelcount>1</channelcount></audio></media></file>";
}

inline std::string item_xml(const std::string& id, const std::string& name, const ProjectClip& clip,
                            const std::string& file, const std::string& media_type) {
  const std::string length = std::to_string(clip.duration);
  return "<clipitem id=\"" + id + "\"><name>" + name + "</name><duration>" + length +
         "</duration>" + rate_xml(clip) + "<in>0</in><out>" + length +
         "</out><start>0</start><end>" + length + "</end><masterclipid>" + name +
         "</masterclipid>" + file + "<sourcetrack><mediatype>" + media_type +
         "</mediatype></sourcetrack></clipitem>";
}

inline std::string clip_xml(const std::string& set, const ProjectClip& clip, bool picture) {
  const std::string name = clip.file.substr(0, clip.file.find('.'));
  std::string xml = "<clip id=\"" + name + "\"><name>" + name + "</name><duration>" +
                    std::to_string(clip.duration) + "</duration>" + rate_xml(clip) +
                    "<in>-1</in><out>-1</out><masterclipid>" + name + "</masterclipid><media>";
  const std::string file_id = name + " file";
  if (picture) {
    xml += "<video><track>" +
           item_xml(name + " v", name, clip, file_xml(set, clip, file_id, true), "video") +
           "</track></video><audio><track>" +
           item_xml(name + " a", name, clip, "<file id=\"" + file_id + "\"/>", "audio") +
           "</track></audio>";
  } else {
    xml += "<audio><track>" +
           item_xml(name + " s", name, clip, file_xml(set, clip, file_id, false), "audio") +
           "</track></audio>";
  }
  return xml + "</media></clip>\n";
}

inline std::string bin_xml(const std::string& uuid, const std::string& name,
                           const std::string& children) {
  return "<bin><uuid>" + uuid + "</uuid><updatebehavior>add</updatebehavior><name>" + name +
         "</name><children>\n" + children + "</children></bin>\n";
}

// The project: `pictures` in "Day 1/Picture", `sounds` in "Day 1/Sound", their
// media under "/sound-media/SET/".
inline std::string sound_project(const std::string& set, const std::vector<ProjectClip>& pictures,
                                 const std::vector<ProjectClip>& sounds) {
  std::string picture_clips;
  for (const ProjectClip& clip : pictures) {
    picture_clips += clip_xml(set, clip, true);
  }
  std::string sound_clips;
  for (const ProjectClip& clip : sounds) {
    sound_clips += clip_xml(set, clip, false);
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
         "<project><name>Sound</name><children>\n" +
         bin_xml("day-1", "Day 1",
                 bin_xml("day-1-picture", "Picture", picture_clips) +
                     bin_xml("day-1-sound", "Sound", sound_clips)) +
         "</children></project>\n</xmeml>\n";
}

}  // namespace tandrel::bench
