#include "modes_file/pending_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int stopping_signals[] = {SIGHUP, SIGINT, SIGTERM, SIGABRT};

// A plain character array and flags, so that the signal handler may read them.
char* temporary_path = nullptr;
char* destination_path = nullptr;
volatile sig_atomic_t pending = 0;
// Per signal, the action that was in place before this file's handler.
struct sigaction previous_actions[NSIG];

sigset_t stopping_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : stopping_signals) sigaddset(&set, s);
    return set;
}

// Blocks the stopping signals while it lives, so that the file and its flag change together.
class Signals_Blocked {
   public:
    Signals_Blocked() {
        const sigset_t set = stopping_set();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~Signals_Blocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

   private:
    sigset_t previous_;
};

// Removes the temporary file, then hands the signal to the action that was there before: the
// report's handler keeps the report as far as it was written, the default ends the program.
void on_stopping_signal(int signal_number) {
    if (pending) {
        unlink(temporary_path);
        pending = 0;
    }
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    // Blocked until this handler returns, then delivered to that action.
    raise(signal_number);
}

void catch_stopping_signals() {
    struct sigaction action {};
    action.sa_handler = on_stopping_signal;
    action.sa_mask = stopping_set();
    for (const int s : stopping_signals) {
        struct sigaction current {};
        // A signal the program was started to ignore (as under nohup) stays ignored.
        if (sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        previous_actions[s] = current;
        sigaction(s, &action, nullptr);
    }
}

char* copy_of(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A new temporary file beside destination, open; -1 with errno set when none can be made.
int make_temporary(const char* destination, std::string& path) {
    path = std::string(destination) + ".XXXXXX";
    return mkstemp(path.data());
}

}  // namespace

bool can_replace_file(const char* destination) {
    struct stat status {};
    if (lstat(destination, &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            errno = EINVAL;
            return false;
        }
        // The file itself must be writable, as when it is overwritten in place.
        const int fd = open(destination, O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        close(fd);
    } else if (errno != ENOENT) {
        return false;
    }
    std::string path;
    const int fd = make_temporary(destination, path);
    if (fd < 0) return false;
    close(fd);
    unlink(path.c_str());
    return true;
}

std::string begin_pending_file(const char* destination) {
    const Signals_Blocked blocked;
    std::string path;
    const int fd = make_temporary(destination, path);
    if (fd < 0) return std::string();
    // mkstemp makes the file readable by its owner alone; the mode file gets the permissions of
    // any new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);

    delete[] temporary_path;
    delete[] destination_path;
    temporary_path = copy_of(path);
    destination_path = copy_of(destination);
    pending = 1;
    static const bool registered = [] {
        catch_stopping_signals();
        return atexit(discard_pending_file) == 0;
    }();
    (void)registered;
    return path;
}

bool commit_pending_file() {
    const Signals_Blocked blocked;
    if (!pending) {
        errno = ENOENT;
        return false;
    }
    const bool renamed = rename(temporary_path, destination_path) == 0;
    const int error = errno;
    if (!renamed) unlink(temporary_path);
    pending = 0;
    errno = error;
    return renamed;
}

void discard_pending_file() {
    const Signals_Blocked blocked;
    if (pending) unlink(temporary_path);
    pending = 0;
}
