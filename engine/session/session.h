#pragma once
// The session: one opened file's catalogue and the runs on it. Opening gives
// a typed outcome; each run takes the settings and an OperationHost and gives
// its result as a value (session/sync_results.h). A run changes nothing of
// the session, so a run that is cancelled or dropped leaves no trace, and the
// next run starts from the same catalogue; a host that syncs once may let the
// run consume the session instead (the rvalue overloads), which spares a copy
// of the document.
//
// The session is the one way the programs reach the engine's layers: the
// command line and the window include this header and its result types only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/operation_host.h"
#include "engine/base/sync_report.h"
#include "engine/session/sync_results.h"
#include "engine/session/sync_settings.h"

namespace pairloom::session {

// What opening reads besides the file.
struct OpeningSettings {
  TimecodeSettings timecodes;
  // The file as the user knows it, in the progress heading and the warning
  // for a file cut short; the path when empty, unless `name_as_given` keeps
  // the empty name (the host interface, whose host names the file itself).
  std::string shown_name;
  // The sequence to sync, by its id or its name; empty: the first sequence
  // with audio clip items.
  std::string sequence;
  bool name_as_given = false;
  // With sync by sound, files without timecode are catalogued (from their
  // duration and rate), and a catalogue without the chosen timecodes is not
  // refused: its clips without them are listed in the report instead.
  BySound by_sound = BySound::off;
};

// A sequence of the file as the user may name it.
struct SequenceName {
  std::string id;  // its `id`, empty when it has none
  std::string name;
};

// The chosen sequence: the one holding the first audio clip item.
struct SequenceSummary {
  std::string name;
  std::int64_t audio_tracks = 0;
  std::size_t audio_files = 0;
};

// What the catalogue found, for a person.
struct CatalogueSummary {
  bool from_premiere = false;
  std::size_t bins = 0;
  std::size_t clips = 0;
  std::size_t picture_clips = 0;
  std::size_t sound_clips = 0;
  std::size_t sequences = 0;
  // How many picture (sound) clips carry each timecode, picture timecodes
  // without Sound TC.
  std::vector<std::pair<Timecode, std::size_t>> pictures_with_timecode;
  std::vector<std::pair<Timecode, std::size_t>> sounds_with_timecode;
  std::optional<SequenceSummary> chosen_sequence;
  std::vector<std::string> clips_without_file_timecode;
  std::vector<std::string> pictures_without_timecode;
  std::vector<std::string> sounds_without_timecode;
  // The three lines the window shows: bins, clips, sequences.
  std::string count_text;
};

// One clip of the catalogue as `tandrel info --clips` lists it.
enum class ClipKind { picture, sound };
struct CataloguedClip {
  std::string id;  // its clip id; empty when it has none
  std::string name;
  std::string bin_path;  // its bin's name and those around it: "Day 02/Picture"
  ClipKind kind = ClipKind::picture;
  // The timebase of its source timecode (else of the first timecode it
  // carries) and, for a picture clip, its frame rate as the clip log writes
  // it ("29.97"); none when unknown.
  std::optional<std::int64_t> timebase;
  std::optional<std::string> fps;
  std::int64_t duration = 0;  // frames
  // Each timecode the clip carries, with its start as timecode text.
  std::vector<std::pair<Timecode, std::string>> timecodes;
};

class Session;

enum class OpenKind {
  catalogued,              // ready to sync
  unreadable,              // the file could not be read: `error`
  refused,                 // catalogued, but it cannot be synced: `refusal`
  uncollapsed_multiclips,  // the chosen sequence holds multiclips not collapsed
};

struct OpenOutcome {
  OpenKind kind = OpenKind::unreadable;
  // The session (all kinds but unreadable). A refused one may be given other
  // timecodes (Session::choose_timecodes); one holding uncollapsed multiclips
  // may go on (continue_opening).
  std::unique_ptr<Session> session;
  std::optional<Error> error;
  std::optional<Refusal> refusal;
  // The sequence whose multiclips are not collapsed, and what to say.
  std::string multiclip_sequence;
  std::string multiclip_title;
  std::string multiclip_text;
};

// Loads and catalogues the file at `path` and checks it against the timecodes
// of `settings`. Progress and the clip counts go to `host`; nothing is asked.
[[nodiscard]] OpenOutcome open(const std::string& path, const OpeningSettings& settings,
                               OperationHost& host);
// Goes on opening a file whose sequence holds uncollapsed multiclips: they are
// removed from the sequence (not from the file) and the rest is catalogued,
// without reading the file again. `session` is the outcome's.
[[nodiscard]] OpenOutcome continue_opening(std::unique_ptr<Session> session, OperationHost& host);

struct SessionState;

class Session {
 public:
  explicit Session(std::unique_ptr<SessionState> state);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  [[nodiscard]] CatalogueSummary summary() const;
  // Every catalogued clip, picture clips first, each in the catalogue's order.
  [[nodiscard]] std::vector<CataloguedClip> catalogued_clips() const;
  // Why names of `picks` do not each name one clip of their kind: a line for
  // every name that names several ("\"A001\" names 2 picture clips: ..."
  // with their ids and bin paths). Names that name no clip are left to the
  // run, which refuses their picks in its report.
  [[nodiscard]] std::vector<std::string> ambiguous_pick_names(
      const std::vector<ClipPick>& picks) const;
  // The timecodes the catalogue was last checked against without a refusal
  // (those asked for at opening when it was refused).
  [[nodiscard]] TimecodeSettings timecodes() const;
  // Checks the catalogue against other timecodes, as opening does. On a
  // refusal the session keeps the timecodes in force and says why.
  [[nodiscard]] std::optional<Refusal> choose_timecodes(const TimecodeSettings& timecodes);
  // The line for a file that ended before its root element closed: "NAME ends
  // early (line N); clips after that point are missing\n". None for a whole
  // file and for a file that is not an interchange file.
  [[nodiscard]] std::optional<std::string> ends_early_warning() const;
  [[nodiscard]] bool has_sequence() const;
  // The sequences the file describes, in its order, and those `wanted` names:
  // the one whose id it is, else every one whose name it is.
  [[nodiscard]] std::vector<SequenceName> named_sequences() const;
  [[nodiscard]] std::vector<SequenceName> sequences_named(std::string_view wanted) const;
  // The frame rate of the picture clip at `picture` (a ClipOutcome's
  // `picture`) under `timecode`, to show a run's offsets as timecode; none
  // when it has no such timecode or no such clip.
  [[nodiscard]] std::optional<std::int64_t> picture_timebase(std::size_t picture,
                                                             Timecode timecode) const;

