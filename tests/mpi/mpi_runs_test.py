#!/usr/bin/env python3
"""kestrane-mpi against the single run, under mpirun --oversubscribe.

Usage: mpi_runs_test.py [--quick] KESTRANE KESTRANE_MPI NETWORK...

For every network the report of kestrane-mpi must equal, byte for byte, the report of
`kestrane --canonical-signs` (both programs are started as ./kestrane, so the banner names them
alike), for 1, 2 and 4 ranks, split depths 0 to 4 and budgets that force tasks to split again;
its console must start with the single run's lines up to the elementary modes and end as the
single run ends. A task process that is killed is tried again, one killed twice is split, a run
stopped by Ctrl-C leaves no task file nor process, and a network the single run refuses is
refused with the same console and exit status. Exits with 77 (skipped) when mpirun is missing
or KESTRANE_MPI is "none" (a build without MPI). --quick runs two of the settings, for larger
networks.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TIME_LINE = re.compile(rb"^Time used for calculations so far: .*$", re.M)

ENV = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1",
           OMPI_MCA_rmaps_base_oversubscribe="1", KESTRANE_THREADS="1", KESTRANE_PROGRESS="0",
           ASAN_OPTIONS="detect_leaks=0", LC_ALL="C")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def masked(console):
    return TIME_LINE.sub(b"Time used for calculations so far: -", console)


def run_in(folder, program, arguments, ranks=None):
    """Runs ./kestrane (a link to program) in folder; returns (status, console, report)."""
    link = os.path.join(folder, "kestrane")
    if not os.path.islink(link):
        os.symlink(program, link)
    report = os.path.join(folder, "report.txt")
    if os.path.exists(report):
        os.remove(report)
    command = ["./kestrane"] + arguments
    if ranks is not None:
        command = ["mpirun", "--oversubscribe", "-np", str(ranks)] + command
    done = subprocess.run(command, cwd=folder, env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=600)
    content = open(report, "rb").read() if os.path.exists(report) else None
    return done.returncode, masked(done.stdout), content, done.stderr


def compare(name, single, split, setting):
    status, console, report, errors = split
    check(status == single[0], f"{name} {setting}: exit status {status}, single run {single[0]}"
          f" ({errors.decode(errors='replace')[-400:]})")
    check(report == single[2], f"{name} {setting}: report differs from the single run's")
    before = console.split(b"\nTask ")[0]
    check(single[1].startswith(before), f"{name} {setting}: console before the tasks differs")
    check(console.endswith(b"\nProgram correctly finished.\n"), f"{name} {setting}: console end")
    return console


def crashes_and_refusal(kestrane, kestrane_mpi, network, scratch, single_dir, mpi_dir):
    # A task process killed once is tried again; one killed twice is split.
    single = run_in(single_dir, kestrane, ["--canonical-signs", network, "report.txt"])
    for kills, expected in ((1, b"trying it again"), (2, b"again; splitting it")):
        marker = os.path.join(scratch, "kills")
        with open(marker, "w") as f:
            f.write("0")
        wrapper = os.path.join(scratch, "wrapper.sh")
        with open(wrapper, "w") as f:
            f.write(f"""#!/bin/bash
