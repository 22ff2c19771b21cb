#!/usr/bin/env bash
# run-fuzzers.sh BUILD SECONDS [NAME...]
#
# Runs the libFuzzer target BUILD/fuzz/fuzz_NAME for SECONDS on its seed
# corpus fuzz/corpus/NAME (with fuzz/dict/NAME.dict when there is one),
# keeping what it learns in BUILD/fuzz/work/NAME, after replaying every
# input kept in fuzz/regressions/NAME. Every target when no NAME is given.
# A finding (crash, leak, undefined behaviour, a run over 10 s or 2 GB)
# is saved as BUILD/fuzz/findings/NAME-* and fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for corpus in "$here"/corpus/*/; do
        names+=("$(basename "$corpus")")
    done
fi

failed=()
for name in "${names[@]}"; do
    target="$build/fuzz/fuzz_$name"
    if [ ! -x "$target" ]; then
        echo "run-fuzzers: no target $target" >&2
        failed+=("$name")
        continue
    fi
    work="$build/fuzz/work/$name"
    findings="$build/fuzz/findings"
    mkdir -p "$work" "$findings"
    limits=(-rss_limit_mb=2048 -timeout=10 "-artifact_prefix=$findings/$name-")
    regressions=("$here/regressions/$name"/*)
    if [ -e "${regressions[0]}" ]; then
        echo "== $name: replaying ${#regressions[@]} regression inputs"
        if ! "$target" "${limits[@]}" "${regressions[@]}" > "$findings/$name-regressions.log" 2>&1; then
            tail -40 "$findings/$name-regressions.log" >&2
            failed+=("$name (regression)")
            continue
        fi
    fi
    dict=()
    [ -f "$here/dict/$name.dict" ] && dict=("-dict=$here/dict/$name.dict")
    echo "== $name: fuzzing for ${seconds}s"
    if ! "$target" "${limits[@]}" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
            "$work" "$here/corpus/$name" > "$findings/$name.log" 2>&1; then
        tail -40 "$findings/$name.log" >&2
        failed+=("$name")
        continue
    fi
    grep -aE '^#[0-9]+[[:space:]]+DONE' "$findings/$name.log" | tail -1 || true
done

echo "fuzz: $((${#names[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -ne 0 ]; then
    echo "run-fuzzers: findings in: ${failed[*]} (inputs in $build/fuzz/findings)" >&2
    exit 1
fi
