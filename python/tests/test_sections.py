"""The sections computed from Python are the report's: the same rows, values and order as the
command line writes for the same network, and the report itself is the same bytes."""

import os

import numpy as np
import pytest

import kestrane
from conftest import EXAMPLES, rows, run_kestrane, sections, shared_network

SECTIONS = [
    ("KERNEL", "kernel"),
    ("SUBSETS OF REACTIONS", "subsets"),
    ("CONVEX BASIS", "convex_basis"),
    ("CONSERVATION RELATIONS", "conservation_relations"),
    ("NON-NEGATIVE CONSERVATION RELATIONS", "nonnegative_conservation_relations"),
    ("ELEMENTARY MODES", "elementary_modes"),
]

# Published networks whose modes take a few seconds at most.
QUICK_NETWORKS = ["pi_trafficking.dat", "ecoli_core_ppp.dat", "rbc_amp_salvage.dat",
                  "rbc_glycolysis.dat", "ecoli_core_central.dat", "ecoli5010_nobiomass.dat",
                  "ecoli5010_biomass.dat", "rbc_core.dat"]


def chain_text(title, factors, drains):
    """X -> A1, conversions factors[i][0] A_i -> factors[i][1] A_{i+1}, and drains A_j -> Z_j
    for j in drains and the last metabolite: one mode per drain, whose uptake is the product of
    the consumed amounts before it."""
    count = len(factors) + 1
    ends = sorted(set(drains) | {count})
    equations = ["Up : X = A1"]
    equations += ["C%d : %d A%d = %d A%d" % (i + 1, c, i + 1, p, i + 2)
                  for i, (c, p) in enumerate(factors)]
    equations += ["D%d : A%d = Z%d" % (j, j, j) for j in ends]
    names = [e.split(" ")[0] for e in equations]
    return "\n".join([title, "-ENZREV", "", "-ENZIRREV", " ".join(names), "-METINT",
                      " ".join("A%d" % (i + 1) for i in range(count)), "-METEXT",
                      " ".join(["X"] + ["Z%d" % j for j in ends]), "-CAT"] + equations) + "\n"


K65 = 2 ** 21 + 1  # K65^3 lies between 2^63 and 2^64
WIDE_NETWORKS = [
    # name, text, dtype of the modes
    ("33 bits", chain_text("33 bits", [(65537, 2), (32771, 3)], [2]), np.int64),
    ("65 bits", chain_text("65 bits", [(K65, 1)] * 3, [2]), object),
    ("130 bits", chain_text("130 bits", [(57000001, 3)] * 5, [3]), object),
]


def assert_sections_equal(network, expected):
    for heading, method in SECTIONS:
        found = getattr(network, method)(threads=2)
        assert rows(found) == expected.get(heading, []), heading
        width = len(network.reactions)
        if isinstance(found, kestrane.Relations):
            width = int(np.count_nonzero(~network.external))
        assert found.values.shape == (len(expected.get(heading, [])), width), heading


@pytest.mark.parametrize("name", ["branched.dat", "toy_central.dat"])
def test_examples(kestrane_binary, tmp_path, name):
    path = os.path.join(EXAMPLES, name)
    assert_sections_equal(kestrane.Network.read(path),
                          sections(run_kestrane(kestrane_binary, path, tmp_path)))


@pytest.mark.parametrize("name", QUICK_NETWORKS)
def test_published_networks(kestrane_binary, tmp_path, name):
    path = shared_network(name)
    expected = sections(run_kestrane(kestrane_binary, path, tmp_path))
    network = kestrane.Network.read(path)
    assert_sections_equal(network, expected)
    modes = network.elementary_modes()
    assert modes.modes.dtype == np.int32
    # Every mode is a steady state that runs irreversible reactions forwards only.
    internal = network.stoichiometry[~network.external]
    assert not np.any(internal.astype(np.int64) @ modes.modes.T.astype(np.int64))
    assert not np.any(modes.modes[:, ~network.reversible] < 0)
    assert np.array_equal(modes.supports, modes.modes != 0)


@pytest.mark.parametrize("name,text,dtype", WIDE_NETWORKS, ids=[w[0] for w in WIDE_NETWORKS])
def test_values_beyond_32_bits(kestrane_binary, tmp_path, name, text, dtype):
    path = tmp_path / "network.dat"
    path.write_text(text)
    expected = sections(run_kestrane(kestrane_binary, path, tmp_path))
    network = kestrane.Network.read(path)
    assert_sections_equal(network, expected)
    modes = network.elementary_modes().modes
    assert modes.dtype == dtype
    widest = max(abs(int(v)) for v in modes.ravel())
    assert widest == max(abs(v) for row in expected["ELEMENTARY MODES"] for v in row)
    if dtype is object:
        assert widest >= 2 ** 63 and all(type(v) is int for v in modes.ravel())


def test_reports_are_the_command_lines(kestrane_binary, tmp_path, monkeypatch):
    """The report of a network read from a file, byte for byte, also for values beyond 128
    bits; the banner names the program kestrane, as the command line run as kestrane does."""
    monkeypatch.chdir(tmp_path)
    with open(os.path.join(EXAMPLES, "branched.dat")) as f:
        branched = f.read()
    for name, text in [("branched.dat", branched), ("wide.dat", WIDE_NETWORKS[2][1])]:
        (tmp_path / name).write_text(text)
        expected = run_kestrane(kestrane_binary, name, tmp_path)
        kestrane.Network.read(name).report("python.txt")
        assert (tmp_path / "python.txt").read_bytes() == expected


def test_results_carry_their_names():
    network = kestrane.Network.read(os.path.join(EXAMPLES, "branched.dat"))
    modes = network.elementary_modes()
    assert modes.reactions == network.reactions
    assert network.reactions[:5] == ("Upt", "Hex", "Out1", "Use", "Out2")
    assert list(network.reversible) == [False] * 5 + [True] * 2
    relations = network.conservation_relations()
    assert relations.metabolites == ("Glc", "G6P", "F6P", "ATP", "ADP")
    assert rows(relations) == [(0, 0, 0, 1, 1)]
    frame = modes.to_pandas()
    assert list(frame.columns) == list(network.reactions)
    assert frame["Upt"].tolist() == [2, 1, 2]
