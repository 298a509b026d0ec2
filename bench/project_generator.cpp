/*
 * Plans a synthetic dailies project and writes it out as xmeml text in one of two dialects.
 * plan_takes decides, without chance, how cameras and sound are shared among the takes;
 * lay_out_takes then gives them times, using the seeded Random. ProjectWriter turns the plan into
 * markup through Writer, while layout_of lists the same clips as data, and both walk the plan with
 * visit_in_document_order so that their orders agree. The layout draws from Random before the
 * writer does, so lay_out_project and generate_project arrive at the same clips for the same
 * options.
 */
#include "bench/project_generator.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tandrel::bench {
namespace {

constexpr std::int64_t sound_timebase = 30;  // 29.97 fps non-drop-frame
// Drop-frame timecode at 29.97 fps: every minute not divisible by ten starts
// at label 02, so ten minutes hold 17,982 frames and such a minute 1,798.
constexpr std::int64_t dropped_labels = 2;
constexpr std::int64_t frames_per_ten_minutes = 600 * sound_timebase - 9 * dropped_labels;
constexpr std::int64_t frames_per_dropping_minute = 60 * sound_timebase - dropped_labels;
constexpr std::int64_t seconds_per_day = 86'400;
// Takes are laid out from the morning (or from just after midnight when the
// day is crowded) and end before 23:59:30.
constexpr std::int64_t morning = 6 * 3600;
constexpr std::int64_t earliest = 10;
constexpr std::int64_t day_end = seconds_per_day - 30;
// A slot holds a take of at least 4 seconds of sound, up to a second of
// frames on either side and at least a second of silence before the next one:
// the whole-second matching then never reaches a neighbouring take.
constexpr std::int64_t min_slot_seconds = 7;
// Without this cap a day with few takes would get very long slots: ten takes from 06:00 on would
// have 6,477 seconds each.
constexpr std::int64_t max_slot_seconds = 300;
// (86,370 - 10) / 7 gives 12,337 takes. plan_takes opens another day beyond that, which keeps the
// slots of lay_out_takes from falling below min_slot_seconds.
constexpr std::int64_t max_takes_per_day = (day_end - earliest) / min_slot_seconds;
constexpr std::int64_t takes_per_scene = 5;
constexpr std::int64_t clips_per_roll = 500;

// splitmix64: small, fast and the same on every platform (the standard
// distributions are not).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // Each call advances the state by one step, and the unsigned arithmetic wraps by definition.
  // What a seed produces depends on the number and order of the calls, so an extra draw shifts the
  // values that come after it.
  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
  }

  // A number from lo to hi, both included; lo when hi is not above lo.
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    // Returns without drawing, so the number of draws depends on the ranges asked for.
    if (hi <= lo) {
      return lo;
    }
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1U;
    return lo + static_cast<std::int64_t>(next() % span);
  }

  // Draws once; n is the divisor and must not be 0.
  bool one_in(std::uint64_t n) { return next() % n == 0U; }

 private:
  std::uint64_t state_;
};

// The i-th share when `total` items are spread evenly over `slots` slots,
// centred so that a single item lands in the middle slot.
std::int64_t spread_share(std::int64_t i, std::int64_t total, std::int64_t slots) {
  // mark(k) is k * total / slots rounded to the nearest whole number, and neighbouring marks are
  // subtracted. The shares therefore add up to total and differ by one at most. Five items over
  // three slots have the marks 0, 2, 3, 5 and give 2, 1, 2; for one item over five slots the mark
  // turns to 1 at k = 3, so slot 2 gets it. slots must be above 0.
  const auto mark = [&](std::int64_t k) { return (k * total + slots / 2) / slots; };
  return mark(i + 1) - mark(i);
}

struct PictureClip {
  int camera = 0;
  std::int64_t number = 0;  // counted per camera from 0
  std::int64_t start = 0;   // picture frames since midnight
  // Counted in picture frames, like the start.
  std::int64_t duration = 0;
  // Written out only in the classic dialect but drawn for both, so the dialect has no influence on
  // the clips' times.
  bool good = true;
};

// Filled in two steps: plan_takes sets the camera count and the kind of sound, lay_out_takes the
// index, day, scene, take number, times and picture clips. A MOS take gets sound times as well,
// which then serve only to place its pictures.
struct Take {
  std::int64_t index = 0;
  std::int64_t day = 0;
  std::int64_t scene = 0;
  std::int64_t take = 0;
  int camera_count = 0;
  int sound_files = 0;  // 0 (MOS), 1 (one recording) or sound_tracks (mono set)
  bool mono_set = false;
  std::int64_t sound_start = 0;  // 30 fps frames since midnight
  std::int64_t sound_duration = 0;
  std::vector<PictureClip> pictures;
};

struct Plan {
  std::vector<Take> takes;
  ProjectSummary summary;
};

