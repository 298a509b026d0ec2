#!/usr/bin/env bash
# Runs two builds of tandrel on the same inputs and compares everything they
# write: the synced project, the clip log, the report, standard output and
# standard error, and the exit status. For changes that must not change any
# output (a refactoring, a speed-up).
#
#   scripts/compare-outputs.sh [--input FILE]... [--run 'COMMAND OPTIONS']...
#                              OLD_TANDREL NEW_TANDREL [GENERATOR]
#
# Inputs: the golden cases' inputs, the examples, every file of
# tests/data/corpus and ../shared/corpus/xmeml when present, and (with
# GENERATOR, the generate_project_tool of either build) generated projects of
# both dialects, with and without a cut sequence. Every input runs through
# `tandrel bins` with the defaults, with --multiclips 4 and with a few other
# preferences; through `tandrel sequence` with the defaults and with other
# camera tracks, timecodes and offset; and through `tandrel info` with two
# timecode choices. Prints one line per difference and exits 1 when there is
# one.
#
# --input FILE (repeatable) compares on those files instead of the default
# inputs (a large project, say, outside CI); --run (repeatable) makes only
# the runs given, each a command and its options ("bins --multiclips 4").
set -euo pipefail
given_inputs=()
given_runs=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --input)
      [[ $# -ge 2 ]] || { echo "--input needs a file" >&2; exit 2; }
      [[ -f $2 ]] || { echo "no such input: $2" >&2; exit 2; }
      given_inputs+=("$(realpath "$2")")
      shift 2
      ;;
    --run)
      [[ $# -ge 2 ]] || { echo "--run needs a command" >&2; exit 2; }
      given_runs+=("$2")
      shift 2
      ;;
    --)
      shift
      break
      ;;
    -*)
      echo "unknown option: $1" >&2
      exit 2
      ;;
    *) break ;;
  esac
done
if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 [--input FILE]... [--run 'COMMAND OPTIONS']... OLD_TANDREL NEW_TANDREL [GENERATOR]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
generator=${3:+$(realpath "$3")}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ ${#given_inputs[@]} -gt 0 ]]; then
  inputs=("${given_inputs[@]}")
else
  inputs=("$root"/tests/golden/*/input.xml "$root"/examples/*/*.xml "$root"/tests/data/corpus/*.xml
    "$root"/tests/data/sequences/cut_sequence.xml)
  # TANDREL_SHARED_DIR names the shared folder of a checkout that is not beside it.
  shared=${TANDREL_SHARED_DIR:-$root/../shared}
  if [[ -d "$shared/corpus/xmeml" ]]; then
    inputs+=("$shared"/corpus/xmeml/*.xml)
  fi
fi
if [[ -n "$generator" ]]; then
  for dialect in fcp7 premiere; do
    "$generator" --dialect "$dialect" --pictures 400 --sounds 200 --cameras 3 --tracks 2 \
      -o "$work/generated_$dialect.xml"
    "$generator" --dialect "$dialect" --pictures 300 --sounds 300 --tracks 1 --seed 7 \
      -o "$work/generated_${dialect}_monos.xml"
    "$generator" --dialect "$dialect" --pictures 200 --sounds 100 --tracks 2 --sequence 300 \
      --seed 3 -o "$work/generated_${dialect}_sequence.xml"
    inputs+=("$work/generated_$dialect.xml" "$work/generated_${dialect}_monos.xml"
      "$work/generated_${dialect}_sequence.xml")
  done
fi

# One set of options per line: the command, then its options.
runs_of_each_input=(
  "bins"
  "bins --multiclips 4"
  "bins --trim none --name sound --camera-audio drop --lognotes sound"
  "bins --trim full --new-bins all --no-synced-suffix --offset 3"
  "sequence"
  "sequence --camera-tracks 1 --offset -2"
  "sequence --camera-tracks 4 --video-tc aux1 --audio-tc sound"
  "info"
  "info --video-tc aux2 --audio-tc sound"
)
if [[ ${#given_runs[@]} -gt 0 ]]; then
  runs_of_each_input=("${given_runs[@]}")
fi

# The files a command writes beside its standard output and error.
outputs_of() {
  case $1 in
    bins) echo "-o out.xml --ale out.ale --report report.txt" ;;
    sequence) echo "-o out.xml --report report.txt" ;;
    *) echo "" ;;
  esac
}

differences=0
runs=0
for input in "${inputs[@]}"; do
  for run in "${runs_of_each_input[@]}"; do
    command=${run%% *}
    options=${run#"$command"}
    for side in old new; do
      dir="$work/$side"
      rm -rf "$dir" && mkdir -p "$dir"
      program=$old
      [[ $side == new ]] && program=$new
      # shellcheck disable=SC2086
      (cd "$dir" && "$program" "$command" "$input" $(outputs_of "$command") $options \
        >stdout.txt 2>stderr.txt; echo $? >status.txt) || true
    done
    runs=$((runs + 1))
    if ! diff -r "$work/old" "$work/new" >/dev/null; then
      differences=$((differences + 1))
      echo "differs: $(basename "$input") [$run]"
      diff -r "$work/old" "$work/new" | head -5 || true
    fi
  done
done
echo "$runs runs, $differences with differences"
[[ $differences -eq 0 ]]
