/*
 * Keeps the run's tasks and drives them through the workers. Task_Queue numbers each task in the
 * order it is added and hands out waiting tasks first in, first out. Its settle method turns each
 * summary into totals, a run file, children that join the end of the queue, a retry, or a
 * Run_Error. work_through alternates between filling free worker slots from the queue and settling
 * the next task a worker reports, so the children of a split start in later rounds.
 */
#include "tasks/task_queue.h"

#include <algorithm>
#include <cstdio>

#include "computation/run_error.h"

Task_Queue::Task_Queue(Activity_Task root, std::string stem) : stem_(std::move(stem)) {
    add(Entry{std::move(root), 0});
}

void Task_Queue::add(Entry entry) {
    const unsigned number = static_cast<unsigned>(entries_.size());
    // The task is stored before numbered_ is raised, so a reader of numbered_ counts only numbers
    // whose entry exists; the count is number + 1, e.g. 3 after adding task 2.
    entries_.push_back(entry);
    numbered_.store(number + 1);
    waiting_.emplace_back(number, std::move(entry));
}

std::pair<unsigned, Activity_Task> Task_Queue::take() {
    auto [number, entry] = waiting_.front();
    waiting_.pop_front();
    ++running_;
    return {number, entry.task};
}

std::string Task_Queue::stem_of(unsigned number) const {
    return stem_ + ".task" + std::to_string(number);
}

void Task_Queue::settle(unsigned number, const Task_Summary& summary, std::ostream& console) {
    --running_;
    settled_.emplace_back(entries_[number].task, summary);
    const std::string name =
        "Task " + std::to_string(number) + " (" + task_text(entries_[number].task) + ")";
    switch (summary.status) {
        case Task_Summary::Status::finished:
            ++finished_;
            modes_ += summary.modes;
            cpu_seconds_ += summary.cpu_seconds;
            largest_peak_kib_ = std::max(largest_peak_kib_, summary.peak_kib);
            if (summary.modes > 0) {
                run_files_.push_back(stem_of(number) + ".run");
            } else {
                // A finished task without modes leaves no run file to merge.
                std::remove((stem_of(number) + ".run").c_str());
            }
            console << name << " finished: " << summary.modes << " modes; " << finished_
                    << " tasks done, " << waiting_.size() + running_ << " queued, " << modes_
                    << " modes so far" << std::endl;
            return;
        case Task_Summary::Status::split: {
            cpu_seconds_ += summary.cpu_seconds;
            const auto children = task_children(entries_[number].task, summary.columns);
            // Children start with no crashes and queue behind every task already waiting.
            for (const Activity_Task& child : children) add(Entry{child, 0});
            console << name << (summary.over_budget ? " exceeded its budget" : "") << " split into "
                    << children.size() << " tasks" << std::endl;
            return;
        }
        case Task_Summary::Status::failed:
            throw Run_Error(Failure::system, summary.message);
        case Task_Summary::Status::crashed:
            break;
    }
    Entry entry = entries_[number];
    console << name << " " << summary.message;
    // attempts counts crashes: after the first, the task runs again unchanged; after the second,
    // it is queued with at least one split left, so task_modes returns its split columns before
    // the mode iteration; a third crash ends the run.
    if (entry.attempts == 0) {
        console << "; trying it again" << std::endl;
        add(Entry{entry.task, 1});
    } else if (entry.attempts == 1) {
        // Splitting it only needs its column order, not its iteration.
        console << " again; splitting it" << std::endl;
        Activity_Task split_now = entry.task;
        split_now.splits_left = std::max(split_now.splits_left, 1u);
        add(Entry{split_now, 2});
    } else {
        console << std::endl;
        throw Run_Error(Failure::system,
                        "\nA task of the elementary modes could not be computed: " + name + " " +
                            summary.message + "\nProgramm prematurely finished.\n");
    }
}

void work_through(Task_Queue& queue, Task_Workers& workers, std::ostream& console) {
    std::vector<unsigned> free_slots;
    // Slots are pushed from the highest down, so back() hands out slot 0 first.
    for (unsigned s = workers.slots(); s-- > 0;) free_slots.push_back(s);
    unsigned running = 0;
    while (queue.has_waiting() || running > 0) {
        while (queue.has_waiting() && !free_slots.empty()) {
            const auto [number, task] = queue.take();
            workers.start(free_slots.back(), number, task, queue.stem_of(number));
            free_slots.pop_back();
            ++running;
        }
        // The slot is freed before settle, which may queue children that the next round can start
        // in it.
        const auto [slot, result] = workers.wait();
        free_slots.push_back(slot);
        --running;
        queue.settle(result.first, result.second, console);
    }
}
