#!/usr/bin/env bash
# Runs the whole suite through CTest, under a virtual X display when there
# is no screen.
set -euo pipefail
build_dir=${1:-build}
jobs=${2:-2}
cd "$build_dir"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j "$jobs"
fi
exec ctest --output-on-failure -j "$jobs"
