#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Rendax2023 needs.
# Idempotent: when everything is present it does nothing and says nothing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # window layer
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the command line (the batch commands' JSON output uses nlohmann-json3-dev, below)
  libcli11-dev
  # HTTP and mail
  libcurl4-openssl-dev
  # the browser the program fills pages in (WebDriver), its JSON, and the desktop's default browser
  chromium chromium-driver nlohmann-json3-dev xdg-utils
  # independent DBF/CDX readers used as test oracles
  python3 python3-dbf python3-dbfread libdbd-xbase-perl
  # archiver for backups
  7zip
  # headless display for the real window and screenshots
  xvfb xauth
  # a real network drive for the store's sharing checks (scripts/netdrive): Samba and the
  # CIFS client inside a User-Mode Linux guest
  samba cifs-utils kmod user-mode-linux iproute2
  # key presses into the real window under Xvfb, with a small window manager
  xdotool openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Samba is only run inside the test guest: its services must not start on this machine
# (nmbd would talk to the network), so service starts are refused during the install.
policy=/usr/sbin/policy-rc.d
own_policy=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod +x "$policy"
  own_policy=1
fi
status=0
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || status=$?
[ -n "$own_policy" ] && $SUDO rm -f "$policy"
if [[ " ${missing[*]} " == *" samba "* ]] && command -v systemctl >/dev/null 2>&1; then
  $SUDO systemctl disable --now smbd nmbd samba-ad-dc >/dev/null 2>&1 || true
fi
exit $status
