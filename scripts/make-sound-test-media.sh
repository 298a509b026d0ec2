#!/usr/bin/env bash
# Makes the media that the sync-by-sound tests and benchmarks read, with
# espeak-ng, sox and ffmpeg (scripts/install-deps.sh installs them). Nothing it
# makes is committed; it is made again in the build tree when missing.
#
#   make-sound-test-media.sh DIR            the cases of the tests
#   make-sound-test-media.sh --day N DIR    a day of N takes, each with its camera
#
# DIR/manifest.tsv lists every camera file with the sound file it belongs to
# (or "-" when it belongs to none), the picture timebase, "ntsc" or "-", and
# where the camera's first sample lies in that sound, in picture frames. The
# sound and camera files of a case differ in rate, gain and noise: sound files
# at 48 or 44.1 kHz with a quiet noise floor, cameras at the other rate, 6 dB
# quieter and with about 20 dB more noise. Noise comes from ffmpeg's
# generator with a seed per file, so every run makes the same media.
set -euo pipefail

day_takes=0
if [[ "${1:-}" == "--day" ]]; then
  day_takes=$2
  shift 2
fi
out=${1:?usage: make-sound-test-media.sh [--day N] DIR}
# Media made by this version of the script are kept.
if [[ -f "$out/manifest.tsv" && "$out/manifest.tsv" -nt "${BASH_SOURCE[0]}" ]]; then
  exit 0
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox() { command sox -V1 "$@"; }
quiet=(-hide_banner -loglevel error -nostdin -y)

# noise FILE SECONDS RATE AMPLITUDE COLOUR SEED
noise() {
  ffmpeg "${quiet[@]}" -f lavfi -i "anoisesrc=d=$2:c=$5:r=$3:a=$4:s=$6" -c:a pcm_s16le "$1"
}

# speech FILE RATE VOICE TEXT SPEED PITCH: one utterance at RATE, peak at
# -6 dBFS. Speed and pitch differ from sentence to sentence, so that the
# words sentences share are never the same sound twice, as with real voices.
speech() {
  espeak-ng -v "$3" -s "$5" -p "$6" -w "$work/utterance.wav" "$4"
  sox "$work/utterance.wav" -r "$2" -b 16 "$1" norm -6
}

# Distinct sentences, so that no stretch of a recording repeats another:
# sentence i is spoken only where a recording starts at most 10 before it
# (the callers keep their first sentences far enough apart).
sentence() {
  local words=(harbour lantern copper violet meadow anchor thunder pebble orchard
               falcon marble ribbon canyon willow saddle beacon quarry velvet)
  local i=$1
  echo "Scene $((i * 7 + 3)), take $((i % 9 + 1)). The ${words[$((i % 18))]} and the" \
       "${words[$(((i * 5 + 2) % 18))]} met ${words[$(((i * 11 + 7) % 18))]} at $((i * 13 + 4)) past" \
       "${words[$(((i * 3 + 1) % 18))]}."
}

# recording FILE SECONDS RATE SEED FIRST_SENTENCE: speech sentences one after
# another over a quiet noise floor (about -60 dBFS), cut to SECONDS.
recording() {
  local file=$1 seconds=$2 rate=$3 seed=$4 index=$5 parts=()
  local total=0 n=0
  while awk -v t="$total" -v s="$seconds" 'BEGIN { exit !(t < s) }'; do
    local k=$((index + n))
    speech "$work/part$n.wav" "$rate" "en+m$((k % 4 + 1))" "$(sentence $k)" $((140 + (k * 17) % 53)) \
      $((25 + (k * 29) % 47))
    sox -n -r "$rate" -b 16 -c 1 "$work/gap$n.wav" trim 0 "0.$((n % 7 + 2))"
    parts+=("$work/part$n.wav" "$work/gap$n.wav")
    total=$(awk -v t="$total" -v d="$(soxi -D "$work/part$n.wav")" 'BEGIN { print t + d + 0.5 }')
    n=$((n + 1))
  done
  sox "${parts[@]}" "$work/speech.wav"
  noise "$work/floor.wav" "$seconds" "$rate" 0.001 white "$seed"
  sox -m "$work/speech.wav" "$work/floor.wav" -b 16 "$file" trim 0 "$seconds"
}

# broadband FILE SECONDS RATE SEED: pink noise whose level swells and falls.
broadband() {
  noise "$work/pink.wav" "$2" "$3" 0.3 pink "$4"
  sox "$work/pink.wav" -b 16 "$1" tremolo 0.37 80
}

# camera FILE SOUND START_SAMPLES SECONDS RATE SEED [video]: the sound from
# START (samples at the sound's rate; negative starts before it, with the
# camera's own noise only) for SECONDS, 6 dB down, with white noise about
# 20 dB above the recorder's floor, resampled to RATE, in a QuickTime file
# with a small picture track unless the last argument is "audio-only".
camera() {
  local file=$1 sound=$2 start=$3 seconds=$4 rate=$5 seed=$6 kind=${7:-video}
  local sound_rate
  sound_rate=$(soxi -r "$sound")
  local length
  length=$(awk -v s="$seconds" -v r="$sound_rate" 'BEGIN { printf "%d", s * r }')
  if ((start >= 0)); then
    sox "$sound" "$work/cut.wav" trim "${start}s" "${length}s" pad 0 "$seconds"
  else
    sox "$sound" "$work/cut.wav" trim 0s "$((length + start))s" pad "$((-start))s" "$seconds"
  fi
  sox "$work/cut.wav" "$work/cut_exact.wav" trim 0s "${length}s"
  noise "$work/hiss.wav" "$seconds" "$sound_rate" 0.03 white "$seed"
  sox -m -v 0.5 "$work/cut_exact.wav" -v 1 "$work/hiss.wav" "$work/mixed.wav"
  sox "$work/mixed.wav" -r "$rate" -b 16 "$work/camera.wav" rate -v
  if [[ $kind == audio-only ]]; then
    cp "$work/camera.wav" "$file"
  else
    ffmpeg "${quiet[@]}" -f lavfi -i "color=c=gray:s=64x36:r=25:d=$seconds" -i "$work/camera.wav" \
      -map 0:v -map 1:a -c:v mpeg4 -q:v 31 -c:a pcm_s16le -shortest "$file"
  fi
}

