#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the player and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config mold lld
  # Qt 6 and the QML modules the views import
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
  qt6-websockets-dev qt6-5compat-dev libqt6opengl6-dev libgl-dev libvulkan-dev
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects qml6-module-qttest qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel
  # the embedded sign-in pages
  qt6-webengine-dev qml6-module-qtwebengine
  qt6-qpa-plugins
  # libraries
  qcoro-qt6-dev libmpv-dev libtag1-dev libquazip1-qt6-dev libyaml-cpp-dev libssl-dev
  qtkeychain-qt6-dev libpulse-dev zlib1g-dev libxcb1-dev libxcb-shm0-dev
  # the whole-program benchmarks click the window with real X input
  libxcb-xtest0-dev
  # the GIF writer's tests read its output back with giflib as well as Qt
  libgif-dev
  # the interface font families shipped inside the program
  fonts-inter fonts-roboto-unhinted fonts-manrope fonts-sora fonts-jetbrains-mono
  # running and testing: virtual display, session bus and keyring, locales, audio conversion
  xvfb xauth dbus-daemon dbus-x11 gnome-keyring locales
  # the player benchmark: Debian's mpv player to compare with, and an MP3 encoder for its fixture
  mpv lame
  # media controls and spectrum tests: an MPRIS client, a sound server with its players
  playerctl pulseaudio pulseaudio-utils
  # the lyrics parsers' fuzz runs: clang with its libFuzzer runtime
  clang libclang-rt-14-dev
  # the YouTube sign-in's cookie capture test: a real headless browser
  chromium
  # the fallback search's kanji readings of artist names: Debian's kakasi library and its dictionary
  libkakasi2-dev kakasi-dic
  # the network helper: its TCP/IP stack, and for its tests and benchmark the tunnel's far end
  # (wireguard-go with wg), a SOCKS5 server, the origin's DNS server, a capture tool and an HTTP client
  liblwip-dev wireguard-go wireguard-tools microsocks dnsmasq-base tcpdump curl iproute2
  # the routing tests: a real HTTP proxy and a real SOCKS5 server, started by the tests on loopback
  tinyproxy microsocks
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# libmpv and the locale tests need these two locales generated.
if command -v locale >/dev/null && ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" sed -i -E 's/^# *(ru_RU.UTF-8|en_US.UTF-8)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
