/*
 * Builds small xmeml projects as text and compares the project a run wrote with the same
 * description. A test fills a Project, gives project_text to the engine, then hands the resulting
 * document, the same Project and the Placement used to check_synced_sequence or check_synced_bins.
 * Both look media up by file id, turn timecodes into seconds and return one text per problem, so
 * an empty list means nothing was found wrong. They add to the caller's checked counter, which
 * shows whether anything was compared at all. The check_detail helpers write the XML in the first
 * half and read it back in the second.
 */
#pragma once
// Small projects written for the tests of syncing to the frame, and an
// independent check of what a run wrote: for every new clipitem of a synced
// sequence, every merged clip and every multiclip angle, the sound's
// timecode at the picture's first frame must equal the picture's timecode
// there within half a picture frame, and the marks must be sane. The check
// works from the test's own description of the media (never from the
// engine's records), in seconds.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::testing {

// A media file: a camera file (with camera sound) or a sound file.
struct Media {
  // Ties the description to the output: it is written as the file element's id, and the checks
  // find the media again by it. A sound must not share an id with a camera, or camera sound would
  // be taken for that sound.
  std::string id;
  std::string name;
  std::int64_t timebase = 25;
  // Written to the XML only. The checks divide by timebase alone, so their seconds are nominal
  // ones for picture and sound alike.
  bool ntsc = false;
  std::int64_t frame = 0;  // source timecode
  std::int64_t duration = 0;
  // Sets how many tracks sound_clip writes; the file element states a channel count of 2 whatever
  // this is.
  int channels = 2;  // sound clips: tracks of the clip
  // When empty, no aux1 timecode is written, and frame_of_timecode gives -1 for the file if the
  // placement asks for aux 1.
  std::optional<std::int64_t> aux1_frame;
  std::int64_t height = 0;  // pictures: written when above 0
};

// One element of a camera audio track: a clipitem playing `file`, or a
// transition (`file` empty) from `start` to `end`.
struct Item {
  std::string file;
  // in and out count frames of the camera file, start and end frames of the sequence. Beside a
  // transition, start or end may be -1, and span_at then takes the place from the transition.
  std::int64_t in = 0;
  std::int64_t out = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
};
// The empty file name is what makes camera_track write a transitionitem in place of a clipitem.
[[nodiscard]] inline Item transition(std::int64_t start, std::int64_t end) {
  return Item{"", 0, 0, start, end};
}

struct Project {
  std::vector<Media> cameras;
  std::vector<Media> sounds;
  std::int64_t sequence_timebase = 25;
  bool sequence_ntsc = false;
  // Also the limit for the check: a new clipitem that ends after this frame is reported.
  std::int64_t sequence_duration = 0;
  // Camera audio tracks A1, A2, ... of the sequence; empty: no sequence.
  std::vector<std::vector<Item>> camera_tracks;
};

// Which timecode the run matched on, and its offset in sound frames.
struct Placement {
  bool aux1 = false;  // aux 1 timecode for picture and sound, else source
  // Added to the sound's timecode before dividing by the sound's timebase: 25 at timebase 25 makes
  // the sound count as one second later.
  std::int64_t offset = 0;
};

