#!/usr/bin/env bash
# runlargemodel.sh <source tree> <build folder> <work dir> <artefacts dir>
# scripts/run.sh (on the given build) without a display on a network of 2,002 submodules, more
# than the network window draws without asking: nobody is there to answer, so the question is
# printed with the answer taken, the network is drawn, and the run goes on to its end by itself
# with status 0.
set -u
root=$1 build=$2 work=$3 artefacts=$4
rm -rf "$work"
mkdir -p "$artefacts"
source "$root/tests/gui/interrupted.sh"
use_run_sh "$build" "$work"
cp "$root/tests/gui/models/bignet.ned" "$root/tests/gui/models/bignet.ini" .
start_detached alone ../out.log ../err.log env -u DISPLAY "$root/scripts/run.sh" -f bignet.ini
ended_within 120
rc=$?
out=$(<../out.log)
echo "$out"
echo "standard error:"
cat ../err.log
[ $rc -ne 255 ] || fail "still running after two minutes"
[ $rc -eq 0 ] || fail "exit status $rc"
for line in "Warning: Module 'bignet' contains more than 1000 submodules (exactly 2002), it may take a long time to display the graphics. Do you want to proceed with drawing? (yes)" \
  "Confirm: Simulation time limit reached -- simulation stopped." "  $work/model/zorvane.vec" \
  "Screenshot of the network window: $work/model/bignet-network.png"; do
  grep -qxF -- "$line" <<<"$out" || fail "no line \"$line\""
done
grep -qE '^vector [0-9]+  "bignet\.dst\[0\]"  "queueing time vector"  1$' zorvane.vec 2>/dev/null ||
  fail "no queueing times of bignet.dst[0] in zorvane.vec"
[ -s bignet-network.png ] && cp bignet-network.png "$artefacts/runlargemodel-network.png"
[ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR")"
exit $status
