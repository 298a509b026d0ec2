#pragma once
// SyncEngine: the state of one input file and the operations on it, the
// host's facade over the engine's layers. The host sets the input fields,
// calls the operations in order (parse_bins_xml, then tandrel_bins, then
// save_xml_file) and reads the result fields.
//
// Each operation hands the layer that does its work what it reads from the
// fields (the documents, the records and the choices, read from the host's
// texts here and nowhere else), stores what the layer returns and then calls
// the host back. The layers know nothing of the engine: document/ loads and
// saves, catalogue/ catalogues, bins/ syncs bins, multiclips/ merges monos
// and builds multiclips.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/choices.h"
#include "engine/base/error.h"
#include "engine/base/sync_report.h"
#include "engine/bins/audio_matching.h"
#include "engine/bins/audio_start_index.h"
#include "engine/bins/match_outcome.h"
#include "engine/bins/merged_clip.h"
#include "engine/bins/merged_ids.h"
#include "engine/bins/sync_timing.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/document/load.h"
#include "engine/document/save.h"
#include "engine/host/host_controller.h"
#include "engine/proof/proof_settings.h"

namespace pairloom::session {
struct SessionState;
}  // namespace pairloom::session

namespace pairloom {

class SyncEngine {
 public:
  // ---- Host ----
  // False means no window: every outlet, alert and callback is skipped.
  bool gui_enabled = true;
  HostController* host = nullptr;
  // Sees progress whether or not there is a window; changes nothing of the run.
  ProgressObserver* progress_observer = nullptr;

  // ---- Input fields, set by the host ----
  std::string input_bin_file_name;
  std::optional<std::string> video_timecode_preference = "Source TC";
  std::optional<std::string> audio_timecode_preference = "Source TC";
  TrimPreference trim_preference = TrimPreference::common_duration;
  std::string camera_audio_choice = "yes";  // "no" drops camera audio
  bool make_multiclips = false;
  std::int64_t number_of_multiclip_angles = 2;
  std::int64_t offset_adjustment = 0;
  std::string add_to_new_bins_pref = "synced";  // "all" marks bins of unmatched clips too
  bool use_video_clip_name = true;
  bool add_synced_to_clip_name = true;
  std::string lognotes_choice = "video";  // "audio" takes the sound clip's log notes
  std::int64_t camera_audio_tracks = 0;
  // The sequence to sync, by id or name; empty: the first with audio clip items.
  std::string sequence_wanted;
  std::string cocoa_dialog;  // path of the notification program used without a window

  // ---- Documents ----
  std::optional<document::Document> xml;
  std::optional<document::Document> xml_clone;
  // The synced project's text, made by tandrel_bins when make_new_xml is set
  // or a window is attached. A host that only writes the project to a file
  // clears make_new_xml and calls write_new_xml, so the text of a large
  // project is never held whole.
  std::optional<std::string> new_xml;
  bool make_new_xml = true;
  bool from_ppro = false;

  // ---- Catalogue ----
  std::vector<catalogue::FileRecord> files_array;
  std::vector<catalogue::ClipRecord> bin_video_clips;
  std::vector<catalogue::ClipRecord> bin_audio_clips;
  std::vector<catalogue::SequenceRecord> sequences;
  std::int64_t number_of_audio_tracks_in_sequence = 0;
  std::int64_t multi_track_audio_tracks = 0;
  bool has_camera_audio = false;
  bool has_sequence_with_clips = false;
  bool has_uncollapsed_multiclips_in_sequence = false;

  // ---- Timecode choice (written by check_for_timecode) ----
  std::optional<catalogue::TimecodeField> video_frame;
  std::optional<catalogue::TimecodeField> video_timebase;
  std::optional<catalogue::TimecodeField> audio_frame;
  std::optional<catalogue::TimecodeField> audio_timebase;
  std::size_t useable_video = 0;  // number of picture clips with the chosen timecode
  std::size_t useable_audio = 0;  // number of sound clips with the chosen timecode

