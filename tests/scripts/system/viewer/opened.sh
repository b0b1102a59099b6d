#!/bin/sh
# opened.sh DOCUMENT: succeeds when the stand-in viewer was asked to open DOCUMENT (within 10 s,
# since the viewer is started without waiting for it).
i=0
while [ ! -e "$QOR_SCRATCH/opened" ] && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
[ "$(cat "$QOR_SCRATCH/opened" 2>/dev/null)" = "$1" ] || { echo "opened: $(cat "$QOR_SCRATCH/opened" 2>/dev/null), expected $1" >&2; exit 1; }
rm -f "$QOR_SCRATCH/opened"
