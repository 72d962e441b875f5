#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under /usr and checks what lands there: the files, the menu entry
# and the metainfo against their validators, the icon sizes, the RPATH, the installed program's --version
# (no display, no LD_LIBRARY_PATH) and the installed trial server answering on a free port.
#   check_install.sh <cmake> <build dir> <built trial server> <built workstation>
set -euo pipefail
cmake=$1
build=$2
built_server=$3
built_app=$4

scratch=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" || {
    cat "$scratch/install.log" >&2
    exit 1
}
root="$scratch/root/usr"
sizes=(16 22 24 32 48 64 128 256)

for f in bin/veltaro bin/veltaro-trial-server; do
    [ -x "$root/$f" ] || fail "$f is not an installed program"
done
for f in lib/veltaro/libveltaro_services.so lib/veltaro/libveltaro_ui.so lib/veltaro/libveltaro_documents.so \
         share/applications/veltaro.desktop \
         share/metainfo/bf.veltaro.veltaro.metainfo.xml; do
    [ -f "$root/$f" ] || fail "$f is not installed"
done
# Big-endian width and height from the PNG header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for s in "${sizes[@]}"; do
    icon="$root/share/icons/hicolor/${s}x${s}/apps/veltaro.png"
    if [ ! -f "$icon" ]; then
        fail "no ${s}x${s} icon"
    elif [ "$(png_size "$icon")" != "${s}x${s}" ]; then
        fail "the ${s}x${s} icon is $(png_size "$icon")"
    fi
done

desktop="$root/share/applications/veltaro.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = VELTARO ] || fail "menu entry Name is '$(entry Name)'"
[ "$(entry Categories)" = "Office;" ] || fail "menu entry Categories is '$(entry Categories)'"
exec_line=$(entry Exec)
[ -x "$root/bin/$exec_line" ] || fail "the menu entry starts '$exec_line', which is not an installed program"
[ -f "$root/share/icons/hicolor/48x48/apps/$(entry Icon).png" ] || fail "the menu entry's icon '$(entry Icon)' is not installed"
metainfo="$root/share/metainfo/bf.veltaro.veltaro.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses the metainfo"

# The installed files find their libraries beside them, not in the build tree.
for f in bin/veltaro lib/veltaro/libveltaro_services.so lib/veltaro/libveltaro_ui.so lib/veltaro/libveltaro_documents.so \
         bin/veltaro-trial-server; do
    if readelf -d "$root/$f" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$f keeps an RPATH into the build tree"
    fi
done
readelf -d "$root/bin/veltaro" | grep -qF '[$ORIGIN/../lib/veltaro]' || fail "bin/veltaro has no \$ORIGIN RPATH"
for lib in libveltaro_ui.so libveltaro_services.so; do
    loaded=$(env -u LD_LIBRARY_PATH ldd "$root/bin/veltaro" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$root/lib/veltaro/$lib")" ] ||
        fail "the installed program loads $lib from '${loaded:-nowhere}'"
done
# The login window starts without the document preview's libraries: they come with its own, when first used.
if env -u LD_LIBRARY_PATH ldd "$root/bin/veltaro" | grep -qE 'libQt6(Pdf|PdfWidgets|PrintSupport)\.so|libveltaro_documents'; then
    fail "the installed program loads the document preview's libraries at start"
fi
docs=$(env -u LD_LIBRARY_PATH ldd "$root/lib/veltaro/libveltaro_documents.so" | awk '$1 == "libveltaro_ui.so" { print $3 }')
[ -n "$docs" ] && [ "$(realpath "$docs")" = "$(realpath "$root/lib/veltaro/libveltaro_ui.so")" ] ||
    fail "the document preview's library loads libveltaro_ui.so from '${docs:-nowhere}'"
nm -D --defined-only "$root/lib/veltaro/libveltaro_documents.so" | grep -qw veltaro_open_document ||
    fail "the document preview's library has no veltaro_open_document for the screens to call"
# The programs of the build tree are what a compiled-in path would name (the tests and benchmarks have one):
# looked for as a whole C string, since a sanitized build also names its generated sources under them.
for path in "$built_server" "$built_app"; do
    hits=$(grep -rlaP "\\Q$path\\E\\x00" "$root" || true)
    [ -z "$hits" ] || fail "installed files name $path: $hits"
done

# Run as from the menu, without a display.
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")
if version=$(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/$exec_line" --version); then
    [ "$version" = "VELTARO $release" ] || fail "--version says '$version', the metainfo '$release'"
else
    fail "--version ends with status $?"
fi

env -u LD_LIBRARY_PATH "$root/bin/veltaro-trial-server" --port 0 --db "$scratch/trial.db" >"$scratch/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 600); do
    port=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$scratch/server.log")
    [ -n "$port" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    fail "the installed trial server printed no port:"
    cat "$scratch/server.log" >&2
else
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /veltaro/api/get_mairie_info.php?id=1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    answer=$(cat <&3)
    exec 3<&-
    head -n1 <<<"$answer" | grep -q '^HTTP/1\.[01] 200' || fail "the installed trial server answered: $(head -n1 <<<"$answer")"
    grep -q '"nom_mairie"' <<<"$answer" || fail "the installed trial server's answer holds no town hall: $answer"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree checked: $root"
