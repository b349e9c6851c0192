"""Networks from arrays, model files and cobrapy models, and the failures of bad input with the
programs' own messages."""

import os
import shlex
import shutil
import subprocess

import numpy as np
import pytest
import scipy.sparse

import kestrane
from conftest import EXAMPLES, NETWORKS, REPOSITORY, rows

# examples/branched.dat as a matrix: internal metabolites, then external ones; irreversible
# reactions, then reversible ones, as its report sorts them.
BRANCHED_REACTIONS = ["Upt", "Hex", "Out1", "Use", "Out2", "Pgi", "Ald"]
BRANCHED_METABOLITES = ["Glc", "G6P", "F6P", "ATP", "ADP", "GlcEx", "P1", "P2"]
BRANCHED = np.array([
    # Upt Hex Out1 Use Out2 Pgi Ald
    [1, -1, 0, 0, 0, 0, 0],    # Glc
    [0, 1, -1, 0, 0, -1, 0],   # G6P
    [0, 0, 0, 0, -1, 1, -1],   # F6P
    [0, -1, 0, -1, 0, 0, 2],   # ATP
    [0, 1, 0, 1, 0, 0, -2],    # ADP
    [-1, 0, 0, 0, 0, 0, 0],    # GlcEx
    [0, 0, 1, 0, 0, 0, 0],     # P1
    [0, 0, 0, 0, 1, 0, 1],     # P2
])
BRANCHED_REVERSIBLE = [False] * 5 + [True] * 2
BRANCHED_EXTERNAL = ["GlcEx", "P1", "P2"]


def same_network(found, expected):
    assert found.reactions == expected.reactions
    assert found.metabolites == expected.metabolites
    assert np.array_equal(found.reversible, expected.reversible)
    assert np.array_equal(found.external, expected.external)
    assert np.array_equal(found.stoichiometry, expected.stoichiometry)


@pytest.mark.parametrize("matrix", [
    BRANCHED,
    BRANCHED.astype(np.int64),
    scipy.sparse.csr_matrix(BRANCHED),
    scipy.sparse.coo_matrix(BRANCHED),
    # Ald halved: decimal coefficients are scaled per reaction, here by 2.
    BRANCHED * np.array([1, 1, 1, 1, 1, 1, 0.5]),
], ids=["int32", "int64", "csr", "coo", "decimal"])
def test_arrays_give_the_network_of_the_file(matrix):
    external = [m in BRANCHED_EXTERNAL for m in BRANCHED_METABOLITES]
    for external_given in (BRANCHED_EXTERNAL, external, np.array(external)):
        network = kestrane.Network(matrix, BRANCHED_REVERSIBLE, BRANCHED_REACTIONS,
                                   BRANCHED_METABOLITES, external_given)
        read = kestrane.Network.read(os.path.join(EXAMPLES, "branched.dat"))
        same_network(network, read)
        assert rows(network.elementary_modes()) == rows(read.elementary_modes())


def test_arrays_follow_the_import_rules():
    """Columns that only make or only use a metabolite are exchange reactions, which get an
    external <metabolite>_b; decimals that need different factors per reaction are scaled
    each on its own; names are R1, ... and M1, ... by default."""
    network = kestrane.Network([[1.0, -0.25, 0], [0, 0.75, -1]], [False, False, True])
    assert network.reactions == ("R1", "R2", "R3")
    assert network.metabolites == ("M1", "M2", "M1_b", "M2_b")
    assert list(network.external) == [False, False, True, True]
    assert network.stoichiometry.tolist() == [[1, -1, 0], [0, 3, -1], [-1, 0, 0], [0, 0, 1]]
    assert rows(network.elementary_modes()) == [(1, 1, 3)]


@pytest.mark.parametrize("arguments,error,message", [
    (([[1, 2], [3, 4]], [True]), ValueError, "1 reversibilities for 2 reactions"),
    (([1, 2], [True, True]), ValueError, "two dimensions"),
    (([[1, np.nan]], [True, True]), ValueError, "finite"),
    (([[1, -1]], [True, True], None, None, ["Q"]), ValueError, "Q"),
    (([[1, -1]], [True, True], ["a"]), ValueError, "1 reaction names for 2 reactions"),
    (([[3e9, -1], [0, 1]], [True, True]), kestrane.Error,
     "Reaction R1: the coefficient 3e+09 of M1 is too large: a network file holds coefficients "
     "up to 2147483647 in magnitude."),
    (([[1e-7, -1], [0, 1]], [True, True]), kestrane.Error,
     "Reaction R1 cannot be scaled to whole coefficients: the coefficient 1e-07 of M1 needs a "
     "factor above 1000000."),
])
def test_arrays_refused(arguments, error, message):
    with pytest.raises(error) as raised:
        kestrane.Network(*arguments)
    assert message in str(raised.value)
    if error is kestrane.Error:
        assert str(raised.value) == message
        assert (raised.value.status, raised.value.failure) == (1, "input")