namespace check_detail {

inline std::string rate(std::int64_t timebase, bool ntsc) {
  return "<rate><timebase>" + std::to_string(timebase) + "</timebase><ntsc>" +
         (ntsc ? "TRUE" : "FALSE") + "</ntsc></rate>";
}

// The source timecode comes first and aux1 second, both at the media's own rate. A reader tells
// them apart by the source element.
inline std::string timecodes(const Media& m) {
  std::string text = "<timecode>" + rate(m.timebase, m.ntsc) + "<frame>" + std::to_string(m.frame) +
                     "</frame><displayformat>NDF</displayformat>" +
                     "<source>source</source></timecode>";
  if (m.aux1_frame) {
    text += "<timecode>" + rate(m.timebase, m.ntsc) + "<frame>" + std::to_string(*m.aux1_frame) +
            "</frame><displayformat>NDF</displayformat><source>aux1</source></timecode>";
  }
  return text;
}

// The full file definition, written once for each media, in the first clipitem that plays it.
// Later clipitems refer to it with an empty file element of the same id, so that first one has to
// come earlier in the text.
inline std::string file_of(const Media& m, bool picture) {
  std::string media = picture
                          ? "<video><samplecharacteristics><height>" + std::to_string(m.height) +
                                "</height></samplecharacteristics></video>"
                          : "";
  media += "<audio><channelcount>2</channelcount></audio>";
  return "<file id=\"" + m.id + "\"><name>" + m.name + "</name><pathurl>file://localhost/" +
         m.name + "</pathurl>" + rate(m.timebase, m.ntsc) + "<duration>" +
         std::to_string(m.duration) + "</duration>" + timecodes(m) + "<media>" + media +
         "</media></file>";
}

inline std::string marks(std::int64_t in, std::int64_t out, std::int64_t start, std::int64_t end) {
  return "<in>" + std::to_string(in) + "</in><out>" + std::to_string(out) + "</out><start>" +
         std::to_string(start) + "</start><end>" + std::to_string(end) + "</end>";
}

// One video and one audio clipitem over the whole file. The video item holds the file definition
// and the links, the audio item just the file's id. The ids are built from the media id: for "a"
// they are P-a, P-a-v and P-a-a, and the links must spell them the same way.
inline std::string picture_clip(const Media& m) {
  const std::string d = std::to_string(m.duration);
  return "<clip id=\"P-" + m.id + "\"><name>" + m.name + "</name><duration>" + d + "</duration>" +
         rate(m.timebase, m.ntsc) + "<media><video><track><clipitem id=\"P-" + m.id +
         "-v\"><name>" + m.name + "</name><duration>" + d + "</duration>" +
         rate(m.timebase, m.ntsc) + marks(0, m.duration, 0, m.duration) + file_of(m, true) +
         "<sourcetrack><mediatype>video</mediatype></sourcetrack><fielddominance>none"
         "</fielddominance><itemhistory><uuid>h-" +
         m.id +
         "</uuid></itemhistory>"
         "<link><linkclipref>P-" +
         m.id + "-v</linkclipref></link><link><linkclipref>P-" + m.id +
         "-a</linkclipref></link></clipitem></track></video><audio><track><clipitem id=\"P-" +
         m.id + "-a\"><name>" + m.name + "</name><duration>" + d + "</duration>" +
         marks(0, m.duration, 0, m.duration) + "<file id=\"" + m.id +
         "\"/><sourcetrack><mediatype>audio</mediatype><trackindex>1</trackindex></sourcetrack>"
         "</clipitem></track></audio></media></clip>\n";
}

inline std::string sound_clip(const Media& m) {
  const std::string d = std::to_string(m.duration);
  std::string links;
  // The links are built before the tracks because each track's clipitem carries the whole set, its
  // own link included. Two channels of media "s" give links to S-s-1 and S-s-2.
  for (int k = 1; k <= m.channels; ++k) {
    links += "<link><linkclipref>S-" + m.id + "-" + std::to_string(k) +
             "</linkclipref><mediatype>audio</mediatype><trackindex>" + std::to_string(k) +
             "</trackindex><clipindex>1</clipindex><groupindex>1</groupindex></link>";
  }
  std::string tracks;
  for (int k = 1; k <= m.channels; ++k) {
    tracks += "<track><clipitem id=\"S-" + m.id + "-" + std::to_string(k) + "\"><name>" + m.name +
              "</name><duration>" + d + "</duration>" + rate(m.timebase, m.ntsc) +
              marks(0, m.duration, 0, m.duration) +
              (k == 1 ? file_of(m, false) : "<file id=\"" + m.id + "\"/>") +
              "<sourcetrack><mediatype>audio</mediatype><trackindex>" + std::to_string(k) +
              "</trackindex></sourcetrack><itemhistory><uuid>s-" + m.id + std::to_string(k) +
              "</uuid></itemhistory>" + links + "</clipitem></track>";
  }
  return "<clip id=\"S-" + m.id + "\"><name>" + m.name + "</name><duration>" + d + "</duration>" +
         rate(m.timebase, m.ntsc) + "<media><audio>" + tracks + "</audio></media></clip>\n";
}

// Gives a pointer into the caller's vector, valid as long as that vector is not changed, or
// nullptr when no media has the id. With duplicate ids the first one wins.
inline const Media* find(const std::vector<Media>& media, const std::string& id) {
  for (const Media& m : media) {
    if (m.id == id) {
      return &m;
    }
  }
  return nullptr;
}

// Writes one camera audio track from its items in the order given, so a transition must stand in
// the list between the clipitems it joins. A non-empty item.file must be the id of one of
// p.cameras, since the media found is used straight away.
inline std::string camera_track(const std::vector<Item>& items, const Project& p, std::size_t t) {
  std::string text = "<track>";
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    if (item.file.empty()) {
      text += "\n<transitionitem>" + rate(p.sequence_timebase, p.sequence_ntsc) + "<start>" +
              std::to_string(item.start) + "</start><end>" + std::to_string(item.end) +
              "</end><alignment>center</alignment><effect><name>Cross Fade (+3dB)</name>"
              "<effectid>KGAudioTransCrossFade3dB</effectid></effect></transitionitem>";
      continue;
    }
    const Media* camera = find(p.cameras, item.file);
    // Made of track index and position, such as c0-2 for the third item of the first track.
    // Transitions count in the position too, which keeps the ids distinct within the sequence.
    const std::string id = "c" + std::to_string(t) + "-" + std::to_string(k);
    text += "\n<clipitem id=\"" + id + "\"><name>" + camera->name + "</name><duration>" +
            std::to_string(camera->duration) + "</duration>" +
            rate(camera->timebase, camera->ntsc) + marks(item.in, item.out, item.start, item.end) +
            "<file id=\"" + camera->id +
            "\"/><sourcetrack><mediatype>audio</mediatype><trackindex>1</trackindex>"
            "</sourcetrack><labels><label>Iris</label></labels></clipitem>";
  }
  return text + "\n<enabled>TRUE</enabled></track>\n";
}

}  // namespace check_detail

