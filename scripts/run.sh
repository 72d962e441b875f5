#!/usr/bin/env bash
# Installs what is missing, builds, starts the trial server and the workstation pointed at it,
# in a trial profile of its own: preferences in .trial/profile/veltaro.ini, local database in
# .trial/profile/share/VELTARO/ (moved there from .trial/profile/Documents/ by the workstation, once).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTARO_TESTS=OFF
cmake --build build-run -j "$(nproc)"
# The workstation is a window: without a display Qt stops with an English message of its own.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Aucun affichage graphique (DISPLAY ou WAYLAND_DISPLAY) : lancez scripts/run.sh depuis une session de bureau." >&2
    exit 1
fi
mkdir -p .trial
port="${VELTARO_TRIAL_PORT:-8088}"
log=.trial/trial_server.log
./build-run/trial_server/veltaro_trial_server --port "$port" --db .trial/trial_server.db >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
# The server prints "PORT n" once it listens; it exits at once when it cannot (a port in use, a broken store).
for _ in $(seq 1 100); do
    if grep -q '^PORT ' "$log" 2>/dev/null; then break; fi
    if ! kill -0 "$server" 2>/dev/null; then break; fi
    sleep 0.1
done
if ! grep -q '^PORT ' "$log" 2>/dev/null || ! kill -0 "$server" 2>/dev/null; then
    echo "Le serveur d'essai n'a pas démarré sur 127.0.0.1:$port :" >&2
    cat "$log" >&2
    echo "Arrêtez le programme qui utilise ce port, ou choisissez-en un autre : VELTARO_TRIAL_PORT=8089 bash scripts/run.sh" >&2
    exit 1
fi
export VELTARO_PROFILE_DIR="$PWD/.trial/profile"
mkdir -p "$VELTARO_PROFILE_DIR"
# Trial profile: the trial server's address and town hall 1, preset at every run so that a changed
# VELTARO_TRIAL_PORT is followed. The other groups the workstation keeps there (the window's size and place)
# stay as they are.
ini="$VELTARO_PROFILE_DIR/veltaro.ini"
{
    printf '[General]\nserver_ip=127.0.0.1:%s\nserver_https=false\nmairie_id=1\nnom_mairie=Mairie d'"'"'essai\n\n' "$port"
    if [ -f "$ini" ]; then awk '/^\[/ { general = ($0 == "[General]") } !general' "$ini"; fi
} > "$ini.new"
mv "$ini.new" "$ini"
./build-run/veltaro "$@"
