#!/usr/bin/env bash
# Runs every fuzzer of a `make fuzz` build for the given number of seconds each, starting from the seeds
# in tests/fuzz/corpus/<reader>/. What the fuzzer adds to the corpus stays in the build folder
# (<build>/fuzz-corpus/<reader>/); a crash, hang or leak is written to <build>/fuzz-findings/ and ends the
# run with a failure. Put a finding into tests/fuzz/corpus/<reader>/ once it is mended, so that the normal
# tests replay it.
set -euo pipefail
build=${1:?usage: run-fuzzers.sh <fuzz build folder> [seconds]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
status=0
for fuzzer in "$build"/tests/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue  # not the folders the build keeps beside them
  reader=${fuzzer##*/fuzz_}
  corpus="$build/fuzz-corpus/$reader"
  findings="$build/fuzz-findings/$reader"
  mkdir -p "$corpus" "$findings"
  echo "== $reader: $seconds s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$here/tests/fuzz/corpus/$reader" \
      2> "$build/fuzz-$reader.log"; then
    status=1
    echo "   FINDING: see $build/fuzz-$reader.log and $findings/"
  fi
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|^#[0-9]+.*DONE" "$build/fuzz-$reader.log" | sed 's/^/   /' || true
done
exit $status