// Decides what every take holds: how many cameras, which kind of sound.
Plan plan_takes(const ProjectOptions& options) {
  Plan plan;
  ProjectSummary& summary = plan.summary;
  const std::int64_t pictures = options.pictures;
  const std::int64_t sounds = options.sounds;
  const std::int64_t cameras = options.cameras;
  const std::int64_t tracks = options.sound_tracks;

  // A mono set replaces one recording by a file per track, so it uses up `tracks` of the sound
  // clips. With 2 tracks and 1,000 sounds there are 1000 / 200 = 5 sets. The condition leaves
  // enough sounds for at least one ordinary recording beside the set.
  std::int64_t mono_sets = 0;
  if (tracks >= 2 && sounds >= 2 * tracks) {
    mono_sets = std::max<std::int64_t>(1, sounds / (100 * tracks));
  }
  // A set counts as one take though it holds several files: 1000 - 5 * (2 - 1) = 995 takes, of
  // which 990 have one file and 5 have two.
  const std::int64_t sound_takes = sounds - mono_sets * (tracks - 1);
  std::int64_t mos_pictures = 0;
  // With no sound at all every picture is MOS. Otherwise one in forty is, but at least one as soon
  // as there are four pictures; fewer than four leave none.
  if (sound_takes == 0) {
    mos_pictures = pictures;
  } else if (pictures >= 4) {
    mos_pictures = std::max<std::int64_t>(1, pictures / 40);
  }
  const std::int64_t shared_pictures = pictures - mos_pictures;

  std::vector<Take> with_sound;
  with_sound.reserve(static_cast<std::size_t>(sound_takes));
  std::int64_t overflow = 0;
  for (std::int64_t i = 0; i < sound_takes; ++i) {
    Take take;
    // With fewer shared pictures than sound takes some counts are 0, and those takes become wild
    // sound. With more than the cameras can cover, the excess is set aside: 10 pictures over 3
    // takes give 3, 4, 3, so two cameras keep 2 each and leave an overflow of 4.
    std::int64_t count = spread_share(i, shared_pictures, sound_takes);
    if (count > cameras) {
      overflow += count - cameras;
      count = cameras;
    }
    take.camera_count = static_cast<int>(count);
    // There are never more sets than sound takes, so a share is 0 or 1 here.
    take.mono_set = spread_share(i, mono_sets, sound_takes) > 0;
    take.sound_files = take.mono_set ? static_cast<int>(tracks) : 1;
    with_sound.push_back(take);
  }
  // MOS takes: the few deliberate ones are single-camera inserts; pictures
  // that did not fit into the sound takes are shot by every camera.
  std::vector<Take> without_sound;
  for (std::int64_t i = 0; i < mos_pictures; ++i) {
    Take take;
    take.camera_count = 1;
    without_sound.push_back(take);
  }
  while (overflow > 0) {
    Take take;
    // The last of these takes may have fewer cameras than the rest.
    take.camera_count = static_cast<int>(std::min(overflow, cameras));
    overflow -= take.camera_count;
    without_sound.push_back(take);
  }

  const auto total = static_cast<std::int64_t>(with_sound.size() + without_sound.size());
  plan.takes.reserve(static_cast<std::size_t>(total));
  const auto mos_takes = static_cast<std::int64_t>(without_sound.size());
  std::size_t next_sound = 0;
  std::size_t next_mos = 0;
  for (std::int64_t i = 0; i < total; ++i) {
    // Merges the two lists, with the MOS takes spread evenly over the project. The shares add up
    // to mos_takes and none exceeds 1, so both lists run out together with the loop; the other
    // tests keep the indexes inside their vectors.
    const bool mos = next_sound == with_sound.size() ||
                     (next_mos < without_sound.size() && spread_share(i, mos_takes, total) > 0);
    plan.takes.push_back(mos ? without_sound[next_mos++] : with_sound[next_sound++]);
  }

  summary.picture_clips = pictures;
  summary.sound_clips = sounds;
  summary.takes = total;
  summary.mono_sets = mono_sets;
  // Rounds up: 12,337 takes fit one day and 12,338 need two. A project without takes still counts
  // one day.
  summary.days = std::max<std::int64_t>(1, (total + max_takes_per_day - 1) / max_takes_per_day);
  // The 2 stands for the day's own bin and its Sound bin.
  summary.bins = summary.days * (cameras + 2);
  for (const Take& take : plan.takes) {
    // Three cases: no sound file is MOS, sound without a camera is a wild sound, and both together
    // make matched pictures. wild_sounds counts takes, so a mono set adds 1 and not its number of
    // files.
    if (take.sound_files == 0) {
      summary.pictures_without_sound += take.camera_count;
    } else if (take.camera_count == 0) {
      ++summary.wild_sounds;
    } else {
      summary.matched_pictures += take.camera_count;
      if (take.mono_set) {
        summary.mono_set_pictures += take.camera_count;
      }
    }
  }
  return plan;
}

// Places every take on the time line of its day and its cameras' clips in it.
void lay_out_takes(Plan& plan, const ProjectOptions& options, Random& random) {
  const auto total = static_cast<std::int64_t>(plan.takes.size());
  const std::int64_t days = plan.summary.days;
  // Rounding up leaves any shortfall to the end of the project; the lower bound of 1 keeps the
  // divisions below valid when there are no takes.
  const std::int64_t per_day = std::max<std::int64_t>(1, (total + days - 1) / days);
  std::int64_t window = morning;
  std::int64_t slot = (day_end - window) / per_day;
  // If starting at 06:00 leaves less than a minute per slot, nearly the whole day is used instead:
  // 1,200 takes would get 64,770 / 1,200 = 53 seconds, and starting at second 10 they get 86,360 /
  // 1,200 = 71.
  if (slot < 60) {
    window = earliest;
    slot = (day_end - window) / per_day;
  }
  slot = std::min(slot, max_slot_seconds);

  const std::int64_t timebase = picture_timebase(options.picture_rate);
  // The counters run on across the days, which keeps the names made from roll and clip number
  // unique within the project.
  std::vector<std::int64_t> clip_counters(static_cast<std::size_t>(options.cameras), 0);
  for (std::int64_t index = 0; index < total; ++index) {
    Take& take = plan.takes[static_cast<std::size_t>(index)];
    take.index = index;
    // Days are consecutive runs of takes, which visit_in_document_order relies on. Scenes go on
    // across days: index 7 is scene 2, take 3.
    take.day = index / per_day;
    take.scene = 1 + index / takes_per_scene;
    take.take = 1 + index % takes_per_scene;

    const std::int64_t slot_start = window + (index % per_day) * slot;
    // Divides the slot into jitter, sound and gap, in seconds. A slot of 300 with no jitter has a
    // gap of 75 and room for 224, so the sound lasts 149 to 224; the smallest slot of 7 has a gap
    // of 2 and exactly 4 whole seconds of sound. The extra 1 in `room` pays for part of the odd
    // frames added below, at most 58 in all, and the gap covers the rest.
    const std::int64_t gap = std::max<std::int64_t>(2, slot / 4);
    const std::int64_t jitter = random.between(0, std::min<std::int64_t>(slot / 8, 20));
    const std::int64_t room = slot - gap - jitter - 1;
    const std::int64_t length = random.between(std::max<std::int64_t>(4, room * 2 / 3), room);
    take.sound_start = (slot_start + jitter) * sound_timebase + random.between(0, 29);
    take.sound_duration = length * sound_timebase + random.between(0, 29);

    // The sound's span in picture frames, rounded inwards.
    const std::int64_t first = (take.sound_start * timebase + sound_timebase - 1) / sound_timebase;
    // The start rounds up and the end down, so the span lies within the sound. At timebase 24 a
    // sound from 1,001 to 3,001 becomes 801 to 2,400, from 800.8 and 2,400.8.
    const std::int64_t last = (take.sound_start + take.sound_duration) * timebase / sound_timebase;
    // One and a half seconds or a sixth of the span, whichever is less. Even with the margin cut
    // at both ends two thirds of the span remain, so a clip keeps a positive length and overlaps
    // its sound. The shortest sounds still give a margin above 6, the lower bound used below.
    const std::int64_t margin = std::min<std::int64_t>(timebase * 3 / 2, (last - first) / 6);
    // A take with only some of the cameras starts at one that changes with the index, which
    // spreads the clips: with 3 cameras, a two-camera take at index 7 starts at 7 % 3 = 1 and uses
    // B and C.
    const int start_camera =
        take.camera_count < options.cameras ? static_cast<int>(index % options.cameras) : 0;
    for (int j = 0; j < take.camera_count; ++j) {
      PictureClip clip;
      clip.camera = (start_camera + j) % options.cameras;
      clip.number = clip_counters[static_cast<std::size_t>(clip.camera)]++;
      // Now and then a camera rolls a little before the sound.
      clip.start =
          random.one_in(8) ? first - random.between(1, 12) : first + random.between(6, margin);
      // The clip ends before the sound does, whichever way it started. Reordering the draws in
      // this loop would change the layout that a seed gives.
      clip.duration = last - random.between(6, margin) - clip.start;
      clip.good = !random.one_in(4);
      take.pictures.push_back(clip);
    }
  }
}

