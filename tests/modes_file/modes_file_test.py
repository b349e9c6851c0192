"""End-to-end checks of kestrane --modes FILE.h5: the mode file read back with h5py (through
python/kestrane/modes_file.py) must hold the modes of the report's ELEMENTARY MODES section row
by row, in the narrowest exact type, with the reactions, reversibility, metabolites, external
flags and stoichiometry of the network file, its SHA-256 and the version of the report's banner;
the report and the console must be the same bytes as without --modes; a run that fails leaves
no mode file and no temporary one; a misplaced or unknown option gives the usage text.

    /usr/bin/python3 modes_file_test.py KESTRANE_BINARY [PYTEST ARGUMENTS]

The cases marked `networks` run the networks of ../shared/networks beside the repository that
finish within a few seconds (skipped when the folder is absent, or with KESTRANE_SANITIZED set).
Exits with status 77 (skipped) when h5py, numpy or pytest cannot be imported.
"""

import hashlib
import importlib.util
import os
import pathlib
import re
import signal
import subprocess
import sys

sys.dont_write_bytecode = True
try:
    import h5py  # noqa: F401  (the reader needs it)
    import numpy as np
    import pytest
except ImportError as missing:
    if __name__ == "__main__":
        print("skipped: %s" % missing)
        sys.exit(77)
    raise

HERE = pathlib.Path(__file__).resolve().parent
REPOSITORY = HERE.parent.parent
NETWORKS = REPOSITORY.parent / "shared" / "networks"
BINARY = os.environ.get("KESTRANE_BINARY", "")

sys.path.insert(0, str(REPOSITORY / "tests" / "wide"))
from wide_values_test import K130, K65, branched_chain, matrix_rows, sections  # noqa: E402

# The reader is loaded from its file, so that it is checked as it stands, without its package.
_spec = importlib.util.spec_from_file_location(
    "modes_file", REPOSITORY / "python" / "kestrane" / "modes_file.py")
modes_file = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(modes_file)

USAGE = (REPOSITORY / "tests" / "e2e" / "usage_no_arguments" / "expected.stdout").read_bytes()
TIME_LINE = re.compile(rb"^(Time used for calculations so far: ).*$", re.M)

NO_CONVEX_BASIS = """Two irreversible reactions fill A, nothing empties it
-ENZREV
-ENZIRREV
In1 In2
-METINT
A
-METEXT
X Y
-CAT
In1 : X = A
In2 : Y = 2 A
"""

# A reversible reaction, a coefficient with a fraction (the run drops it: 2.5 B counts as 2 B)
# and an external metabolite declared before it is used.
FRACTIONS = """Fractional coefficients and reversible reactions
-ENZREV
Iso Tr
-ENZIRREV
Up Out
-METINT
A B
-METEXT
Y X
-CAT
Up : X = A
Iso : A = 2.5 B
Tr : B = Y
Out : 2 B = Y
"""


CASES = [
    ("branched example", (REPOSITORY / "examples" / "branched.dat").read_text()),
    ("33 bits", branched_chain([(65537, 2), (32771, 3)], [2]).text("33 bits")),
    ("65 bits", branched_chain([(K65, 1)] * 3, [2]).text("65 bits")),
    ("130 bits", branched_chain([(K130, 3)] * 5, [3]).text("130 bits")),
    ("no convex basis", NO_CONVEX_BASIS),
    ("fractions", FRACTIONS),
]


def run(folder, arguments, stdin=None, timeout=None):
    """kestrane in folder, named "kestrane", under LC_ALL=C and umask 022."""
    return subprocess.run(["kestrane", *arguments], executable=BINARY, cwd=folder, input=stdin,
                          capture_output=True, timeout=timeout, preexec_fn=lambda: os.umask(0o22),
                          env=dict(os.environ, LC_ALL="C"))


def masked(text):
    return TIME_LINE.sub(rb"\1<masked>", text)


def files_in(folder):
    return sorted(p.name for p in pathlib.Path(folder).iterdir())


