#!/usr/bin/env bash
# .ci/format-check in a scratch repository: a change holding a line that .clang-format would
# reformat fails and shows the line, a formatted change passes although an older line is badly
# formatted, and a repository with nothing to compare with is reported as such.
# Usage: format_check_test.sh SOURCE_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q
git config user.email ci@example.invalid
git config user.name ci
mkdir .ci
cp "$root/.ci/format-check" .ci/
cp "$root/.clang-format" .
printf 'int   untouched (  int x ){return x;}\n' > a.cpp
git add -A
git commit -qm base

expect() {
  local want=$1 what=$2 status=0
  out=$(bash .ci/format-check 2>&1) || status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL: $what: status $status, expected $want"
    echo "$out"
    exit 1
  fi
}

expect 2 "a single commit"
printf 'int twice(int x)\n{\n    return 2 * x;\n}\n' >> a.cpp
git commit -qam formatted
expect 0 "a formatted commit after a badly formatted line"
printf 'int   badly (  int x ){return x;}\n' >> a.cpp
expect 1 "an uncommitted badly formatted line"
case "$out" in
  *"+int badly(int x)"*) ;;
  *) echo "FAIL: the reformatting is not shown"; echo "$out"; exit 1 ;;
esac
git commit -qam badly
expect 1 "a committed badly formatted line"
echo "PASS"
