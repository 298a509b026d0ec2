// Opening a file: loading, cataloguing, the multiclip question as an outcome,
// and the timecode check.

#include <string_view>
#include <utility>

#include "engine/catalogue/bin_parsing.h"
#include "engine/catalogue/sequence_parsing.h"
#include "engine/catalogue/timecode_check.h"
#include "engine/document/load.h"
#include "engine/session/session.h"
#include "engine/session/session_state.h"
#include "engine/trace/trace.h"

namespace pairloom::session {
namespace {

constexpr std::string_view repair_message = "Fixing bad characters in the XML file...\n";

// Checks the catalogue against `timecodes`; stores the check unless refused.
std::optional<Refusal> check_timecodes(SessionState& state, const TimecodeSettings& timecodes,
                                       bool keep_refused) {
  // Picture clips have no sound timecode: asked for, it selects none.
  const catalogue::TimecodeChoice choice{
      timecodes.picture == Timecode::sound ? std::nullopt : std::optional(timecodes.picture),
      timecodes.sound};
  catalogue::TimecodeCheck check =
      catalogue::check_for_timecode(state.root_name, state.pictures, state.sounds, choice);
  // Sync by sound places clips without the timecodes: a missing timecode is
  // a line of the report, not a refusal.
  if (check.refusal && check.refusal->suggests_preferences && state.by_sound != BySound::off) {
    trace::line("sync by sound: going on without the timecodes");
    // With the refusal dropped, the code below takes the check as passed and stores its reports,
    // from which the runs list the clips without timecode. A refusal that does not suggest
    // preferences stands even with sync by sound.
    check.refusal.reset();
  }
  // choose_timecodes passes false, so a refusal leaves the state as the last stored check set it.
  // Opening passes true, as a new session has no earlier check to fall back on.
  if (check.refusal && !keep_refused) {
    return std::move(check.refusal);
  }
  // These four change together: the runs match on `choice`, list the two reports and name
  // `timecodes` in their settings, so all must come from the same check.
  state.timecodes = timecodes;
  state.choice = check.choice;
  state.no_video_tc_report = std::move(check.no_video_tc_report);
  state.no_audio_tc_report = std::move(check.no_audio_tc_report);
  return std::move(check.refusal);
}

OpenOutcome with_session(OpenKind kind, std::unique_ptr<SessionState> state) {
  OpenOutcome outcome;
  outcome.kind = kind;
  outcome.session = std::make_unique<Session>(std::move(state));
  return outcome;
}

// The bin clips and the timecode check, after the sequence (if any).
OpenOutcome catalogue_bins(std::unique_ptr<SessionState> state, const TimecodeSettings& timecodes,
                           OperationHost& host) {
  const document::NodeList bins = state->xml.select_all("bin");
  const document::NodeList clips = state->xml.select_all("clip");
  // Made before the clips are catalogued, because that step takes the identifiers; the runs later
  // write the same ones into their output.
  state->bin_identifiers = catalogue::BinIdentifiers(bins);
  catalogue::BinClips catalogued = catalogue::catalogue_bin_clips(
      state->xml, clips, state->files, state->bin_identifiers, bins.size(), host);
  state->pictures = std::move(catalogued.pictures);
  state->sounds = std::move(catalogued.sounds);
  state->no_file_tc_report = std::move(catalogued.no_file_tc_report);
  state->left_out_report = std::move(catalogued.left_out_report);
  state->multi_track_audio_tracks = catalogued.multi_track_audio_tracks;
  state->has_camera_audio = catalogued.has_camera_audio;

  // Has to follow the moves above, since the check reads the pictures and sounds from the state,
  // and to precede the move of `state` into the session.
  std::optional<Refusal> refusal = check_timecodes(*state, timecodes, true);
  OpenOutcome outcome =
      with_session(refusal ? OpenKind::refused : OpenKind::catalogued, std::move(state));
  outcome.refusal = std::move(refusal);
  return outcome;
}

// Requires a chosen sequence: `sequence_element` is dereferenced untested. Filling `sequence` is
// what makes has_sequence true and lets sync_sequence run.
void catalogue_sequence(SessionState& state, OperationHost& host) {
  catalogue::SequenceCatalogue catalogued =
      catalogue::parse_sequence(*state.sequence_element, host);
  state.sequence_audio_tracks = catalogued.number_of_audio_tracks;
  state.sequence = std::move(catalogued.record);
}

}  // namespace

// Each step builds on the state left by the one before: the files are catalogued and the sequence
// chosen first, then the sequence is parsed, and the bin clips come last, as they need the files.
OpenOutcome open(const std::string& path, const OpeningSettings& settings, OperationHost& host) {
  document::LoadResult loaded =
      document::load_document_file(path, [&host] { host.progress_message(repair_message); });
  if (!loaded.loaded) {
    OpenOutcome outcome;
    // The outcome's kind is already `unreadable` by default, so only the error is filled in.
    outcome.error =
        loaded.error.value_or(Error{ErrorKind::unreadable_input, "cannot read the file " + path});
    trace::line(outcome.error->message);
    return outcome;
  }
  // An empty shown name gives way to the path, unless name_as_given is set, when it stays empty.
  auto state = std::make_unique<SessionState>(SessionState{
      settings.shown_name.empty() && !settings.name_as_given ? path : settings.shown_name,
      std::move(loaded.loaded->document)});
  // Refers to the object that `state` owns, not to the pointer, so it can be used beside `state`
  // until the pointer is handed on.
  SessionState& s = *state;
  s.root_name = std::move(loaded.loaded->root_name);
  s.from_premiere = document::written_by_premiere(s.xml);
  s.interchange_file = s.xml.root() && s.xml.root()->is_element_named("xmeml");
  s.ends_early_line = loaded.ends_early_line;
  // Stored before any check, because continue_opening reads them back from here when opening stops
  // at the multiclips.
  s.timecodes = settings.timecodes;
  trace::line("root: " + s.root_name);

  catalogue::import_only_when_missing(s.xml);
  s.bins = s.xml.select_all("bin").size();
  s.clips = s.xml.select_all("clip").size();
  s.by_sound = settings.by_sound;
  s.files = catalogue::catalogue_files(s.xml.select_all("file"),
                                       settings.by_sound == BySound::off
                                           ? catalogue::FilesWithoutTimecode::left_out
                                           : catalogue::FilesWithoutTimecode::catalogued);
  // Kept because a sequence run on a copy of the document has to choose the sequence again there:
  // `sequence_element` belongs to this document.
  s.sequence_wanted = settings.sequence;
  s.sequence_element = catalogue::choose_sequence(s.xml, s.sequence_wanted);
  s.chosen_sequences = s.sequence_element ? 1 : 0;
  // Two steps a clip and four for a chosen sequence: 10 clips with a sequence give 24, without one
  // 20.
  const auto length = static_cast<std::int64_t>(s.clips * 2 + 4 * s.chosen_sequences);
  host.progress_start("Analyzing \"" + s.shown_name + "\"...", length);
  host.show_clip_counts(
      catalogue::bin_clip_sequence_count_text(s.bins, s.clips, s.chosen_sequences));

  if (!s.sequence_element) {
    return catalogue_bins(std::move(state), settings.timecodes, host);
  }
  // Makes the bin runs write the bin identifiers into their output; for a file without a sequence
  // the flag is not set here and they are left out.
  s.output_has_bin_identifiers = true;
  if (const auto name = catalogue::uncollapsed_multiclips(*s.sequence_element)) {
    // Stops before the sequence is parsed and the bins are catalogued, so this session has no
    // clips yet and must go through continue_opening before a run.
    OpenOutcome outcome = with_session(OpenKind::uncollapsed_multiclips, std::move(state));
    outcome.multiclip_sequence = *name;
    outcome.multiclip_title = "The Sequence " + *name + " has Multiclips";
    outcome.multiclip_text = "Make sure the Multiclips have been collapsed before continuing.";
    return outcome;
  }
  catalogue_sequence(s, host);
  return catalogue_bins(std::move(state), settings.timecodes, host);
}

OpenOutcome continue_opening(std::unique_ptr<Session> session, OperationHost& host) {
  SessionState& s = session->state();
  // An element without a record marks a session that stopped at its multiclips. One whose sequence
  // is already parsed skips this and only has its bins catalogued again.
  if (s.sequence_element && !s.sequence) {
    // Must come before the sequence is parsed, so that the record is made without the multiclips.
    catalogue::remove_multiclips(*s.sequence_element);
    host.progress_start("Analyzing \"" + s.shown_name + "\"...",
                        static_cast<std::int64_t>(s.clips * 2 + 4));
    catalogue_sequence(s, host);
  }
  // Copied out first, because the state that holds them is given away in the next call.
  const TimecodeSettings timecodes = s.timecodes;
  return catalogue_bins(std::move(*session).release_state(), timecodes, host);
}

Session::Session(std::unique_ptr<SessionState> state) : state_(std::move(state)) {}
Session::~Session() = default;

std::unique_ptr<SessionState> Session::release_state() && {
  // Leaves the session without a state. Its other methods use state_ untested, so none that reads
  // it may be called afterwards.
  return std::move(state_);
}

TimecodeSettings Session::timecodes() const {
  return state_->timecodes;
}

std::optional<Refusal> Session::choose_timecodes(const TimecodeSettings& timecodes) {
  return check_timecodes(*state_, timecodes, false);
}

std::optional<std::string> Session::ends_early_warning() const {
  if (!state_->ends_early_line || !state_->interchange_file) {
    return std::nullopt;
  }
  return state_->shown_name + " ends early (line " + std::to_string(*state_->ends_early_line) +
         "); clips after that point are missing\n";
}

bool Session::has_sequence() const {
  // Tells whether the sequence is parsed, not just chosen: false while a session waits at its
  // multiclips, and again after a consuming sequence run has taken the record.
  return state_->sequence.has_value();
}

}  // namespace pairloom::session
