#pragma once
// Writes synthetic dailies projects in the two xmeml dialects the engine reads:
// bins of camera clips and bins of separately recorded sound clips, with time
// of day timecodes laid out so that each take's camera clips overlap exactly
// one sound clip. Used by the benchmarks, the sanitizer runs and the tests
// that need projects larger than the ones in tests/data/.
//
// The generator uses the standard library only (no engine code) and builds
// the text by plain appends, so a project of 20,000 clips takes a fraction
// of a second. Output is fully determined by the options: the same options
// and seed give the same bytes on every machine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::bench {

// Which editing program's export the project imitates.
//  - fcp7: Final Cut Pro 7 style. xmeml version 5; bins and clips carry
//    `uuid` and `updatebehavior`; a media file is described in full at its
//    first clip item and referred to by `<file id="..."/>` afterwards; every
//    fifth clip has clip items without in, out, start and end; mono sound
//    clips have no links; CRLF line ends by default.
//  - premiere: Premiere Pro style. xmeml version 4; a byte-order mark by
//    default; clips numbered "masterclip-1" up in document order (so merged
//    ids such as "masterclip-8" + "5" meet existing ones); `frameBlend` on
//    every clip and clip item; bins without `uuid` or `updatebehavior`; clips
//    without in and out; clip items without in, out, start and end; files
//    described in full at their first use and referred to by id afterwards.
enum class Dialect { fcp7, premiere };

// "fcp7" or "premiere"; none for any other text.
[[nodiscard]] std::optional<Dialect> dialect_from_text(std::string_view text);

// The picture clips' frame rate and source timecode.
//  - fps23_976: 23.976 fps (timebase 24, ntsc TRUE), non-drop-frame timecode.
//  - fps29_97_df: 29.97 fps (timebase 30, ntsc TRUE), drop-frame timecode
//    (displayformat "DF", texts such as "01:00:00;00" whose labels ;00 and ;01
//    do not exist at the start of every minute not divisible by ten).
// Sound clips are the same at either rate.
enum class PictureRate { fps23_976, fps29_97_df };

// "23.976" or "29.97df"; none for any other text.
[[nodiscard]] std::optional<PictureRate> picture_rate_from_text(std::string_view text);

// The timebase of the picture clips at `rate`: 24 or 30.
[[nodiscard]] std::int64_t picture_timebase(PictureRate rate);

struct ProjectOptions {
  Dialect dialect = Dialect::fcp7;
  PictureRate picture_rate = PictureRate::fps23_976;
  std::int64_t pictures = 20;  // picture clips (camera clips)
  std::int64_t sounds = 10;    // sound clips (a mono set counts each file)
  int cameras = 2;             // camera letters A, B, ...: 1 to 26
  int sound_tracks = 2;        // tracks of each sound recording: 1 to 24
  int camera_tracks = 2;       // camera scratch sound tracks: 0 to 8
  std::uint64_t seed = 1;
  // Sequence mode: when above 0, the project also holds a cut sequence
  // "Cut" of this many clip items on one picture track and, for every camera
  // sound track (at least one), an audio track whose clip items play the
  // camera sound of the same cuts. The cuts take the picture clips in
  // document order, over and over, each its middle half.
  std::int64_t sequence_clipitems = 0;
  std::optional<bool> byte_order_mark;  // default: premiere yes, fcp7 no
  std::optional<bool> crlf;             // default: fcp7 yes, premiere no
};

// The largest number of clips (pictures plus sounds) one project may hold:
// about a gigabyte of text.
inline constexpr std::int64_t max_project_clips = 200'000;

// A sentence saying what is wrong with the options, or none when they are
// usable.
[[nodiscard]] std::optional<std::string> check_options(const ProjectOptions& options);

// What the project holds, as the matching of picture to sound will find it
// (matching by source timecode, no offset).
struct ProjectSummary {
  std::int64_t picture_clips = 0;
  std::int64_t sound_clips = 0;
  std::int64_t takes = 0;                   // slots on the time line, with or without sound
  std::int64_t matched_pictures = 0;        // pictures whose take has sound (mono sets included)
  std::int64_t mono_set_pictures = 0;       // of those, pictures whose take is a mono set
  std::int64_t pictures_without_sound = 0;  // MOS takes: no sound clip overlaps them
  std::int64_t mono_sets = 0;               // takes recorded as `sound_tracks` mono files
  std::int64_t wild_sounds = 0;             // sound takes without any picture
  std::int64_t bins = 0;
  // Shooting days. Timecodes repeat from day to day; with more than one day a
  // picture also overlaps sound of the other days, and only the bins ("Day NN")
  // tell the takes apart. One day holds at least 12,000 takes.
  std::int64_t days = 0;
};

// Where one clip sits on the time line, as its media file's source timecode
// and the clip's duration say.
struct ClipPlacement {
  std::string name;  // the clip's name as written
  bool picture = false;
  std::int64_t take = 0;   // index of the take (time slot) it belongs to, from 0
  std::int64_t day = 0;    // shooting day, from 0
  std::int64_t start = 0;  // source timecode frame
  std::int64_t timebase = 0;
  std::int64_t duration = 0;
};

struct ProjectLayout {
  ProjectSummary summary;
  std::vector<ClipPlacement> clips;  // in document order
};

struct GeneratedProject {
  std::string text;
  ProjectLayout layout;
};

// The clips that `generate_project` writes for these options, without the
// text: a cheap way to inspect large projects. Empty when the options do not
// pass `check_options`.
[[nodiscard]] ProjectLayout lay_out_project(const ProjectOptions& options);

// Builds the project. The options must pass `check_options`; otherwise the
// result is an empty text with an empty layout.
//
// Layout: one bin "Day NN" per shooting day, each holding a bin per camera
// ("A Camera", ...) and a bin "Sound". Picture: at `picture_rate` (23.976 fps
// non-drop-frame by default), reels named after the camera roll. Sound: 48
// kHz, source timecode at 29.97 non-drop-frame (timebase 30, ntsc TRUE). Every
// frame count is counted from midnight at its own timebase, so a sound frame
// and a 29.97 drop-frame picture frame of the same count are the same moment
// although their timecode texts differ. Most takes are seen by up to `cameras` cameras and recorded
// by one sound clip; about one picture in forty is a MOS take without sound; about one sound take
// in a hundred (at least one when there are enough sound clips and `sound_tracks` is 2 or more) is
// a set of mono files of equal duration; sound clips left over after the pictures are spread become
// wild tracks.
[[nodiscard]] GeneratedProject generate_project(const ProjectOptions& options);

}  // namespace tandrel::bench
