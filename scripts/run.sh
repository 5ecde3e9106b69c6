#!/usr/bin/env bash
# Installs what is missing, builds zorvane (release) and opens the GUI.
#
#   scripts/run.sh                      the bundled example, the point-to-point network ppnet set
#                                       up from examples/ppnet.ned and examples/ppnet.ini; result
#                                       files go to build/release/run
#   scripts/run.sh -f my.ini [...]      the user's ini file (several -f are read in order); it
#                                       runs in the folder of the first one, where its result
#                                       files go
#
# Further arguments go to zorvane (for example "-r 1"). Without a display it runs the same under
# a virtual X server with start-up commands that run the network in express mode to its end,
# call finish, save a screenshot of the main window and print where the result files and the
# screenshot are. With a display it prints, when the GUI is closed, the files the run wrote.
# Either way its exit status is zorvane's: non-zero when the set-up or the run failed, 130 or 143
# when Ctrl-C (SIGINT) or SIGTERM stopped the run.
#
# ZRX_RUN_BUILD=<build folder> uses that build as it is: nothing is installed or built.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$(pwd)
if [ -n "${ZRX_RUN_BUILD:-}" ]; then
  build=$(cd "$here" && cd "$ZRX_RUN_BUILD" && pwd)
else
  scripts/setup.sh
  scripts/build.sh release zorvane
  build=$root/build/release
fi

# The arguments with the names of ini files and libraries made absolute: zorvane runs elsewhere.
absolute() { case $1 in /*) echo "$1" ;; *) echo "$here/$1" ;; esac; }
args=() inis=()
while [ $# -gt 0 ]; do
  case $1 in
    -f | -l)
      if [ $# -ge 2 ] && [ "${2#-}" = "$2" ]; then
        [ "$1" = -f ] && inis+=("$(absolute "$2")")
        args+=("$1" "$(absolute "$2")")
        shift
      else
        args+=("$1")
      fi
      ;;
    -f?* | -l?*)
      [ "${1:0:2}" = -f ] && inis+=("$(absolute "${1:2}")")
      args+=("${1:0:2}" "$(absolute "${1:2}")")
      ;;
    *) args+=("$1") ;;
  esac
  shift
done

if [ ${#inis[@]} -eq 0 ]; then
  rundir=$build/run
  mkdir -p "$rundir"
  args=(-f "$root/examples/ppnet.ini" "${args[@]}")
else
  for ini in "${inis[@]}"; do
    [ -f "$ini" ] || { echo "run.sh: no ini file $ini" >&2; exit 2; }
  done
  rundir=$(dirname "${inis[0]}")
fi
echo "Running $(basename "${inis[0]:-ppnet.ini}") in $rundir: result files go there"
cd "$rundir"
exe=$build/zorvane
args=(-u Ridud "${args[@]}")

# The signals that end a run from the terminal (Ctrl-C) or from outside reach zorvane through the
# process group it shares with this script: zorvane stops its run, closes its files and ends with
# 128 + the signal's number, which this script passes on. Before zorvane runs, the script ends.
zorvane_running=0
on_signal() { [ $zorvane_running -eq 1 ] || exit $((128 + $1)); }
trap 'on_signal 1' HUP
trap 'on_signal 2' INT
trap 'on_signal 15' TERM

if [ -n "${DISPLAY:-}" ]; then
  started=$(mktemp)
  trap 'rm -f "$started"' EXIT
  status=0
  zorvane_running=1
  "$exe" "${args[@]}" || status=$?
  zorvane_running=0
  written=$(find . -maxdepth 1 -type f -newer "$started" -printf '  %P\n' | sort)
  if [ -n "$written" ]; then
    echo "Files written by the run in $rundir:"
    echo "$written"
  else
    echo "No result file was written in $rundir."
  fi
  exit $status
fi

# Without a display: a virtual X server of our own, in a session of its own so that no signal
# meant for zorvane reaches it. It stays up until zorvane has ended, however zorvane ends, and is
# then ended with everything it and this script left behind.
xdir=$(mktemp -d)
xvfb_pid=
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    # It removes its socket as it goes; that takes a moment.
    for _ in $(seq 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$xdir"
}
trap stop_xvfb EXIT

# Xvfb chooses a free display itself and writes its number when it accepts connections. The
# cookie it reads at start-up is valid for whichever display that turns out to be.
cookie=$(mcookie)
xauth -q -f "$xdir/auth" add :0 . "$cookie" 2>/dev/null
# setsid starts a session without forking, as a job started with & in a script does not lead a
# process group: $! is the X server itself.
setsid Xvfb -displayfd 3 -auth "$xdir/auth" -nolisten tcp -screen 0 1366x768x24 \
  3>"$xdir/display" </dev/null >"$xdir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 600); do
  display=$(cat "$xdir/display")
  [ -z "$display" ] || break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "run.sh: the virtual X server did not start:" >&2
  cat "$xdir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$xdir/auth" add ":$display" . "$cookie" 2>/dev/null

export ZORVANE_STARTUP_COMMANDS="$root/examples/ppnet-gui-headless.tcl" ZORVANE_BATCH=1
status=0
zorvane_running=1
DISPLAY=:$display XAUTHORITY=$xdir/auth "$exe" "${args[@]}" || status=$?
zorvane_running=0
exit $status
