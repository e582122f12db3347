#!/usr/bin/env bash
# The long run of the settings fuzz target: JOBS processes of RUNS inputs each, side by side
# (10 x 1,000,000 by default), then one summary: executions, time, findings.
#
#   tests/reliability/fuzz_long_run.sh [FUZZ_BUILD_DIR] [JOBS] [RUNS_PER_JOB]
#
# FUZZ_BUILD_DIR is a build made with clang and TARNLOW_FUZZ=ON (default build-fuzz):
#   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNLOW_FUZZ=ON
#   cmake --build build-fuzz --target tarnlow_fuzz_settings
# Every path given to the target is absolute: the target moves into a scratch directory of its
# own (under TMPDIR) before it reads its arguments. Exit 0 when nothing was found, 1 otherwise, 77 when the
# target is not built.
set -uo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$top/build-fuzz}")"
jobs="${2:-10}"
runs="${3:-1000000}"
target="$build/tests/fuzz/tarnlow_fuzz_settings"
if [ ! -x "$target" ]; then
    echo "fuzz_long_run: SKIPPED, $target is not built (see the comment at the top)"
    exit 77
fi

out="$build/long-run"
rm -rf "$out"
mkdir -p "$out/corpus" "$out/artifacts" "$out/tmp"
# The target's scratch directories go here, where no cleaning of /tmp can take them away.
export TMPDIR="$out/tmp"
start=$(date +%s)
pids=()
for ((job = 0; job < jobs; job++)); do
    "$target" -runs="$runs" -seed=$((job + 1)) -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
        "$out/corpus" "$top/tests/fuzz/corpus" >"$out/fuzz-$job.log" 2>&1 &
    pids+=($!)
done
failed_jobs=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed_jobs=$((failed_jobs + 1))
done
seconds=$(($(date +%s) - start))

executions=$(grep -h '^stat::number_of_executed_units:' "$out"/fuzz-*.log |
    awk '{ total += $2 } END { print total + 0 }')
findings=$(find "$out/artifacts" -type f | wc -l)
reports=$(grep -l -E 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|fuzz check failed' \
    "$out"/fuzz-*.log 2>/dev/null | wc -l)
echo "fuzz_long_run: $jobs jobs x $runs inputs: $executions executions in $seconds s" \
    "($((executions / (seconds > 0 ? seconds : 1))) a second), corpus grew to" \
    "$(find "$out/corpus" -type f | wc -l) inputs"
echo "fuzz_long_run: findings (crash-, leak-, timeout-, oom- inputs): $findings;" \
    "logs with a sanitizer or check report: $reports; jobs that failed: $failed_jobs"
echo "fuzz_long_run: logs in $out/fuzz-*.log, findings in $out/artifacts/"
[ "$findings" -eq 0 ] && [ "$reports" -eq 0 ] && [ "$failed_jobs" -eq 0 ]
