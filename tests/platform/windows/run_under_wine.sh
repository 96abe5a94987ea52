#!/usr/bin/env bash
# Builds the Windows backend's tests with mingw-w64 and runs them under wine64,
# in a wine prefix of their own, on the X server that DISPLAY names. The
# prefix's wine server is stopped on the way out.
#
# run_under_wine.sh COMPILER SOURCE_DIR WORK_DIR X11_BLOB_PRINTER
set -euo pipefail
compiler=$1
source_dir=$2
work_dir=$3
blob_printer=$4

if [ -z "${DISPLAY:-}" ]; then
    echo "DISPLAY is not set: run this test through scripts/test" >&2
    exit 1
fi

# Debian keeps wine64 and its server in the wine library folder, off PATH.
wine_file() {
    dpkg -L wine64 2>/dev/null | grep -m 1 "/$1\$" || true
}
wine=$(wine_file wine64)
wineserver=$(wine_file wineserver64)
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
    echo "wine64 is not installed: run scripts/setup" >&2
    exit 1
fi

tests=$source_dir/tests/platform/windows
sources=("$source_dir/src/platform/windows/WindowsPlatform.cpp" "$tests/tst_windowsplatform.cpp"
    "$tests/Win32TestWindow.cpp" "$tests/TestRun.cpp")
exe=$work_dir/tst_windowsplatform.exe
mkdir -p "$work_dir"
start=$SECONDS
# One compiler per file, side by side: the compiling takes most of this test's time.
objects=()
compilers=()
for source in "${sources[@]}"; do
    object=$work_dir/$(basename "$source" .cpp).o
    "$compiler" -std=c++17 -Wall -Wextra -Werror -O1 -I"$source_dir/src" -c "$source" \
        -o "$object" &
    compilers+=($!)
    objects+=("$object")
done
for pid in "${compilers[@]}"; do
    wait "$pid"
done
"$compiler" "${objects[@]}" -o "$exe" -static -luser32 -lgdi32 -ladvapi32 -lcrypt32 -lkernel32
echo "built in $((SECONDS - start)) s"

rm -rf "$work_dir/x11data"
x11_blob=$(XDG_DATA_HOME="$work_dir/x11data" "$blob_printer" "a secret of the x11 backend")

export WINEPREFIX=$work_dir/prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No dialogs offering to install wine's .NET and HTML engines.
export WINEDLLOVERRIDES="mscoree,mshtml="

# -k and -w reach only the server of this prefix.
stop_wine() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
}
trap stop_wine EXIT
trap 'exit 143' TERM INT
# A run that was killed outright may have left its server behind.
stop_wine

start=$SECONDS
# Creates the prefix on the first run (about 10 s), brings it up to date after.
"$wine" wineboot --init
echo "wine prefix ready after $((SECONDS - start)) s"
# Ends before ctest's own time-out, so that the wine server is still stopped.
timeout 240 "$wine" "$exe" --x11-blob "$x11_blob"