// The bins come before the sequence because the sequence's clipitems name camera files by id
// alone; the definitions are those written by picture_clip. Without camera tracks the project has
// bins and no sequence.
inline std::string project_text(const Project& p) {
  using namespace check_detail;
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
      "<bin><uuid>B-PIC</uuid><name>Picture</name><children>\n";
  for (const Media& m : p.cameras) {
    text += picture_clip(m);
  }
  text += "</children></bin>\n<bin><uuid>B-SND</uuid><name>Sound</name><children>\n";
  for (const Media& m : p.sounds) {
    text += sound_clip(m);
  }
  text += "</children></bin>\n";
  if (!p.camera_tracks.empty()) {
    // The sequence starts at one hour of non-drop timecode: timebase 25 gives frame 90000. The
    // checks compare places on the time line from frame 0, so this value does not enter their
    // sums.
    const std::int64_t hour = p.sequence_timebase * 3600;
    text += "<sequence id=\"seq-1\"><name>Cut &amp; Co</name><duration>" +
            std::to_string(p.sequence_duration) + "</duration>" +
            rate(p.sequence_timebase, p.sequence_ntsc) + "<timecode>" +
            rate(p.sequence_timebase, p.sequence_ntsc) + "<frame>" + std::to_string(hour) +
            "</frame><displayformat>NDF</displayformat></timecode><media><video><track>"
            "<enabled>TRUE</enabled></track></video><audio><in>-1</in><out>-1</out>\n";
    for (std::size_t t = 0; t < p.camera_tracks.size(); ++t) {
      text += camera_track(p.camera_tracks[t], p, t);
    }
    text += "</audio></media></sequence>\n";
  }
  return text + "</xmeml>\n";
}

