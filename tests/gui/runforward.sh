#!/usr/bin/env bash
# runforward.sh <run.sh> <work dir>
# What scripts/run.sh passes on to zorvane, seen by a stand-in for zorvane that records every
# signal it receives (zorvane itself takes signals close together as one request, so that what
# run.sh sent no longer shows there). run.sh passes each SIGINT and SIGTERM on once, whether sent
# to it alone or to its process group; a further one within a second is the same, a later one is
# passed on; a hangup arrives as SIGTERM. In a control-group kill, sent to run.sh and zorvane in
# one command, zorvane gets its own signal and at most one copy from run.sh within that second.
# run.sh ends with the stand-in's status, leaving nothing behind, also when Ctrl-C keeps coming
# after the stand-in has ended at the first, as zorvane does. With a display and without one (a
# virtual X server).
set -u
runsh=$1 work=$2
rm -rf "$work"
mkdir -p "$work/standin"
source "$(dirname "$0")/interrupted.sh"
use_run_sh "$work/standin" "$work"
: >standin.ini

# The stand-in writes "started <pid>" and then "<signal> <microseconds>" for each signal to
# $ZRX_STANDIN_LOG, and exits with the status written to $ZRX_STANDIN_LOG.exit once that file is
# there (after half a minute without); with ZRX_STANDIN_QUIT=1 at the first signal instead, with
# 128 + its number. run.sh starts it in the background, with SIGINT ignored, which a shell cannot
# trap: it starts over with SIGINT at its default, as zorvane catches it.
cat >"$work/standin/zorvane" <<'EOF'
#!/usr/bin/env bash
[ -n "${STANDIN_RESET:-}" ] || STANDIN_RESET=1 exec env --default-signal=INT "$0" "$@"
log=$ZRX_STANDIN_LOG
received() {
  echo "$1 ${EPOCHREALTIME/[.,]/}" >>"$log"
  [ -z "${ZRX_STANDIN_QUIT:-}" ] || exit $((128 + $(kill -l "$1")))
}
for sig in INT TERM HUP; do
  trap "received $sig" "$sig"
done
echo "started $$" >>"$log"
for _ in $(seq 600); do
  [ ! -s "$log.exit" ] || exit "$(cat "$log.exit")"
  # wait, unlike sleep, returns as soon as a signal comes, so that its time is taken at once.
  sleep 0.05 &
  wait $!
done
exit 99
EOF
chmod +x "$work/standin/zorvane"

# Each case: a name, with a display or without, whether the stand-in quits at the first signal,
# how the signals are sent (see signal_run; cgroup: to run.sh and the stand-in in one command), the
# signals with the pauses between them, and what the stand-in must receive: the signals in order,
# "~" marking a second or more since the one before, "TERM TERM?" one or two within a second.
# The flurry: Ctrl-C every 50 ms for 0.8 s, while run.sh tidies up after the stand-in.
flurry="$(printf 'INT 0.05 %.0s' $(seq 16))INT"
cases=(
  "alone-int-twice display waits alone INT 0.3 INT" "INT"
  "group-int-twice display waits group INT 0.3 INT" "INT"
  "group-int-twice-nodisplay none waits group INT 0.3 INT" "INT"
  "group-int-later display waits group INT 1.5 INT" "INT ~INT"
  "alone-term-later display waits alone TERM 1.5 TERM" "TERM ~TERM"
  "timeout-term display waits timeout TERM" "TERM"
  "hup display waits alone HUP" "TERM"
  "hup-term display waits alone HUP 0.3 TERM" "TERM"
  "hup-later-nodisplay none waits alone HUP 1.5 HUP" "TERM ~TERM"
  "cgroup display waits cgroup TERM" "TERM TERM?"
  "cgroup-nodisplay none waits cgroup TERM" "TERM TERM?"
  "flurry-nodisplay none quits group $flurry" "INT"
)

# received <log>: the signals in the stand-in's log as the cases write them.
received() {
  local sig at last='' words=()
  while read -r sig at; do
    [ "$sig" != started ] || continue
    if [ -n "$last" ] && [ $((at - last)) -ge 1000000 ]; then
      words+=("~$sig")
    else
      words+=("$sig")
    fi
    last=$at
  done <"$1"
  echo "${words[*]}"
}

for ((i = 0; i < ${#cases[@]}; i += 2)); do
  read -r name display mode how signals <<<"${cases[i]}"
  expected=${cases[i + 1]}
  echo "--- $name: $signals ($how, the stand-in $mode)"
  export ZRX_STANDIN_LOG=$work/$name.log
  : >"$ZRX_STANDIN_LOG"
  # Nothing connects to the display: with one, the stand-in is started in place of zorvane directly.
  [ "$display" = none ] && display=(-u DISPLAY) || display=(DISPLAY=:standin)
  [ "$mode" = quits ] && quit=1 || quit=''
  start_detached "$how" "$work/out-$name.log" "$work/err-$name.log" env "${display[@]}" ZRX_STANDIN_QUIT=$quit \
    "$runsh" -f standin.ini
  standin='' xvfb='' status_expected=77
  if wait_for 60 grep -q '^started ' "$ZRX_STANDIN_LOG"; then
    standin=$(sed -n 's/^started //p' "$ZRX_STANDIN_LOG")
    xvfb=$(pgrep -f -- "-auth $TMPDIR/")
    for signal in $signals; do
      kill -0 "$pid" 2>/dev/null || break
      case $signal in
        [0-9]*) sleep "$signal" ;;
        *) if [ "$how" = cgroup ]; then kill -s "$signal" "$pid" "$standin"; else signal_run "$how" "$signal"; fi ;;
      esac
    done
    # Time for a copy passed on late to arrive.
    sleep 0.5
    echo 77 >"$ZRX_STANDIN_LOG.exit"
    [ -z "$quit" ] || status_expected=$((128 + $(kill -l "${expected%% *}")))
  else
    fail "the stand-in did not start ($name)"
  fi
  ended_within 20
  rc=$?
  # Whatever run.sh did (it may have died and left the stand-in behind), the stand-in does not
  # outlive the case.
  [ -z "$standin" ] || kill -KILL "$standin" 2>/dev/null
  got=$(received "$ZRX_STANDIN_LOG")
  echo "exit status $rc, the stand-in received: $got"
  cat "$work/out-$name.log" "$work/err-$name.log"
  [ "$rc" -eq "$status_expected" ] || fail "exit status $rc, expected the stand-in's $status_expected ($name)"
  if [ "${expected% TERM?}" != "$expected" ]; then
    [ "$got" = "${expected% TERM?}" ] || [ "$got" = "${expected%\?}" ] ||
      fail "the stand-in received \"$got\", expected \"$expected\" ($name)"
  else
    [ "$got" = "$expected" ] || fail "the stand-in received \"$got\", expected \"$expected\" ($name)"
  fi
  if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then
    fail "the X server (process $xvfb) still runs after run.sh ended ($name)"
    kill -TERM "$xvfb"
  fi
  [ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR") ($name)"
  rm -rf "${TMPDIR:?}"/*
done
exit $status
