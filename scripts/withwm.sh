#!/usr/bin/env bash
# withwm.sh <command> [arguments...]
# Runs the command on the X display $DISPLAY (for instance inside xvfb-run) with the openbox
# window manager managing it, as a user's desktop has one: windows get frames and title bars,
# and the window manager decides stacking and placement. Returns the command's exit status.
set -u
if [ -z "${DISPLAY:-}" ]; then
  echo "withwm.sh: no DISPLAY" >&2
  exit 2
fi
if ! command -v openbox >/dev/null; then
  echo "withwm.sh: openbox is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
# A configuration of our own, so that a user's settings do not change what the tests see.
confdir=$(mktemp -d)
trap 'rm -rf "$confdir"' EXIT
XDG_CONFIG_HOME=$confdir XDG_CONFIG_DIRS=/etc/xdg openbox --sm-disable >"$confdir/openbox.log" 2>&1 &
wm=$!
# The window manager announces itself on the root window once it manages the screen.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "withwm.sh: openbox did not start:" >&2
    cat "$confdir/openbox.log" >&2
    exit 2
  fi
  sleep 0.1
done
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
