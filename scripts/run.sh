#!/usr/bin/env bash
# Installs what is missing, builds, starts the trial server and the workstation pointed at it,
# in a trial profile of its own (preferences and local database kept in .trial/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTARO_TESTS=OFF
cmake --build build-run -j "$(nproc)"
mkdir -p .trial
port="${VELTARO_TRIAL_PORT:-8088}"
./build-run/trial_server/veltaro_trial_server --port "$port" --db .trial/trial_server.db &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
export VELTARO_PROFILE_DIR="$PWD/.trial/profile"
mkdir -p "$VELTARO_PROFILE_DIR"
# Trial profile: the trial server's address and town hall 1, preset once.
if [ ! -f "$VELTARO_PROFILE_DIR/veltaro.ini" ]; then
    printf '[General]\nserver_ip=127.0.0.1:%s\nmairie_id=1\nnom_mairie=Mairie d'"'"'essai\n' "$port" > "$VELTARO_PROFILE_DIR/veltaro.ini"
fi
./build-run/veltaro "$@"
