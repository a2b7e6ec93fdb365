#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds on its seeds.
#   bash scripts/fuzz.sh [build-dir] [seconds-per-target]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build-fuzz}"
secs="${2:-20}"

need=()
command -v clang++ >/dev/null 2>&1 || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 4)"
CXX=clang++ cmake -S "$top" -B "$build" -DORVA_FUZZ=ON -DORVA_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then echo "no fuzz targets"; exit 0; fi
pids=()
for t in "${targets[@]}"; do
  name="$(basename "$t")"; name="${name#fuzz_}"
  seeds="$top/fuzz/corpus/$name"
  work="$build/corpus-run/$name"
  rm -rf "$work"; mkdir -p "$work"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  [ -d "$build/fuzz/seeds/$name" ] && cp -r "$build/fuzz/seeds/$name"/. "$work"/ 2>/dev/null || true
  ( cd "$build" && "$t" -max_total_time="$secs" -seed=1 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$build/crash-$name-" "$work" >"$build/fuzz-$name.log" 2>&1 \
      && echo "fuzz $name: ok" || { echo "fuzz $name: FAILED"; tail -n 40 "$build/fuzz-$name.log"; exit 1; } ) &
  pids+=($!)
done
rc=0
for p in "${pids[@]}"; do wait "$p" || rc=1; done
exit $rc
