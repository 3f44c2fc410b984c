#!/bin/sh
# Runs one libFuzzer target: every seed first, then mutations for SECONDS on JOBS
# processes. What it finds goes to WORK/corpus (kept between runs unless "fresh"),
# a failing input to WORK/ (a run that takes over 30 s counts as a hang); the last
# line says how it went.
#   run-fuzz.sh PROGRAM SEEDS WORK SECONDS JOBS [fresh]
set -eu
program=$1 seeds=$2 work=$3 seconds=$4 jobs=$5
[ "${6:-}" = fresh ] && rm -rf "$work"
mkdir -p "$work/corpus"
if [ "$jobs" -gt 1 ]; then parallel="-fork=$jobs"; else parallel=""; fi

status=0
# shellcheck disable=SC2086
"$program" $parallel -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$work/log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "$(basename "$program"): FAILED (status $status); the input is in $work/" >&2
  exit 1
fi
# libFuzzer's last progress line: runs so far, coverage (cov: edges, ft: features)
# and the corpus, "#4096 REDUCE cov: 90 ft: 300 corp: 40/2Kb ..." on one process,
# "#4096: cov: 90 ft: 300 corp: 40 exec/s: ..." in fork mode (no size); the runs a
# second over all processes come from its run count.
last=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1 || true)
if [ -z "$last" ]; then
  echo "$(basename "$program"): ran $seconds s on $jobs process(es); libFuzzer printed no progress line"
  exit 0
fi
runs=$(echo "$last" | sed -E 's/^#([0-9]+).*/\1/')
coverage=$(echo "$last" | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+(/[0-9]+[kKM]?b)?' || true)
echo "$(basename "$program"): $runs runs in $seconds s on $jobs process(es)," \
  "$((runs / seconds)) runs/s; ${coverage:-no coverage figures}"
