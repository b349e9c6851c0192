#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "computation/run_error.h"
#include "matrix/allocation.h"
#include "matrix/wide_mat.h"
#include "tasks/run_file.h"
#include "tasks/run_merge.h"
#include "tests/support/records.h"

namespace {

class RunFiles : public ::testing::Test {
   protected:
    std::string path(const std::string& name) {
        const std::string p =
            "/tmp/kestrane_run_file_test_" + std::to_string(getpid()) + "_" + name;
        made_.push_back(p);
        return p;
    }
    ~RunFiles() override {
        for (const auto& p : made_) std::remove(p.c_str());
    }

   private:
    std::vector<std::string> made_;
};

template <typename T>
Wide_Mat record_of(const std::vector<std::vector<T>>& rows, int columns) {
    Owned_Basic_Mat<T> m(new_result_mat<T>(static_cast<int>(rows.size()), columns, "test rows"));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int j = 0; j < columns; ++j) m->head[i][j] = rows[i][j];
    return Wide_Mat(std::move(m));
}

// Values of every width come back exactly, with their signs, zeros and the width's extremes.
TEST_F(RunFiles, RowsOfEveryWidthComeBackExactly) {
    const Int128 big = (Int128(1) << 100) + 12345;
    const std::vector<Wide_Mat> cases = [&] {
        std::vector<Wide_Mat> c;
        c.push_back(record_of<int>({{0, 1, -1}, {2147483647, -2147483647, 0}}, 3));
        c.push_back(record_of<std::int64_t>({{0, INT64_MAX, -INT64_MAX}, {1, 0, -300}}, 3));
        c.push_back(record_of<Int128>({{big, -big, 0}}, 3));
#ifdef KESTRANE_HAVE_GMP
        mpz_class huge("-123456789012345678901234567890123456789012345678901234567890");
        c.push_back(record_of<mpz_class>({{huge, 0, -huge}, {1, -1, 0}}, 3));
#endif
        c.push_back(record_of<int>({}, 3));
        return c;
    }();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string file = path("case" + std::to_string(k));
        write_run_file(file, cases[k]);
        Run_File_Reader reader(file);
        EXPECT_EQ(reader.columns(), 3u);
        EXPECT_EQ(reader.rows(), static_cast<std::uint64_t>(cases[k].rows()));
        EXPECT_EQ(reader.width(), cases[k].width());
        const Wide_Mat merged = merge_run_files({file}, 3);
        EXPECT_EQ(digits_of(merged), digits_of(cases[k])) << "case " << k;
    }
}

// The merge interleaves sorted files into the report's order (supports ascending, a column's
// zero before its non-zero), and refuses files that do not split the modes.
TEST_F(RunFiles, MergeInterleavesSortedFilesAndRefusesOverlapsAndDisorder) {
    const std::string a = path("a"), b = path("b"), c = path("c"), d = path("d"), e = path("e");
    write_run_file(a, record_of<int>({{0, 0, 1}, {0, 1, 1}, {1, 1, 0}}, 3));
    write_run_file(b, record_of<std::int64_t>({{0, 1, 0}, {1, 0, 1}, {1, 1, 1}}, 3));
    EXPECT_EQ(rows_of(merge_run_files({a, b}, 3)),
              (Rows{{0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}));
    write_run_file(c, record_of<int>({{0, 2, 0}}, 3));  // the support of a mode of b
    EXPECT_THROW(merge_run_files({a, b, c}, 3), Run_Error);
    write_run_file(d, record_of<int>({{1, 0, 0}, {0, 1, 0}}, 3));  // out of order
    EXPECT_THROW(merge_run_files({d}, 3), Run_Error);
    EXPECT_THROW(merge_run_files({a}, 4), Run_Error);  // other columns
    // A file cut short, and one that is no run file.
    {
        std::ifstream in(a, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(e, std::ios::binary) << bytes.substr(0, bytes.size() - 2);
    }
    EXPECT_THROW(merge_run_files({e}, 3), Run_Error);
    std::ofstream(e, std::ios::binary) << "not a run file at all";
    EXPECT_THROW(Run_File_Reader reader(e), Run_Error);
}

// The rows whose supports are the numbers from `first` to `last` written in binary over
// `columns` columns (column 0 the highest bit), so that they come in the report's order, each
// non-zero value its row's number times 1,000 (several bytes in a run file).
Wide_Mat numbered_rows(int first, int last, int columns) {
    std::vector<std::vector<std::int64_t>> rows;
    for (int k = first; k <= last; ++k) {
        std::vector<std::int64_t> row(columns, 0);
        for (int c = 0; c < columns; ++c)
            if ((k >> (columns - 1 - c)) & 1) row[c] = std::int64_t(k) * 1000;
        rows.push_back(row);
    }
    return record_of<std::int64_t>(rows, columns);
}

// A file of many buffers' worth is read across its buffers' ends; a merge of more files than
// the process may have open at once reads them all.
TEST_F(RunFiles, MergeReadsLargeFilesAndMoreFilesThanMayBeOpen) {
    const std::string large = path("large");
    const Wide_Mat rows = numbered_rows(1, 30000, 24);
    write_run_file(large, rows);
    EXPECT_EQ(digits_of(merge_run_files({large}, 24)), digits_of(rows));

    std::vector<std::string> files;
    for (int k = 1; k <= 150; ++k) {
        files.push_back(path("small" + std::to_string(k)));
        write_run_file(files.back(), numbered_rows(k, k, 8));
    }
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit lowered = limit;
    lowered.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    Digit_Rows merged_digits;
    try {
        merged_digits = digits_of(merge_run_files(files, 8));
    } catch (const Run_Error& error) {
        ADD_FAILURE() << error.what();
    }
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(merged_digits, digits_of(numbered_rows(1, 150, 8)));
}

}  // namespace
