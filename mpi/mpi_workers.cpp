/*
 * Carries rank 0's task queue over MPI. start sends a task as text to the rank after its slot,
 * wait takes the next summary from any rank, and serve_tasks is the loop on the other ranks that
 * runs each task and replies. Every message is plain characters whose lines are split off with
 * first_line, and the tag tells a task from the release that ends serve_tasks.
 */
#include "mpi/mpi_workers.h"

#include <mpi.h>

#include <string>
#include <vector>

namespace {

// Message tags: a task for a worker ("number\nstem\ntask"), the end of the work, a summary back
// ("number\nsummary").
enum Tag : int { task_tag = 1, release_tag = 2, summary_tag = 3 };

void send_text(const std::string& text, int rank, int tag) {
    MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, rank, tag, MPI_COMM_WORLD);
}

// Receives the next message from `rank` (or any), whatever its tag.
std::string receive_text(int rank, MPI_Status& status) {
    // Probing first gives the length, so the buffer is sized exactly before the matching receive
    // from the probed source and tag.
    MPI_Probe(rank, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
    int length = 0;
    MPI_Get_count(&status, MPI_CHAR, &length);
    std::string text(static_cast<std::size_t>(length), '\0');
    MPI_Recv(text.data(), length, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    return text;
}

// The first line of text, which is removed from it.
std::string first_line(std::string& text) {
    const std::size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    // Without a newline, the whole text is the line and text is left empty.
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
    return line;
}

}  // namespace

void Mpi_Workers::start(unsigned slot, unsigned number, const Activity_Task& task,
                        const std::string& stem) {
    // Slot s is rank s + 1, since rank 0 is the coordinator; wait maps the source back the same
    // way.
    send_text(std::to_string(number) + "\n" + stem + "\n" + task_text(task),
              static_cast<int>(slot) + 1, task_tag);
}

std::pair<unsigned, std::pair<unsigned, Task_Summary> > Mpi_Workers::wait() {
    MPI_Status status;
    std::string text = receive_text(MPI_ANY_SOURCE, status);
    const unsigned number = static_cast<unsigned>(std::stoul(first_line(text)));
    std::optional<Task_Summary> summary = summary_from_text(text);
    // An unreadable summary still settles the task, as a default summary carrying a message.
    if (!summary) {
        summary.emplace();
        summary->message = "sent a summary that cannot be read";
    }
    return {static_cast<unsigned>(status.MPI_SOURCE - 1), {number, *summary}};
}

void release_workers(int ranks) {
    for (int rank = 1; rank < ranks; ++rank) send_text("", rank, release_tag);
}

void serve_tasks(const Task_Command& command) {
    for (;;) {
        MPI_Status status;
        std::string text = receive_text(0, status);
        if (status.MPI_TAG == release_tag) return;
        const std::string number = first_line(text);
        const std::string stem = first_line(text);
        Task_Summary summary;
        try {
            summary = run_task_process(command, task_from_text(text), stem);
        } catch (const std::exception& error) {
            summary.message = std::string("could not be run: ") + error.what();
        }
        send_text(number + "\n" + summary_text(summary), 0, summary_tag);
    }
}
