/*
 * Decodes a file's sound in one pass through FFmpeg: open the container, pick a stream and set up
 * its decoder and resampler, then feed packets through both into one growing sample vector. Each
 * setup step returns either its handle or a finished DecodeOutcome, which decode_mono passes on at
 * once. The handles free FFmpeg's objects on every way out. After setup, errors end or thin the
 * decoding without turning it into a failure, so the samples gathered so far are still returned.
 */
#include "engine/audio/audio_decoding.h"

#include <cmath>
#include <cstdarg>
#include <mutex>
#include <system_error>
#include <variant>

#include "engine/audio/ffmpeg_handles.h"
#include "engine/trace/trace.h"

namespace pairloom::audio {
namespace {

// FFmpeg's own warnings (a damaged packet, a format guessed) go to the
// console trace rather than straight to standard error, like the rest of the
// engine's account of its work.
void trace_ffmpeg_line(void* context, int level, const char* format, va_list arguments) {
  // FFmpeg's levels grow as messages matter less, so this drops everything milder than a warning.
  if (level > AV_LOG_WARNING || !trace::enabled()) {
    return;
  }
  char text[1024];
  int print_prefix = 1;
  // Formats into the fixed buffer, cutting longer messages. The trailing newlines are then removed
  // from the view, not the buffer.
  av_log_format_line2(context, level, format, arguments, text, sizeof text, &print_prefix);
  std::string_view line(text);
  while (line.ends_with('\n')) {
    line.remove_suffix(1);
  }
  trace::line(line);
}

void route_ffmpeg_log_to_trace() {
  static std::once_flag routed;
  // The callback is global to FFmpeg, so it is set once even when several threads start decoding
  // together.
  std::call_once(routed, [] { av_log_set_callback(trace_ffmpeg_line); });
}

std::string ffmpeg_message(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

DecodeOutcome failed(DecodeFailure failure, const std::filesystem::path& path,
                     std::string_view why) {
  return {std::nullopt, failure, "the media file \"" + path.string() + "\" " + std::string(why)};
}

// The opened container, or the reason it could not be opened.
std::variant<FormatHandle, DecodeOutcome> open_container(const std::filesystem::path& path) {
  AVDictionary* raw_options = nullptr;
  av_dict_set(&raw_options, "protocol_whitelist", "file", 0);
  DictionaryHandle options(raw_options);
  AVFormatContext* raw_format = nullptr;
  // "file:" keeps a name such as "http:x" or "concat:a|b" a file name.
  const std::string url = "file:" + path.string();
  // avformat_open_input takes the dictionary by address, frees it and puts back one with the
  // entries it did not use. The handle therefore lets go before the call and adopts whatever comes
  // back, on success and failure alike; keeping the old pointer would free it twice.
  raw_options = options.release();
  const int opened = avformat_open_input(&raw_format, url.c_str(), nullptr, &raw_options);
  options.reset(raw_options);
  // On failure FFmpeg has already freed the context, so there is nothing to close here.
  if (opened < 0) {
    return failed(DecodeFailure::unreadable_file, path,
                  "cannot be read: " + ffmpeg_message(opened));
  }
  FormatHandle format(raw_format);
  // Some formats carry no full stream description in their header; this reads ahead to fill it in
  // before a stream is chosen.
  const int probed = avformat_find_stream_info(format.get(), nullptr);
  if (probed < 0) {
    return failed(DecodeFailure::unreadable_file, path,
                  "cannot be read: " + ffmpeg_message(probed));
  }
  return format;
}

struct Decoder {
  CodecHandle codec;
  ResamplerHandle resampler;
  int stream_index = -1;
};

std::variant<Decoder, DecodeOutcome> open_decoder(AVFormatContext* format,
                                                  const std::filesystem::path& path,
                                                  int sample_rate) {
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream == AVERROR_STREAM_NOT_FOUND) {
    return failed(DecodeFailure::no_audio_stream, path, "has no audio stream");
  }
  // Reached when there is sound but no decoder for it, which is kept apart from a file with no
  // sound.
  if (stream < 0 || codec == nullptr) {
    return failed(DecodeFailure::unreadable_file, path,
                  "has an audio stream no decoder reads: " + ffmpeg_message(stream));
  }
  Decoder decoder;
  decoder.stream_index = stream;
  decoder.codec.reset(avcodec_alloc_context3(codec));
  const auto stream_index = static_cast<unsigned>(stream);
  if (!decoder.codec ||
      avcodec_parameters_to_context(decoder.codec.get(), format->streams[stream_index]->codecpar) <
          0 ||
      avcodec_open2(decoder.codec.get(), codec, nullptr) < 0) {
    return failed(DecodeFailure::unreadable_file, path,
                  "has an audio stream that cannot be decoded");
  }
  AVChannelLayout input_layout{};
  // Some streams give only a channel count. The mixdown needs to know which channels they are, so
  // the usual layout for that count is assumed: 2 channels become stereo.
  if (decoder.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&input_layout, decoder.codec->ch_layout.nb_channels);
  } else {
    av_channel_layout_copy(&input_layout, &decoder.codec->ch_layout);
  }
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  SwrContext* raw_resampler = nullptr;
  const int made =
      swr_alloc_set_opts2(&raw_resampler, &mono, AV_SAMPLE_FMT_FLT, sample_rate, &input_layout,
                          decoder.codec->sample_fmt, decoder.codec->sample_rate, 0, nullptr);
  // A layout may own memory. The resampler has its own copy by now, so this one is released before
  // the checks that can return.
  av_channel_layout_uninit(&input_layout);
  decoder.resampler.reset(raw_resampler);
  if (made < 0 || swr_init(decoder.resampler.get()) < 0) {
    return failed(DecodeFailure::unreadable_file, path,
                  "has an audio stream that cannot be resampled");
  }
  return decoder;
}

// Resamples one decoded frame (none flushes the resampler) onto the end of
// `samples`.
void append_resampled(SwrContext* resampler, const AVFrame* frame, std::vector<float>& samples) {
  const int input_count = frame != nullptr ? frame->nb_samples : 0;
  // An upper bound that includes samples the resampler still holds. The vector grows by it, then
  // shrinks to what was written: 1024 samples at 48 kHz come to about 171 at 8 kHz. A failed
  // conversion counts as 0 and adds nothing.
  const int room = swr_get_out_samples(resampler, input_count);
  if (room <= 0) {
    return;
  }
  const std::size_t before = samples.size();
  samples.resize(before + static_cast<std::size_t>(room));
  auto* output = reinterpret_cast<std::uint8_t*>(samples.data() + before);
  const int written = swr_convert(
      resampler, &output, room,
      frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
      input_count);
  samples.resize(before + static_cast<std::size_t>(std::max(written, 0)));
}

// Takes every frame the decoder has ready.
void drain_frames(Decoder& decoder, AVFrame* frame, std::vector<float>& samples) {
  while (avcodec_receive_frame(decoder.codec.get(), frame) >= 0) {
    append_resampled(decoder.resampler.get(), frame, samples);
    av_frame_unref(frame);
  }
}

void decode_stream(AVFormatContext* format, Decoder& decoder, std::size_t limit,
                   std::vector<float>& samples) {
  PacketHandle packet(av_packet_alloc());
  FrameHandle frame(av_frame_alloc());
  if (!packet || !frame) {
    return;
  }
  // End of file and a read error both end the loop. The limit is tested only between packets, so
  // the samples may overshoot it; decode_mono cuts them.
  while (samples.size() < limit && av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == decoder.stream_index) {
      int sent = avcodec_send_packet(decoder.codec.get(), packet.get());
      // The decoder takes no more input until its finished frames are collected, so they are
      // drained and the same packet is sent again.
      if (sent == AVERROR(EAGAIN)) {
        drain_frames(decoder, frame.get(), samples);
        sent = avcodec_send_packet(decoder.codec.get(), packet.get());
      }
      // A packet the decoder refuses is skipped; the stream goes on.
      if (sent >= 0) {
        drain_frames(decoder, frame.get(), samples);
      }
    }
    av_packet_unref(packet.get());
  }
  // A null packet makes the decoder release the frames it holds back. The resampler is flushed
  // last, since those frames still pass through it.
  avcodec_send_packet(decoder.codec.get(), nullptr);
  drain_frames(decoder, frame.get(), samples);
  append_resampled(decoder.resampler.get(), nullptr, samples);
}

