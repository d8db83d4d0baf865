#!/usr/bin/env bash
# Screenshot of the main window under a private Xvfb with a window manager.
# Usage: scripts/screenshot.sh BUILD_DIR OUTPUT.png
# With QT_SCALE_FACTOR=2 the window is taken as a screen scaled by two shows it.
set -euo pipefail
build=${1:-build}
out=${2:-docs/main-window.png}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export USER=${USER:-$(id -un)}
export HOME="$root/home/$USER" XDG_RUNTIME_DIR="$root" XDG_CACHE_HOME="$root/cache" TMPDIR="$root"
mkdir -p "$HOME"
scale=${QT_SCALE_FACTOR:-1}
size="$((795 * scale))x$((562 * scale))"
export XVFB_SCREEN="$((1280 * scale))x$((900 * scale))x24"
out_abs=$(realpath -m "$out")
build_abs=$(realpath "$build")
exec "$(dirname "$0")/with-display.sh" bash -c '
    set -euo pipefail
    "$0/qeromux/qeromux" &
    app=$!
    # The frameless window, cut out of the root window once it is painted.
    id=
    for _ in $(seq 1 100); do
        id=$(xwininfo -root -tree | awk "/\"Qeromux\"/ && /$2/ && !found {print \$1; found = 1}")
        [ -n "$id" ] && break
        sleep 0.2
    done
    [ -n "$id" ] || { echo "the main window did not appear" >&2; exit 1; }
    sleep 1.5
    read -r x y w h < <(xwininfo -id "$id" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} /Width:/ {w=\$2} /Height:/ {h=\$2} END {print x, y, w, h}")
    ffmpeg -loglevel error -y -f x11grab -video_size "${w}x${h}" -i "$DISPLAY+$x,$y" -frames:v 1 "$1"
    kill -9 "$app"
' "$build_abs" "$out_abs" "$size"
