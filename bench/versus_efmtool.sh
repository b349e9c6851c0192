#!/usr/bin/env bash
# The speed table of the elementary modes against the field's reference, side by side in one run:
# builds the optimised binary and runs, per network, kestrane with one thread and with two, and
# efmtool (single-threaded, writing its modes as a whole run of ours does), and prints the wall
# times and peak memories, ours over efmtool's for one thread, one thread's time over two's, and
# whether one and two threads gave the same report and console ("same" or "differ"). Not a test:
# it fails on nothing; the machine is shared, so read the ratios. With --rounds N the three runs
# are made N times in turn, and each time and peak is the median of its N runs (the load of a
# shared machine changes from minute to minute, and runs in turn meet about the same load).
#
#   bash bench/versus_efmtool.sh [--timeout SECONDS] [--rounds N] [--growth] [NETWORK...]
#
# Without networks: ecolicentral_nobiomass, ecoli_core_glc_ac_succ, ecc2comp_glc and
# ecolicentral_biomass of ../shared/networks, and ecoli_core_glc with every reversible reaction
# split into two irreversible ones (bench/split_reversible.py). --growth adds EColiCore2 with its
# growth reaction and glucose alone (imported from ../shared/networks/sources, 3,263,222 modes,
# a report of 5.5 GB), for which efmtool only counts its modes (`count`), as in its published
# figure; it takes about an hour in all.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=900
rounds=1
growth=no
networks=()
while [ $# -gt 0 ]; do
    case $1 in
        --timeout) limit=$2; shift ;;
        --rounds) rounds=$2; shift ;;
        --growth) growth=yes ;;
        -*) echo "usage: bash bench/versus_efmtool.sh [--timeout SECONDS] [--rounds N] [--growth]" \
                "[NETWORK...]" >&2
            exit 1 ;;
        *) networks+=("$1") ;;
    esac
    shift
done
peer=../shared/peers/efmtool/run.sh
[ -f "$peer" ] || { echo "efmtool is not at $peer" >&2; exit 1; }

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target kestrane >/dev/null
binary=$PWD/build/bench/driver/kestrane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ${#networks[@]} -eq 0 ]; then
    for name in ecolicentral_nobiomass ecoli_core_glc_ac_succ ecc2comp_glc ecolicentral_biomass; do
        networks+=("../shared/networks/$name.dat")
    done
    python3 bench/split_reversible.py ../shared/networks/ecoli_core_glc.dat \
        "$work/ecoli_core_glc_split.dat"
    networks+=("$work/ecoli_core_glc_split.dat")
fi
counted=
if [ $growth = yes ]; then
    cmake --build build/bench -j "$(nproc)" --target kestrane-import >/dev/null
    counted=$work/ecolicore2_growth.dat
    build/bench/import/kestrane-import \
        ../shared/networks/sources/commmodelpy_ecolicore2compressed.xml "$counted" \
        --drop AcUp --drop GlycUp --drop SuccUp >/dev/null
    networks+=("$counted")
    limit=$((limit > 3600 ? limit : 3600))
fi

source bench/network_list.sh

# Runs kestrane with $1 threads on network $2, its report and console kept as report.$1 and
# stdout.$1; prints "WALL PEAK_MIB MODES".
run_kestrane() {
    set +e
    KESTRANE_THREADS=$1 /usr/bin/time -f '%e %M' -o "$work/time" timeout "$limit" "$binary" \
        "$2" "$work/report.$1" >"$work/stdout.$1" 2>/dev/null
    local status=$?
    set -e
    local wall peak modes
    read -r wall peak < <(tail -n 1 "$work/time")
    [ $status -eq 124 ] && wall=">$limit"
    modes=$( (grep -o 'Found [0-9]* elementary modes' "$work/stdout.$1" || true) | tail -n 1 |
        awk '{print $2}')
    echo "$wall $(awk -v k="${peak:-0}" 'BEGIN { printf "%.0f", k / 1024 }') ${modes:--}"
}

# "same" when the runs with one and two threads gave the same report and console (processor
# times aside), else "differ".
same_output() {
    if cmp -s "$work/report.1" "$work/report.2" &&
        cmp -s <(grep -v '^Time used' "$work/stdout.1") <(grep -v '^Time used' "$work/stdout.2")
    then
        echo same
    else
        echo differ
    fi
}

# The median of its arguments: numbers, ">LIMIT" for a run that timed out (counted as longest)
# or "-" for one that gave no figure (left out); "-" when none gave one.
median() {
    printf '%s\n' "$@" | grep -vx -- - | sed 's/^>/999999999 >/' | sort -n -k1,1 |
        awk '{ v[NR] = $NF } END { print NR ? v[int((NR + 1) / 2)] : "-" }'
}

printf '%-28s %9s %9s %8s %9s %8s %9s %8s %6s %6s %6s %7s\n' network modes "1 thr s" \
    "1 thr MiB" "2 thr s" "2 thr MiB" "efm s" "efm MiB" time memory "2 vs 1" output
for network in "${networks[@]}"; do
    walls1=() peaks1=() walls2=() peaks2=() efm_walls=() efm_peaks=()
    output=same
    for ((round = 0; round < rounds; round++)); do
        read -r wall1 peak1 modes < <(run_kestrane 1 "$network")
        read -r wall2 peak2 _ < <(run_kestrane 2 "$network")
        [ "$(same_output)" = same ] || output=differ
        rm -f "$work/report.1" "$work/report.2"
        walls1+=("$wall1") peaks1+=("$peak1") walls2+=("$wall2") peaks2+=("$peak2")
        set +e
        kind=matlab
        [ "$network" = "$counted" ] && kind=count
        timeout "$limit" bash "$peer" "$network" $kind >"$work/efmtool" 2>&1
        set -e
        # run.sh's last line: "efmtool KIND: MODES modes, WALL s, PEAK MiB".
        efm_wall=- efm_peak=-
        read -r _ efm_wall efm_peak < <(tail -n 1 "$work/efmtool" |
            sed -nE 's/^efmtool [a-z]+: (\S+) modes, (\S+) s, (\S+) MiB$/\1 \2 \3/p') || true
        efm_walls+=("${efm_wall:--}") efm_peaks+=("${efm_peak:--}")
    done
    wall1=$(median "${walls1[@]}") peak1=$(median "${peaks1[@]}")
    wall2=$(median "${walls2[@]}") peak2=$(median "${peaks2[@]}")
    efm_wall=$(median "${efm_walls[@]}") efm_peak=$(median "${efm_peaks[@]}")
    printf '%-28s %9s %9s %8s %9s %8s %9s %8s %6s %6s %6s %7s\n' \
        "$(basename "$network" .dat)" "$modes" "$wall1" "$peak1" "$wall2" "$peak2" \
        "$efm_wall" "$efm_peak" "$(ratio "$wall1" "$efm_wall")" \
        "$(ratio "$peak1" "$efm_peak")" "$(ratio "$wall1" "$wall2")" "$output"
done