// ---------------------------------------------------------------------------
// Text

class Writer {
 public:
  // eol_ points at a string literal, so it stays valid for the life of the program.
  explicit Writer(bool crlf) : eol_(crlf ? "\r\n" : "\n") {}

  std::string& text() { return text_; }

  // Nothing is escaped on the way in, so names and values must not contain markup characters such
  // as an ampersand.
  void raw(std::string_view piece) { text_.append(piece); }
  void number(std::int64_t value) {
    // The longest 64-bit value has 20 characters with its sign. std::to_chars writes no
    // terminating zero, hence the use of result.ptr as the end.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
  }
  void indent(int depth) {
    // A depth beyond this table is cut down to its length, which costs indentation but leaves the
    // elements unchanged.
    static constexpr std::string_view tabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    text_.append(tabs.substr(0, std::min(tabs.size(), static_cast<std::size_t>(depth))));
  }
  void eol() { text_.append(eol_); }

  // One line of markup.
  void line(int depth, std::string_view markup) {
    indent(depth);
    raw(markup);
    eol();
  }
  // <name>value</name>; an empty value gives <name/> or <name></name>.
  void element(int depth, std::string_view name, std::string_view value, bool short_empty = true) {
    indent(depth);
    raw("<");
    raw(name);
    if (value.empty() && short_empty) {
      raw("/>");
    } else {
      raw(">");
      raw(value);
      raw("</");
      raw(name);
      raw(">");
    }
    eol();
  }
  // A literal 0 selects this overload too: int to std::int64_t is a standard conversion, whereas
  // std::string_view would need a user-defined one.
  void element(int depth, std::string_view name, std::int64_t value) {
    indent(depth);
    raw("<");
    raw(name);
    raw(">");
    number(value);
    raw("</");
    raw(name);
    raw(">");
    eol();
  }
  // <name id="id"> or <name id="id"/> with an optional frameBlend attribute.
  void open_with_id(int depth, std::string_view name, std::string_view id, bool frame_blend,
                    bool empty = false) {
    indent(depth);
    raw("<");
    raw(name);
    raw(" id=\"");
    raw(id);
    raw("\"");
    if (frame_blend) {
      raw(" frameBlend=\"FALSE\"");
    }
    raw(empty ? "/>" : ">");
    eol();
  }

 private:
  std::string text_;
  const char* eol_;
};

std::string two_digits(std::int64_t value) {
  // Values from 100 up are returned in full, so the text may be longer than two characters: 7
  // gives 07 and 123 stays 123. Negative values are not provided for.
  std::string text(2, '0');
  text[0] = static_cast<char>('0' + value / 10 % 10);
  text[1] = static_cast<char>('0' + value % 10);
  return value >= 100 ? std::to_string(value) : text;
}

std::string three_digits(std::int64_t value) {
  std::string text = std::to_string(value);
  return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

// Non-drop-frame timecode text of a frame count since midnight.
std::string timecode_text(std::int64_t frames, std::int64_t timebase) {
  // At timebase 30 frame 1,001 is 33 seconds and 11 frames, shown as 00:00:33:11. The hours do not
  // wrap at 24.
  const std::int64_t seconds = frames / timebase;
  return two_digits(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" +
         two_digits(seconds % 60) + ":" + two_digits(frames % timebase);
}

// 29.97 fps drop-frame timecode text of a frame count since midnight, with ";"
// before the frames. The first minute of every ten has all 1,800 labels; the
// other nine start at label 02.
std::string drop_frame_timecode_text(std::int64_t frames) {
  // Counts in ten-minute blocks because the pattern of dropped labels repeats there. Frame 1,800
  // has after_first = 0 and becomes minute 1, label 2, shown as 00:01:00;02; frame 17,982 opens
  // the next block at 00:10:00;00. Adding dropped_labels skips the two labels that such a minute
  // lacks.
  const std::int64_t blocks = frames / frames_per_ten_minutes;  // ten-minute blocks
  const std::int64_t in_block = frames % frames_per_ten_minutes;
  std::int64_t minute = 0;
  std::int64_t label = in_block;  // label within the minute, from 00;00
  if (in_block >= 60 * sound_timebase) {
    const std::int64_t after_first = in_block - 60 * sound_timebase;
    minute = 1 + after_first / frames_per_dropping_minute;
    label = dropped_labels + after_first % frames_per_dropping_minute;
  }
  return two_digits(blocks / 6) + ":" + two_digits(blocks % 6 * 10 + minute) + ":" +
         two_digits(label / sound_timebase) + ";" + two_digits(label % sound_timebase);
}

// The frame count of the label one hour after midnight.
std::int64_t one_hour_frames(PictureRate rate) {
  // Six ten-minute blocks are 107,892 frames in drop-frame counting; 3,600 seconds of 24 frames
  // are 86,400.
  return rate == PictureRate::fps29_97_df ? 6 * frames_per_ten_minutes
                                          : 3600 * picture_timebase(rate);
}

std::string uuid_text(Random& random, bool upper) {
  static constexpr char upper_digits[] = "0123456789ABCDEF";
  static constexpr char lower_digits[] = "0123456789abcdef";
  const char* digits = upper ? upper_digits : lower_digits;
  // Two draws supply 32 hex digits, 16 from each, taken from the lowest four bits up. The dashes
  // fall in the usual 8-4-4-4-12 pattern, while no version or variant bits are set.
  std::uint64_t high = random.next();
  std::uint64_t low = random.next();
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) {
      text.push_back('-');
    }
    std::uint64_t& source = i < 16 ? high : low;
    text.push_back(digits[source & 0xFU]);
    source >>= 4U;
  }
  return text;
}

std::string camera_letter(int camera) {
  // Relies on check_options, which limits the cameras to 26 and thereby the letters to A to Z.
  return std::string(1, static_cast<char>('A' + camera));
}

std::string roll_name(int camera, std::int64_t number) {
  // Clip numbers start at 0 and rolls at 1: clip 1,234 of camera 1 is on roll 1 + 1234 / 500 = 3,
  // named B003, and picture_name goes on with 1 + 1234 % 500 = 235 to B003C235.
  return camera_letter(camera) + three_digits(1 + number / clips_per_roll);
}

std::string picture_name(const PictureClip& clip) {
  return roll_name(clip.camera, clip.number) + "C" + three_digits(1 + clip.number % clips_per_roll);
}

std::string take_name(const Take& take) {
  return std::to_string(take.scene) + "-" + std::to_string(take.take);
}

std::string day_name(std::int64_t day) {
  return "Day " + two_digits(day + 1);
}

std::string sound_roll(std::int64_t day) {
  return "SR" + three_digits(day + 1);
}