namespace check_detail {

// A missing element gives -999999, which differs from the -1 that stands for a transition's edge
// and fails the checks on marks. Text that is not a number makes std::stoll throw.
inline std::int64_t integer(const document::Node& node, std::string_view name) {
  const auto child = node.child_element(name);
  return child ? std::stoll(child->text_content()) : -999999;
}

// Keeps clipitems and transitions in document order and drops the track's other children, such as
// enabled, so that index i - 1 and i + 1 are the real neighbours on the track.
inline std::vector<document::Node> elements_of(const document::Node& track) {
  std::vector<document::Node> out;
  for (const document::Node& child : track.children()) {
    if (child.is_element_named("clipitem") || child.is_element_named("transitionitem")) {
      out.push_back(child);
    }
  }
  return out;
}

// A clipitem's real start and end on its track: a transition's start or end
// where it has -1.
struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool head_transition = false;
  bool tail_transition = false;
};
// With a transition from 90 to 110, the clipitem before it has end -1 and gets 110, the one after
// it has start -1 and gets 90, so both cover the 20 frames. A -1 with no transition beside it
// stays -1 with its flag false, which the caller reports.
inline Span span_at(const std::vector<document::Node>& elements, std::size_t i) {
  Span s{integer(elements[i], "start"), integer(elements[i], "end"), false, false};
  if (s.start == -1 && i > 0 && elements[i - 1].is_element_named("transitionitem")) {
    s.start = integer(elements[i - 1], "start");
    s.head_transition = true;
  }
  if (s.end == -1 && i + 1 < elements.size() &&
      elements[i + 1].is_element_named("transitionitem")) {
    s.end = integer(elements[i + 1], "end");
    s.tail_transition = true;
  }
  return s;
}

// The timecode of the file's first frame, in the file's own frames and without the offset, which
// the callers add for sounds.
inline double frame_of_timecode(const Media& m, const Placement& placement) {
  return static_cast<double>(placement.aux1 ? m.aux1_frame.value_or(-1) : m.frame);
}

}  // namespace check_detail

