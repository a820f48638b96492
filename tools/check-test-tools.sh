#!/usr/bin/env bash
# Starts each program outside the project that the tests and the benchmark call, the way they
# call it, before anything is built or run: a tool that cannot start then fails the run at once,
# named with the Debian package that brings it (tools/setup.sh installs them all), instead of a
# test timing out on it minutes later.
set -uo pipefail

failed=0
work=$(mktemp -d)
server=
manager=
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-test-tools: $1 cannot start (Debian's $2; tools/setup.sh installs it):" >&2
  sed 's/^/  /' "$work/out" >&2
  failed=1
}

# Runs the command with its output in $work/out; true when it exits 0 within 20 s.
try() { timeout 20 "$@" >"$work/out" 2>&1 </dev/null; }

# Waits up to 20 s for the command to succeed while process $1 is alive.
wait_while_alive() {
  local pid=$1
  shift
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || return 1
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# The virtual X server, as the tests start it: it writes its display number once it accepts
# connections.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$work/display" >"$work/out" 2>&1 &
server=$!
display=
for _ in $(seq 200); do
  display=$(head -n 1 "$work/display" 2>/dev/null)
  [ -n "$display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ]; then
  fail Xvfb xvfb
else
  export DISPLAY=":$display"
  try xdotool getmouselocation || fail xdotool xdotool
  # The window manager needs an X core font to start, here the one its test asks for; it then
  # announces its desktops on the root window, which is what is waited for.
  evilwm -fn "-*-*-medium-r-normal--12-*-*-*-*-*-iso8859-1" >"$work/out" 2>&1 &
  manager=$!
  if ! wait_while_alive "$manager" xdotool get_desktop; then
    fail evilwm "evilwm and xfonts-base"
  fi
fi

# A private session bus, as the portal's tests start one.
if timeout 20 dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>"$work/out" &
  bus=$!
  for _ in $(seq 200); do [ -s "$work/bus" ] && break; kill -0 "$bus" 2>/dev/null || break; sleep 0.1; done
  [ -s "$work/bus" ]
then
  kill "$bus" 2>/dev/null
else
  fail dbus-daemon dbus-daemon
fi

try 7z i || fail 7z p7zip-full
try zip -v || fail zip zip
try zenity --version || fail zenity zenity

[ $failed -eq 0 ] && echo "=== Every tool the tests call starts"
exit $failed
