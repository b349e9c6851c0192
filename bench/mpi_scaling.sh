#!/usr/bin/env bash
# Scale evidence of kestrane-mpi on one machine: runs the single run of a network with one
# thread, then kestrane-mpi alone (-np 1: its tasks one after another, each in its own process,
# one thread each) at several split depths with the task log, checks that the report is the
# single run's (kestrane --canonical-signs), and replays each log for 2 to 1,024 simulated ranks
# (bench/replay_tasks.py). Not a test: it fails on nothing but a differing report.
#
#   bash bench/mpi_scaling.sh [--depths "2 3 4 5 10 12"] [--growth] [NETWORK...]
#
# Without networks: ecc2comp_glc of ../shared/networks. --growth adds EColiCore2 with its growth
# reaction and glucose alone (imported from ../shared/networks/sources; 3,263,222 modes).
set -euo pipefail
cd "$(dirname "$0")/.."
depths="2 3 4 5 10 12"
growth=no
networks=()
while [ $# -gt 0 ]; do
    case $1 in
        --depths) depths=$2; shift ;;
        --growth) growth=yes ;;
        -*) echo "usage: bash bench/mpi_scaling.sh [--depths \"2 3 4 5 10 12\"] [--growth] [NETWORK...]" >&2
            exit 1 ;;
        *) networks+=("$(realpath "$1")") ;;
    esac
    shift
done
[ ${#networks[@]} -gt 0 ] || networks=("$(realpath ../shared/networks/ecc2comp_glc.dat)")

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target kestrane kestrane-mpi kestrane-import >/dev/null
bin=$PWD/build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$growth" = yes ]; then
    "$bin/import/kestrane-import" ../shared/networks/sources/commmodelpy_ecolicore2compressed.xml \
        "$work/ecolicore2_growth.dat" --drop AcUp --drop GlycUp --drop SuccUp >/dev/null
    networks+=("$work/ecolicore2_growth.dat")
fi
export KESTRANE_THREADS=1 KESTRANE_PROGRESS=0 OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
mkdir -p "$work/single" "$work/mpi"
ln -s "$bin/driver/kestrane" "$work/single/kestrane"
ln -s "$bin/mpi/kestrane-mpi" "$work/mpi/kestrane"
for network in "${networks[@]}"; do
    name=$(basename "$network" .dat)
    (cd "$work/single" && /usr/bin/time -f "%e %U %S %M" -o time.txt \
        ./kestrane --canonical-signs "$network" report.txt >/dev/null)
    read -r wall user system peak < "$work/single/time.txt"
    cpu=$(echo "$user + $system" | bc)
    echo "== $name: single run, one thread: ${wall} s, processor ${cpu} s, peak ${peak} KiB"
    for depth in $depths; do
        (cd "$work/mpi" && /usr/bin/time -f "%e" -o time.txt mpirun -np 1 ./kestrane \
            --split-depth "$depth" --task-log tasks.tsv "$network" report.txt >/dev/null)
        same=differ
        cmp -s "$work/single/report.txt" "$work/mpi/report.txt" && same=same
        echo "-- depth $depth: kestrane-mpi -np 1 took $(cat "$work/mpi/time.txt") s; report $same"
        python3 bench/replay_tasks.py "$work/mpi/tasks.tsv" "$cpu" "$peak" "$work/mpi/report.txt"
        [ "$same" = same ] || exit 1
    done
done
