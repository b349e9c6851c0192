#!/usr/bin/env bash
# Times the elementary modes of one network from Python (the package's elementary_modes, no
# report) beside the command line's whole run (report written), one after the other, with the
# same thread count: wall time and peak memory of each process, and their ratios.
#
#   bash bench/python_vs_cli.sh NETWORK [THREADS]    (after building build/release with Python)
set -euo pipefail
cd "$(dirname "$0")/.."
network=$(realpath "$1")
threads=${2:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PYTHONPATH=$PWD/build/release/python:$PWD/python

KESTRANE_THREADS=$threads /usr/bin/time -f "%e %M" -o "$work/cli" \
    build/release/driver/kestrane "$network" "$work/report.txt" >/dev/null
/usr/bin/time -f "%e %M" -o "$work/python" /usr/bin/python3 -c "
import sys, kestrane
modes = kestrane.Network.read(sys.argv[1]).elementary_modes(threads=int(sys.argv[2]))
print(len(modes.modes), 'modes,', modes.modes.dtype)" "$network" "$threads" >"$work/count"

read -r cli_s cli_kb <"$work/cli"
read -r py_s py_kb <"$work/python"
echo "$(basename "$network"), $threads thread(s): $(cat "$work/count")"
printf '%-28s %10s %12s\n' "" "wall s" "peak MiB"
printf '%-28s %10.2f %12.0f\n' "command line (with report)" "$cli_s" "$((cli_kb / 1024))"
printf '%-28s %10.2f %12.0f\n' "Python elementary_modes()" "$py_s" "$((py_kb / 1024))"
printf '%-28s %10.2f %12.2f\n' "Python / command line" \
    "$(echo "$py_s / $cli_s" | bc -l)" "$(echo "$py_kb / $cli_kb" | bc -l)"
