#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs each libFuzzer target of tests/fuzz for a while (`make fuzz` calls it).
#
#   tests/fuzz/run-fuzzers.sh <fuzz build folder> <seconds per target> [target...]
#
# Each target starts from its committed corpus (tests/fuzz/corpus/<target>,
# only read) and a scratch corpus in the build folder (kept between runs, where
# new inputs go), with its dictionary. Crashes, timeouts and failed properties
# are kept as tests/fuzz/findings/<target>/crash-* (timeout-*, oom-*); the run
# goes on after a finding and fails at the end when there were new ones.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?fuzz build folder}"
seconds="${2:?seconds per target}"
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(texttoextended figreader numbertext)
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

new_findings=()
for target in "${targets[@]}"; do
    fuzzer="$build/tests/fuzz/fuzz_$target"
    [ -x "$fuzzer" ] || { echo "missing $fuzzer: build the target 'fuzzers' first" >&2; exit 2; }
    scratch="$build/corpus/$target"
    findings="$here/findings/$target"
    mkdir -p "$scratch" "$findings"
    before="$(ls -1 "$findings")"

    echo "=== fuzz_$target: $seconds s, $jobs jobs"
    log="$build/fuzz-$target.log"
    status=0
    "$fuzzer" -max_total_time="$seconds" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 \
        -ignore_ooms=1 -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -dict="$here/$target.dict" -artifact_prefix="$findings/" \
        "$scratch" "$here/corpus/$target" >"$log" 2>&1 || status=$?
    grep -E '^#[0-9]+:' "$log" | tail -n 1 || true
    echo "    corpus: $(ls -1 "$scratch" | wc -l) scratch + $(ls -1 "$here/corpus/$target" | wc -l) committed inputs; log: $log"

    while IFS= read -r name; do
        [ -n "$name" ] || continue
        grep -qxF -- "$name" <<<"$before" || new_findings+=("$findings/$name")
    done < <(ls -1 "$findings")
    if [ "$status" -ne 0 ]; then
        echo "fuzz_$target ended with status $status; the end of $log:" >&2
        tail -n 30 "$log" >&2
        new_findings+=("(fuzz_$target status $status)")
    fi
done

if [ ${#new_findings[@]} -eq 0 ]; then
    echo "No new findings."
    exit 0
fi

echo
echo "New findings:"
for f in "${new_findings[@]}"; do
    echo "  $f"
    [ -f "$f" ] && echo "    $(od -An -tx1 -v "$f" | tr -d '\n' | tr -s ' ' | cut -c1-200)"
done
cat <<EOF

To see one again, with its stack and the failed property:
  $build/tests/fuzz/fuzz_<target> <file>
  build-asan/tests/fuzz/fuzz_replay <target> <file>    (after make test; no clang needed)
To keep one as a regression case once the fault is fixed, copy it into the
committed corpus under a name that says what it holds:
  cp <file> tests/fuzz/corpus/<target>/<what-it-holds>
\`make test\` then replays it in the normal and the sanitizer build.
EOF
exit 1
