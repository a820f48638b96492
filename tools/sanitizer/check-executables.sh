#!/usr/bin/env bash
# Fails unless every executable named, and every test executable in the
# folder named, exports the module keeper's dlclose (KeepModulesLoaded.cpp):
# without it a library unloads its modules before the leak check, and what
# they allocated is reported as a leak of an unknown module.
# Usage: check-executables.sh EXECUTABLE... [FOLDER]
set -uo pipefail
status=0
checked=0
check() {
  checked=$((checked + 1))
  if nm -D --defined-only "$1" 2>/dev/null | grep -qw dlclose; then
    echo "keeps its modules: $1"
  else
    echo "does not keep its modules (no dlclose of its own): $1" >&2
    status=1
  fi
}
for arg in "$@"; do
  if [ -d "$arg" ]; then
    for exe in "$arg"/murvane_*_tests; do
      [ -x "$exe" ] && check "$exe"
    done
  else
    check "$arg"
  fi
done
if [ "$checked" -eq 0 ]; then
  echo "no executable to check" >&2
  exit 1
fi
exit $status