class Declared:
    """The names, flags and integer stoichiometry of a network file, read here on its own."""

    def __init__(self, text):
        part = {}
        key = "title"
        for word_line in text.split("\n"):
            word = word_line.strip()
            if word in ("-ENZREV", "-ENZIRREV", "-METINT", "-METEXT", "-CAT"):
                key = word
                part[key] = []
            elif key in part:
                part[key].append(word_line)
        words = {k: " ".join(v).split() for k, v in part.items() if k != "-CAT"}
        self.reactions = words["-ENZIRREV"] + words["-ENZREV"]
        self.reversible = [0] * len(words["-ENZIRREV"]) + [1] * len(words["-ENZREV"])
        self.metabolites = words["-METINT"] + words["-METEXT"]
        self.external = [0] * len(words["-METINT"]) + [1] * len(words["-METEXT"])
        self.stoichiometry = [[0] * len(self.reactions) for _ in self.metabolites]
        for line in part["-CAT"]:
            if ":" not in line:
                continue
            name, equation = (s.strip() for s in line.split(":", 1))
            for sign, side in zip((-1, 1), equation.split("=")):
                for term in side.split("+"):
                    words_of_term = term.split()
                    if not words_of_term:
                        continue
                    coefficient = float(words_of_term[0]) if len(words_of_term) == 2 else 1.0
                    row = self.metabolites.index(words_of_term[-1])
                    self.stoichiometry[row][self.reactions.index(name)] += sign * int(coefficient)


def largest_magnitude(values):
    """The largest absolute value of an integer array, as a Python int."""
    if values.size == 0:
        return 0
    return int(np.abs(values if values.dtype == object else values.astype(np.int64)).max())


def narrowest_kind(modes):
    """The dtype the mode file must use for these values: int32 or int64 where each value lies
    in the symmetric range of that width, else decimal strings (read back as Python ints)."""
    widest = largest_magnitude(modes)
    if widest <= 2 ** 31 - 1:
        return np.dtype(np.int32)
    if widest <= 2 ** 63 - 1:
        return np.dtype(np.int64)
    return np.dtype(object)


def balanced(stoichiometry, modes):
    """Whether every mode (row) is balanced over the metabolites (rows) of stoichiometry, in
    exact integers: in 64 bits where no sum can leave them, else in Python's integers."""
    widest = largest_magnitude(stoichiometry) * largest_magnitude(modes)
    if modes.dtype != object and widest * stoichiometry.shape[1] < 2 ** 63:
        return not (stoichiometry.astype(np.int64) @ modes.astype(np.int64).T).any()
    return not (stoichiometry.astype(object) @ modes.astype(object).T).any()


def check_mode_listing(section, modes, reactions):
    """The report's <EMODE_DATA> listing names, per mode, its number of reactions and then each
    non-zero value with its reaction, in column order: so must the mode file."""
    listing = section.split("<EMODE_DATA>", 1)[1].split("</EMODE_DATA>", 1)[0]
    sizes = [int(n) for n in re.findall(r"^ *\d+: \( *(\d+)\)", listing, re.M)]
    pairs = re.findall(r"\((-?\d+) ([^)\s]+)\)", listing)
    assert sizes == np.count_nonzero(modes, axis=1).tolist()
    rows, columns = np.nonzero(modes)
    assert [int(v) for v, _ in pairs] == modes[rows, columns].tolist()
    assert [name for _, name in pairs] == [reactions[c] for c in columns]


def check_mode_file(path, network, report):
    """The mode file at path against the network file's text and the report of the run."""
    found = modes_file.read_modes(path)
    declared = Declared(network.decode())
    found_sections = sections(report)
    rows = found.modes.tolist()
    if "ELEMENTARY MODES" in found_sections:
        listed = found_sections["ELEMENTARY MODES"]
        assert rows == [list(mode) for mode in matrix_rows(listed)]
        check_mode_listing(listed, found.modes, found.reactions)
        flags = re.search(r"irreversible reactions \(1\)\n(.*)\n", listed).group(1).split()
        assert list(found.reversible) == [flag == "0" for flag in flags]
    else:
        assert "\nThere is no convex basis.\n" in report
        assert rows == []
    assert found.modes.shape == (len(rows), len(declared.reactions))
    assert found.modes.dtype == narrowest_kind(found.modes)

    assert found.reactions == declared.reactions
    assert list(found.reversible) == [bool(r) for r in declared.reversible]
    assert found.metabolites == declared.metabolites
    assert list(found.external) == [bool(e) for e in declared.external]
    assert found.stoichiometry.dtype == np.int32
    assert found.stoichiometry.tolist() == declared.stoichiometry
    internal = declared.external.count(0)
    assert [list(r) for r in matrix_rows(found_sections["STOICHIOMETRIC MATRIX"])] == \
        found.stoichiometry[:internal].tolist()
    assert balanced(found.stoichiometry[:internal], found.modes)

    assert found.network_sha256 == hashlib.sha256(network).hexdigest()
    banner = re.match(r"KESTRANE OUTPUT \(int\) Version (\S+) ", report)
    assert found.version == banner.group(1)
    assert os.stat(path).st_mode & 0o7777 == 0o644


