#!/usr/bin/env bash
# Prints one line per fuzz target from the libFuzzer statistics of its last
# run: report.sh <build dir>.
set -uo pipefail
for log in "${1:-build}"/fuzz/work/*/last-run.log; do
  [ -f "$log" ] || continue
  awk -v name="$(basename "$(dirname "$log")")" '
    /^stat::number_of_executed_units:/ { runs = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    /^stat::new_units_added:/ { added = $2 }
    /^stat::peak_rss_mb:/ { rss = $2 }
    /^Done [0-9]+ runs in/ { seconds = $5 }
    /^style files read: / { styles = $4 }
    END {
      if (runs == "") { printf "  fuzz %-12s no statistics (stopped early?)\n", name; exit }
      printf "  fuzz %-12s %9d runs in %3d s (%6d/s), %4d new inputs, peak %4d MB\n",
             name, runs, seconds, rate, added, rss
      if (styles != "" && seconds > 0)
        printf "  fuzz %-12s %9d of them read as JSON (%6d/s)\n", "", styles, styles / seconds
    }' "$log"
done