// Takes the tracks in front of the camera tracks as the new ones and compares each clipitem there
// with the camera clipitems at the same place. checked is added to, not reset, and counts the
// clipitems that reached the comparison, in sync or not.
inline std::vector<std::string> check_synced_sequence(const document::Document& output,
                                                      const Project& p, const Placement& placement,
                                                      std::size_t& checked) {
  using namespace check_detail;
  std::vector<std::string> problems;
  const auto sequence = output.select_first("sequence");
  if (!sequence) {
    return {"no sequence"};
  }
  const document::NodeList tracks = sequence->select_all("media/audio/track");
  // The camera tracks are the last ones, as the input had them.
  const std::size_t camera_count = p.camera_tracks.size();
  // Guards the subtraction below, whose unsigned result would wrap around if the output had fewer
  // tracks.
  if (tracks.size() < camera_count) {
    return {"fewer tracks than the input"};
  }
  // Five tracks in the output with two camera tracks in the input leave three new ones, at indexes
  // 0 to 2; the camera tracks start at index new_count.
  const std::size_t new_count = tracks.size() - camera_count;
  for (std::size_t t = 0; t < new_count; ++t) {
    const std::vector<document::Node> elements = elements_of(tracks[t]);
    std::int64_t track_end = 0;
    if (elements.empty()) {
      problems.push_back("new track " + std::to_string(t + 1) + " has no clipitem");
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const document::Node& n = elements[i];
      const std::string where = "track " + std::to_string(t + 1) + " item " + std::to_string(i);
      if (n.is_element_named("transitionitem")) {
        // One side is enough: a transition at the head or tail of a run of sound has a clipitem on
        // one side only. The clipitem must have -1 on the side that touches, or it would not
        // depend on the transition.
        const bool before = i > 0 && elements[i - 1].is_element_named("clipitem") &&
                            integer(elements[i - 1], "end") == -1;
        const bool after = i + 1 < elements.size() &&
                           elements[i + 1].is_element_named("clipitem") &&
                           integer(elements[i + 1], "start") == -1;
        if (!before && !after) {
          problems.push_back(where + ": a transition touching no clipitem");
        }
        continue;
      }
      const Span s = span_at(elements, i);
      // Clipitems of one track overlap only under a transition between them.
      if (s.start < track_end && !s.head_transition) {
        problems.push_back(where + ": starts at " + std::to_string(s.start) +
                           " before the clipitem before it ends at " + std::to_string(track_end));
      }
      // Set before the marks are checked, so the next clipitem is still compared with this one
      // when this one is reported and skipped.
      track_end = s.end;
      const std::int64_t in = integer(n, "in");
      const std::int64_t out = integer(n, "out");
      const std::int64_t duration = integer(n, "duration");
      // Reads the raw marks again, because the span alone does not show whether a -1 was replaced.
      if ((integer(n, "start") == -1 && !s.head_transition) ||
          (integer(n, "end") == -1 && !s.tail_transition)) {
        problems.push_back(where + ": -1 without a transition beside it");
        continue;
      }
      // out is exclusive, so it may equal the duration. The length on the track must equal out -
      // in, with the span already widened by its transitions: a clipitem from 0 with end -1 before
      // a transition ending at 110 needs 110 frames of media.
      if (in < 0 || out < 0 || in >= out || out > duration || s.start >= s.end ||
          s.end - s.start != out - in || s.start < 0 || s.end > p.sequence_duration) {
        problems.push_back(where + ": marks in " + std::to_string(in) + " out " +
                           std::to_string(out) + " start " + std::to_string(s.start) + " end " +
                           std::to_string(s.end));
        continue;
      }
      const auto file = n.select_first("file");
      const Media* sound = file ? find(p.sounds, file->attribute("id").value_or("")) : nullptr;
      if (sound == nullptr) {
        problems.push_back(where + ": plays no sound file of the project");
        continue;
      }
      // The camera clipitems under the new one: on the camera tracks, those
      // whose place holds the new clipitem's whole place; one of them must
      // be in sync with it.
      double nearest = -1;
      // The time of the sound file's first frame: frame 90000 with offset 25 at timebase 25 gives
      // 3601 seconds.
      const double sound_start =
          (frame_of_timecode(*sound, placement) + static_cast<double>(placement.offset)) /
          static_cast<double>(sound->timebase);
      for (std::size_t c = new_count; c < tracks.size(); ++c) {
        const std::vector<document::Node> own = elements_of(tracks[c]);
        for (std::size_t j = 0; j < own.size(); ++j) {
          if (!own[j].is_element_named("clipitem")) {
            continue;
          }
          const Span cs = span_at(own, j);
          const auto camera_file = own[j].select_first("file");
          const Media* camera =
              find(p.cameras, camera_file ? camera_file->attribute("id").value_or("") : "");
          // A camera clipitem that covers just part of the new one does not count, nor does one
          // whose file is not among the cameras.
          if (camera == nullptr || cs.start > s.start || s.end > cs.end) {
            continue;
          }
          // The sequence's first frame of the new clipitem in the camera file
          // and in the sound, in seconds.
          const double rate = static_cast<double>(camera->timebase);
          // Adds the distance into the camera clipitem to its in mark. Timecode 90000, in 50,
          // camera start 100 and new start 110 give frame 90060, or 3602.4 seconds at timebase 25.
          const double picture =
              (frame_of_timecode(*camera, placement) +
               static_cast<double>(integer(own[j], "in") + (s.start - cs.start))) /
              rate;
          // The new clipitem's in counts frames at the camera's timebase, not the sound's. A sound
          // starting at 3596 seconds with in 160 at timebase 25 is heard at 3602.4.
          const double heard = sound_start + static_cast<double>(in) / rate;
          const double frames = std::abs(heard - picture) * rate;
          // Several cameras may play at this place with different timecodes, so the closest one
          // decides.
          if (nearest < 0 || frames < nearest) {
            nearest = frames;
          }
        }
      }
      if (nearest < 0) {
        problems.push_back(where + ": no camera clipitem holds its place");
        continue;
      }
      // Marks are whole frames, so rounding to the nearest can leave up to half a frame; exactly
      // 0.5 still passes.
      if (nearest > 0.5) {
        problems.push_back(where + ": sound " + std::to_string(nearest) +
                           " frames away from the picture");
      }
      ++checked;
    }
  }
  return problems;
}