// A sound clip's base name: the take's recording, or with `mono_index` from 1
// one file of a mono set.
std::string sound_base_name(const Take& take, int mono_index) {
  std::string base = take_name(take);
  if (mono_index > 0) {
    base += "_" + std::to_string(mono_index);
  }
  return base;
}

// Premiere names master clips after their files; the classic editor after
// the camera clip.
std::string shown_picture_name(const PictureClip& clip, bool premiere) {
  return premiere ? picture_name(clip) + ".mov" : picture_name(clip);
}

// Calls `picture(take, clip)` and `sound(take, mono_index)` for every clip in
// the order the project lists them, and `bin(name, step)` around each bin:
// step +1 opens a bin, -1 closes it.
template <typename Bin, typename Picture, typename Sound>
void visit_in_document_order(const Plan& plan, int cameras, Bin bin, Picture picture, Sound sound) {
  // Takes of one day lie next to each other, so each round finds the end of the current day and
  // handles that range. A camera's bin is opened even when it holds no clip of that day. The
  // callbacks may keep state between calls, as write_project does with its depth.
  std::size_t day_first = 0;
  while (day_first < plan.takes.size()) {
    const std::int64_t day = plan.takes[day_first].day;
    std::size_t day_last = day_first;
    while (day_last < plan.takes.size() && plan.takes[day_last].day == day) {
      ++day_last;
    }
    bin(day_name(day), 1);
    for (int camera = 0; camera < cameras; ++camera) {
      bin(camera_letter(camera) + " Camera", 1);
      for (std::size_t t = day_first; t < day_last; ++t) {
        // The day's takes are scanned once per camera, since the project groups clips by camera
        // while the plan groups them by take.
        for (const PictureClip& clip : plan.takes[t].pictures) {
          if (clip.camera == camera) {
            picture(plan.takes[t], clip);
          }
        }
      }
      bin({}, -1);
    }
    bin("Sound", 1);
    for (std::size_t t = day_first; t < day_last; ++t) {
      const Take& take = plan.takes[t];
      // A MOS take has no sound files and matches neither branch.
      if (take.mono_set) {
        for (int k = 1; k <= take.sound_files; ++k) {
          sound(take, k);
        }
      } else if (take.sound_files == 1) {
        sound(take, 0);
      }
    }
    bin({}, -1);
    bin({}, -1);
    day_first = day_last;
  }
}

// A picture clip as the cut sequence uses it.
struct CutSource {
  std::string file;  // its media file's id
  std::string name;
  std::int64_t duration = 0;
};

// Ids of one clip and its parts, in the dialect's numbering.
struct ClipIds {
  std::string clip;
  std::string file;
  std::vector<std::string> items;  // picture item first, then sound items
};

// Produces the markup of bins, clips and the cut sequence, branching on premiere_ where the
// dialects differ in content or order. The options and the Random are held by reference and must
// outlive the writer. Clips have to be written in document order, because ids, marks and uuids
// depend on what came before, and cut_sequence has to follow the picture clips it cuts from.
class ProjectWriter {
 public:
  ProjectWriter(const ProjectOptions& options, bool crlf, Random& random)
      : options_(options),
        premiere_(options.dialect == Dialect::premiere),
        picture_timebase_(picture_timebase(options.picture_rate)),
        drop_frame_(options.picture_rate == PictureRate::fps29_97_df),
        out_(crlf),
        random_(random) {}

  std::string& text() { return out_.text(); }
  Writer& out() { return out_; }

  // Leaves the bin open, with its children two levels deeper than `depth`; bin_close must be
  // called with the same depth.
  void bin_open(int depth, std::string_view name) {
    out_.line(depth, "<bin>");
    if (!premiere_) {
      out_.element(depth + 1, "uuid", uuid_text(random_, true));
      out_.element(depth + 1, "updatebehavior", "add");
    }
    out_.element(depth + 1, "name", name);
    out_.line(depth + 1, "<children>");
  }

  void bin_close(int depth) {
    out_.line(depth + 1, "</children>");
    out_.line(depth, "</bin>");
  }

  void picture_clip(int depth, const Take& take, const PictureClip& clip) {
    const std::string name = picture_name(clip);
    const int audio_tracks = options_.camera_tracks;
    // next_ids must come before item_marks, which looks at the serial number that next_ids has
    // just advanced.
    const ClipIds ids = next_ids(name, 1 + audio_tracks);
    const bool marks = item_marks();
    const std::string shown_name = shown_picture_name(clip, premiere_);
    // Remembered only if a sequence is wanted, so that other runs do not collect a list nobody
    // reads.
    if (options_.sequence_clipitems > 0) {
      cut_sources_.push_back({ids.file, shown_name, clip.duration});
    }

    clip_head(depth, ids, shown_name, clip.duration, picture_timebase_);
    // The classic dialect puts the notes before the media, Premiere's after it, at the end of the
    // clip.
    if (!premiere_) {
      clip_notes(depth + 1, take, "", clip.good ? "TRUE" : "FALSE",
                 "Day " + two_digits(take.day + 1));
    }
    out_.line(depth + 1, "<media>");
    out_.line(depth + 2, "<video>");
    out_.line(depth + 3, "<track>");
    item_head(depth + 4, ids, 0, shown_name, clip.duration, picture_timebase_, marks);
    if (!premiere_) {
      out_.element(depth + 5, "pixelaspectratio", "square");
      out_.element(depth + 5, "anamorphic", "FALSE");
      out_.element(depth + 5, "alphatype", "none");
      out_.element(depth + 5, "masterclipid", ids.clip);
    }
    // The file is described in full once, inside the picture item; the sound items below refer to
    // it by an empty element with the same id.
    picture_file(depth + 5, ids.file, name, take, clip);
    if (!premiere_) {
      out_.line(depth + 5, "<sourcetrack>");
      out_.element(depth + 6, "mediatype", "video");
      out_.line(depth + 5, "</sourcetrack>");
    }
    picture_links(depth + 5, ids, audio_tracks);
    if (!premiere_) {
      // Final Cut Pro 7 closes a picture clip item with its field dominance;
      // multiclips are built next to it.
      out_.element(depth + 5, "fielddominance", "none");
    }
    item_tail(depth + 4);
    out_.line(depth + 3, "</track>");
    out_.line(depth + 2, "</video>");
    if (audio_tracks > 0) {
      out_.line(depth + 2, "<audio>");
      for (int k = 0; k < audio_tracks; ++k) {
        out_.line(depth + 3, "<track>");
        // Item 0 is the picture, so sound track k, counted from 0, owns item k + 1.
        item_head(depth + 4, ids, static_cast<std::size_t>(k) + 1U, shown_name, clip.duration,
                  picture_timebase_, marks);
        if (!premiere_) {
          out_.element(depth + 5, "masterclipid", ids.clip);
        }
        out_.open_with_id(depth + 5, "file", ids.file, false, true);
        source_track(depth + 5, k + 1);
        picture_links(depth + 5, ids, audio_tracks);
        item_tail(depth + 4);
        out_.line(depth + 3, "</track>");
      }
      out_.line(depth + 2, "</audio>");
    }
    out_.line(depth + 1, "</media>");
    if (premiere_) {
      premiere_notes(depth + 1, take, "");
    }
    out_.line(depth, "</clip>");
  }

