#!/usr/bin/env bash
# Runs the fuzz target for a number of seconds.
#   fuzz/run.sh FUZZER SECONDS [extra libFuzzer options...]
# Seeds: the examples and the corpus files under tests/data smaller than
# 200 kB, copied at every run into FUZZER's folder (seeds/). What the fuzzer
# learns stays in corpus/ beside it, for the next run; crashing inputs land in
# artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzzer=$(realpath "$1")
seconds=${2:-60}
shift 2 || shift $#
work=$(dirname "$fuzzer")

rm -rf "$work/seeds"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
find examples tests/data -type f -name '*.xml' -size -200k -not -path 'tests/data/bad/*' -print0 |
  while IFS= read -r -d '' file; do
    cp "$file" "$work/seeds/$(echo "$file" | tr '/' '_')"
  done

dictionary=$(realpath fuzz/xmeml.dict)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# With -jobs, libFuzzer writes a log per job into the current folder.
cd "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
  -dict="$dictionary" -artifact_prefix="$work/artifacts/" "$@" \
  "$work/corpus" "$work/seeds"
