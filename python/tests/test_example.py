"""The worked example runs: cobrapy's textbook model without its biomass reaction has the
16,673 elementary modes that independent enumerations count for E. coli core on glucose."""

import os
import subprocess
import sys

from conftest import EXAMPLES


def test_textbook_yields(tmp_path):
    png = tmp_path / "yields.png"
    done = subprocess.run([sys.executable, os.path.join(EXAMPLES, "textbook_yields.py"),
                           str(png)], capture_output=True, text=True,
                          env=dict(os.environ, MPLBACKEND="Agg"))
    assert done.returncode == 0, done.stderr[-2000:]
    assert "\n16673 elementary modes\n" in done.stdout
    assert "acetate    largest yield 2 mol/mol glucose" in done.stdout
    assert png.read_bytes().startswith(b"\x89PNG")