  // The cut sequence of sequence mode: clip items cut from the picture clips
  // written so far, one after another, on a picture track and on one audio
  // track per camera sound track, each linked to its cut's other items.
  void cut_sequence(int depth) {
    if (options_.sequence_clipitems <= 0 || cut_sources_.empty()) {
      return;
    }
    const int audio_tracks = std::max(1, options_.camera_tracks);
    const auto count = static_cast<std::size_t>(options_.sequence_clipitems);
    // Running start positions with one extra entry: cut i lies between starts[i] and starts[i +
    // 1], and the last entry is the length of the sequence. A cut is half its source long and at
    // least one frame, and the sources are reused in turn: durations of 100 and 60 give 0, 50, 80,
    // 130 for three cuts.
    std::vector<std::int64_t> starts(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const CutSource& source = cut_sources_[i % cut_sources_.size()];
      starts[i + 1] = starts[i] + std::max<std::int64_t>(1, source.duration / 2);
    }
    out_.open_with_id(depth, "sequence", "sequence-1", false);
    out_.element(depth + 1, "updatebehavior", "add");
    out_.element(depth + 1, "name", "Cut");
    out_.element(depth + 1, "duration", starts[count]);
    rate(depth + 1, picture_timebase_);
    // The sequence starts at one hour, given below as both label and frame count, which must
    // describe the same frame.
    const std::int64_t one_hour = one_hour_frames(options_.picture_rate);
    out_.line(depth + 1, "<timecode>");
    rate(depth + 2, picture_timebase_);
    out_.element(depth + 2, "string", picture_timecode_text(one_hour));
    out_.element(depth + 2, "frame", one_hour);
    out_.element(depth + 2, "displayformat", drop_frame_ ? "DF" : "NDF");
    out_.line(depth + 1, "</timecode>");
    out_.line(depth + 1, "<media>");
    out_.line(depth + 2, "<video>");
    cut_track(depth + 3, count, starts, 0, audio_tracks);
    out_.line(depth + 2, "</video>");
    out_.line(depth + 2, "<audio>");
    out_.element(depth + 3, "in", -1);
    out_.element(depth + 3, "out", -1);
    for (int k = 1; k <= audio_tracks; ++k) {
      cut_track(depth + 3, count, starts, k, audio_tracks);
    }
    out_.line(depth + 2, "</audio>");
    out_.line(depth + 1, "</media>");
    out_.line(depth, "</sequence>");
  }

  // Track `track` of the cut sequence: 0 the picture, k the camera sound
  // track k.
  void cut_track(int depth, std::size_t count, const std::vector<std::int64_t>& starts, int track,
                 int audio_tracks) {
    // Derives an item's id from its cut and track alone, so that an item can link to others on
    // tracks not yet written. Cut index 2 on sound track 2 is cut-3-a2.
    const auto item_id = [](std::size_t i, int on_track) {
      return "cut-" + std::to_string(i + 1) +
             (on_track == 0 ? "-v" : "-a" + std::to_string(on_track));
    };
    out_.line(depth, "<track>");
    for (std::size_t i = 0; i < count; ++i) {
      const CutSource& source = cut_sources_[i % cut_sources_.size()];
      const std::int64_t length = starts[i + 1] - starts[i];
      // Takes the middle half of the source: a duration of 100 gives in 25 and out 75, so the cut
      // does not run past the end of the clip.
      const std::int64_t in = source.duration / 4;
      out_.open_with_id(depth + 1, "clipitem", item_id(i, track), false);
      out_.element(depth + 2, "name", source.name);
      out_.element(depth + 2, "duration", source.duration);
      rate(depth + 2, picture_timebase_);
      out_.element(depth + 2, "in", in);
      out_.element(depth + 2, "out", in + length);
      out_.element(depth + 2, "start", starts[i]);
      out_.element(depth + 2, "end", starts[i + 1]);
      out_.element(depth + 2, "masterclipid", source.file + "-master");
      out_.open_with_id(depth + 2, "file", source.file, false, true);
      if (track > 0) {
        source_track(depth + 2, track);
      }
      // Each item lists all items of its cut, itself included.
      link(depth + 2, item_id(i, 0), "video", 1, 0);
      for (int k = 1; k <= audio_tracks; ++k) {
        link(depth + 2, item_id(i, k), "audio", k, 1);
      }
      out_.line(depth + 1, "</clipitem>");
    }
    out_.element(depth + 1, "enabled", "TRUE");
    out_.element(depth + 1, "locked", "FALSE");
    out_.line(depth, "</track>");
  }

  // One sound clip: the take's recording (all tracks) or, for a mono set,
  // the file with the given 1-based index.
  void sound_clip(int depth, const Take& take, int mono_index) {
    // A mono file holds one track whatever the options say, while a single recording holds all of
    // them.
    const int tracks = mono_index > 0 ? 1 : options_.sound_tracks;
    const std::string base = sound_base_name(take, mono_index);
    const std::string name = base + ".wav";
    const ClipIds ids = next_ids(base, tracks);
    const bool marks = item_marks();
    std::string description;
    // mono_index counts from 1 and track_label from 0, hence the subtraction. A recording of three
    // tracks is described as "Boom, Lav 1, Lav 2".
    if (mono_index > 0) {
      description = track_label(mono_index - 1);
    } else {
      for (int k = 0; k < tracks; ++k) {
        description += (k == 0 ? "" : ", ") + track_label(k);
      }
    }
    const std::string lognote = take.camera_count == 0 ? "Wild track" : "";

    clip_head(depth, ids, name, take.sound_duration, sound_timebase);
    if (!premiere_) {
      clip_notes(depth + 1, take, description, "TRUE", "Sound roll " + sound_roll(take.day),
                 lognote);
    }
    out_.line(depth + 1, "<media>");
    out_.line(depth + 2, "<audio>");
    for (int k = 0; k < tracks; ++k) {
      out_.line(depth + 3, "<track>");
      item_head(depth + 4, ids, static_cast<std::size_t>(k), name, take.sound_duration,
                sound_timebase, marks);
      if (!premiere_) {
        out_.element(depth + 5, "masterclipid", ids.clip);
      }
      // The first item carries the full description of the file, as the picture item does in a
      // camera clip.
      if (k == 0) {
        sound_file(depth + 5, ids.file, name, take, tracks);
      } else {
        out_.open_with_id(depth + 5, "file", ids.file, false, true);
      }
      source_track(depth + 5, k + 1);
      // Premiere's dialect links even a single track to itself; the classic one writes links only
      // when there are several. The group index is 1 throughout in the former and follows the
      // track in the latter.
      if (premiere_ || tracks > 1) {
        for (int j = 0; j < tracks; ++j) {
          link(depth + 5, ids.items[static_cast<std::size_t>(j)], "audio", j + 1,
               premiere_ ? 1 : j + 1);
        }
      }
      item_tail(depth + 4);
      out_.line(depth + 3, "</track>");
    }
    out_.line(depth + 2, "</audio>");
    out_.line(depth + 1, "</media>");
    if (premiere_) {
      premiere_notes(depth + 1, take, description, lognote);
    }
    out_.line(depth, "</clip>");
  }

