/*
 * Reads a file's whole contents into a string with POSIX calls, turning each failure into one
 * message.
 */
#include "parser/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "computation/message.h"

namespace {

bool cannot_read(const char* name, int error, std::string& messages) {
    if (error == ENOENT)
        append_formatted(messages, "File %s not found\n", name);
    else
        append_formatted(messages, "File %s cannot be read: %s\n", name, strerror(error));
    return false;
}

}  // namespace

bool read_file_text(const char* name, std::string& text, std::string& messages) {
    // O_CLOEXEC keeps the descriptor from passing to programs started through exec.
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot_read(name, errno, messages);
    struct stat status {};
    // A folder opens for reading on most systems; only reading it fails.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        return cannot_read(name, EISDIR, messages);
    }
    // text is left untouched if opening fails, but holds what was read so far if a later read
    // fails.
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close, which may change it.
            const int error = errno;
            close(fd);
            return cannot_read(name, error, messages);
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}
