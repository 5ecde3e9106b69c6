#!/usr/bin/env bash
# runheadless.sh <source tree> <build folder> <work dir>
# scripts/run.sh (on the given build) without a display, where what it writes cannot be written:
# its standard output closed early by its reader (head, grep -m1), the screenshot's name taken by
# a folder, the run folder on a full file system, a file-size limit. Nobody is at the program to
# close it: each run ends within seconds by itself, with a failure status and the reason on
# standard error, and the result files hold whole lines; those a closed standard output cannot
# touch are as a plain run writes them. A screenshot that cannot be saved leaves the earlier one
# of its name as it was. The summary names only the result files the run wrote: not the scalar
# file of earlier runs when the run recorded no scalars; a folder of the scalar file's name is
# refused before the run.
set -u
root=$1 build=$2 work=$3
rm -rf "$work"
source "$root/tests/gui/interrupted.sh"
use_run_sh "$build" "$work"
cp "$root/tests/gui/models/mynet.ned" "$root/tests/gui/models/my.ini" .
run_sh=$root/scripts/run.sh

# ended <name> <status> <standard error file> <reason>: the run ended by itself with a failure,
# the reason on standard error, and nothing of it still runs.
ended() {
  local name=$1 rc=$2 err=$3 reason=$4
  [ "$rc" -ne 124 ] || fail "$name: still running after a minute"
  [ "$rc" -ne 0 ] || fail "$name: exit status 0"
  grep -qF -- "$reason" "$err" || fail "$name: no \"$reason\" on standard error"
  if pgrep -f -- "$TMPDIR" >/dev/null; then
    fail "$name: a process of run.sh still runs"
    pgrep -af -- "$TMPDIR"
  fi
}

echo "--- a plain run, beside the scalar file of earlier runs"
echo "old scalars" >zorvane.sca
timeout 120 env -u DISPLAY "$run_sh" -f my.ini >plain.out 2>plain.err
rc=$?
cat plain.out plain.err
[ $rc -eq 0 ] || fail "plain run: exit status $rc"
cp zorvane.vec ../plain.vec
grep -qxF "  $work/model/zorvane.vec" plain.out || fail "plain run: the vector file is not listed"
! grep -qF "zorvane.sca" plain.out || fail "plain run: the earlier runs' scalar file is listed"
[ "$(<zorvane.sca)" = "old scalars" ] || fail "plain run: the earlier runs' scalar file changed"
rm zorvane.sca

echo "--- a folder in place of the scalar file"
mkdir zorvane.sca
timeout 60 env -u DISPLAY "$run_sh" -f my.ini >scafolder.out 2>scafolder.err
rc=$?
cat scafolder.out scafolder.err
[ $rc -eq 1 ] || fail "scalar folder: exit status $rc, expected 1"
grep -qF "Cannot open output file \`zorvane.sca': is a folder" scafolder.out ||
  fail "scalar folder: no word that it is a folder"
grep -qxF "Nothing was run: the network could not be set up." scafolder.out || fail "scalar folder: a run was made"
! grep -qF "Result files:" scafolder.out || fail "scalar folder: result files listed"
[ -d zorvane.sca ] || fail "scalar folder: the folder is gone"
rmdir zorvane.sca

# The reader of standard output ends after the first lines: nothing more can be said there, and
# the result files are as in the plain run.
readers=("head -3" "grep -m1 Zorvane")
for reader in "${readers[@]}"; do
  echo "--- standard output read by \"$reader\""
  rm -f zorvane.vec
  # shellcheck disable=SC2086 # the reader's words
  timeout 60 env -u DISPLAY "$run_sh" -f my.ini 2>closed.err | $reader
  rc=${PIPESTATUS[0]}
  cat closed.err
  ended "read by $reader" "$rc" closed.err 'Error in the start-up commands: error writing "stdout": broken pipe'
  cmp -s zorvane.vec ../plain.vec || fail "read by $reader: zorvane.vec differs from the plain run's"
done

echo "--- a folder in place of the screenshot"
rm -f zorvane.vec mynet-gui.png
mkdir mynet-gui.png
timeout 60 env -u DISPLAY "$run_sh" -f my.ini >shot.out 2>shot.err
rc=$?
cat shot.out shot.err
ended "no screenshot" "$rc" shot.err \
  "Error in the start-up commands: Cannot save screenshot \`$work/model/mynet-gui.png': is a folder"
cmp -s zorvane.vec ../plain.vec || fail "no screenshot: zorvane.vec differs from the plain run's"
[ -d mynet-gui.png ] || fail "no screenshot: the folder in its place is gone"
# The rest is said all the same.
for line in "  $work/model/zorvane.vec" "Screenshot of the network window: $work/model/mynet-network.png"; do
  grep -qxF -- "$line" shot.out || fail "no screenshot: no line \"$line\""
done
rmdir mynet-gui.png

# A file-size limit (a user's ulimit, a batch system's) reached by the vector file: reported as a
# full disk is, not a process killed in the middle of a line. Only zorvane's files are limited.
echo "--- a file-size limit"
rm -f zorvane.vec
sed 's/^sim-time-limit = .*/sim-time-limit = 3000s/' my.ini >limited.ini
(ulimit -f 64 && timeout 60 env -u DISPLAY "$run_sh" -f limited.ini >limit.out 2>limit.err)
rc=$?
cat limit.out limit.err
[ $rc -eq 1 ] || fail "file-size limit: exit status $rc, expected 1"
grep -qF "Cannot write output vector file \`zorvane.vec'" limit.out ||
  fail "file-size limit: no word that the vector file cannot be written"