# Kills the task of the whole problem {kills} times, then runs the tasks.
if [[ "$*" == *"Z=;E=;S=0"* ]] && [ "$(cat {marker})" -lt {kills} ]; then
echo $(( $(cat {marker}) + 1 )) > {marker}
kill -9 $$
fi
exec {kestrane_mpi} "$@"
""")
        os.chmod(wrapper, 0o755)
        split = run_in(mpi_dir, kestrane_mpi, ["--split-depth", "0", "--task-program", wrapper,
                                               network, "report.txt"], 2)
        console = compare(os.path.basename(network), single, split, f"{kills} kills")
        check(b"was killed by signal 9" in console and expected in console,
              f"{kills} kills: the console does not say so")
        for left in os.listdir(mpi_dir):
            if left.endswith(".log"):
                os.remove(os.path.join(mpi_dir, left))

    interrupted_runs(kestrane_mpi, scratch, mpi_dir)

    # A folder for the run files that takes no files is refused before any section is written.
    done = run_in(mpi_dir, kestrane_mpi, ["--run-dir", os.path.join(scratch, "none"), network,
                                          "report.txt"], 2)
    check(done[0] == 1 and b"cannot take new files" in done[1] and done[2] is None,
          "a missing folder for the run files is not refused")

    # A network the single run refuses is refused the same way.
    bad = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "e2e",
                       "undeclared_metabolite", "network.dat")
    single = run_in(single_dir, kestrane, [bad, "report.txt"])
    split = run_in(mpi_dir, kestrane_mpi, [bad, "report.txt"], 2)
    check(split[0] == single[0] == 1 and split[1] == single[1],
          f"a refused network: status {split[0]} and console differ from the single run's")


def interrupted_runs(kestrane_mpi, scratch, mpi_dir):
    """Ctrl-C on mpirun, with tasks finished and a task process running, stops the run with the
    sections so far in the report and leaves no task file and no task process behind."""
    # Eight tasks at depth 4, each started half a second late: mpirun takes about a second to
    # pass the signal on, and the run must still be amid its tasks then.
    network = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "e2e",
                           "reversible_branch", "network.dat")
    runs = os.path.join(scratch, "runs")
    os.mkdir(runs)
    wrapper = os.path.join(scratch, "slow_task.sh")
    with open(wrapper, "w") as f:
        f.write(f"#!/bin/bash\n# Every task starts late, so that the run is stopped amid them.\n"
                f"sleep 0.5\nexec {kestrane_mpi} \"$@\"\n")
    os.chmod(wrapper, 0o755)
    for ranks in (1, 2):
        setting = f"interrupted with {ranks} ranks"
        command = ["mpirun", "--oversubscribe", "-np", str(ranks), "./kestrane", "--split-depth",
                   "4", "--task-program", wrapper, "--run-dir", runs, network, "report.txt"]
        run = subprocess.Popen(command, cwd=mpi_dir, env=ENV, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 120
        while not any(n.endswith(".run") for n in os.listdir(runs)) and run.poll() is None \
                and time.monotonic() < deadline:
            time.sleep(0.05)
        check(run.poll() is None, f"{setting}: the run ended before a task had finished")
        run.send_signal(signal.SIGINT)
        console = run.communicate(timeout=120)[0]
        check(run.returncode != 0 and b"The run was interrupted" in console,
              f"{setting}: status {run.returncode}, console {console[-300:]}")
        check(os.listdir(runs) == [], f"{setting}: task files left: {sorted(os.listdir(runs))}")
        # A task's process, whether still its wrapper or the task mode, names the folder.
        left = subprocess.run(["pgrep", "-f", runs], stdout=subprocess.PIPE).stdout
        check(left == b"", f"{setting}: task processes left: {left}")
        for name in os.listdir(runs):
            os.remove(os.path.join(runs, name))
        if os.path.exists(os.path.join(mpi_dir, "report.txt")):
            os.remove(os.path.join(mpi_dir, "report.txt"))


def main():
    arguments = sys.argv[1:]
    quick = arguments[0] == "--quick"
    if quick:
        arguments = arguments[1:]
    if arguments[1] == "none":
        print("kestrane-mpi was not built (MPI was not found): its runs are skipped")
        return 77
    if shutil.which("mpirun") is None:
        print("mpirun is not installed: the runs of kestrane-mpi are skipped")
        return 77
    kestrane, kestrane_mpi = os.path.realpath(arguments[0]), os.path.realpath(arguments[1])
    networks = [os.path.realpath(n) for n in arguments[2:]]
    scratch = tempfile.mkdtemp()
    try:
        single_dir, mpi_dir = os.path.join(scratch, "single"), os.path.join(scratch, "mpi")
        os.mkdir(single_dir)
        os.mkdir(mpi_dir)
        settings = [(1, 0, []), (1, 3, []), (2, 1, []), (2, 4, ["--split-columns", "2"]),
                    (4, 2, []), (4, 4, []), (2, 0, ["--rows-budget", "2"]),
                    (4, 1, ["--rows-budget", "3", "--split-columns", "3"])]
        if quick:
            settings = [(4, 4, []), (2, 1, ["--rows-budget", "20000"])]
        for network in networks:
            name = os.path.basename(network)
            single = run_in(single_dir, kestrane, ["--canonical-signs", network, "report.txt"])
            check(single[0] == 0, f"{name}: the single run failed")
            for ranks, depth, options in settings:
                setting = f"np {ranks}, depth {depth} {' '.join(options)}"
                split = run_in(mpi_dir, kestrane_mpi,
                               ["--split-depth", str(depth)] + options + [network, "report.txt"],
                               ranks)
                console = compare(name, single, split, setting)
                if options[:2] == ["--rows-budget", "2"] and name == "toy_central.dat":
                    check(b"exceeded its budget" in console, f"{name} {setting}: no re-split")
            if not quick:
                # Without --split-depth, eight tasks or more for each of the three computing ranks.
                split = run_in(mpi_dir, kestrane_mpi, [network, "report.txt"], 4)
                console = compare(name, single, split, "np 4, default depth")
                check(b"Task 0 (Z=;E=;S=5)" in console, f"{name}: default depth with 4 ranks")
            check(sorted(os.listdir(mpi_dir)) == ["kestrane", "report.txt"],
                  f"{name}: files left beside the report: {os.listdir(mpi_dir)}")

        if not quick:
            crashes_and_refusal(kestrane, kestrane_mpi, networks[0], scratch, single_dir, mpi_dir)
    finally:
        shutil.rmtree(scratch)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
