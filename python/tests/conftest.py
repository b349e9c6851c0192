"""What the tests share: the programs they compare with, the networks they run, and a reader
of the report's sections."""

import os
import re
import subprocess

import pytest

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(REPOSITORY, "examples")
NETWORKS = os.environ.get("KESTRANE_NETWORKS_DIR",
                          os.path.join(REPOSITORY, "..", "shared", "networks"))


def program(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip("%s does not name the program to compare with" % variable)
    return path


@pytest.fixture(scope="session")
def kestrane_binary():
    return program("KESTRANE_BINARY")


@pytest.fixture(scope="session")
def import_binary():
    return program("KESTRANE_IMPORT_BINARY")


def shared_network(name):
    path = os.path.join(NETWORKS, name)
    if not os.path.exists(path):
        pytest.skip("%s is absent" % path)
    return path


def run_kestrane(binary, network_path, folder):
    """The command line's report of the network file (a path relative to folder, or an absolute
    one), written in folder by the program run under the name kestrane."""
    done = subprocess.run(["kestrane", str(network_path), "report.txt"], executable=binary,
                          cwd=str(folder),
                          capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C", KESTRANE_THREADS="2"))
    assert done.returncode == 0, done.stdout[-2000:]
    with open(os.path.join(str(folder), "report.txt"), "rb") as f:
        return f.read()


def sections(report):
    """The rows of each matrix section of a report, by its heading, as tuples of ints."""
    text = report.decode()
    parts = re.split(r"\n([A-Z][A-Z -]+)\n", text)
    found = {}
    for heading, body in zip(parts[1::2], parts[2::2]):
        match = re.search(r" matrix dimension r(\d+) x c(\d+)\n", body)
        if match is None:
            continue
        lines = body[match.end():].split("\n")[:int(match.group(1))]
        found[heading] = [tuple(int(v) for v in line.split(" ")) for line in lines]
    return found


def rows(vectors):
    """The rows of a result as tuples of Python's ints."""
    return [tuple(int(v) for v in row) for row in vectors.values]