// Checks merged clips first, then multiclip angles, with the same half-frame limit. A clip lacking
// a camera picture or a project sound is passed over in the first part, while an angle lacking
// something is a problem. The caller therefore needs checked to learn how many clips were merged.
inline std::vector<std::string> check_synced_bins(const document::Document& output,
                                                  const Project& p, const Placement& placement,
                                                  std::size_t& checked) {
  using namespace check_detail;
  std::vector<std::string> problems;
  // Takes the first audio file that belongs to p.sounds, passing over the camera's own sound, and
  // gives the time of its first frame with the offset added. nullopt means the clip has no project
  // sound.
  const auto sound_seconds_of = [&](const document::Node& clip) -> std::optional<double> {
    const document::NodeList files = clip.all_matches("./media/audio/track/clipitem/file");
    for (const document::Node& file : files) {
      if (const Media* sound = find(p.sounds, file.attribute("id").value_or(""))) {
        return (frame_of_timecode(*sound, placement) + static_cast<double>(placement.offset)) /
               static_cast<double>(sound->timebase);
      }
    }
    return std::nullopt;
  };
  const auto picture_of = [&](const document::Node& clip) -> const Media* {
    const auto file = clip.first_match("./media/video/track/clipitem/file");
    return file ? find(p.cameras, file->attribute("id").value_or("")) : nullptr;
  };
  // Merged clips: the sound clip items start at audio_start, the picture at
  // video_start, on the merged clip's own time line.
  for (const document::Node& clip : output.all_matches("//bin[name!='Multiclips']//clip")) {
    const Media* camera = picture_of(clip);
    const std::optional<double> sound = sound_seconds_of(clip);
    if (camera == nullptr || !sound) {
      continue;
    }
    const auto picture_item = clip.first_match("./media/video/track/clipitem");
    // A merged clip may hold camera sound as well, so the path asks for a file other than the
    // camera's. The id goes into the path between single quotes and so must not contain one.
    const auto sound_item =
        clip.first_match("./media/audio/track/clipitem[file/@id!='" + camera->id + "']");
    if (!picture_item || !sound_item) {
      problems.push_back(clip.attribute("id").value_or("") + ": no clip items");
      continue;
    }
    const double rate = static_cast<double>(camera->timebase);
    const double picture = frame_of_timecode(*camera, placement) / rate;
    // Moves from the sound's first frame to the picture's start. With the picture at 40, the sound
    // at 0 with in 0 and timebase 25, the sound is 1.6 seconds in: a sound from 3600 seconds fits
    // a picture whose timecode is 3601.6.
    const double at_picture =
        *sound + static_cast<double>(integer(*picture_item, "start") -
                                     integer(*sound_item, "start") + integer(*sound_item, "in")) /
                     rate;
    if (std::abs(at_picture - picture) * rate > 0.5) {
      problems.push_back(clip.attribute("id").value_or("") + ": sound " +
                         std::to_string(at_picture) + " s against picture " +
                         std::to_string(picture) + " s");
    }
    ++checked;
  }
  // Multiclip angles: the media delay is the angle's picture start less the
  // multiclip's sound start.
  for (const document::Node& mc : output.all_matches("//bin[name='Multiclips']/children/clip")) {
    // The sound belongs to the multiclip as a whole, so it is looked up once and compared with
    // each angle's picture.
    const std::optional<double> sound = sound_seconds_of(mc);
    for (const document::Node& angle : mc.all_matches(".//multiclip/angle/clip")) {
      const Media* camera = picture_of(angle);
      const auto delay = angle.first_match("./media/video/track/clipitem/mediadelay");
      if (camera == nullptr || !delay || !sound) {
        problems.push_back("an angle without picture, media delay or sound");
        continue;
      }
      const double rate = static_cast<double>(camera->timebase);
      const double picture = frame_of_timecode(*camera, placement) / rate;
      // The delay counts frames at the angle's picture rate: 50 at timebase 25 puts the picture
      // two seconds after the sound's first frame.
      const double at_picture = *sound + std::stod(delay->text_content()) / rate;
      if (std::abs(at_picture - picture) * rate > 0.5) {
        problems.push_back("angle " + camera->name + ": sound " + std::to_string(at_picture) +
                           " s against picture " + std::to_string(picture) + " s");
      }
      ++checked;
    }
  }
  return problems;
}

}  // namespace pairloom::testing