@pytest.mark.parametrize("name,network", CASES, ids=[c[0] for c in CASES])
def test_mode_file_holds_the_reported_modes(tmp_path, name, network):
    (tmp_path / "network.dat").write_text(network)
    without = run(tmp_path, ["network.dat", "report.txt"])
    if b"does not fit a 128-bit integer" in without.stdout:
        pytest.skip("this build has no unbounded integers")
    assert without.returncode == 0, without.stdout[-2000:]
    (tmp_path / "report.txt").rename(tmp_path / "plain.txt")
    found = run(tmp_path, ["--modes", "modes.h5", "network.dat", "report.txt"])
    assert found.returncode == 0, found.stdout[-2000:]
    assert masked(found.stdout) == masked(without.stdout)
    assert found.stderr == without.stderr == b""
    report = (tmp_path / "report.txt").read_bytes()
    assert masked(report) == masked((tmp_path / "plain.txt").read_bytes())
    assert files_in(tmp_path) == ["modes.h5", "network.dat", "plain.txt", "report.txt"]
    check_mode_file(tmp_path / "modes.h5", network.encode(), report.decode())


def test_network_read_through_a_pipe(tmp_path):
    network = (REPOSITORY / "examples" / "branched.dat").read_bytes()
    found = run(tmp_path, ["--modes", "modes.h5", "/dev/stdin", "report.txt"], stdin=network)
    assert found.returncode == 0, found.stdout[-2000:]
    check_mode_file(tmp_path / "modes.h5", network, (tmp_path / "report.txt").read_text())


def test_older_mode_file_is_replaced(tmp_path):
    (tmp_path / "network.dat").write_text(FRACTIONS)
    (tmp_path / "modes.h5").write_bytes(b"older modes")
    found = run(tmp_path, ["--modes", "modes.h5", "network.dat", "report.txt"])
    assert found.returncode == 0, found.stdout[-2000:]
    assert modes_file.read_modes(tmp_path / "modes.h5").reactions == ["Up", "Out", "Iso", "Tr"]
    assert files_in(tmp_path) == ["modes.h5", "network.dat", "report.txt"]


# Runs that stop with status 1, with their arguments, the folders made first, and the exact console
# text, or None where it is the program's usual message for the failure.
FAILURES = [
    ("report folder missing", ["--modes", "modes.h5", "network.dat", "missing/report.txt"],
     [], None),
    ("network missing", ["--modes", "modes.h5", "missing.dat", "report.txt"], [], None),
    ("network is a folder", ["--modes", "modes.h5", "folder", "report.txt"], ["folder"], None),
    ("mode file folder missing", ["--modes", "missing/modes.h5", "network.dat", "report.txt"], [],
     b"\nThe mode file missing/modes.h5 cannot be written: No such file or directory\n"
     b"Programm prematurely finished.\n"),
    ("mode file is a folder", ["--modes", "modes.h5", "network.dat", "report.txt"],
     ["modes.h5"], b"\nThe mode file modes.h5 cannot be written: Is a directory\n"
     b"Programm prematurely finished.\n"),
    ("mode file is the network", ["--modes", "./network.dat", "network.dat", "report.txt"], [],
     b"\nThe name of the mode file\n./network.dat\nis the same as the name of the input file\n"
     b"network.dat\nProgram prematurely finished."),
    ("mode file is the report", ["--modes", "report.txt", "network.dat", "./report.txt"], [],
     b"\nThe name of the mode file\nreport.txt\nis the same as the name of the output file\n"
     b"./report.txt\nProgram prematurely finished."),
]
USAGE_CASES = [
    ["network.dat", "report.txt", "--modes", "modes.h5"],
    ["network.dat", "--modes", "modes.h5", "report.txt"],
    ["--unknown", "network.dat", "report.txt"],
    ["--modes=modes.h5", "network.dat", "report.txt"],
    ["--modes", "modes.h5", "network.dat"],
    ["--modes", "", "network.dat", "report.txt"],
    ["--modes", "a.h5", "--modes", "modes.h5", "network.dat", "report.txt"],
    ["--modes"],
]