  // ---- Reports ----
  std::vector<std::string> no_file_tc_report;
  // One line per clip the catalogue could not take (no name, duration, rate
  // or media, or inside another clip), shown after the report's lists.
  std::vector<std::string> left_out_report;
  std::vector<std::string> no_video_tc_report;
  std::vector<std::string> no_audio_tc_report;
  std::vector<std::string> multiclip_win_report;
  std::optional<SyncReport> report;
  // Why the last parse_bins_xml refused the file (also given to the host's
  // alert when there is a window).
  std::optional<Refusal> refusal;
  // Set when the last parse_bins_xml could not read its file.
  std::optional<Error> load_error;
  // The line where the last loaded file ended before its root element closed
  // (a file cut short): the clips after it are missing. None for a whole file.
  std::optional<int> ends_early_line;

  // ---- Progress ----
  std::int64_t total_xml_elements = 0;
  std::optional<std::int64_t> progress_indicator_length;
  std::int64_t total_clips_to_work_on = 0;

  // ---- Working fields ----
  std::optional<std::int64_t> adjusted_audio_frame;
  std::optional<std::int64_t> syncoffset;
  std::vector<std::size_t> multiclip_bin_merged_clips;  // positions in bin_video_clips
  std::vector<document::Node> multiclip_angles_nodes;
  // The sound catalogue indexed by start second, for find_audio_candidates.
  // Built on first use and rebuilt when the timecode choice, the offset or the
  // catalogue's size changed; multiple_monos_to_polyphonic keeps it in step.
  // Whoever refills bin_audio_clips otherwise (a new catalogue) resets it; a
  // bin sync run resets it at its start.
  std::optional<bins::AudioStartIndex> audio_start_index;

  // ---- Operations ----
  // Loading (document/): reads and repairs the file, sets from_ppro.
  [[nodiscard]] document::LoadResult parse_xml_file(const std::string& path);
  // Makes `document` the loaded document. Everything that pointed into the
  // previous one goes with it: the catalogue, the sequences, the working copy
  // and the working fields that hold its nodes.
  void replace_document(document::Document document);
  // The synced project as it is saved (document::text_for_saving of new_xml)
  // handed to `sink` piece by piece: new_xml when it was made, else the working
  // copy serialised as it is written. False when there is neither, or the
  // writing failed.
  [[nodiscard]] bool write_new_xml(const document::TextSink& sink) const;
  // Saving (document/): writes `text` to `path` through a temporary file.
  [[nodiscard]] std::optional<Error> save_xml_file(const std::string& path,
                                                   const std::string& text);

  // Timecode (timecode/), with the display format as the document writes it
  // ("DF", "NDF"; any other text counts as neither). They keep no state.
  [[nodiscard]] std::optional<std::int64_t> to_frames(std::string_view text, double timebase,
                                                      std::string_view display_format) const;
  [[nodiscard]] std::string to_timecode(std::int64_t frames, double timebase,
                                        std::string_view display_format) const;

  // Catalogue (catalogue/).
  void parse_bins_xml(const std::string& path);
  bool check_for_timecode(const std::string& root_name);
  void parse_sequence_xml(const document::Node& sequence);
  // parse_sequence_xml for a host that names the sequence by its `id`
  // attribute: the first `sequence` element of the loaded document with that
  // id. An error when no document is loaded or no sequence has the id.
  [[nodiscard]] std::optional<Error> parse_sequence_with_id(std::string_view id);

