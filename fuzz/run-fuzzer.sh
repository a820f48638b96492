#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its committed seeds:
#   run-fuzzer.sh <target binary> <seed folder> <work folder> [seconds]
# FUZZ_SECONDS in the environment overrides the time. Inputs that add
# coverage collect in <work>/corpus, findings in
# <work>/artifacts. Exits non-zero on a finding (pipefail keeps the
# target's status through the tee).
# By hand, give a target a folder of your own first: libFuzzer adds the
# inputs it finds to the first folder it is given, and fuzz/corpus/ holds
# only chosen seeds (found/: a minimal set merged from longer runs).
set -euo pipefail
binary=$1
seeds=$2
work=$3
seconds=${FUZZ_SECONDS:-${4:-10}}
# A test run starts from the seeds alone, so that its length stays what it
# is told; FUZZ_KEEP_CORPUS=1 (make fuzz) goes on from the last run's corpus.
if [ "${FUZZ_KEEP_CORPUS:-0}" != 1 ]; then
  rm -rf "$work/corpus"
fi
mkdir -p "$work/corpus" "$work/artifacts"

# Every input writes files; in memory their flushes cost nothing.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$base/murvane-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export MURVANE_FUZZ_SCRATCH=$scratch

# The sanitizer's quarantine keeps freed memory out of use for a while to
# catch late uses; at its default size every input's allocations land on
# fresh pages, and the page faults cost more than the target. A few
# megabytes outlast any input's own allocations.
# Every allocation and release also recorded its caller's stack, a tenth of
# the settings target's time, for the report's "allocated by" and "freed by"
# parts alone: the checks are the same without it. A finding's input replays
# with those stacks when the target is run on it by hand (printed below).
# Options given by hand come after, and win.
export ASAN_OPTIONS="quarantine_size_mb=8:malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# Per input: 10 s is a hang, 2 GB a memory blow-up; both are findings.
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$work/artifacts/")
# The file's own words (fuzz/<target>.dict) let mutations keep it readable.
dictionary=$(dirname "$0")/$(basename "$seeds").dict
[ -f "$dictionary" ] && options+=(-dict="$dictionary")

# The libFuzzer statistics at the end are the run's report, also kept in
# <work>/last-run.log.
status=0
"$binary" "${options[@]}" "$work/corpus" "$seeds" 2>&1 | tee "$work/last-run.log" || status=$?
sed -n 's|^Test unit written to \(.*\)$|replay with the full report: '"$binary"' \1|p' \
  "$work/last-run.log"
exit "$status"
