#!/usr/bin/env bash
# Installs what is missing, builds a Release tree without tests or sanitizers (build-package/) and makes the
# Debian package veltaro_<version>_<architecture>.deb in the project's folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-dev and file: CPack reads the binaries' dependencies with dpkg-shlibdeps and finds them with file.
bash scripts/install_deps.sh dpkg-dev file
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTARO_TESTS=OFF -DVELTARO_SANITIZE=OFF
cmake --build build-package -j "$(nproc)"
rm -f build-package/veltaro_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/veltaro_*.deb)
cp "$deb" .
echo "Paquet : $(basename "$deb") (installation : apt install ./$(basename "$deb"))"
