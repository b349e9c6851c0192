"""Builds the extension module kestrane._kestrane with CMake: `pip install
--no-build-isolation .` configures build/pip (Release, for the interpreter that runs pip) and
builds the module's target there, which the next install builds again only where sources
changed. KESTRANE_BUILD_DIR names another build folder to use instead: an optimised build
already configured for an interpreter of the same version (the one a virtual environment was made
from), whose compiled engine is then used as it is."""

import glob
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.environ.get("KESTRANE_BUILD_DIR")
        if not build:
            build = os.path.join(SOURCE, "build", "pip")
            subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                            "-DKESTRANE_PYTHON=ON", "-DPython3_EXECUTABLE=" + sys.executable],
                           check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        done = subprocess.run(["cmake", "--build", build, "--target", "_kestrane", "-j", jobs])
        built = glob.glob(os.path.join(build, "python", "kestrane", "_kestrane*.so"))
        if done.returncode != 0 or len(built) != 1:
            sys.exit("CMake did not build the module kestrane._kestrane: are pybind11 "
                     "(pybind11-dev) and Python's headers (python3-dev) installed?")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built[0], target)


setup(ext_modules=[Extension("kestrane._kestrane", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
