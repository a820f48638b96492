#!/usr/bin/env bash
# Runs the whole suite through CTest, under a virtual X display when there is
# no screen. The suite runs once, on the build that checks the most: the
# address and undefined-behaviour sanitizers, the program's assertions and
# the UI library's contract checks (build-asan/), where any memory error,
# undefined behaviour, leak or broken contract of the program's own code
# fails it, also in the program the tests start. In order:
#   0. a check that every program outside the project that the tests call
#      starts;
#   1. the sanitizer tree with the fuzz targets (fuzz/, built with clang when
#      it can build them), and a short run of each fuzz target;
#   2. the sanitizer self-tests: the system libraries' one-time allocations
#      taken under the leak checker, and every executable set up for it;
#   3. the suite on the sanitizer tree;
#   4. the sanitizer reports of that run, which fail the suite by themselves;
#   5. what runs on more than one thread, under the thread checker.
# Each stage says how long it took. Usage: run-tests.sh [jobs].
# ASAN_BUILD_DIR and TSAN_BUILD_DIR name the checkers' trees, FUZZ_SECONDS the
# time of each fuzz target (6 s: long enough to replay its corpus and try new
# inputs; `make fuzz` is the long run).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-2}
export FUZZ_SECONDS=${FUZZ_SECONDS:-6}
asan_dir=${ASAN_BUILD_DIR:-$root/build-asan}

# Every test that opens a window or starts the program does so on a virtual X
# display of its own (tests/support/PrivateDisplay.hpp), so no test sees
# another's windows, pointer or focus; the machine's own display, if any, is
# never touched.
run_ctest() {
  env -u DISPLAY -u WAYLAND_DISPLAY ctest "$@"
}

# The suite runs in two calls: every test once, then the tests of the built
# program, which get one more run before a failure counts. They share one
# machine with everything else, and an X connection can be refused now and
# then; one that fails twice fails the suite. Nothing else is retried: a unit
# or window test that fails once has failed.
#
# A program test spends most of its time waiting for the program's frames, on
# a display of its own: they run two to a core, which keeps both cores busy.
# Tests that time frames read only the pixels they look at, so a busy machine
# slows each look by little and short frames are not missed.
suite() {
  local failed=0
  run_ctest --output-on-failure -j "$jobs" -LE '^(fuzz|program)$' "$@" || failed=1
  run_ctest --output-on-failure -j "$((jobs * 2))" -L '^program$' --repeat until-pass:2 "$@" ||
    failed=1
  return $failed
}

# Prints every report a checker left in folder $1 under the title $2; fails
# when there is any.
show_reports() {
  if compgen -G "$1/*" >/dev/null; then
    echo "=== $2 reports"
    for report in "$1"/*; do
      echo "--- $(basename "$report")"
      cat "$report"
    done
    return 1
  fi
  echo "=== No $(echo "$2" | tr '[:upper:]' '[:lower:]') reports"
}

status=0
stage_start=$SECONDS
stage_done() {
  echo "=== $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

# --- 0. the programs the tests call ------------------------------------------
bash "$root/tools/check-test-tools.sh" || exit 1

# --- 1. the sanitizer tree and the fuzz targets ------------------------------
echo "=== Building the sanitizer tree in $asan_dir"
cmake -S "$root" -B "$asan_dir" -DMURVANE_SANITIZE=ON >/dev/null &&
  cmake --build "$asan_dir" -j "$jobs" || exit 1
stage_done "Building the sanitizer tree"
if [ -f "$asan_dir/FuzzTests.cmake" ]; then
  cmake --build "$asan_dir" --target murvane_fuzz -j "$jobs" || status=1
  stage_done "Building the fuzz targets"
  echo "=== Fuzz targets"
  (cd "$asan_dir" && run_ctest --output-on-failure -j "$jobs" -L '^fuzz$') || status=1
  bash "$root/fuzz/report.sh" "$asan_dir"
  stage_done "Fuzzing"
fi

reports=$asan_dir/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# Every process of the run writes its reports into files named after it, the
# program the tests start included, so that none is lost with a test's
# temporary folder; a report fails the process (exit code 1).
# - intercept_tls_get_addr=0: the leak checker's scan of dynamically loaded
#   thread-local storage crashes on this system's C library (the GL driver's
#   threads have some); static thread-local storage is still scanned.
# - fast unwinding stays on: the slow unwinder deadlocks in the GL driver.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1:intercept_tls_get_addr=0:log_path=$reports/asan:log_exe_name=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:report_error_type=1:log_path=$reports/ubsan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"

# --- 2. the sanitizer self-tests ---------------------------------------------
# When a system library's allocations get past the set-up above, this says so
# by name instead of failing every window test with a leak of an unknown
# module.
echo "=== Sanitizer self-tests"
if ! (cd "$asan_dir" && run_ctest --output-on-failure -R '^SanitizerSelfTest\.'); then
  echo "The sanitizer set-up does not hold on this machine: see the self-tests" \
       "and their reports below; the suite is not run." >&2
  status=1
else
  # --- 3. the suite ----------------------------------------------------------
  echo "=== Suite on $asan_dir (sanitizers, assertions and contract checks on)"
  (cd "$asan_dir" && suite -E '^SanitizerSelfTest\.|^fuzz\.') || status=1
fi
stage_done "The suite on the sanitizer tree"

# --- 4. the sanitizer reports ------------------------------------------------
show_reports "$reports" "Sanitizer" || status=1

# --- 5. the thread checker ---------------------------------------------------
# What runs on more than one thread, under ThreadSanitizer in a tree of its
# own (TSAN_BUILD_DIR, build-tsan/): the sheet decoder's tests, the file
# watch's, and the program (built with the checker too) opening sheets one
# after another and closed during a decode. Only those targets are built.
# Any report fails the stage.
tsan_dir=${TSAN_BUILD_DIR:-$root/build-tsan}
echo "=== Building the thread-checker tree in $tsan_dir"
tsan_start=$SECONDS
if cmake -S "$root" -B "$tsan_dir" -DMURVANE_TSAN=ON >/dev/null &&
  cmake --build "$tsan_dir" -j "$jobs" --target murvane murvane_unit_tests murvane_program_tests; then
  echo "=== Thread-checker tree built in $((SECONDS - tsan_start)) s"
  tsan_reports=$tsan_dir/tsan-reports
  rm -rf "$tsan_reports"
  mkdir -p "$tsan_reports"
  tsan_start=$SECONDS
  # The GL driver and the sound library run threads of their own, built
  # without the checker; what they do among themselves is theirs
  # (tools/tsan.supp). A report ends the process with status 66.
  (cd "$tsan_dir" &&
    export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:log_path=$tsan_reports/tsan:log_exe_name=1:suppressions=$root/tools/tsan.supp" &&
    suite) || status=1
  echo "=== Thread-checker tests ran in $((SECONDS - tsan_start)) s"
  show_reports "$tsan_reports" "Thread-checker" || status=1
else
  status=1
fi
exit $status
