// Cataloguing a generated project of 20,000 bin clips (half picture, half
// sound, in 100 bins, half of the picture clips finding their file through
// another clip item of the same id): the whole of parse_bins_xml, loading
// included, without a window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"

namespace {

// Times how an engine catalogues a synthetic xmeml project, and separately how long the load step
// takes by itself. Small string builders produce one clip each from a running number, and a writer
// strings them into bins in a temporary file. Each benchmark writes that file before its timed
// loop, gives every iteration a fresh engine so no catalogue carries over, and deletes the file
// afterwards. The clip number drives ids, names and start frames, so it must stay unique across
// the whole project.
std::string file_element(int n, bool sound) {
  const std::string id = std::to_string(n);
  return "<file id=\"file-" + id + "\"><name>" + (sound ? "S" : "P") + id +
         "</name><duration>250</duration><rate><timebase>25</timebase></rate>"
         "<timecode><rate><timebase>25</timebase></rate><string>01:00:00:00</string>"
         "<frame>" +
         std::to_string(90000 + n * 10) + "</frame><displayformat>NDF</displayformat>" +
         "<reel><name>R" + id + "</name></reel>" + (sound ? "<source>sound</source>" : "") +
         "</timecode></file>";
}

std::string picture_clip(int n) {
  const std::string id = std::to_string(n);
  // Every fourth clip's own clip item has no file: the clip item of the
  // previous clip with the same id holds it.
  const bool reference = n % 4 == 2;
  // Callers pass even numbers only, so the remainder is 0 or 2 and every second picture borrows.
  // Clip 6 takes item-4, which clip 4 wrote with its file element; the lender has to come earlier
  // in the text.
  const std::string item_id = "item-" + std::to_string(reference ? n - 2 : n);
  return "<clip id=\"clip-" + id + "\"><name>P" + id +
         "</name><duration>250</duration><rate><timebase>25</timebase></rate>"
         "<in>-1</in><out>-1</out><media><video><track><clipitem id=\"" +
         item_id + "\">" + (reference ? "" : file_element(n, false)) +
         "</clipitem></track></video></media></clip>\n";
}

// The first track carries the full file element; the second repeats only its id, so the sound's
// details must be found through the first.
std::string sound_clip(int n) {
  const std::string id = std::to_string(n);
  return "<clip id=\"clip-" + id + "\"><name>S" + id +
         "</name><duration>250</duration><rate><timebase>25</timebase></rate>"
         "<media><audio><track><clipitem id=\"item-" +
         id + "\">" + file_element(n, true) + "<link><linkclipref>item-" + id +
         "</linkclipref></link></clipitem></track>"
         "<track><clipitem id=\"item-" +
         id + "-2\"><file id=\"file-" + id + "\"/></clipitem></track></audio></media></clip>\n";
}

std::filesystem::path write_project(int clips) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tandrel-catalogue-bench-" + std::to_string(::getpid()) + ".xml");
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n";
  constexpr int bins = 100;
  // Integer division drops any remainder: 5000 clips give 50 per bin, while a count below 100
  // would give empty bins. Keep the arguments multiples of 100.
  const int per_bin = clips / bins;
  for (int b = 0; b < bins; ++b) {
    out << "<bin><name>Bin " << b << "</name><children>\n";
    for (int i = 0; i < per_bin; ++i) {
      // Numbering runs on across bins, so a borrowed item can sit in the previous bin: with 50 per
      // bin, clip 50 opens bin 1 and refers to item-48 in bin 0.
      const int n = b * per_bin + i;
      out << (n % 2 == 0 ? picture_clip(n) : sound_clip(n));
    }
    out << "</children></bin>\n";
  }
  out << "</xmeml>\n";
  // The stream's destructor flushes and closes the file on return, before a caller parses it.
  return path;
}

void BM_ParseBinsXml(benchmark::State& state) {
  pairloom::trace::set_sink({});
  const auto path = write_project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pairloom::SyncEngine engine;
    engine.gui_enabled = false;
    engine.audio_timecode_preference = "Sound TC";
    engine.parse_bins_xml(path.string());
    if (engine.refusal || engine.load_error || engine.bin_video_clips.empty()) {
      static std::string why;  // the library keeps the message pointer
      why = engine.load_error ? engine.load_error->message
            : engine.refusal  ? engine.refusal->title
                              : "no picture clips";
      why = "the generated project was not catalogued: " + why;
      state.SkipWithError(why.c_str());
      // Leaving the loop still reaches the removal of the file below.
      break;
    }
    benchmark::DoNotOptimize(engine.bin_audio_clips.size());
    state.counters["picture_clips"] = static_cast<double>(engine.bin_video_clips.size());
    state.counters["sound_clips"] = static_cast<double>(engine.bin_audio_clips.size());
  }
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(path);
}
// The three sizes double each time, giving the linear fit its points.
BENCHMARK(BM_ParseBinsXml)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Loading alone, for comparison: the part of parse_bins_xml that is libxml2
// parsing the text.
void BM_LoadOnly(benchmark::State& state) {
  pairloom::trace::set_sink({});
  const auto path = write_project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pairloom::SyncEngine engine;
    benchmark::DoNotOptimize(engine.parse_xml_file(path.string()).loaded.has_value());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadOnly)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
