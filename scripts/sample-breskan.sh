#!/usr/bin/env bash
# Drills the shipped BRESKAN sample: installs what a fresh Debian machine
# lacks, builds the program, then runs BRESKAN from the command line on a
# copy of samples/breskan and prints the drill file, report and error file
# it wrote (the plot file DEMO.PLT is binary and stays in the work directory).
#   bash scripts/sample-breskan.sh [work-dir]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
work="${1:-$(mktemp -d)}"

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 4)"
cmake -S "$top" -B "$build" -DORVA_TESTS=OFF -DORVA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target breskan drivers >/dev/null

mkdir -p "$work"
cp -r "$top/samples/breskan/." "$work/"
cd "$work"
status=0
ORVA_ROOT="$build/drivers" "$build/breskan" DEMO -l INT1 INT2 || status=$?
for f in DEMO.DRL DEMO.MFG BRESKAN.ERR; do
  [ -f "$f" ] && { echo "==== $work/$f"; tr -d '\r' < "$f"; }
done
[ -f DEMO.PLT ] && echo "==== $work/DEMO.PLT ($(stat -c %s DEMO.PLT) bytes)"
exit $status
