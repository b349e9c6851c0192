#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "modes_file/pending_file.h"
#include "tests/support/file_contents.h"

// A pending file lives until the end of the program that made it, so each ending below is a
// death-test child; the test looks at the folder after the child has ended.

namespace {

namespace fs = std::filesystem;

fs::path new_folder() {
    std::string path = ::testing::TempDir() + "pending_file_XXXXXX";
    if (mkdtemp(path.data()) == nullptr) return fs::path();
    return path;
}

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes "new modes" through a pending file at destination, then ends as `end` says. An older
// destination must stay as it was until the commit.
void write_then(const std::string& destination, const std::function<void()>& end) {
    const std::string before = file_contents(destination);
    const std::string temporary = begin_pending_file(destination.c_str());
    if (temporary.empty() ||
        fs::path(temporary).parent_path() != fs::path(destination).parent_path())
        _exit(5);
    std::ofstream(temporary) << "new modes";
    if (file_contents(destination) != before) _exit(6);
    end();
    _exit(7);  // end stops the program itself
}

struct Ending {
    const char* name;
    std::function<void()> end;
    std::function<bool(int)> expected_status;
    bool committed;
};

const Ending endings[] = {
    {"CommittedThenStatus0", [] { exit(commit_pending_file() ? 0 : 8); },
     ::testing::ExitedWithCode(0), true},
    {"Status0WithoutCommit", [] { exit(0); }, ::testing::ExitedWithCode(0), false},
    {"Status1", [] { exit(1); }, ::testing::ExitedWithCode(1), false},
    {"Discarded",
     [] {
         discard_pending_file();
         exit(commit_pending_file() ? 8 : 0);
     },
     ::testing::ExitedWithCode(0), false},
    {"Sigint", [] { raise(SIGINT); }, ::testing::KilledBySignal(SIGINT), false},
    {"Sigterm", [] { raise(SIGTERM); }, ::testing::KilledBySignal(SIGTERM), false},
    {"Sighup", [] { raise(SIGHUP); }, ::testing::KilledBySignal(SIGHUP), false},
    {"Abort", [] { abort(); }, ::testing::KilledBySignal(SIGABRT), false},
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class Pending_File_Ending : public ::testing::TestWithParam<Ending> {};

// Only a committed file reaches its name, whole; an older file there is replaced then and not
// before; every other ending, by status or signal, leaves the older file and no temporary one.
TEST_P(Pending_File_Ending, OnlyACommittedFileReplacesItsDestination) {
    const Ending& ending = GetParam();
    for (const bool older : {false, true}) {
        const fs::path folder = new_folder();
        const std::string destination = folder / "modes.h5";
        if (older) std::ofstream(destination) << "older modes";
        EXPECT_EXIT(write_then(destination, ending.end), ending.expected_status, "");
        const std::string expected = ending.committed ? "new modes" : older ? "older modes" : "";
        EXPECT_EQ(file_contents(destination), expected) << "older file: " << older;
        const std::vector<std::string> left =
            expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{"modes.h5"};
        EXPECT_EQ(files_in(folder), left) << "older file: " << older;
    }
}

INSTANTIATE_TEST_SUITE_P(PendingFile, Pending_File_Ending, ::testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

char marker_path[4096];

// The handler of the report file stands for any handler in place before the pending file's.
void earlier_handler(int signal_number) {
    const int fd = open(marker_path, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// The handler that was in place for a signal still runs, after the temporary file is removed.
TEST(PendingFile, EarlierHandlerStillRuns) {
    const fs::path folder = new_folder();
    const std::string marker = folder / "handled";
    marker.copy(marker_path, sizeof marker_path - 1);
    EXPECT_EXIT(
        {
            signal(SIGTERM, earlier_handler);
            write_then(folder / "modes.h5", [] { raise(SIGTERM); });
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"handled"});
}

struct Destination_Case {
    const char* name;
    std::function<std::string(const fs::path& folder)> make;  // returns the destination
    int error;                                                // 0: it can be replaced
};

const Destination_Case destinations[] = {
    {"NewName", [](const fs::path& f) { return f / "modes.h5"; }, 0},
    {"RegularFile",
     [](const fs::path& f) {
         std::ofstream(f / "modes.h5") << "older modes";
         return f / "modes.h5";
     },
     0},
    {"Folder",
     [](const fs::path& f) {
         fs::create_directory(f / "modes.h5");
         return f / "modes.h5";
     },
     EISDIR},
    {"MissingFolder", [](const fs::path& f) { return f / "missing" / "modes.h5"; }, ENOENT},
    {"Device", [](const fs::path&) { return std::string("/dev/null"); }, EINVAL},
    {"SymbolicLink",
     [](const fs::path& f) {
         std::ofstream(f / "target.h5") << "older modes";
         fs::create_symlink(f / "target.h5", f / "modes.h5");
         return f / "modes.h5";
     },
     EINVAL},
};

void PrintTo(const Destination_Case& destination, std::ostream* out) { *out << destination.name; }

class Replaceable : public ::testing::TestWithParam<Destination_Case> {};

// The check before a run tries what the run will do and leaves the folder as it was.
TEST_P(Replaceable, ChecksWithoutLeavingAnything) {
    const fs::path folder = new_folder();
    const std::string destination = GetParam().make(folder);
    const std::vector<std::string> before = files_in(folder);
    const std::string content = file_contents(destination);
    errno = 0;
    EXPECT_EQ(can_replace_file(destination.c_str()), GetParam().error == 0);
    if (GetParam().error != 0) {
        EXPECT_EQ(errno, GetParam().error);
    }
    EXPECT_EQ(files_in(folder), before);
    EXPECT_EQ(file_contents(destination), content);
}

INSTANTIATE_TEST_SUITE_P(PendingFile, Replaceable, ::testing::ValuesIn(destinations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