def case_copy(folder, scratch):
    """The case folder copied into scratch, with its setup.sh run there."""
    shutil.copytree(folder, scratch, dirs_exist_ok=True)
    if os.path.exists(os.path.join(scratch, "setup.sh")):
        subprocess.run(["bash", "setup.sh"], cwd=scratch, check=True)
    return scratch


def import_cases():
    """The importer's cases that convert one model with the options from_model takes."""
    folder = os.path.join(REPOSITORY, "tests", "import")
    for case in sorted(os.listdir(folder)):
        args = open(os.path.join(folder, case, "args")).read().split()
        if len(args) < 2 or args[1] != "network.dat" or \
                not all(a.startswith("--") for a in args[2::2]):
            continue
        if "--max-inflated" in " ".join(args) or os.path.exists(
                os.path.join(folder, case, "memory_limit_kb")):
            continue
        yield case


def model_options(args):
    """--drop, --external and --exchange of an importer command line as from_model's."""
    options = {"drop": [], "external": []}
    words = iter(args)
    for word in words:
        option, _, value = word.partition("=")
        value = value or next(words)
        if option == "--exchange":
            options["exchange"] = value
        else:
            options[option[2:]].append(value)
    return options


@pytest.mark.parametrize("case", list(import_cases()))
def test_models_as_the_importer_converts_them(case, tmp_path, monkeypatch):
    """Each end-to-end case of kestrane-import: the network it writes, or its message."""
    monkeypatch.chdir(case_copy(os.path.join(REPOSITORY, "tests", "import", case), tmp_path))
    args = open("args").read().split()
    status = int(open("expected.status").read())
    options = model_options(args[2:])
    if options.get("exchange") not in (None, "boundary", "external"):
        with pytest.raises(ValueError):
            kestrane.Network.from_model(args[0], **options)
        return
    if not os.path.exists(args[0]):
        with pytest.raises(FileNotFoundError):
            kestrane.Network.from_model(args[0], **options)
        return
    if status == 0:
        same_network(kestrane.Network.from_model(args[0], **options),
                     kestrane.Network.read("expected.report"))
        return
    lines = [line for line in open("expected.stdout").read().splitlines()
             if not line.startswith("Read ") and line != "No network file written."]
    with pytest.raises(kestrane.Error) as raised:
        kestrane.Network.from_model(args[0], **options)
    assert str(raised.value) == "\n".join(lines).strip("\n")


def shared_model(name):
    path = os.path.join(NETWORKS, "sources", name)
    if not os.path.exists(path):
        pytest.skip("%s is absent" % path)
    return path


@pytest.mark.parametrize("options,arguments", [
    ({}, []),
    ({"drop": ["Biomass_Ecoli_core"], "external": ["atp_c"], "exchange": "external"},
     ["--drop", "Biomass_Ecoli_core", "--external", "atp_c", "--exchange", "external"]),
])
def test_cobra_models_as_the_importer_converts_their_sbml(import_binary, tmp_path, options,
                                                          arguments):
    import cobra.io

    sbml = shared_model("cobrapy_textbook.xml.gz")
    converted = tmp_path / "textbook.dat"
    done = subprocess.run([import_binary, sbml, str(converted)] + arguments,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stdout
    expected = kestrane.Network.read(converted)
    same_network(kestrane.Network.from_model(sbml, **options), expected)
    same_network(kestrane.Network.from_cobra(cobra.io.read_sbml_model(sbml), **options),
                 expected)


def network_failure_cases():
    folder = os.path.join(REPOSITORY, "tests", "e2e")
    special = {"setup.sh", "environment", "stdin", "memory_limit_kb", "args"}
    for case in sorted(os.listdir(folder)):
        files = set(os.listdir(os.path.join(folder, case)))
        if open(os.path.join(folder, case, "expected.status")).read().strip() != "1":
            continue
        if not files & special or case in ("missing_network_file", "network_file_is_folder",
                                           "report_device_full", "report_directory_missing"):
            yield case


@pytest.mark.parametrize("case", list(network_failure_cases()))
def test_network_failures_with_the_command_lines_messages(case, tmp_path, monkeypatch):
    """Each refused network and failed report of kestrane's end-to-end cases raises
    kestrane.Error with the message the command line ends with (and what it prints on
    standard error after it), and its status."""
    folder = os.path.join(REPOSITORY, "tests", "e2e", case)
    monkeypatch.chdir(folder)
    network, report = ("network.dat", "report.txt")
    if os.path.exists("args"):
        network, report = shlex.split(open("args").read())
    if report == "report.txt":
        report = str(tmp_path / "report.txt")
    with pytest.raises(kestrane.Error) as raised:
        kestrane.Network.read(network).report(report)
    stdout = open("expected.stdout", newline="").read().rstrip("\n")
    if os.path.exists("expected.stderr"):
        stdout += "\n" + open("expected.stderr").read().rstrip("\n")
    assert str(raised.value) and stdout.endswith(str(raised.value))
    assert raised.value.status == int(open("expected.status").read())
