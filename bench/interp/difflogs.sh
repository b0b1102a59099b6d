#!/usr/bin/env bash
# Differential check of an interpreter change: runs every script test of tests/scripts and
# every example with a program, keeping each one's log (standard output and error) and exit
# status in a folder; with two folders, compares them and lists the scripts whose log or
# status differ.
#   bench/interp/difflogs.sh record path/to/qor OUTDIR
#   bench/interp/difflogs.sh compare OLDDIR NEWDIR
# Scripts that talk to a peer (ipc/, sound/live/) run beside the same helper as under ctest.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export QT_QPA_PLATFORM=offscreen QOR_MSGBOX_ANSWER=

record() {
  local qor=$1 out=$2 script rel runner scratch status
  mkdir -p "$out"
  while IFS= read -r script; do
    rel=${script#"$root"/}
    runner=()
    case $rel in
      tests/scripts/ipc/*) runner=(/usr/bin/python3 "$root/tests/scripts/ipc/rest_server.py" --run) ;;
      tests/scripts/sound/live/*) runner=(/usr/bin/python3 "$root/tests/scripts/sound/live/jack_server.py" --run) ;;
    esac
    scratch=$(mktemp -d)
    status=0
    QOR_SCRATCH=$scratch QOR_SCRIPT_DIR=$(dirname "$script") \
      timeout 120 "${runner[@]}" "$qor" -platform offscreen "$script" > "$out/${rel//\//__}.log" 2>&1 \
      || status=$?
    echo "$status" > "$out/${rel//\//__}.status"
    # Scratch paths differ from run to run: write them as one name.
    sed -i "s|$scratch|SCRATCH|g" "$out/${rel//\//__}.log"
    rm -rf "$scratch"
  done < <(find "$root/tests/scripts" "$root/examples" -name '*.qor' -not -path '*/scripts/lib/*' | sort)
}

compare() {
  local old=$1 new=$2 f differ=0
  for f in "$old"/*.status; do
    f=$(basename "$f" .status)
    if ! cmp -s "$old/$f.status" "$new/$f.status" || ! cmp -s "$old/$f.log" "$new/$f.log"; then
      echo "differs: $f (status $(cat "$old/$f.status") -> $(cat "$new/$f.status" 2>/dev/null))"
      differ=1
    fi
  done
  return $differ
}

case ${1:-} in
  record) record "$2" "$3" ;;
  compare) compare "$2" "$3" ;;
  *) echo "usage: $0 record QOR OUTDIR | compare OLDDIR NEWDIR" >&2; exit 2 ;;
esac