 private:
  // Filled by picture_clip in document order; cut_sequence and cut_track read it and pick the same
  // source for the same cut.
  std::vector<CutSource> cut_sources_;
  static std::string track_label(int k) {
    // Tracks past the fourth are named by their place: k = 4 is "Iso 5".
    static const char* const labels[] = {"Boom", "Lav 1", "Lav 2", "Plant"};
    return k < 4 ? labels[k] : "Iso " + std::to_string(k + 1);
  }

  // Advances clip_serial_ once per clip in both dialects, since item_marks depends on it.
  // Premiere's ids are running numbers: a first clip with three items takes clipitem-1 to
  // clipitem-3 and the next goes on from 4. Classic ids derive from the clip's name: A001C001, its
  // file "A001C001 2", its items from "A001C001 3" on. They are unique only as long as the names
  // are.
  ClipIds next_ids(const std::string& name, int items) {
    ClipIds ids;
    ++clip_serial_;
    if (premiere_) {
      ids.clip = "masterclip-" + std::to_string(clip_serial_);
      ids.file = "file-" + std::to_string(clip_serial_);
      for (int k = 0; k < items; ++k) {
        ids.items.push_back("clipitem-" + std::to_string(++item_serial_));
      }
    } else {
      ids.clip = name;
      ids.file = name + " 2";
      for (int k = 0; k < items; ++k) {
        ids.items.push_back(name + " " + std::to_string(k + 3));
      }
    }
    return ids;
  }

  // Whether the current clip's items carry in, out, start and end: always
  // in the classic dialect except every fifth clip; never in Premiere's.
  [[nodiscard]] bool item_marks() const { return !premiere_ && clip_serial_ % 5 != 0; }

  // The dialects differ in the order of the two children. ntsc marks the nominal rate as slowed by
  // 1000/1001, so 24 stands for 23.976 and 30 for 29.97.
  void rate(int depth, std::int64_t timebase) {
    out_.line(depth, "<rate>");
    if (premiere_) {
      out_.element(depth + 1, "timebase", timebase);
      out_.element(depth + 1, "ntsc", "TRUE");
    } else {
      out_.element(depth + 1, "ntsc", "TRUE");
      out_.element(depth + 1, "timebase", timebase);
    }
    out_.line(depth, "</rate>");
  }

  // Leaves the clip element open; picture_clip and sound_clip close it. In Premiere's dialect each
  // call draws a uuid, which advances the shared Random.
  void clip_head(int depth, const ClipIds& ids, std::string_view name, std::int64_t duration,
                 std::int64_t timebase) {
    out_.open_with_id(depth, "clip", ids.clip, premiere_);
    if (premiere_) {
      out_.element(depth + 1, "uuid", uuid_text(random_, false));
      out_.element(depth + 1, "masterclipid", ids.clip);
      out_.element(depth + 1, "ismasterclip", "TRUE");
      out_.element(depth + 1, "duration", duration);
      rate(depth + 1, timebase);
      out_.element(depth + 1, "name", name);
    } else {
      out_.element(depth + 1, "updatebehavior", "add");
      out_.element(depth + 1, "name", name);
      out_.element(depth + 1, "duration", duration);
      rate(depth + 1, timebase);
      out_.element(depth + 1, "in", -1);
      out_.element(depth + 1, "out", -1);
      out_.element(depth + 1, "masterclipid", ids.clip);
      out_.element(depth + 1, "ismasterclip", "TRUE");
    }
  }

  void clip_notes(int depth, const Take& take, std::string_view description, std::string_view good,
                  const std::string& comment, std::string_view lognote = {}) {
    out_.line(depth, "<logginginfo>");
    out_.element(depth + 1, "description", description);
    out_.element(depth + 1, "scene", std::to_string(take.scene));
    out_.element(depth + 1, "shottake", std::to_string(take.take));
    out_.element(depth + 1, "lognote", lognote);
    out_.element(depth + 1, "good", good);
    out_.line(depth, "</logginginfo>");
    out_.line(depth, "<comments>");
    out_.element(depth + 1, "mastercomment1", comment);
    out_.element(depth + 1, "mastercomment2", "");
    out_.element(depth + 1, "mastercomment3", "");
    out_.element(depth + 1, "mastercomment4", "");
    out_.line(depth, "</comments>");
  }

  void premiere_notes(int depth, const Take& take, std::string_view description,
                      std::string_view lognote = {}) {
    // Passing false writes an empty value as an opening and a closing tag, unlike the short form
    // that clip_notes gets.
    out_.line(depth, "<logginginfo>");
    out_.element(depth + 1, "description", description, false);
    out_.element(depth + 1, "scene", std::to_string(take.scene), false);
    out_.element(depth + 1, "shottake", std::to_string(take.take), false);
    out_.element(depth + 1, "lognote", lognote, false);
    out_.line(depth, "</logginginfo>");
  }

  void item_head(int depth, const ClipIds& ids, std::size_t item, std::string_view name,
                 std::int64_t duration, std::int64_t timebase, bool marks) {
    // Leaves the clip item open for the file, source track and links that the caller adds before
    // item_tail. Premiere's dialect stops after the name, so duration, rate and marks appear only
    // in the classic one.
    out_.open_with_id(depth, "clipitem", ids.items[item], premiere_);
    if (premiere_) {
      out_.element(depth + 1, "masterclipid", ids.clip);
      out_.element(depth + 1, "name", name);
      return;
    }
    out_.element(depth + 1, "name", name);
    out_.element(depth + 1, "duration", duration);
    rate(depth + 1, timebase);
    if (marks) {
      out_.element(depth + 1, "in", 0);
      out_.element(depth + 1, "out", duration);
      out_.element(depth + 1, "start", 0);
      out_.element(depth + 1, "end", duration);
    }
  }

  void item_tail(int depth) {
    out_.line(depth, "</clipitem>");
    // These two belong to the track, not to the item, hence their place after the item's end tag
    // and at its depth.
    if (!premiere_) {
      out_.element(depth, "enabled", "TRUE");
      out_.element(depth, "locked", "FALSE");
    }
  }

  // index counts from 1, so callers that loop from 0 pass k + 1.
  void source_track(int depth, int index) {
    out_.line(depth, "<sourcetrack>");
    out_.element(depth + 1, "mediatype", "audio");
    out_.element(depth + 1, "trackindex", index);
    out_.line(depth, "</sourcetrack>");
  }

