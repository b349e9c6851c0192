#!/usr/bin/env python3
"""Replays the task queue of a kestrane-mpi run for many simulated ranks.

Usage: replay_tasks.py TASK_LOG SINGLE_CPU_SECONDS SINGLE_PEAK_KIB REPORT [RANKS...]

TASK_LOG is the --task-log of a run (one line per settled task: its text, status, modes,
processor seconds, peak KiB and split columns, then the merge's seconds). The replay starts from
the whole problem as rank 0 does: a free worker (ranks 1 to N - 1) takes the oldest waiting
task and is busy for the processor time the task took; a split task's children join the queue
when it ends. Prints, for each number of ranks, the makespan of the queue and its efficiency:
the tasks' processor time over the workers' time, and beside it the single run's processor time
over the workers' time (the speed-up over the single run per worker, which charges any extra
work of the tasks to the split); then the tasks' total processor time over
the single run's, the largest task's peak memory over the single run's, and the merge's speed in
MB of the report's mode sections (ELEMENTARY MODES to the end) per second.
"""
import heapq
import sys


def parse(text):
    fields = dict(part.split("=") for part in text.split(";"))
    zero = [int(c) for c in fields["Z"].split(",") if c]
    enforced = [int(c) for c in fields["E"].split(",") if c]
    return zero, enforced, int(fields["S"])


def text_of(zero, enforced):
    return "Z=%s;E=%s;S=0" % (",".join(map(str, sorted(zero))), ",".join(map(str, sorted(enforced))))


def children(text, columns):
    """The children of a split, as tasks/activity_task.cpp makes them: a task with splits left
    by the tree of its splits on each column in turn, one over its budget by one split."""
    zero, enforced, splits = parse(text)
    if splits > 0:
        level = [(zero, enforced)]
        for q in columns:
            level = [pair for z, e in level for pair in ((z, e + [q]), (z + [q], e))]
        # The leaves with the fewest zero columns first (a stable sort, as split_tree does).
        return [text_of(z, e) for z, e in sorted(level, key=lambda pair: len(pair[0]))]
    result = []
    for q in columns:
        result.append(text_of(zero, enforced + [q]))
        zero = zero + [q]
    result.append(text_of(zero, enforced))
    return result


def read_log(path):
    tasks, merge_seconds, root = {}, 0.0, None
    for line in open(path):
        if line.startswith("# merge_seconds"):
            merge_seconds = float(line.split()[2])
            continue
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "task":
            continue
        text, status, modes, cpu, peak, columns = fields
        root = root or text
        # A task tried again keeps the time of every attempt.
        entry = tasks.setdefault(text, {"cpu": 0.0, "peak": 0, "modes": 0, "columns": None})
        entry["cpu"] += float(cpu)
        entry["peak"] = max(entry["peak"], int(peak))
        entry["modes"] += int(modes)
        if status == "split":
            entry["columns"] = [int(c) for c in columns.split(",") if c]
    return root, tasks, merge_seconds


def makespan(root, tasks, workers):
    waiting = [root]
    running = []  # (end, sequence, task)
    now, sequence = 0.0, 0
    free = workers
    while waiting or running:
        while waiting and free > 0:
            task = waiting.pop(0)
            heapq.heappush(running, (now + tasks[task]["cpu"], sequence, task))
            sequence += 1
            free -= 1
        now, _, task = heapq.heappop(running)
        free += 1
        if tasks[task]["columns"] is not None:
            waiting.extend(children(task, tasks[task]["columns"]))
    return now


def critical_path(root, tasks):
    """The longest chain of processor time from the whole problem to a task that finished: no
    number of ranks runs the queue faster."""
    longest, chain = 0.0, [(root, 0.0)]
    while chain:
        task, before = chain.pop()
        spent = before + tasks[task]["cpu"]
        if tasks[task]["columns"] is None:
            longest = max(longest, spent)
        else:
            chain.extend((child, spent) for child in children(task, tasks[task]["columns"]))
    return longest


def mode_sections_bytes(report):
    with open(report, "rb") as f:
        content = f.read()
    at = content.find(b"\nELEMENTARY MODES\n")
    return len(content) - at if at >= 0 else 0


def main():
    log, single_cpu, single_peak, report = sys.argv[1:5]
    ranks = [int(r) for r in sys.argv[5:]] or [2, 4, 8, 16, 32, 64, 128, 256, 512, 1024]
    root, tasks, merge_seconds = read_log(log)
    total = sum(t["cpu"] for t in tasks.values())
    leaves = sum(1 for t in tasks.values() if t["columns"] is None)
    print("tasks %d (%d computed), processor time %.2f s, critical path %.2f s, largest task %.2f s"
          % (len(tasks), leaves, total, critical_path(root, tasks),
             max(t["cpu"] for t in tasks.values())))
    print("%8s %12s %12s %12s" % ("ranks", "makespan s", "efficiency", "vs single"))
    efficiency = {}
    for n in ranks:
        span = makespan(root, tasks, n - 1)
        efficiency[n] = total / ((n - 1) * span)
        print("%8d %12.2f %12.2f %12.2f"
              % (n, span, efficiency[n], float(single_cpu) / ((n - 1) * span)))
    peak = max(t["peak"] for t in tasks.values())
    print("tasks' processor time over the single run's: %.2f" % (total / float(single_cpu)))
    print("largest task's peak memory over the single run's: %.2f (%d of %s KiB)"
          % (peak / float(single_peak), peak, single_peak))
    size = mode_sections_bytes(report)
    speed = size / 1e6 / merge_seconds if merge_seconds > 0 else None
    if speed is not None:
        print("merge: %.2f s for %.1f MB of mode sections, %.0f MB/s"
              % (merge_seconds, size / 1e6, speed))
    print("targets:")
    target("tasks' processor time at most 1.5 times the single run's",
           total / float(single_cpu), lambda v: v <= 1.5)
    target("largest task's peak at most a quarter of the single run's (at depth 4)",
           peak / float(single_peak), lambda v: v <= 0.25)
    for n, least in ((64, 0.8), (1024, 0.5)):
        if n in efficiency:
            target("efficiency at least %.1f at %d ranks" % (least, n), efficiency[n],
                   lambda v, least=least: v >= least)
    if speed is not None:
        target("merge at least 100 MB/s", speed, lambda v: v >= 100)


def target(text, value, holds):
    print("  %-74s %8.2f  %s" % (text, value, "met" if holds(value) else "not met"))


if __name__ == "__main__":
    main()
