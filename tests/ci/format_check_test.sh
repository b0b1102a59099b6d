#!/usr/bin/env bash
# .ci/format-check in a scratch repository: every C++ file counts, committed or not, new or
# old. A formatted tree passes; a badly formatted line anywhere (an old committed file, an
# uncommitted change, a new untracked file) fails and shows its reformatting; a region that
# turns formatting off keeps its layout; a repository without C++ files is reported as such.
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
shows() {
  case "$out" in
    *"$1"*) ;;
    *) echo "FAIL: $2: the reformatting is not shown"; echo "$out"; exit 1 ;;
  esac
}

expect 2 "no C++ file"
printf 'int twice(int x)\n{\n    return 2 * x;\n}\n' > a.cpp
printf '// clang-format off\nint   kept [] = { 1,2,\n   3 };\n// clang-format on\n' > b.h
git add -A
git commit -qm formatted
expect 0 "a formatted tree with a region that turns formatting off"
printf 'int   badly (  int x ){return x;}\n' >> a.cpp
expect 1 "an uncommitted badly formatted line"
shows "+int badly(int x)" "an uncommitted line"
git commit -qam badly
expect 1 "a committed badly formatted line, however old"
printf 'int y;\n' > c.cpp
git add c.cpp
git commit -qm later
expect 1 "a badly formatted line in an older commit"
shows "+int badly(int x)" "an older commit's line"
git checkout -q HEAD~2 -- a.cpp
git commit -qam mended
expect 0 "the tree once mended"
printf 'int   fresh (  ){return 1;}\n' > d.cpp
expect 1 "a new untracked file"
shows "+int fresh()" "an untracked file"
echo "PASS"
