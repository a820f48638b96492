#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmark need.
# Does nothing when everything is present; runs `apt-get update` once, and
# only when something is missing.
set -euo pipefail

packages=(
  # build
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
  # tests of the real program: virtual display, input, archives
  xvfb xauth xdotool zip p7zip-full
  # a private session bus for the desktop portal's tests; a small window
  # manager that maximises and restores windows as desktops do, and the X core
  # font it cannot start without; the file chooser the portal falls back to
  dbus-daemon evilwm xfonts-base zenity
  # sanitizer and fuzzing runtimes
  clang libclang-rt-14-dev
)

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
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
