#!/usr/bin/env bash
# kestrane-mpi on every network: runs `kestrane --canonical-signs` and `mpirun -np RANKS
# kestrane-mpi` (default 4 ranks, --oversubscribe, default options) on every network of
# examples/ and ../shared/networks/, ecc2comp_glc.dat included, both started as ./kestrane so
# that the banners agree, and compares the reports byte for byte and the exit statuses. Prints
# one line per network with "same" or what differs, both wall times and the number of tasks;
# exits 1 when any network differs.
#
#   bash bench/mpi_networks.sh [--ranks N] [-- KESTRANE-MPI OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."
ranks=4
options=()
while [ $# -gt 0 ]; do
    case $1 in
        --ranks) ranks=$2; shift ;;
        --) shift; options=("$@"); break ;;
        *) echo "usage: bash bench/mpi_networks.sh [--ranks N] [-- KESTRANE-MPI OPTIONS...]" >&2
           exit 1 ;;
    esac
    shift
done

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target kestrane kestrane-mpi >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/single" "$work/mpi"
ln -s "$PWD/build/bench/driver/kestrane" "$work/single/kestrane"
ln -s "$PWD/build/bench/mpi/kestrane-mpi" "$work/mpi/kestrane"
export KESTRANE_THREADS=1 KESTRANE_PROGRESS=0 OMPI_ALLOW_RUN_AS_ROOT=1 \
    OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

source bench/network_list.sh
bench_networks 1

# Runs ./kestrane with the given arguments in dir; leaves report.txt, stdout, status and time.
run_in() {
    local dir=$1
    shift
    rm -f "$dir/report.txt"
    (cd "$dir" && set +e &&
        /usr/bin/time -f '%e' -o time "$@" >stdout 2>stderr
        echo $? >status)
}

differ=0
printf '%-36s %-8s %10s %10s %7s\n' network result "single s" "mpi s" tasks
for network in "${networks[@]}"; do
    network=$(realpath "$network")
    run_in "$work/single" ./kestrane --canonical-signs "$network" report.txt
    run_in "$work/mpi" mpirun --oversubscribe -np "$ranks" ./kestrane ${options[@]+"${options[@]}"} \
        "$network" report.txt
    result=""
    for file in report.txt status; do
        if ! cmp -s "$work/single/$file" "$work/mpi/$file"; then
            result+="${result:+,}${file%.txt}"
            differ=1
        fi
    done
    tasks=$(grep -c '^Task .* finished' "$work/mpi/stdout" || true)
    printf '%-36s %-8s %10s %10s %7s\n' "$(basename "$network" .dat)" "${result:-same}" \
        "$(tail -n 1 "$work/single/time")" "$(tail -n 1 "$work/mpi/time")" "$tasks"
done
exit $differ