grep -qxF "  $work/model/zorvane.vec" limit.out || fail "file-size limit: the vector file is not listed"
[ "$(stat -c %s zorvane.vec)" -gt 16384 ] || fail "file-size limit: little of the vector file got through"
check_whole_lines "file-size limit" zorvane.vec
rm -f limited.ini

# A model of the test modules whose one module writes a snapshot of itself every simulated second,
# and its snapshots when nothing stops it: those of the full file system below must be the first
# of them, whole (the GUI numbers its run 0, the headless interface 1).
testmodules=$build/tests/environment/libzrx_testmodules
printf '%s\n' "simple SnapshotTaker" "endsimple" "module SnapNet" "    submodules:" "        taker: SnapshotTaker;" \
  "endmodule" "network snapnet : SnapNet" "endnetwork" >snapnet.ned
printf '%s\n' "[General]" "preload-ned-files = snapnet.ned" "network = snapnet" "sim-time-limit = 100s" \
  "snapshot-file = snap.sna" >snap.ini
"$build/zorvane" -l "$build/tests/environment/libzrx_headless" -u Headless -l "$testmodules" -f snap.ini \
  >snap.out 2>&1 || fail "snapshots without a limit: $(tail -n 3 snap.out)"
sed 's/^| Run no\.        1$/| Run no.        0/' snap.sna >../all.sna
rm snap.sna

# A run folder on a file system with room for a page of the vector file, then of the snapshots: a
# private tmpfs in a mount namespace of this test's own, which goes when the case ends. A
# screenshot of an earlier run is there.
full_fs() {
  local dir=$work/full
  mkdir -p "$dir"
  mount -t tmpfs -o size=64k zrxfull "$dir" || exit 3
  cp mynet.ned my.ini snapnet.ned snap.ini "$dir"/
  sed -i 's/^sim-time-limit = .*/sim-time-limit = 300s/' "$dir/my.ini"
  echo "an earlier picture" >"$dir/mynet-gui.png"
  # all but one page: the models' four files and the earlier picture take one each
  printf '%*s' $((40 * 1024)) '' >"$dir/filler"
  cd "$dir" || exit 3
  timeout 60 env -u DISPLAY "$run_sh" -f my.ini >"$work/full.out" 2>"$work/full.err"
  echo $? >"$work/full.rc"
  [ ! -e zorvane.vec ] || cp zorvane.vec "$work/full.vec"
  ls -A >"$work/full.ls"
  cp mynet-gui.png "$work/full.png"
  rm -f zorvane.vec
  timeout 60 env -u DISPLAY "$run_sh" -f snap.ini -l "$testmodules" >"$work/fullsna.out" 2>"$work/fullsna.err"
  echo $? >"$work/fullsna.rc"
  [ ! -e snap.sna ] || cp snap.sna "$work/full.sna"
}
echo "--- the run folder on a full file system"
if unshare -m true 2>"$work/unshare.err"; then
  export -f full_fs
  export work run_sh testmodules
  unshare -m bash -c full_fs
  if [ $? -eq 3 ]; then
    echo "SKIPPED (full file system): no private tmpfs could be mounted here"
  else
    rc=$(<"$work/full.rc")
    cat "$work/full.out" "$work/full.err"
    ended "full file system" "$rc" "$work/full.err" \
      "Error in the start-up commands: Cannot save screenshot \`$work/full/mynet-gui.png': "
    grep -qF "Cannot write output vector file \`zorvane.vec'" "$work/full.out" ||
      fail "full file system: no word that the vector file cannot be written"
    [ -s "$work/full.vec" ] || fail "full file system: nothing of the vector file got through"
    check_whole_lines "full file system" "$work/full.vec"
    [ "$(<"$work/full.png")" = "an earlier picture" ] || fail "full file system: the earlier screenshot changed"
    ! grep -q '^\.' "$work/full.ls" || fail "full file system: left behind $(grep '^\.' "$work/full.ls")"
    # The snapshot that did not fit was taken away again: the file ends where the next one starts.
    cat "$work/fullsna.out" "$work/fullsna.err"
    [ "$(<"$work/fullsna.rc")" -eq 1 ] || fail "snapshots on a full file system: exit status $(<"$work/fullsna.rc")"
    grep -qF "Could not write snapshot" "$work/fullsna.out" ||
      fail "snapshots on a full file system: no word that the snapshot could not be written"
    size=$(stat -c %s "$work/full.sna" 2>/dev/null || echo 0)
    [ "$size" -gt 0 ] || fail "snapshots on a full file system: no snapshot got through"
    cmp -s -n "$size" "$work/full.sna" "$work/all.sna" || fail "snapshots on a full file system: not those of the run"
    [ "$(tail -c +$((size + 1)) "$work/all.sna" | head -c 51)" = "$(printf '=%.0s' {1..48})"$'\n'"||" ] ||
      fail "snapshots on a full file system: the file ends inside a snapshot"
  fi
else
  echo "SKIPPED (full file system): no mount namespace of its own can be made here (not root?)"
fi
[ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR")"
exit $status
