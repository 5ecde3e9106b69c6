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

# Signals: zorvane runs in a session of its own, so that the terminal's Ctrl-C, sent to this
# script's process group, reaches this script alone, as a signal sent to this script's process
# does (timeout, a service manager, kill). Either way the script passes it on to zorvane once:
# zorvane stops its run, closes its files and ends with 128 + the signal's number, which the script
# passes on. A second signal is passed on as well (zorvane then ends at once), unless it comes
# within a second of the first: timeout sends its signal to the process and again to its group.
# A hangup (the terminal closed) stops zorvane as SIGTERM does. zorvane itself takes signals
# within a second of each other as one request too (a service manager's control-group kill
# reaches it directly and through this script); only a later one ends it at once. Before zorvane
# runs, a signal ends the script; once zorvane has ended, signals are ignored while the script
# tidies up: the commands it runs for that are in its process group, and a Ctrl-C killing one
# would stop the script (set -e) half-way, leaving its X server and temporary files behind.
zpid='' starting=0 pending='' forwarded_at=''
# on_signal <signal received> <signal for zorvane>
on_signal() {
  if [ -n "$zpid" ]; then
    local now=${EPOCHREALTIME/[.,]/}
    if [ -z "$forwarded_at" ] || [ $((now - forwarded_at)) -ge 1000000 ]; then
      forwarded_at=$now
      kill -s "$2" "$zpid" 2>/dev/null || true
    fi
  elif [ $starting -eq 1 ]; then
    pending="$1 $2"
  else
    exit $((128 + $(kill -l "$1")))
  fi
}
trap 'on_signal HUP TERM' HUP
trap 'on_signal INT INT' INT
trap 'on_signal TERM TERM' TERM

# run_zorvane [variable=value...]: runs zorvane with the arguments, in the environment given, until
# it has ended; leaves its exit status in $status.
run_zorvane() {
  starting=1
  # setsid starts a session without forking, as a job started with & in a script does not lead a
  # process group: $! is zorvane itself.
  env "$@" setsid "$exe" "${args[@]}" &
  zpid=$!
  starting=0
  [ -z "$pending" ] || on_signal $pending
  # wait returns early when a signal's trap has run; an exited zorvane's status stays to be had.
  while kill -0 "$zpid" 2>/dev/null; do
    wait "$zpid" || true
  done
  status=0
  wait "$zpid" || status=$?
  trap '' HUP INT TERM
}

if [ -n "${DISPLAY:-}" ]; then
  started=$(mktemp)
  trap 'rm -f "$started"' EXIT
  run_zorvane
  written=$(find . -maxdepth 1 -type f -newer "$started" -printf '  %P\n' | sort)
  if [ -n "$written" ]; then
    echo "Files written by the run in $rundir:"
    echo "$written"
  else
    echo "No result file was written in $rundir."
  fi
  exit $status
fi

# Without a display: a virtual X server of our own, in a session of its own as well. It stays up
# until zorvane has ended, however zorvane ends, and is then ended with everything it and this
# script left behind.
xdir=$(mktemp -d)
xvfb_pid='' display=''
stop_xvfb() {
  trap '' HUP INT TERM
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    # It removes its socket and lock file as it goes; on a busy machine that can take a while.
    local tries=600
    while kill -0 "$xvfb_pid" 2>/dev/null && [ $tries -gt 0 ]; do
      tries=$((tries - 1))
      sleep 0.05
    done
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      kill -KILL "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
      [ -z "$display" ] || rm -f "/tmp/.X11-unix/X$display" "/tmp/.X$display-lock"
    fi
  fi
  rm -rf "$xdir"
}
trap stop_xvfb EXIT

# Xvfb chooses a free display itself and writes its number when it accepts connections. The
# cookie it reads at start-up is valid for whichever display that turns out to be. The file is
# there before Xvfb starts: the job that opens it for Xvfb may run after the first look at it.
cookie=$(mcookie)
xauth -q -f "$xdir/auth" add :0 . "$cookie" 2>/dev/null
: >"$xdir/display"
# $! is the X server itself, as with zorvane (run_zorvane).
setsid Xvfb -displayfd 3 -auth "$xdir/auth" -nolisten tcp -screen 0 1366x768x24 \
  3>"$xdir/display" </dev/null >"$xdir/xvfb.log" 2>&1 &
xvfb_pid=$!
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

run_zorvane DISPLAY=":$display" XAUTHORITY="$xdir/auth" \
  ZORVANE_STARTUP_COMMANDS="$root/examples/ppnet-gui-headless.tcl" ZORVANE_BATCH=1
exit $status
