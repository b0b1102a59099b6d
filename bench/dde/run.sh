#!/usr/bin/env bash
# The DDE benchmark on a private session bus: a serving QOR program, the echo service of the
# baseline, then dde_bench client and a script of 10,000 REQUESTs in a second QOR program.
#   bench/dde/run.sh [build folder]   (configure with -DQOR_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${QOR_BENCH_PRIVATE_BUS:-}" ]; then
  exec env QOR_BENCH_PRIVATE_BUS=1 dbus-run-session -- "$0" "$build"
fi
export QT_QPA_PLATFORM=offscreen
"$build/bin/qor" -platform offscreen "$here/server.qor" > /dev/null 2>&1 &
server=$!
"$build/bin/dde_bench" echo &
echo_pid=$!
for _ in $(seq 100); do
  if gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
      org.qor.dde.QOR | grep -q true; then break; fi
  sleep 0.1
done
sleep 0.5
"$build/bin/dde_bench" client 10000
run_ms() {
  local start end
  start=$(date +%s%N)
  "$build/bin/qor" -platform offscreen "$here/$1" 2>&1 | grep -E '^(requests|connect):' >&2 || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
base=$(run_ms connect.qor)
total=$(run_ms requests.qor)
ms=$(( total - base ))
echo "script: 10000 DDECONV REQUESTs took ${ms} ms ($(( 10000000 / (ms > 0 ? ms : 1) )) per s; start-up ${base} ms not counted)"
gdbus call --session -d org.qor.dde.QOR -o /org/qor/dde -m org.qor.Dde.Server.Topics > /dev/null
kill "$echo_pid" "$server" 2> /dev/null || true
wait 2> /dev/null || true
