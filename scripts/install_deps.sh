#!/usr/bin/env bash
# Installs the Debian 12 packages the workstation, the trial server and the tests need, and those named as
# arguments (what another script needs on top).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins qt6-pdf-dev qt6-translations-l10n qcoro-qt6-dev
          libsqlite3-dev libcpp-httplib-dev openssl libgl-dev lld fonts-dejavu-core fonts-noto-color-emoji
          desktop-file-utils appstream "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