  // Syncs the bins' picture clips with their sound on a copy of the file.
  // The run uses the session's timecodes (choose_timecodes); the result's
  // settings say so.
  [[nodiscard]] BinSyncResult sync_bins(const SyncSettings& settings, OperationHost& host) const&;
  // The same, in the session's own document and records, which become the
  // output (the bins' given identifiers never enter the tree unless the file
  // has a sequence): the session is spent.
  [[nodiscard]] BinSyncResult sync_bins(const SyncSettings& settings, OperationHost& host) &&;
  // Gives the chosen sequence the synced sound in place of its camera audio,
  // on a copy of the file. None when there is no chosen sequence.
  [[nodiscard]] std::optional<SequenceSyncResult> sync_sequence(const SyncSettings& settings,
                                                                OperationHost& host) const&;
  // The same, writing into the session's own document: the session is spent.
  [[nodiscard]] std::optional<SequenceSyncResult> sync_sequence(const SyncSettings& settings,
                                                                OperationHost& host) &&;

  // What the session holds; the session's own sources use it.
  [[nodiscard]] SessionState& state() { return *state_; }
  [[nodiscard]] const SessionState& state() const { return *state_; }
  [[nodiscard]] std::unique_ptr<SessionState> release_state() &&;

 private:
  std::unique_ptr<SessionState> state_;
};

}  // namespace pairloom::session
