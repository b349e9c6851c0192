#!/usr/bin/env bash
# What the reader takes on large network files: generates networks of 10,000 to 40,000
# reactions (bench/large_network.py) and times the optimised kestrane reading each one. The last
# equation of each file names an undeclared metabolite, so that the run ends with the reader's
# message right after the whole file has been read: the time is the reader's alone. Not a test:
# nothing here is checked but that the reader stops at that last equation.
#
#   bash bench/read_large_network.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target kestrane >/dev/null
binary=$PWD/build/bench/driver/kestrane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-10s %-12s %8s %10s\n' reactions metabolites "wall s" "peak MiB"
for size in "10000 5000" "20000 10000" "40000 20000"; do
    read -r reactions metabolites <<<"$size"
    python3 bench/large_network.py "$reactions" "$metabolites" "$work/network.dat"
    echo "R1 : 1 UNDECLARED = 1 M1" >>"$work/network.dat"
    (cd "$work" && /usr/bin/time -f '%e %M' -o time "$binary" network.dat report.txt >console.txt) ||
        true
    grep -q "UNDECLARED has not been found" "$work/console.txt" ||
        { echo "the reader did not stop at the last equation"; exit 1; }
    read -r wall peak < <(tail -n 1 "$work/time")
    printf '%-10s %-12s %8s %10s\n' "$reactions" "$metabolites" "$wall" "$((peak / 1024))"
done
