#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need.
# Does nothing when everything is present; runs `apt-get update` once, and
# only when something is missing. Usage: setup.sh [build | tests | all]:
# what the build needs, what the tests and the benchmark call at run time, or
# both (the default). `make test` installs the second group while the first
# tree builds (tools/run-tests.sh).
set -euo pipefail

build_packages=(
  cmake g++ make pkg-config
  libsfml-dev libphysfs-dev nlohmann-json3-dev libimgui-dev libgtest-dev
  libx11-dev libxtst-dev libopenal-dev
  # GIF export
  libgif-dev
  # animated WebP export
  libwebp-dev
  # the desktop portal's file chooser, asked on the session bus
  libglib2.0-dev
  # fonts put into assets/fonts by the build
  fonts-roboto-unhinted fonts-lobster
  # sanitizer and fuzzing runtimes
  clang libclang-rt-14-dev
)
test_packages=(
  # tests of the real program: virtual display, input, archives
  xvfb xauth xdotool zip p7zip-full
  # a private session bus for the desktop portal's tests; a small window
  # manager that maximises and restores windows as desktops do, and the X core
  # font it cannot start without; the file chooser the portal falls back to
  dbus-daemon evilwm xfonts-base zenity
)

case "${1:-all}" in
  build) packages=("${build_packages[@]}") ;;
  tests) packages=("${test_packages[@]}") ;;
  all) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: setup.sh [build | tests | all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: missing packages and no sudo; run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# The package lists are fetched once: a caller that installs the two groups
# one after the other names a file in MURVANE_APT_STAMP, which the first
# update writes to, and the second call then skips it.
stamp=${MURVANE_APT_STAMP:-}
if [ -z "$stamp" ] || [ ! -s "$stamp" ]; then
  "${sudo[@]}" apt-get update
  [ -n "$stamp" ] && echo updated >"$stamp"
fi
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
