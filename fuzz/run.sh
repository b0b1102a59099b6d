#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while over its seed corpus and dictionaries.
#   fuzz/run.sh <build folder> [seconds per target, default 60] [target names...]
# New inputs go to <build>/corpus/<name> (the committed seeds stay as they are); a finding
# is saved in <build>/findings/ and makes the script fail after every target has run.
# Prints each target's executions per second.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in "$here"/*/; do
    name=$(basename "$dir")
    [ -f "$dir/$name.cpp" ] && names+=("$name")
  done
fi
mkdir -p "$build/findings"
failed=()
for name in "${names[@]}"; do
  bin="$build/bin/fuzz_$name"
  if [ ! -x "$bin" ]; then
    echo "fuzz_$name: not built" >&2
    failed+=("$name")
    continue
  fi
  work="$build/corpus/$name"
  mkdir -p "$work"
  # libFuzzer takes one dictionary: the target's own words and the names written from the
  # program's tables (names.dict, make reference) go into one file.
  dict=()
  dicts=("$here/$name"/*.dict)
  if [ -f "${dicts[0]}" ]; then
    mkdir -p "$build/dict"
    cat "${dicts[@]}" >"$build/dict/$name.dict"
    dict=(-dict="$build/dict/$name.dict")
  fi
  log="$build/findings/$name.log"
  "$bin" "$work" "$here/$name/corpus" "${dict[@]}" -seed=1 -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
      >"$log" 2>&1
  status=$?
  rate=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log" | tail -1)
  echo "fuzz_$name: ${rate:-?} exec/s, exit $status"
  if [ $status -ne 0 ]; then
    failed+=("$name")
    grep -m5 -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" >&2 || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz findings in: ${failed[*]} (see $build/findings)" >&2
  exit 1
fi
