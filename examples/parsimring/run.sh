#!/usr/bin/env bash
# Runs the example ring split over several processes of zorvane on this machine and waits for
# them. Each process gets the switch -p<procId>,<processes>; its output goes to proc<procId>.out
# in the run directory, together with its vector file and, for the event logger, its trace. At
# the end one line per process gives its exit status and its files in the run directory.
#
#   run.sh [-n processes] [-c pipes|files] [-s nullmsg|nosync|log|ideal] [-d rundir]
#          [-e zorvane] [-i extra.ini] [-- zorvane options...]
#
#   -n  number of processes (default 2); the ring's nodes are split into that many blocks
#   -c  transport: named pipes (default) or message files
#   -s  protocol: the null-message protocol (default), none, the null-message protocol logging
#       its external events (log), or a replay of a logged run (ideal, in the same rundir);
#       seq runs the ring sequentially in one process, for comparison
#   -d  run directory (default run-<n> in this script's folder, which in the build tree is
#       build/<config>/examples/parsimring); created if missing
#   -e  the zorvane executable (default: ../../zorvane, as in the build tree, or on the PATH)
#   -i  an ini file whose entries come before the example's (and so override them)
#   Options after "--" go to every process, e.g. "-- -l <library> -u <user interface>".
#
# The exit status is 0 when every process ended with 0. A process still running after
# PARSIMRING_TIMEOUT seconds (default 600) is killed. A run directory serves one run at a time:
# a run started in one that is in use is refused.
set -u
here=$(cd "$(dirname "$0")" && pwd)
procs=2 comm=pipes sync=nullmsg rundir= exe= extra=
while getopts "n:c:s:d:e:i:" opt; do
  case $opt in
    n) procs=$OPTARG ;;
    c) comm=$OPTARG ;;
    s) sync=$OPTARG ;;
    d) rundir=$OPTARG ;;
    e) exe=$OPTARG ;;
    i) extra=$OPTARG ;;
    *) sed -n '2,21p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift

case $procs in ''|*[!0-9]*) echo "run.sh: -n wants a number of processes" >&2; exit 2 ;; esac
nodes=$(sed -n 's/^parsimring\.numNodes *= *\([0-9]*\).*/\1/p' "$here/parsimring.ini")
if [ "$procs" -lt 1 ] || [ "$procs" -gt "$nodes" ]; then
  echo "run.sh: the ring has $nodes nodes: run it on 1 to $nodes processes" >&2
  exit 2
fi
case $comm in
  pipes) commclass=cNamedPipeCommunications ;;
  files) commclass=cFileCommunications ;;
  *) echo "run.sh: -c wants pipes or files" >&2; exit 2 ;;
esac
case $sync in
  nullmsg) syncclass=cNullMessageProtocol ;;
  nosync) syncclass=cNoSynchronization ;;
  log) syncclass=cISPEventLogger ;;
  ideal) syncclass=cIdealSimulationProtocol ;;
  seq) syncclass= procs=1 ;;
  *) echo "run.sh: -s wants nullmsg, nosync, log, ideal or seq" >&2; exit 2 ;;
esac
if [ -z "$exe" ]; then
  if [ -x "$here/../../zorvane" ]; then exe=$here/../../zorvane; else exe=zorvane; fi
elif [ "${exe#/}" = "$exe" ] && [ "${exe#*/}" != "$exe" ]; then
  exe=$PWD/$exe
fi
[ -n "$extra" ] && extra=$(cd "$(dirname "$extra")" && pwd)/$(basename "$extra")
rundir=${rundir:-$here/run-$procs}
mkdir -p "$rundir" || exit 1
rundir=$(cd "$rundir" && pwd)
# One run at a time in a run directory: a second one would remove the first one's results and
# take its message files. The lock is an flock on a file that this script holds open, and every
# process with it, so the system drops it when the run ends however it ends (a killed run leaves
# a file that locks nothing). The holder writes its process id into the file.
lock=$rundir/run.lock
if ! exec 9<>"$lock"; then
  echo "run.sh: cannot open $lock" >&2
  exit 1
fi
if ! flock -n 9; then
  holder=$(cat "$lock" 2>/dev/null)
  echo "run.sh: run directory $rundir is in use by the run of process ${holder:-?}" >&2
  exit 1