@pytest.mark.parametrize("name,arguments,folders,message", FAILURES, ids=[f[0] for f in FAILURES])
def test_failed_run_leaves_no_mode_file(tmp_path, name, arguments, folders, message):
    (tmp_path / "network.dat").write_text(CASES[0][1])
    for folder in folders:
        (tmp_path / folder).mkdir()
    before = files_in(tmp_path)
    found = run(tmp_path, arguments)
    assert found.returncode == 1, found.stdout[-2000:]
    if message is not None:
        assert found.stdout == message
    assert files_in(tmp_path) == before
    assert (tmp_path / "network.dat").read_text() == CASES[0][1]


@pytest.mark.parametrize("arguments", USAGE_CASES, ids=[" ".join(a) for a in USAGE_CASES])
def test_misplaced_or_unknown_option_gives_the_usage(tmp_path, arguments):
    (tmp_path / "network.dat").write_text(CASES[0][1])
    found = run(tmp_path, arguments)
    assert (found.returncode, found.stdout) == (1, USAGE)
    assert files_in(tmp_path) == ["network.dat"]


def test_older_mode_file_stays_after_a_failed_run(tmp_path):
    (tmp_path / "modes.h5").write_bytes(b"older modes")
    found = run(tmp_path, ["--modes", "modes.h5", "missing.dat", "report.txt"])
    assert found.returncode == 1
    assert files_in(tmp_path) == ["modes.h5"]
    assert (tmp_path / "modes.h5").read_bytes() == b"older modes"


def shared_networks():
    if not NETWORKS.is_dir():
        return []
    return sorted(NETWORKS.glob("*.dat"))


@pytest.mark.networks
# The ids are named from the list itself: without ../shared/networks the list is empty and
# pytest skips the test, where an id function would be handed pytest's "not set" marker.
@pytest.mark.parametrize("network", shared_networks(), ids=[p.stem for p in shared_networks()])
def test_shared_network(tmp_path, network):
    if os.environ.get("KESTRANE_SANITIZED"):
        pytest.skip("whole networks take too long in the sanitizer build")
    try:
        found = run(tmp_path, ["--modes", "modes.h5", str(network), "report.txt"], timeout=10)
    except subprocess.TimeoutExpired:
        # Stopped by SIGKILL, which no program can handle: a network this slow is left to the
        # other whole-network checks.
        pytest.skip("takes longer than a few seconds")
    assert found.returncode == 0, found.stdout[-2000:]
    check_mode_file(tmp_path / "modes.h5", network.read_bytes(),
                    (tmp_path / "report.txt").read_text())


@pytest.mark.networks
def test_interrupted_run_leaves_no_mode_file(tmp_path):
    """SIGTERM while the run goes on: the report keeps what was written, no mode file stays."""
    slow = NETWORKS / "ecolicentral_nobiomass.dat"
    if not slow.exists() or os.environ.get("KESTRANE_SANITIZED"):
        pytest.skip("needs a network of some seconds from ../shared/networks")
    process = subprocess.Popen(["kestrane", "--modes", "modes.h5", str(slow), "report.txt"],
                               executable=BINARY, cwd=tmp_path, stdout=subprocess.DEVNULL)
    try:
        process.wait(timeout=1)
        pytest.skip("the run ended within a second")
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGTERM)
    # The run says where its finished sections are and ends with status 128 + SIGTERM.
    assert process.wait() == 128 + signal.SIGTERM
    assert files_in(tmp_path) == ["report.txt"]


if __name__ == "__main__":
    os.environ["KESTRANE_BINARY"] = os.path.abspath(sys.argv[1])
    sys.exit(pytest.main([__file__, "-c", os.devnull, "--rootdir", str(HERE), "-p",
                          "no:cacheprovider", "-o",
                          "markers=networks: whole networks of ../shared/networks", "-q",
                          *sys.argv[2:]]))
