#!/bin/sh
# Builds every fuzz target with clang and libFuzzer into build/fuzz, writes
# each target's seeds, then runs each target for FUZZ_SECONDS (60 by
# default) over its corpus and its kept findings. A finding is written to
# build/fuzz/findings/<target>/ and the run goes on with the next target;
# the script ends with status 1 when any target found something. Keep a
# finding by copying it into the target's regressions folder (the
# ordinary suite then replays it) and mend it.
set -u
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-6}
build=${FUZZ_BUILD:-build/fuzz}
cmake -G Ninja -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_BUILD_FUZZERS=ON -DORVEX_SANITIZE=ON \
      -DORVEX_BUILD_TESTS=ON -DORVEX_BUILD_BENCHMARKS=OFF \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang || exit 1
# shellcheck disable=SC2046
cmake --build "$build" -j "$jobs" --target $(cat "$build/fuzz-target-names.txt") || exit 1
status=0
tab=$(printf '\t')
while IFS="$tab" read -r name fuzzer seeds corpus kept; do
  [ -n "$name" ] || continue
  echo "== $name ($seconds s)"
  "$seeds" "$corpus" || { echo "$name: the seed writer failed"; status=1; continue; }
  findings="$build/findings/$name"
  mkdir -p "$findings"
  set -- "$corpus"
  [ -d "$kept" ] && set -- "$@" "$kept"
  # Each input gets 10 s and the process 2 GB; one allocation over 256 MB is a finding.
  if ! ASAN_OPTIONS="intercept_tls_get_addr=0:allocator_may_return_null=0" \
       "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "$@"; then
    echo "$name: findings in $findings"
    status=1
  fi
done < "$build/fuzz-targets.tsv"
exit $status