  void link(int depth, std::string_view ref, std::string_view mediatype, int track,
            int groupindex) {
    out_.line(depth, "<link>");
    out_.element(depth + 1, "linkclipref", ref);
    out_.element(depth + 1, "mediatype", mediatype);
    out_.element(depth + 1, "trackindex", track);
    out_.element(depth + 1, "clipindex", 1);
    // 0 means no group: the element is left out, as in the links to picture items.
    if (groupindex > 0) {
      out_.element(depth + 1, "groupindex", groupindex);
    }
    out_.line(depth, "</link>");
  }

  // The links of a camera clip: the picture item and every camera sound item.
  // The classic editor writes none for a picture without sound.
  void picture_links(int depth, const ClipIds& ids, int audio_tracks) {
    if (audio_tracks == 0 && !premiere_) {
      return;
    }
    link(depth, ids.items[0], "video", 1, 0);
    for (int k = 0; k < audio_tracks; ++k) {
      link(depth, ids.items[static_cast<std::size_t>(k) + 1U], "audio", k + 1, 1);
    }
  }

  [[nodiscard]] std::string picture_timecode_text(std::int64_t frames) const {
    return drop_frame_ ? drop_frame_timecode_text(frames)
                       : timecode_text(frames, picture_timebase_);
  }

  // A media file's source timecode; `drop_frame` only at 29.97 fps.
  void timecode(int depth, std::int64_t frames, std::int64_t timebase, bool drop_frame,
                std::string_view reel) {
    out_.line(depth, "<timecode>");
    rate(depth + 1, timebase);
    // String and frame express the same position, and the display format tells how the string
    // counts. The drop-frame text ignores `timebase`, because that function is fixed at 30.
    out_.element(depth + 1, "string",
                 drop_frame ? drop_frame_timecode_text(frames) : timecode_text(frames, timebase));
    out_.element(depth + 1, "frame", frames);
    out_.element(depth + 1, "displayformat", drop_frame ? "DF" : "NDF");
    if (!premiere_) {
      out_.element(depth + 1, "source", "source");
    }
    out_.line(depth + 1, "<reel>");
    out_.element(depth + 2, "name", reel);
    out_.line(depth + 1, "</reel>");
    out_.line(depth, "</timecode>");
  }

  void picture_file(int depth, const std::string& id, const std::string& name, const Take& take,
                    const PictureClip& clip) {
    const std::string reel = roll_name(clip.camera, clip.number);
    out_.open_with_id(depth, "file", id, false);
    out_.element(depth + 1, "name", name + ".mov");
    // Position 3 of the day name is its space: "Day 01" becomes "Day_01", so the URL has no space
    // to encode.
    out_.element(depth + 1, "pathurl",
                 "file://localhost/Volumes/DAILIES/" + day_name(take.day).replace(3, 1, "_") + "/" +
                     reel + "/" + name + ".mov");
    rate(depth + 1, picture_timebase_);
    out_.element(depth + 1, "duration", clip.duration);
    timecode(depth + 1, clip.start, picture_timebase_, drop_frame_, reel);
    out_.line(depth + 1, "<media>");
    out_.line(depth + 2, "<video>");
    out_.element(depth + 3, "duration", clip.duration);
    out_.line(depth + 3, "<samplecharacteristics>");
    out_.element(depth + 4, "width", 1920);
    out_.element(depth + 4, "height", 1080);
    out_.element(depth + 4, "anamorphic", "FALSE");
    out_.element(depth + 4, "pixelaspectratio", "square");
    out_.element(depth + 4, "fielddominance", "none");
    out_.line(depth + 3, "</samplecharacteristics>");
    out_.line(depth + 2, "</video>");
    const int channels = options_.camera_tracks;
    // With no camera tracks the file gets no audio part; picture_clip leaves out the audio items
    // in the same case.
    if (channels > 0) {
      out_.line(depth + 2, "<audio>");
      sample_characteristics(depth + 3, 16, channels);
      if (!premiere_) {
        // Only one or two channels have a layout name here; larger counts are described by the
        // channel list alone.
        if (channels <= 2) {
          out_.element(depth + 3, "layout", channels == 2 ? "stereo" : "mono");
        }
        audio_channels(depth + 3, channels);
      }
      out_.line(depth + 2, "</audio>");
    }
    out_.line(depth + 1, "</media>");
    out_.line(depth, "</file>");
  }

  // A file's 48 kHz sound: its bit depth and channel count.
  void sample_characteristics(int depth, int bits, int channels) {
    out_.line(depth, "<samplecharacteristics>");
    out_.element(depth + 1, "depth", bits);
    out_.element(depth + 1, "samplerate", 48000);
    out_.line(depth, "</samplecharacteristics>");
    out_.element(depth, "channelcount", channels);
  }

  // The classic editor's one "audiochannel" per source channel.
  void audio_channels(int depth, int channels) {
    for (int k = 1; k <= channels; ++k) {
      out_.line(depth, "<audiochannel>");
      out_.element(depth + 1, "sourcechannel", k);
      out_.line(depth, "</audiochannel>");
    }
  }

  void sound_file(int depth, const std::string& id, const std::string& name, const Take& take,
                  int tracks) {
    const std::string roll = sound_roll(take.day);
    out_.open_with_id(depth, "file", id, false);
    out_.element(depth + 1, "name", name);
    out_.element(depth + 1, "pathurl",
                 "file://localhost/Volumes/DAILIES/SOUND/" + roll + "/" + name);
    rate(depth + 1, sound_timebase);
    out_.element(depth + 1, "duration", take.sound_duration);
    // Sound is non-drop-frame whatever the picture rate, so false is passed instead of
    // drop_frame_.
    timecode(depth + 1, take.sound_start, sound_timebase, false, roll);
    out_.line(depth + 1, "<media>");
    out_.line(depth + 2, "<audio>");
    sample_characteristics(depth + 3, 24, tracks);
    if (tracks == 1) {
      out_.element(depth + 3, "layout", "mono");
    }
    if (!premiere_) {
      audio_channels(depth + 3, tracks);
    }
    out_.line(depth + 2, "</audio>");
    out_.line(depth + 1, "</media>");
    out_.line(depth, "</file>");
  }

  const ProjectOptions& options_;
  bool premiere_;
  std::int64_t picture_timebase_;
  bool drop_frame_;  // the picture timecode is drop-frame
  Writer out_;
  // The same object that laid out the takes, so the uuids go on from where the layout stopped
  // drawing.
  Random& random_;
  std::int64_t clip_serial_ = 0;
  // Used for Premiere's ids only; it runs across the whole project and does not restart with a
  // clip.
  std::int64_t item_serial_ = 0;
};