// The stream's start after the file's start (the earliest of its streams).
double stream_start_seconds(const AVFormatContext* format, int stream_index) {
  const AVStream* stream = format->streams[static_cast<unsigned>(stream_index)];
  if (stream->start_time == AV_NOPTS_VALUE || format->start_time == AV_NOPTS_VALUE) {
    return 0.0;
  }
  // The two starts use different units: 48000 in a time base of 1/48000 is 1.0 s, and 500000 in
  // AV_TIME_BASE units is 0.5 s, giving 0.5.
  const double stream_start = static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
  const double file_start = static_cast<double>(format->start_time) / AV_TIME_BASE;
  return std::max(0.0, stream_start - file_start);
}

}  // namespace

DecodeOutcome decode_mono(const DecodeRequest& request) {
  route_ffmpeg_log_to_trace();
  const std::filesystem::path& path = request.path;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return failed(DecodeFailure::missing_file, path, "does not exist");
  }
  if (request.sample_rate <= 0) {
    return failed(DecodeFailure::unreadable_file, path, "cannot be decoded at a rate below 1 Hz");
  }
  auto container = open_container(path);
  if (auto* outcome = std::get_if<DecodeOutcome>(&container)) {
    return std::move(*outcome);
  }
  FormatHandle format = std::move(std::get<FormatHandle>(container));
  auto opened = open_decoder(format.get(), path, request.sample_rate);
  if (auto* outcome = std::get_if<DecodeOutcome>(&opened)) {
    return std::move(*outcome);
  }
  Decoder decoder = std::move(std::get<Decoder>(opened));

  // With no maximum, the limit is one no vector can reach. Otherwise a part sample rounds up and a
  // negative time becomes 0: 2.5 s at 8000 Hz is 20000 samples.
  std::size_t limit = SIZE_MAX;
  if (request.max_seconds) {
    limit = static_cast<std::size_t>(
        std::max(0.0, std::ceil(*request.max_seconds * request.sample_rate)));
  }
  MonoAudio audio{
      request.sample_rate, {}, stream_start_seconds(format.get(), decoder.stream_index)};
  decode_stream(format.get(), decoder, limit, audio.samples);
  if (audio.samples.size() > limit) {
    audio.samples.resize(limit);
  }
  audio.samples.shrink_to_fit();
  return {std::move(audio), std::nullopt, {}};
}

}  // namespace pairloom::audio