fi
echo $$ >"$lock"
# The transports insist on private directories: message files are read back into objects.
mkdir -p "$rundir/comm/read" && chmod 700 "$rundir/comm" "$rundir/comm/read" || exit 1
# Results of an earlier run would mix with this one's (their names end in other process ids).
# Only files and symbolic links go: a device or FIFO of such a name is not an earlier result.
for old in "$rundir"/comm/*.msg "$rundir"/comm/*.tmp "$rundir"/proc*.out "$rundir"/zorvane.vec* \
  "$rundir"/zorvane.sca*; do
  if [ -L "$old" ] || [ -f "$old" ]; then rm -f "$old"; fi
done
# A logged run writes every trace anew; one of a process that this run does not have would make
# the replay take the traces for those of another split.
if [ "$sync" = log ]; then
  for old in "$rundir"/ispeventlog-*.dat; do
    if [ -L "$old" ] || [ -f "$old" ]; then rm -f "$old"; fi
  done
fi
# Every process's output file must open before any process starts: the others would wait for one
# that cannot.
for ((p = 0; p < procs; p++)); do
  out=$rundir/proc$p.out
  reason=
  if [ -d "$out" ]; then
    reason="is a folder"
  elif [ -e "$out" ] && [ ! -w "$out" ]; then
    reason="Permission denied"
  fi
  if [ -n "$reason" ]; then
    echo "run.sh: cannot open $out: $reason" >&2
    exit 1
  fi
done

# Entries that come first win: the run's own settings, then -i, then the example.
ini=$rundir/run.ini
{
  echo "[General]"
  if [ -n "$extra" ]; then echo "include $extra"; echo "[General]"; fi
  if [ -z "$syncclass" ]; then
    echo "parallel-simulation = false"
  else
    echo "parallel-simulation = true"
  fi
  echo "parsim-communications-class = $commclass"
  echo "parsim-synchronization-class = $syncclass"
  echo "parsim-filecommunications-prefix = comm/"
  echo "parsim-filecommunications-read-prefix = comm/read/"
  echo "parsim-namedpipecommunications-prefix = parsimring-$$"
  echo "output-vector-file = zorvane.vec"
  echo "output-scalar-file = zorvane.sca"
  echo "fname-append-host = true"
  echo "[Partitioning]"
  for ((i = 0; i < nodes; i++)); do
    echo "parsimring.node[$i].partition-id = $((i * procs / nodes))"
  done
  echo "include $here/parsimring.ini"
} >"$ini"

# The processes run in the run directory: file names given relative to here must still work.
args=()
prev=
for a in "$@"; do
  if { [ "$prev" = -l ] || [ "$prev" = -f ]; } && [ "${a#/}" = "$a" ]; then a=$PWD/$a; fi
  args+=("$a")
  prev=$a
done

# Result files get the host name and the process id appended.
export HOST=${HOST:-$(hostname)}
pids=()
for ((p = 0; p < procs; p++)); do
  procswitch=("-p$p,$procs")
  [ -z "$syncclass" ] && procswitch=()
  (cd "$rundir" && exec "$exe" -f "$ini" "${procswitch[@]}" "${args[@]}") >"$rundir/proc$p.out" 2>&1 &
  pids+=($!)
done

timeout=${PARSIMRING_TIMEOUT:-600}
status=0
start=$SECONDS
for p in "${!pids[@]}"; do
  pid=${pids[$p]}
  while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt "$timeout" ]; do
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run.sh: process $p still running after ${timeout}s, killed" >&2
    for q in "${pids[@]}"; do kill "$q" 2>/dev/null; done
  fi
  wait "$pid"
  rc=$?
  [ "$rc" -ne 0 ] && status=1
  # Its output, the result files named after its process id (zorvane replaced the subshell, so
  # it has the subshell's) and the trace it wrote as the event logger.
  trace=
  [ "$sync" = log ] && trace=ispeventlog-$p.dat
  files=$(cd "$rundir" && ls -d "proc$p.out" *."$pid" $trace 2>/dev/null | tr '\n' ' ')
  echo "process $p: exit status $rc, results in $rundir: ${files% }"
done
exit $status
