// libFuzzer target over what a run does with an interchange file: loading
// (with the repair of bad bytes), the catalogue, the bin sync without and with
// multiclips, the sequence sync followed by a bin sync, and the text written on
// saving. Every input goes through each run on an engine of its own, as the
// command line does.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/document/document.h"
#include "engine/document/save.h"
#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"

namespace {

// The engine reads its input from a path: the input lands in one file per
// process, in memory when /dev/shm is there.
const std::string& input_path() {
  static const std::string path = [] {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/tandrel_fuzz_" + std::to_string(::getpid()) + ".xml";
  }();
  return path;
}

bool write_input(const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(input_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = ::write(fd, data + written, size - written);
    if (count <= 0) {
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return ::close(fd) == 0;
}

void sync_bins(bool multiclips) {
  pairloom::SyncEngine engine;
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();
  engine.input_bin_file_name = input_path();
  engine.make_multiclips = multiclips;
  engine.number_of_multiclip_angles = multiclips ? 3 : 2;
  engine.camera_audio_choice = multiclips ? "no" : "yes";
  engine.parse_bins_xml(input_path());
  if (engine.load_error || !engine.xml || engine.refusal ||
      engine.has_uncollapsed_multiclips_in_sequence) {
    return;
  }
  engine.tandrel_bins();
  if (engine.new_xml) {
    const std::string saved = pairloom::document::text_for_saving(*engine.new_xml);
    // What is saved must load again.
    (void)pairloom::document::Document::parse(saved);
  }
}

// The sequence sync, then the bin sync on what it left: the second run must
// read nothing the first one replaced.
void sync_sequence() {
  pairloom::SyncEngine engine;
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();
  engine.camera_audio_tracks = 2;
  engine.parse_bins_xml(input_path());
  if (engine.load_error || !engine.xml || !engine.has_sequence_with_clips ||
      engine.has_uncollapsed_multiclips_in_sequence) {
    return;
  }
  engine.tandrel_sequences();
  if (engine.new_xml) {
    (void)pairloom::document::Document::parse(pairloom::document::text_for_saving(*engine.new_xml));
  }
  if (!engine.refusal) {
    engine.tandrel_bins();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  pairloom::trace::set_sink({});
  std::atexit([] { ::unlink(input_path().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!write_input(data, size)) {
    std::abort();  // the fuzzer's own set-up failed, not the engine
  }
  sync_bins(false);
  sync_bins(true);
  sync_sequence();
  return 0;
}
