#include "tasks/task_files_on_stop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "report/signal_handling.h"

namespace {

// What the signal path reads: plain character arrays, each published by an atomic that is set
// after it (and cleared before it changes), since a signal may be handled on any thread of the
// process, also one that does not block it while this thread registers a task.
constexpr std::size_t path_room = 4096;
char numbered_stem[path_room];
std::atomic<const std::atomic<unsigned>*> numbered_tasks{nullptr};
char running_stem[path_room];
std::atomic<pid_t> running_child{0};

static_assert(std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free &&
                  std::atomic<const std::atomic<unsigned>*>::is_always_lock_free,
              "read by the signal handlers");

// Copies text into room (false, leaving it empty, when it does not fit with the endings).
bool keep_text(char (&room)[path_room], const std::string& text) {
    room[0] = '\0';
    if (text.size() + 64 > path_room) return false;
    std::memcpy(room, text.c_str(), text.size() + 1);
    return true;
}

// Removes stem + middle + ending for each ending, building the names without allocating.
void unlink_each(const char* stem, const char* middle, std::initializer_list<const char*> endings) {
    char path[path_room + 64];
    const std::size_t stem_length = std::strlen(stem);
    const std::size_t middle_length = std::strlen(middle);
    std::memcpy(path, stem, stem_length);
    std::memcpy(path + stem_length, middle, middle_length);
    for (const char* ending : endings) {
        std::memcpy(path + stem_length + middle_length, ending, std::strlen(ending) + 1);
        unlink(path);
    }
}

// ".task" and the number in decimal digits.
void task_middle(unsigned number, char (&middle)[32]) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    std::memcpy(middle, ".task", 5);
    for (int i = 0; i < count; ++i) middle[5 + i] = digits[count - 1 - i];
    middle[5 + count] = '\0';
}

void remove_and_stop(int signal_number) {
    remove_task_files_now();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

Stopping_Signals_Blocked::Stopping_Signals_Blocked()
    : previous_(block_signals(report_stopping_signals)) {}

Stopping_Signals_Blocked::~Stopping_Signals_Blocked() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void watch_numbered_tasks(const std::string& stem, const std::atomic<unsigned>* numbered) {
    const Stopping_Signals_Blocked blocked;
    numbered_tasks.store(nullptr);
    if (keep_text(numbered_stem, stem)) numbered_tasks.store(numbered);
}

void forget_numbered_tasks() { watch_numbered_tasks("", nullptr); }

void task_process_started(pid_t child, const std::string& stem) {
    running_child.store(0);
    if (keep_text(running_stem, stem)) running_child.store(child);
}

void task_process_ended() { running_child.store(0); }

void remove_task_files_now() {
    const int saved_errno = errno;
    // Taken, so that a second signal's handler does not wait for the same process.
    if (const pid_t child = running_child.exchange(0); child > 0) {
        // Killed first, so that it writes nothing after its files are gone.
        kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        unlink_each(running_stem, "", {".run", ".run.summary", ".log"});
    }
    if (const std::atomic<unsigned>* counter = numbered_tasks.load(); counter != nullptr) {
        const unsigned numbered = counter->load();
        for (unsigned number = 0; number < numbered; ++number) {
            char middle[32];
            task_middle(number, middle);
            unlink_each(numbered_stem, middle, {".run", ".run.summary"});
        }
    }
    errno = saved_errno;
}

void remove_task_files_on_stopping_signals() {
    catch_signals({SIGHUP, SIGINT, SIGTERM}, remove_and_stop);
}
