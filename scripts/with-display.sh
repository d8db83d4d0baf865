#!/usr/bin/env bash
# Runs a command with an X display: the current one when it answers, else a
# private Xvfb with a window manager that ends with the command.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

workdir=$(mktemp -d)
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

exec 3<> "$workdir/displayfd"
Xvfb -displayfd 3 -screen 0 ${XVFB_SCREEN:-1280x900x24} -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    number=$(head -n1 "$workdir/displayfd" 2>/dev/null || true)
    [ -n "$number" ] && break
    sleep 0.1
done
if [ -z "${number:-}" ]; then
    echo "Xvfb did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"
openbox --sm-disable >"$workdir/wm.log" 2>&1 &
wm_pid=$!
sleep 0.5
"$@"