# start_samples TIMEBASE NTSC FRAMES SOUND: a frame position as samples of SOUND.
start_samples() {
  awk -v tb="$1" -v ntsc="$2" -v f="$3" -v r="$(soxi -r "$4")" 'BEGIN {
    fps = (ntsc == "ntsc") ? tb * 1000 / 1001 : tb
    s = f / fps * r
    printf "%d", (s < 0) ? s - 0.5 : s + 0.5 }'
}

# case CAMERA SOUND TIMEBASE NTSC FRAMES SECONDS RATE SEED
add_case() {
  local samples
  samples=$(start_samples "$3" "$4" "$5" "$out/$2")
  camera "$out/$1" "$out/$2" "$samples" "$6" "$7" "$8"
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" >>"$out/manifest.tsv.part"
}

make_cases() {
  recording "$out/speech_48k.wav" 40 48000 11 0
  broadband "$out/broadband_44k.wav" 40 44100 12
  recording "$out/long_speech_48k.wav" 100 48000 13 100
  recording "$out/other_speech_44k.wav" 30 44100 14 200
  : >"$out/manifest.tsv.part"
  # Camera inside its sound, ending before it.
  add_case cam_speech_25.mov speech_48k.wav 25 - 187 20 44100 21
  # Camera running past the end of its sound.
  add_case cam_broadband_23976.mov broadband_44k.wav 24 ntsc 850 12 48000 22
  # Over a minute into its sound.
  add_case cam_long_2997.mov long_speech_48k.wav 30 ntsc 2100 20 44100 23
  # Camera starting before its sound.
  add_case cam_early_25.mov speech_48k.wav 25 - -75 15 44100 24
  add_case cam_speech_2997.mov speech_48k.wav 30 ntsc 611 14 44100 25
  # A camera whose sound starts 12 frames (0.48 s) after its picture: its
  # picture lies 12 frames before its sound's place.
  add_case cam_late_sound_25.mov speech_48k.wav 25 - 300 10 44100 27
  ffmpeg "${quiet[@]}" -f lavfi -i "color=c=gray:s=64x36:r=25:d=11" -itsoffset 0.48 \
    -i "$out/cam_late_sound_25.mov" -map 0:v -map 1:a -c:v mpeg4 -q:v 31 -c:a pcm_s16le \
    "$work/late.mov"
  mv "$work/late.mov" "$out/cam_late_sound_25.mov"
  sed -i 's/^\(cam_late_sound_25.mov\t.*\t\)300$/\1288/' "$out/manifest.tsv.part"
  # A camera whose sound was recorded elsewhere: it belongs to no sound file.
  recording "$work/unrelated.wav" 20 48000 15 300
  camera "$out/cam_unrelated.mov" "$work/unrelated.wav" 0 20 44100 26
  printf 'cam_unrelated.mov\t-\t25\t-\t0\n' >>"$out/manifest.tsv.part"
  # A camera without sound.
  ffmpeg "${quiet[@]}" -f lavfi -i "color=c=gray:s=64x36:r=25:d=5" -c:v mpeg4 -q:v 31 \
    "$out/cam_silent.mov"
  # A file that is not media at all.
  printf 'not media\n' >"$out/not_media.mov"
  mv "$out/manifest.tsv.part" "$out/manifest.tsv"
}

# A day: take i is 20 s of its own speech over its own room tone; its camera
# holds 10 s of it from a start that differs per take.
make_day() {
  : >"$out/manifest.tsv.part"
  for ((i = 0; i < day_takes; i++)); do
    local rate=48000 camera_rate=44100
    if ((i % 2)); then rate=44100 camera_rate=48000; fi
    local sound
    sound=$(printf 'take_%03d.wav' "$i")
    recording "$work/voice.wav" 20 "$rate" $((1000 + i)) $((1000 + i * 10))
    noise "$work/room.wav" 20 "$rate" 0.02 pink $((5000 + i))
    sox -m "$work/voice.wav" "$work/room.wav" -b 16 "$out/$sound"
    local frames=$((25 + (i * 37) % 200))
    local samples
    samples=$(start_samples 25 - "$frames" "$out/$sound")
    camera "$out/$(printf 'cam_%03d.wav' "$i")" "$out/$sound" "$samples" 10 "$camera_rate" \
      $((9000 + i)) audio-only
    printf '%s\t%s\t25\t-\t%s\n' "$(printf 'cam_%03d.wav' "$i")" "$sound" "$frames" \
      >>"$out/manifest.tsv.part"
  done
  mv "$out/manifest.tsv.part" "$out/manifest.tsv"
}

if ((day_takes > 0)); then
  make_day
else
  make_cases
fi
