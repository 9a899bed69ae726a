#!/usr/bin/env bash
# Runs libFuzzer targets of build/fuzz for the given number of seconds each (default 30), resuming
# from the kept corpus (fuzz/corpus/<target>) and the seeds (tests/fuzz-seeds/<target>), with the
# target's flags from fuzz/options.txt.
#
#   tools/run-fuzzers.sh [--cpu] [SECONDS [TARGET...]]       (default: every built target)
#
# --cpu counts SECONDS of the target's own CPU time instead of wall-clock time, for long runs on a
# shared machine; the target then runs under nice -n 19 and is stopped (SIGINT) at the limit.
#
# New corpus entries go to build/fuzz/corpus/<target>, so a run never changes the tree;
# tools/fuzz/update-corpus.sh folds them into the kept corpus. A failing input is saved as
# build/fuzz/crashes/<target>/crash-* (or leak-, timeout-, oom-); keep it as a regression input in
# tests/fuzz-regressions/<target>/. Each target's output is in build/fuzz/logs/<target>.log; one
# summary line per target is printed (edges covered after loading the corpus and at the end).
set -uo pipefail
cd "$(dirname "$0")/.."
cpu=0
if [ "${1:-}" = --cpu ]; then
  cpu=1
  shift
fi
secs=${1:-30}
shift || true
shopt -s nullglob
targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do targets+=("build/fuzz/fuzz/$name"); done
else
  targets=(build/fuzz/fuzz/*_fuzz)
fi

# cpu_seconds PID: user + system time of the process so far.
cpu_seconds() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $(((fields[11] + fields[12]) / $(getconf CLK_TCK)))
}

# run_for_cpu SECONDS COMMAND...: runs COMMAND until it has used SECONDS of CPU time, then
# interrupts it; libFuzzer prints its final statistics and exits with 72, which counts as success.
run_for_cpu() {
  local limit=$1; shift
  nice -n 19 "$@" &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$(cpu_seconds "$pid")" -ge "$limit" ]; then
      kill -INT "$pid"
      break
    fi
    sleep 5
  done
  wait "$pid"
  local rc=$?
  [ "$rc" -eq 72 ] && rc=0
  return "$rc"
}

# fuzz_one TARGET: runs one target; its summary lines go to build/fuzz/logs/<target>.summary and
# its exit status (0 when libFuzzer found nothing) to <target>.summary.status.
fuzz_one() {
  local f=$1 name corpus crashes log summary rc start end runs speed
  name=$(basename "$f")
  corpus=build/fuzz/corpus/$name
  crashes=build/fuzz/crashes/$name
  log=build/fuzz/logs/$name.log
  summary=build/fuzz/logs/$name.summary
  mkdir -p "$corpus" "$crashes"
  local dirs=("$corpus") d flags args
  for d in fuzz/corpus/$name tests/fuzz-seeds/$name; do
    [ -d "$d" ] && dirs+=("$d")
  done
  read -r -a flags <<<"$(sed -n "s/^$name[[:space:]]\+//p" fuzz/options.txt)"
  args=(-print_final_stats=1 -timeout=25 -artifact_prefix="$crashes/" ${flags[@]+"${flags[@]}"})
  if [ "$cpu" -eq 1 ]; then
    run_for_cpu "$secs" "$f" -max_total_time=$((secs * 100)) "${args[@]}" "${dirs[@]}" >"$log" 2>&1
  else
    "$f" -max_total_time="$secs" "${args[@]}" "${dirs[@]}" >"$log" 2>&1
  fi
  rc=$?
  start=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$log" | head -n 1)
  end=$(sed -n 's/^#[0-9]*.* cov: \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: //p' "$log")
  {
    echo "== $name for ${secs}s$([ "$cpu" -eq 1 ] && echo " of CPU time")"
    echo "   edges ${start:-?} -> ${end:-${start:-?}}, ${runs:-?} runs (${speed:-?}/s), log $log"
    if [ "$rc" -ne 0 ]; then
      grep -E "^==[0-9]+==ERROR|^SUMMARY|^artifact_prefix|Test unit written" "$log" | head -n 5
      echo "== $name FOUND A FAILURE (the input is saved in $crashes/; whole output in $log)"
    fi
  } >"$summary"
  echo "$rc" >"$summary.status"
}

# One target per core at a time: each still gets its SECONDS of a whole core, and the set ends in
# a fraction of the time. The summaries are printed in the targets' order once all have ended.
parallel=${ZARN_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}
[ "$cpu" -eq 1 ] && parallel=1  # CPU-time runs are for a shared machine: one at a time
passed=0
failed=0
mkdir -p build/fuzz/logs
running=0
for f in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "build/fuzz/logs/$(basename "$f").summary.status"
  fuzz_one "$f" &
  running=$((running + 1))
done
wait
for f in "${targets[@]}"; do
  summary=build/fuzz/logs/$(basename "$f").summary
  if [ "$(cat "$summary.status" 2>/dev/null)" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  cat "$summary" 2>/dev/null || echo "== $(basename "$f") did not report"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
