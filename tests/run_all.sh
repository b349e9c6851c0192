#!/usr/bin/env bash
# Checks the formatting of every source, then builds and runs every test: the sanitizer build (unit, property, fuzz-corpus and end-to-end
# tests), then the optimised build with the unit tests and end-to-end cases again, the whole networks of
# ../shared/networks (skipped when that folder is absent) and the Python package's tests, then an
# install of the package with pip into a virtual environment, then the optimised program without
# GMP on the networks whose values need up to 130 bits, then the clang build with bounded
# fuzzing runs of the network file reader and of the model importer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# What the build and the tests need: installed where this runs as root with apt-get, else named.
bash tests/requirements.sh

# Every C++ source that git tracks or would track must be as clang-format writes it.
git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' |
    xargs -0 clang-format --dry-run --Werror

# The sanitizer, the optimised and the GMP-less builds compile each target's sources together
# (unity builds): a third of the time on two cores. The clang build below compiles the program's
# sources one by one, so each must still stand on its own includes.
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON -DKESTRANE_TESTS=ON \
    -DCMAKE_UNITY_BUILD=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
# The optimised build also builds the Python package's module for Debian's interpreter, whose
# packages give its tests numpy, scipy and cobrapy; pytest runs them under the label python.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=ON \
    -DPython3_EXECUTABLE=/usr/bin/python3 -DCMAKE_UNITY_BUILD=ON
cmake --build build/release -j "$jobs"
if [ -z "$(find build/release/python -name '_kestrane*.so')" ]; then
    echo "The Python package's module was not built (see CMake's message about it)."
    exit 1
fi
# The unit tests again too (seconds): the death test of threads that cannot start needs more
# address space than a limit leaves under AddressSanitizer, so it runs only here.
ctest --test-dir build/release -L 'unit|e2e|networks|python' --output-on-failure -j "$jobs"

# The package installs with pip from the source tree, without fetching anything, into a virtual
# environment that sees Debian's packages (its interpreter is Debian's, for which the optimised
# build is configured); the module comes from the optimised build, whose engine is compiled.
venv=$(mktemp -d)
trap 'rm -rf "$venv"' EXIT
/usr/bin/python3 -m venv --system-site-packages "$venv"
KESTRANE_BUILD_DIR=$PWD/build/release CMAKE_BUILD_PARALLEL_LEVEL=$jobs \
    "$venv/bin/python" -m pip install --quiet --no-build-isolation --no-index . \
    >"$venv/pip.log" 2>&1 || { tail -n 40 "$venv/pip.log"; exit 1; }
branched=$PWD/examples/branched.dat
(cd "$venv" && bin/python -c "import kestrane; kestrane.Network.read('$branched')")

# The program builds without GMP as well; a value beyond 128 bits then stops the run with a
# message that names its section, and every smaller value is listed exactly.
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release -DKESTRANE_GMP=OFF -DKESTRANE_IMPORT=OFF \
    -DCMAKE_UNITY_BUILD=ON
cmake --build build/plain -j "$jobs" --target kestrane
python3 tests/wide/wide_values_test.py --without-gmp build/plain/driver/kestrane

# The program builds with clang as well; its libFuzzer target mutates the reader's input for half a
# minute, from the seed corpus and what earlier runs found (kept in build/clang/fuzz_corpus).
command -v clang++ >/dev/null || { echo "clang++ is needed for the fuzzing run (.ci/run installs it)"; exit 1; }
cmake -S . -B build/clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON \
    -DKESTRANE_TESTS=ON -DCMAKE_UNITY_BUILD=OFF
# The program itself and the fuzz targets; the tests are built with g++ above.
# The importer's target exists where its libraries were found.
fuzz_targets=(reader_fuzz)
cmake --build build/clang --target help | grep import_fuzz >/dev/null && fuzz_targets+=(import_fuzz)
cmake --build build/clang -j "$jobs" --target kestrane "${fuzz_targets[@]}"
mkdir -p build/clang/fuzz_corpus build/clang/fuzz_findings
if ! build/clang/tests/fuzz/reader_fuzz -max_total_time=30 -close_fd_mask=1 \
        -dict=tests/fuzz/reader.dict -artifact_prefix=build/clang/fuzz_findings/ \
        build/clang/fuzz_corpus tests/fuzz/corpus >build/clang/fuzz.log 2>&1; then
    tail -n 40 build/clang/fuzz.log
    echo "The reader failed on a fuzzed input, kept in build/clang/fuzz_findings/."
    exit 1
fi
echo "Fuzzing the reader: $(tail -n 1 build/clang/fuzz.log)"

# The importer's fuzz target mutates models for half a minute: its seed corpus (the inputs that once
# crashed it and small published models), the models of its end-to-end cases, the published
# models of ../shared/networks/sources when that folder is there, and what earlier runs found.
if [[ " ${fuzz_targets[*]} " == *" import_fuzz "* ]]; then
    mkdir -p build/clang/import_fuzz_corpus build/clang/import_fuzz_findings
    for model in tests/import/*/model.*; do
        cp "$model" "build/clang/import_fuzz_corpus/$(basename "$(dirname "$model")")_$(basename "$model")"
    done
    sources=()
    [ -d ../shared/networks/sources ] && sources+=(../shared/networks/sources)
    if ! build/clang/tests/fuzz/import_fuzz -max_total_time=30 -close_fd_mask=1 -max_len=65536 \
            -timeout=30 -artifact_prefix=build/clang/import_fuzz_findings/ \
            build/clang/import_fuzz_corpus tests/fuzz/import_corpus "${sources[@]}" \
            >build/clang/import_fuzz.log 2>&1; then
        tail -n 40 build/clang/import_fuzz.log
        echo "The importer failed on a fuzzed model, kept in build/clang/import_fuzz_findings/."
        exit 1
    fi
    echo "Fuzzing the importer: $(tail -n 1 build/clang/import_fuzz.log)"
fi
