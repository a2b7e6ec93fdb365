#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, configures, builds and runs every test.
#   bash scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
shift || true

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -f /usr/include/boost/geometry.hpp ] || need+=(libboost-dev)
# The net-list parser's test cross-checks its tables against bison.
command -v bison >/dev/null 2>&1 || need+=(bison)
# gerbv reads BRESKAN's drill files back in the drill tests (test-only).
command -v gerbv >/dev/null 2>&1 || need+=(gerbv)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 4)"
cmake -S "$top" -B "$build" -DORVA_TESTS=ON "$@" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
