#!/usr/bin/env python3
"""The progress line of kestrane on standard error: drawn on a terminal (a pseudo-terminal
here) or when KESTRANE_PROGRESS=1, absent when standard error is a file or KESTRANE_PROGRESS=0,
and never a change to standard output or the report.

Usage: progress_line_test.py KESTRANE E2E_CASE_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = ""
CASE = ""
STEP = re.compile(r"\r(convex basis|non-negative conservation relations|elementary modes): "
                  r"column step (\d+) of (\d+)(?:, \d+ of \d+ (?:pairs tested|candidates decided))?"
                  r", \d+ rows, \d+:\d\d:\d\d")


def masked(text):
    return re.sub(r"(?m)^(Time used for calculations so far: ).*$", r"\1<masked>", text)


def read_text(path):
    """The file's characters as they are: carriage returns are kept."""
    with open(path, encoding="latin-1", newline="") as f:
        return f.read()


def expected(name):
    return read_text(os.path.join(CASE, name))


def on_screen(transcript):
    """The lines a terminal shows for transcript: a carriage return puts the cursor back to the
    start of the line, and later characters overwrite earlier ones."""
    lines = []
    for raw in transcript.replace("\r\n", "\n").split("\n"):
        cells, cursor = [], 0
        for ch in raw:
            if ch == "\r":
                cursor = 0
                continue
            if cursor < len(cells):
                cells[cursor] = ch
            else:
                cells.append(ch)
            cursor += 1
        lines.append("".join(cells))
    return lines


class Run:
    """One run of the case's network in a scratch folder: stdout to a file, stderr to a file or
    a pseudo-terminal (whose transcript is kept), or both to one pseudo-terminal."""

    def __init__(self, stderr_terminal, progress=None, both_on_terminal=False):
        self.folder = tempfile.mkdtemp()
        shutil.copy(os.path.join(CASE, "network.dat"), self.folder)
        env = dict(os.environ, LC_ALL="C")
        env.pop("KESTRANE_PROGRESS", None)
        if progress is not None:
            env["KESTRANE_PROGRESS"] = progress
        stdout_path = os.path.join(self.folder, "stdout")
        stderr_path = os.path.join(self.folder, "stderr")
        with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
            if stderr_terminal:
                master, slave = os.openpty()
                process = subprocess.Popen(
                    ["kestrane", "network.dat", "report.txt"], executable=BINARY,
                    cwd=self.folder, env=env, stdin=subprocess.DEVNULL,
                    stdout=slave if both_on_terminal else out, stderr=slave)
                os.close(slave)
                transcript = b""
                while True:
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:  # the terminal's last user is gone
                        break
                    if not chunk:
                        break
                    transcript += chunk
                os.close(master)
                self.status = process.wait()
                self.terminal = transcript.decode("latin-1")
            else:
                self.status = subprocess.run(
                    ["kestrane", "network.dat", "report.txt"], executable=BINARY,
                    cwd=self.folder, env=env, stdin=subprocess.DEVNULL, stdout=out,
                    stderr=err).returncode
                self.terminal = None
        self.stdout = read_text(stdout_path)
        self.stderr = read_text(stderr_path)
        self.report = read_text(os.path.join(self.folder, "report.txt"))
        shutil.rmtree(self.folder)


class ProgressLine(unittest.TestCase):
    def assert_results_unchanged(self, run, check_stdout=True):
        self.assertEqual(run.status, int(expected("expected.status")))
        self.assertEqual(masked(run.report), expected("expected.report"))
        if check_stdout:
            self.assertEqual(masked(run.stdout), masked(expected("expected.stdout")))

    def assert_every_step_drawn_then_erased(self, text):
        steps = [(m.group(1), int(m.group(2)), int(m.group(3))) for m in STEP.finditer(text)]
        self.assertTrue(steps, text)
        for stage in {s for s, _, _ in steps}:
            # The line's own thread may draw a step again while it runs.
            numbers = [step for s, step, _ in steps if s == stage]
            numbers = [n for i, n in enumerate(numbers) if i == 0 or numbers[i - 1] != n]
            total = [n for s, _, n in steps if s == stage][0]
            self.assertEqual(numbers, list(range(1, total + 1)), stage)
        # The line ends erased: blanks, and the cursor back at the start of the line.
        self.assertRegex(text, r"\r +\r$")

    def test_drawn_on_a_terminal(self):
        run = Run(stderr_terminal=True)
        self.assert_results_unchanged(run)
        self.assert_every_step_drawn_then_erased(run.terminal)

    def test_forced_on_into_a_file(self):
        run = Run(stderr_terminal=False, progress="1")
        self.assert_results_unchanged(run)
        self.assert_every_step_drawn_then_erased(run.stderr)

    def test_absent_when_standard_error_is_a_file(self):
        run = Run(stderr_terminal=False)
        self.assert_results_unchanged(run)
        self.assertEqual(run.stderr, "")

    def test_turned_off_on_a_terminal(self):
        run = Run(stderr_terminal=True, progress="0")
        self.assert_results_unchanged(run)
        self.assertEqual(run.terminal, "")

    def test_console_lines_stay_readable_on_one_terminal(self):
        """Both streams on one terminal: what it shows is the console lines, each whole, with at
        most the blanks of an erased progress line after them."""
        run = Run(stderr_terminal=True, both_on_terminal=True)
        self.assert_results_unchanged(run, check_stdout=False)
        self.assertIn("column step", run.terminal)
        shown = [masked(line).rstrip(" ") for line in on_screen(run.terminal)]
        wanted = [line.rstrip(" ") for line in masked(expected("expected.stdout")).split("\n")]
        self.assertEqual(shown, wanted)


if __name__ == "__main__":
    BINARY, CASE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
