#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and this machine lacks: with
# apt-get when it runs as root, else it names the one command that installs them and fails.
# The README's test command and CI both start here.
set -euo pipefail

# The packages, as the README's requirements line lists them.
required=(cmake g++ clang-format python3 libgtest-dev libgmp-dev libsbml5-dev nlohmann-json3-dev
          zlib1g-dev libxml2-dev libhdf5-dev python3-h5py pybind11-dev python3-dev python3-numpy
          python3-scipy python3-pytest python3-cobra python3-pandas python3-matplotlib
          python3-venv clang libclang-rt-dev libopenmpi-dev openmpi-bin)

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v clang-format >/dev/null || missing+=(clang-format)
# the checks of values beyond 32 bits are a Python script of the standard library
command -v python3 >/dev/null || missing+=(python3)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/gmpxx.h ] || missing+=(libgmp-dev)
# the model importer: libSBML with its fbc package, nlohmann's JSON library, zlib, and libxml2,
# whose own messages name the XML syntax errors
[ -f /usr/include/sbml/packages/fbc/extension/FbcModelPlugin.h ] || missing+=(libsbml5-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)
[ -f /usr/include/libxml2/libxml/parser.h ] || missing+=(libxml2-dev)
# HDF5 mode files (--modes): HDF5's C library, and h5py for their checks
[ -f /usr/include/hdf5/serial/hdf5.h ] || missing+=(libhdf5-dev)
# the Python package: pybind11 and Python's headers for its module, and for its tests, checks and
# example Debian's modules, which serve Debian's interpreter /usr/bin/python3 only
[ -f /usr/include/pybind11/pybind11.h ] || missing+=(pybind11-dev)
ls /usr/include/python3*/Python.h >/dev/null 2>&1 || missing+=(python3-dev)
for module in h5py numpy scipy pytest cobra pandas matplotlib; do
    [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import $module" 2>/dev/null ||
        missing+=("python3-$module")
done
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import ensurepip" 2>/dev/null ||
    missing+=(python3-venv)
# kestrane-mpi: Open MPI's headers, libraries and mpirun
[ -f /usr/lib/x86_64-linux-gnu/openmpi/include/mpi.h ] || command -v mpicxx >/dev/null ||
    missing+=(libopenmpi-dev)
command -v mpirun >/dev/null || missing+=(openmpi-bin)
# clang with its libFuzzer runtime, for the clang build and the fuzzing runs
if ! command -v clang++ >/dev/null; then
    missing+=(clang libclang-rt-dev)
elif ! ls "$(clang++ -print-runtime-dir)"/libclang_rt.fuzzer*.a >/dev/null 2>&1; then
    missing+=(libclang-rt-dev)
fi

[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
    exit 0
fi
echo "The build and the tests need Debian packages this machine lacks: ${missing[*]}"
echo "Install them (and everything else the build and the tests use) with:"
echo "    sudo apt-get install -y ${required[*]}"
exit 1