void write_project(ProjectWriter& writer, const Plan& plan, const ProjectOptions& options,
                   bool byte_order_mark) {
  const bool premiere = options.dialect == Dialect::premiere;
  Writer& out = writer.out();
  // The mark has to be the very first bytes of the text, ahead of the XML declaration.
  if (byte_order_mark) {
    out.raw("\xEF\xBB\xBF");
  }
  out.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out.line(0, "<!DOCTYPE xmeml>");
  out.line(0, premiere ? "<xmeml version=\"4\">" : "<xmeml version=\"5\">");
  const int project = premiere ? 1 : 0;
  out.line(project, "<project>");
  out.indent(project + 1);
  out.raw("<name>Generated dailies, seed ");
  out.raw(std::to_string(options.seed));
  out.raw("</name>");
  out.eol();
  out.line(project + 1, "<children>");

  // Shared by the callbacks as the current nesting. Opening a bin adds 2, for the bin and its
  // children element; closing subtracts first, so that bin_close sees the depth its bin_open had.
  int depth = project + 2;
  visit_in_document_order(
      plan, options.cameras,
      [&](const std::string& name, int step) {
        if (step > 0) {
          writer.bin_open(depth, name);
          depth += 2;
        } else {
          depth -= 2;
          writer.bin_close(depth);
        }
      },
      [&](const Take& take, const PictureClip& clip) { writer.picture_clip(depth, take, clip); },
      [&](const Take& take, int mono_index) { writer.sound_clip(depth, take, mono_index); });
  // Comes after the last bin, when depth is back at the project's children and the picture clips
  // have been recorded as sources.
  writer.cut_sequence(depth);

  out.line(project + 1, "</children>");
  out.line(project, "</project>");
  out.line(0, "</xmeml>");
}

// The clips of a planned project, in document order.
ProjectLayout layout_of(const Plan& plan, const ProjectOptions& options) {
  const bool premiere = options.dialect == Dialect::premiere;
  ProjectLayout layout;
  layout.summary = plan.summary;
  layout.clips.reserve(static_cast<std::size_t>(options.pictures + options.sounds));
  visit_in_document_order(
      plan, options.cameras, [](const std::string&, int) {},
      [&](const Take& take, const PictureClip& clip) {
        // The start is in frames of the timebase stored next to it, so picture and sound starts
        // need not share a unit: at 24 and 30 the same second has different numbers.
        layout.clips.push_back({shown_picture_name(clip, premiere), true, take.index, take.day,
                                clip.start, picture_timebase(options.picture_rate), clip.duration});
      },
      [&](const Take& take, int mono_index) {
        layout.clips.push_back({sound_base_name(take, mono_index) + ".wav", false, take.index,
                                take.day, take.sound_start, sound_timebase, take.sound_duration});
      });
  return layout;
}

}  // namespace

// The match is exact, including case; other text gives none, which the caller must handle.
std::optional<Dialect> dialect_from_text(std::string_view text) {
  if (text == "fcp7") {
    return Dialect::fcp7;
  }
  if (text == "premiere") {
    return Dialect::premiere;
  }
  return std::nullopt;
}

std::optional<PictureRate> picture_rate_from_text(std::string_view text) {
  if (text == "23.976") {
    return PictureRate::fps23_976;
  }
  if (text == "29.97df") {
    return PictureRate::fps29_97_df;
  }
  return std::nullopt;
}

std::int64_t picture_timebase(PictureRate rate) {
  // The whole-number rate by which timecode counts; the true rate is lower by the factor
  // 1000/1001.
  return rate == PictureRate::fps29_97_df ? 30 : 24;
}

// Returns the first problem found as a message, or none if the options can be used. Later code
// leans on these limits: the camera count is a divisor in lay_out_takes, and the track count one
// in plan_takes.
std::optional<std::string> check_options(const ProjectOptions& options) {
  if (options.pictures < 0 || options.sounds < 0) {
    return "the numbers of picture and sound clips cannot be negative";
  }
  // Written as a subtraction because the sum of two large counts could overflow; both are known
  // not to be negative at this point.
  if (options.pictures > max_project_clips - options.sounds) {
    return "a project holds at most " + std::to_string(max_project_clips) + " clips";
  }
  if (options.cameras < 1 || options.cameras > 26) {
    return "the number of cameras must be from 1 to 26, not " + std::to_string(options.cameras);
  }
  if (options.sound_tracks < 1 || options.sound_tracks > 24) {
    return "the number of sound tracks must be from 1 to 24, not " +
           std::to_string(options.sound_tracks);
  }
  if (options.sequence_clipitems < 0 || options.sequence_clipitems > max_project_clips) {
    return "the number of sequence clip items must be from 0 to " +
           std::to_string(max_project_clips);
  }
  if (options.camera_tracks < 0 || options.camera_tracks > 8) {
    return "the number of camera sound tracks must be from 0 to 8, not " +
           std::to_string(options.camera_tracks);
  }
  return std::nullopt;
}

// Gives the clips without producing any text. Options refused by check_options lead to an empty
// layout, with no message.
ProjectLayout lay_out_project(const ProjectOptions& options) {
  if (check_options(options)) {
    return {};
  }
  Random random(options.seed);
  Plan plan = plan_takes(options);
  lay_out_takes(plan, options, random);
  return layout_of(plan, options);
}

GeneratedProject generate_project(const ProjectOptions& options) {
  GeneratedProject result;
  if (check_options(options)) {
    return result;
  }
  const bool premiere = options.dialect == Dialect::premiere;
  // An explicit choice wins; otherwise Premiere's dialect gets the mark and LF, the classic one
  // CRLF and no mark.
  const bool byte_order_mark = options.byte_order_mark.value_or(premiere);
  const bool crlf = options.crlf.value_or(!premiere);

  Random random(options.seed);
  Plan plan = plan_takes(options);
  lay_out_takes(plan, options, random);

  ProjectWriter writer(options, crlf, random);
  // Room for the whole text at once: a picture clip with two camera tracks
  // takes about 6.7 kB, a two-track sound clip about 4.3 kB.
  const std::int64_t cameras = options.camera_tracks;
  const std::int64_t tracks = options.sound_tracks;
  // An estimate in bytes that only saves reallocations; a longer text still grows as needed. Items
  // of a clip link to each other, hence the squared track counts. With two camera tracks a picture
  // counts 3800 + 2 * (650 + 250 * 3) = 6,600, and CRLF adds 4 percent for the extra byte per
  // line. `cameras` holds the number of camera sound tracks here.
  writer.text().reserve(static_cast<std::size_t>(
      (options.pictures * (3800 + cameras * (650 + 250 * (cameras + 1))) +
       options.sounds * (1000 + tracks * (1700 + 250 * tracks)) +
       options.sequence_clipitems * (cameras + 2) * (900 + 150 * cameras) + 4096) *
      (crlf ? 104 : 100) / 100));
  write_project(writer, plan, options, byte_order_mark);
  // Takes the text over without a copy; the writer is not used afterwards.
  result.text = std::move(writer.text());
  result.layout = layout_of(plan, options);
  return result;
}

}  // namespace tandrel::bench
