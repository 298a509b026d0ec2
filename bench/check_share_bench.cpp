// The share of a sync run that the check of its output takes, in one process
// as `tandrel bins` and `tandrel sequence` run it: loading and cataloguing,
// syncing, serialising the synced project (into nothing), and the check of
// the merged clips, multiclips or synced sequence the run made. Prints each
// part's wall-clock time, the medians of several turns, and the check's share
// of the whole (the target: under a quarter).
//
//   check_share_bench [--project FILE | --pictures N --sounds M] [--multiclips N]
//                     [--sequence CLIPITEMS] [--repeat R]
//
// Without --project it syncs a generated project (fcp7 dialect, 6,000
// pictures and 3,000 sounds by default); --sequence gives it a cut sequence
// of that many clip items and syncs the sequence instead of the bins.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/project_generator.h"
#include "engine/proof/project_proof.h"
#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  std::optional<std::string> project;
  std::int64_t pictures = 6000;
  std::int64_t sounds = 3000;
  std::optional<std::int64_t> multiclips;
  std::int64_t sequence_clipitems = 0;
  int repeat = 3;
};

struct Turn {
  double run = 0;    // loading, syncing and serialising
  double check = 0;  // the check of what the run made
  std::size_t findings = 0;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t audio_tracks(const pairloom::document::Node& sequence) {
  return sequence.all_matches("media/audio/track").size();
}

// What the run made, as tandrel hands it to the check.
pairloom::proof::ProofTargets run_targets(const pairloom::SyncEngine& engine,
                                          const std::vector<std::size_t>& tracks_before) {
  pairloom::proof::ProofTargets targets;
  for (const pairloom::catalogue::ClipRecord& record : engine.bin_video_clips) {
    if (record.merged_clip) {
      targets.merged_clips.push_back(*record.merged_clip);
    }
  }
  if (engine.make_multiclips && engine.xml_clone) {
    targets.multiclips = pairloom::proof::multiclips_of_last_bin(*engine.xml_clone);
  }
  for (std::size_t i = 0; i < engine.sequences.size() && i < tracks_before.size(); ++i) {
    const std::optional<pairloom::document::Node>& written = engine.sequences[i].sequence;
    if (written && audio_tracks(*written) > tracks_before[i]) {
      targets.sequences.push_back({*written, audio_tracks(*written) - tracks_before[i]});
    }
  }
  return targets;
}

Turn one_turn(const std::string& path, const Options& options) {
  // Like tandrel, the engine is left to the end of the process.
  auto* engine = new pairloom::SyncEngine();
  engine->gui_enabled = false;
  engine->make_new_xml = false;
  engine->make_multiclips = options.multiclips.has_value();
  engine->number_of_multiclip_angles = options.multiclips.value_or(2);
  Turn turn;
  const bool sequence = options.sequence_clipitems > 0;
  const Clock::time_point start = Clock::now();
  engine->parse_bins_xml(path);
  std::vector<std::size_t> tracks_before;
  for (const pairloom::catalogue::SequenceRecord& record : engine->sequences) {
    tracks_before.push_back(record.sequence ? audio_tracks(*record.sequence) : 0);
  }
  std::size_t bytes = 0;
  if (sequence) {
    engine->tandrel_sequences();
    bytes = engine->new_xml ? engine->new_xml->size() : 0;
  } else {
    engine->tandrel_bins();
    (void)engine->write_new_xml([&bytes](std::string_view piece) {
      bytes += piece.size();
      return true;
    });
  }
  turn.run = seconds_since(start);

  const Clock::time_point check_start = Clock::now();
  const pairloom::proof::ProofTargets targets = run_targets(*engine, tracks_before);
  const std::optional<pairloom::document::Document>& project =
      sequence ? engine->xml : engine->xml_clone;
  if (project) {
    turn.findings =
        pairloom::proof::check_project(*project, targets, engine->proof_settings()).size();
  }
  turn.check = seconds_since(check_start);
  std::printf(
      "  turn: run %.2f s, check %.2f s (%zu merged clips, %zu multiclips, %zu sequences, %zu "
      "findings; %zu bytes written)\n",
      turn.run, turn.check, targets.merged_clips.size(), targets.multiclips.size(),
      targets.sequences.size(), turn.findings, bytes);
  return turn;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::optional<Options> read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--project") {
      options.project = value;
    } else if (name == "--pictures") {
      options.pictures = std::atoll(value);
    } else if (name == "--sounds") {
      options.sounds = std::atoll(value);
    } else if (name == "--multiclips") {
      options.multiclips = std::atoll(value);
    } else if (name == "--sequence") {
      options.sequence_clipitems = std::atoll(value);
    } else if (name == "--repeat") {
      options.repeat = std::max(1, std::atoi(value));
    } else {
      return std::nullopt;
    }
  }
  return argc % 2 == 1 ? std::optional<Options>(options) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  pairloom::trace::set_sink({});
  const std::optional<Options> options = read_options(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: check_share_bench [--project FILE | --pictures N --sounds M] "
                 "[--multiclips N] [--sequence CLIPITEMS] [--repeat R]\n");
    return 2;
  }
  std::string path;
  if (options->project) {
    path = *options->project;
  } else {
    tandrel::bench::ProjectOptions generated;
    generated.pictures = options->pictures;
    generated.sounds = options->sounds;
    generated.sequence_clipitems = options->sequence_clipitems;
    path = (fs::temp_directory_path() / "check_share_bench.xml").string();
    std::ofstream(path, std::ios::binary) << tandrel::bench::generate_project(generated).text;
  }
  std::printf("%s%s\n", path.c_str(), options->multiclips ? ", with multiclips" : "");
  std::vector<double> runs;
  std::vector<double> checks;
  std::size_t findings = 0;
  for (int i = 0; i < options->repeat; ++i) {
    const Turn turn = one_turn(path, *options);
    runs.push_back(turn.run);
    checks.push_back(turn.check);
    findings += turn.findings;
  }
  const double run = median(runs);
  const double check = median(checks);
  std::printf("median: run %.2f s, check %.2f s: the check is %.1f%% of the whole\n", run, check,
              100.0 * check / (run + check));
  return findings == 0 ? 0 : 1;
}
