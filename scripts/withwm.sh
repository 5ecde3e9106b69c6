#!/usr/bin/env bash
# withwm.sh <command> [arguments...]
# Runs the command on the X display $DISPLAY (for instance inside xvfb-run) with the openbox
# window manager managing it, as a user's desktop has one: windows get frames and title bars,
# and the window manager decides stacking and placement. Returns the command's exit status.
# The window manager's own output goes to the file $ZRX_WM_LOG if that is set.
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
log=${ZRX_WM_LOG:-$confdir/openbox.log}
: >"$log"

# answers <command...>: whether the command succeeds within 120 s, tried every 0.1 s.
answers() {
  for _ in $(seq 1200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
running() { kill -0 "$wm" 2>/dev/null; }
# The window manager announces itself on the root window once it manages the screen; on a
# loaded machine that can take long, and the command must not start without it. A display that
# does not take a connection at once (seen on a busy machine, just after the X server said it
# was ready) makes the window manager give up at start: it is started again.
# stop: ends the window manager, by force if it does not end by itself within 10 s.
stop() {
  kill "$wm" 2>/dev/null
  for _ in $(seq 100); do
    running || break
    sleep 0.1
  done
  kill -KILL "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
}
wm=
for _ in 1 2 3; do
  XDG_CONFIG_HOME=$confdir XDG_CONFIG_DIRS=/etc/xdg openbox --sm-disable >>"$log" 2>&1 &
  wm=$!
  answers eval 'announced || ! running'
  if announced; then
    break
  fi
  stop
  wm=
done
if [ -z "$wm" ]; then
  echo "withwm.sh: openbox did not start:" >&2
  cat "$log" >&2
  exit 2
fi
"$@"
rc=$?
stop
exit $rc
