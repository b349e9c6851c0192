"""Running computations: progress, cancelling, Ctrl-C, memory and two computations at once."""

import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import kestrane
from conftest import EXAMPLES, rows


def ladder_text(stages, routes):
    """X -> A0, `routes` parallel irreversible reactions from each A_i to A_(i+1), and
    A_stages -> Y: routes^stages elementary modes, which take the mode iteration many
    steps."""
    reactions, equations = ["Up", "Down"], ["Up : X = A0", "Down : A%d = Y" % stages]
    for i in range(stages):
        for r in range(routes):
            name = "S%d_%d" % (i, r)
            reactions.append(name)
            equations.append("%s : %s A%d = %s A%d" % (name, r + 1, i, r + 1, i + 1))
    return "\n".join(
        ["%d stages of %d routes" % (stages, routes), "-ENZREV", "", "-ENZIRREV",
         " ".join(reactions), "-METINT", " ".join("A%d" % i for i in range(stages + 1)),
         "-METEXT", "X Y", "-CAT"] + equations) + "\n"


# Takes several seconds: long enough to be stopped while it runs.
LONG = ladder_text(8, 5)
BRANCHED = os.path.join(EXAMPLES, "branched.dat")


def test_progress_reaches_every_step(capfd):
    steps = []
    modes = kestrane.Network.read(BRANCHED).elementary_modes(
        progress=lambda *step: steps.append(step))
    stages = [s[0] for s in steps]
    assert "elementary modes" in stages
    for stage in set(stages):
        numbers = [s[1:3] for s in steps if s[0] == stage]
        assert [n[0] for n in numbers] == list(range(1, numbers[0][1] + 1)), stage
        assert all(s[3] >= 0 for s in steps)
    assert len(modes) == 3

    kestrane.Network.read(BRANCHED).elementary_modes(progress=True)
    assert "elementary modes: step" in capfd.readouterr().err


def test_callback_exception_cancels_and_is_raised():
    class Stop(Exception):
        pass

    seen = []

    def stop_at_third(stage, step, steps, rows):
        seen.append(step)
        if len(seen) == 3:
            raise Stop(stage)

    network = kestrane.Network.from_text(LONG)
    started = time.monotonic()
    with pytest.raises(Stop):
        network.elementary_modes(progress=stop_at_third)
    assert time.monotonic() - started < 2
    assert len(seen) == 3
    assert rows(kestrane.Network.read(BRANCHED).elementary_modes())


def test_cancel_event_raises_cancelled():
    cancel = threading.Event()
    threading.Timer(0.3, cancel.set).start()
    started = time.monotonic()
    with pytest.raises(kestrane.Cancelled) as raised:
        kestrane.Network.from_text(LONG).elementary_modes(cancel=cancel)
    assert time.monotonic() - started < 1.5
    assert raised.value.failure == "cancelled"


def test_ctrl_c_stops_within_a_second():
    network = kestrane.Network.from_text(LONG)
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    threading.Timer(0.5, interrupt).start()
    with pytest.raises(KeyboardInterrupt):
        network.elementary_modes()
    assert time.monotonic() - sent[0] < 1.0
    # The interpreter and the package go on working.
    assert len(kestrane.Network.read(BRANCHED).elementary_modes()) == 3


def test_ctrl_c_after_a_report_is_the_interpreters(tmp_path):
    """Writing a report leaves SIGINT to the interpreter: it still raises KeyboardInterrupt."""
    script = textwrap.dedent("""
        import os, signal, sys, kestrane
        kestrane.Network.read(sys.argv[1]).report(sys.argv[2])
        try:
            os.kill(os.getpid(), signal.SIGINT)
            signal.pause() if hasattr(signal, "pause") else None
        except KeyboardInterrupt:
            print("still the interpreter's")
    """)
    done = subprocess.run([sys.executable, "-c", script, BRANCHED, str(tmp_path / "r.txt")],
                          capture_output=True, text=True, env=dict(os.environ), timeout=60)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.endswith("still the interpreter's\n")


def test_two_computations_at_once_as_one_after_the_other():
    networks = [kestrane.Network.from_text(ladder_text(6, 4)),
                kestrane.Network.read(os.path.join(EXAMPLES, "toy_central.dat"))]
    expected = [rows(n.elementary_modes(threads=1)) for n in networks]
    found = [None, None]

    def compute(i):
        found[i] = rows(networks[i].elementary_modes(threads=1))

    both = [threading.Thread(target=compute, args=(i,)) for i in range(2)]
    for t in both:
        t.start()
    for t in both:
        t.join()
    assert found == expected


def test_out_of_memory_raises_memory_error(tmp_path):
    """Under a memory limit, a network whose matrix does not fit raises kestrane.OutOfMemory, a
    MemoryError, with the message that names the allocation, and the next one computes."""
    network = tmp_path / "large.dat"
    with open(network, "w") as f:
        f.write("1,000 reactions over 200,000 metabolites\n-ENZREV\n-ENZIRREV\n")
        f.write(" ".join("R%d" % i for i in range(1000)) + "\n-METINT\n")
        f.write(" ".join("M%d" % i for i in range(200000)) + "\n-METEXT\nX\n-CAT\n")
        f.write("".join("R%d : X = M%d\n" % (i, i) for i in range(1000)))
    script = textwrap.dedent("""
        import resource, sys
        import kestrane
        resource.setrlimit(resource.RLIMIT_AS, (600 << 20, resource.RLIM_INFINITY))
        try:
            kestrane.Network.read(sys.argv[1]).elementary_modes()
        except MemoryError as error:
            print(type(error).__name__, error.failure, error.status)
            print(error)
        print(len(kestrane.Network.read(sys.argv[2]).elementary_modes()))
    """)
    done = subprocess.run([sys.executable, "-c", script, str(network), BRANCHED],
                          capture_output=True, text=True,
                          env=dict(os.environ, OPENBLAS_NUM_THREADS="1"))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "OutOfMemory out_of_memory 1"
    assert lines[1].startswith("Not enough memory: ")
    assert lines[-1] == "3"
