#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is missing.
# Idempotent: with everything present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-networkauth-dev  # libqt6svg6: the SVG image and icon plugins the program draws its images with
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libatspi2.0-dev at-spi2-core libgtk-3-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxtst-dev libxcb-xtest0-dev libxi-dev libxcb-xinput-dev
  libxcb-res0-dev libxcb-xkb-dev libxkbcommon-x11-dev libxcb-damage0-dev
  libssl-dev
  qt6-gtk-platformtheme qt6-translations-l10n
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-color-emoji
  xvfb x11-utils xdotool xterm dbus libglib2.0-bin gnome-keyring openbox
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