  // Bin syncing (bins/).
  void tandrel_bins();
  // The sound records whose span overlaps the picture clip's under the chosen
  // timecodes, as positions in bin_audio_clips: first the clips running when
  // the picture starts, then those starting while it runs, each in catalogue
  // order and once (bins/audio_start_index.h). Empty before the timecode
  // choice, or when the picture lacks the chosen timecode. Searches through
  // audio_start_index, building it when needed.
  [[nodiscard]] std::vector<std::size_t> find_audio_candidates(const catalogue::ClipRecord& v);
  // Settles on one of the candidates (positions in bin_audio_clips, as given by
  // find_audio_candidates) or says why not (bins/audio_choice.h). When the
  // candidates are mono recordings of one take it merges them with
  // multiple_monos_to_polyphonic and chooses the merged record, so the
  // positions given may be stale afterwards. Positions out of range are
  // ignored.
  [[nodiscard]] bins::MatchOutcome choose_audio(const catalogue::ClipRecord& v,
                                                const std::vector<std::size_t>& candidates);
  // The timing of V merged with A under the chosen timecodes, offset_adjustment
  // and trim_preference (bins/sync_timing.h); stores adjusted_audio_frame and
  // syncoffset. None (and nothing stored) before the timecode choice, when a
  // record lacks the chosen timecode, or when a timebase is not above 0.
  [[nodiscard]] std::optional<bins::SyncTiming> compute_sync_timing(const catalogue::ClipRecord& v,
                                                                    const catalogue::ClipRecord& a);
  // Turns the picture clip element `c` (in xml_clone) into the merged clip of
  // V and A with timing `t` (bins/merged_clip.h), naming and log notes by
  // use_video_clip_name, add_synced_to_clip_name and lognotes_choice. Sets
  // V's synced_clip_id, new_name, sound_rollname and merged_clip. A's tracks
  // enter as copies; A and the loaded document are not changed.
  // `camera_sound_count` is V's number_of_audio_tracks, or 0 when the run
  // removed the clip's camera sound. `c` is a clip element of xml_clone. The
  // merged clip's id is the picture's clip id followed by "5", with "5"
  // appended again while it names another clip of the working copy or an id
  // given before (bins/merged_ids.h), as in a bin sync run.
  void build_merged_clip(document::Node c, catalogue::ClipRecord& v, catalogue::ClipRecord& a,
                         const bins::SyncTiming& t, std::int64_t camera_sound_count);

  // Sequence syncing (sequences/): the catalogued sequences get the synced
  // sound on new audio tracks in place of their camera audio, which is
  // disabled; each is written over its own element of xml, and new_xml is
  // the whole document. camera_audio_tracks counts as at least 1 and at
  // most the tracks a sequence has.
  void tandrel_sequences();

  // Multiple monos and multiclips (multiclips/). Records are positions in
  // bin_audio_clips. check_for_multiple_monos equals the number of records
  // exactly when all are monos of one duration (multiclips/multiple_monos.h).
  [[nodiscard]] std::int64_t check_for_multiple_monos(
      const std::vector<std::size_t>& records) const;
  // Merges the records into one polyphonic record, which replaces them at the
  // end of bin_audio_clips; returns its position (none for an empty list).
  // Keeps audio_start_index in step.
  std::optional<std::size_t> multiple_monos_to_polyphonic(const std::vector<std::size_t>& records);
  void make_tandrel_multiclips();

  // The host when a window is attached, else null.
  [[nodiscard]] HostController* ui() const { return gui_enabled ? host : nullptr; }

 private:
  // What the session opened becomes the engine's fields: the document, its
  // media files and working copy (take_opened_file), then the sequence and
  // the bin clips (take_catalogue). `opened` is left spent.
  void take_opened_file(session::SessionState& opened);
  void take_catalogue(session::SessionState& opened);
  // What the layers are handed, read from the fields.
  [[nodiscard]] catalogue::TimecodeChoice timecode_choice() const;
  [[nodiscard]] bins::SoundSearch sound_search();
  [[nodiscard]] bins::MergedClipOptions merged_clip_options() const;
  // The choices as the host set them, for the output's settings comment.
  [[nodiscard]] std::string settings_text() const;

  // The ids build_merged_clip gives, taken from the working copy at the first
  // merged clip built on it (`merged_ids_copy`, its libxml2 document); taken
  // again when the working copy is another.
  std::optional<bins::MergedIds> merged_ids;
  const void* merged_ids_copy = nullptr;

 public:
  // The timecodes and offset a run matches on, as the check of its output
  // reads them (source where no timecode was chosen).
  [[nodiscard]] proof::ProofSettings proof_settings() const;
};

}  // namespace pairloom
