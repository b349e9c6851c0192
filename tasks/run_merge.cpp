/*
 * Merges the sorted run files of tasks into one record in the support order. merge_run_files opens
 * a reader for each file, checks its column count and takes the widest width; merged then
 * allocates all rows at once. It repeatedly takes the reader with the smallest current support
 * from a heap and decodes that reader's row into the next result row. Each support taken must be
 * strictly above the previous one, which rejects duplicate modes and unsorted files.
 */
#include "tasks/run_merge.h"

#include <algorithm>
#include <memory>
#include <queue>

#include "computation/run_error.h"
#include "matrix/allocation.h"
#include "tasks/run_file.h"
#include "tasks/support_order.h"

namespace {

[[noreturn]] void not_a_split(const std::string& what, const std::string& path) {
    throw Run_Error(Failure::system, "\nThe run files do not split the modes: " + what + " " +
                                         path + "\nProgramm prematurely finished.\n");
}

template <typename W>
Wide_Mat merged(std::vector<std::unique_ptr<Run_File_Reader> >& readers,
                const std::vector<std::string>& paths, unsigned columns) {
    std::uint64_t total = 0;
    for (const auto& reader : readers) total += reader->rows();
    // total is the sum of the header row counts, so the result is allocated once and every row
    // index stays inside it.
    Owned_Basic_Mat<W> result(
        new_result_mat<W>(static_cast<int>(total), static_cast<int>(columns), "merged modes"));
    const unsigned words = support_words(columns);
    // The heap holds the readers whose current row is not yet taken, the smallest support on top.
    const auto later = [&](std::size_t a, std::size_t b) {
        return pattern_words_less(readers[b]->support(), readers[a]->support(), words);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (readers[i]->next()) heap.push(i);
    }
    std::vector<unsigned> last(words, 0);
    std::uint64_t row = 0;
    while (!heap.empty()) {
        const std::size_t i = heap.top();
        heap.pop();
        const unsigned* support = readers[i]->support();
        // Equal supports mean one mode in two files. A smaller support can only come from a file
        // that stepped backwards, because the heap always yields the smallest current row.
        if (row > 0 && !pattern_words_less(last.data(), support, words)) {
            not_a_split(std::equal(last.begin(), last.end(), support)
                            ? "a mode is in two files, one of them"
                            : "rows out of order in",
                        paths[i]);
        }
        std::copy(support, support + words, last.begin());
        readers[i]->decode(result->head[row++]);
        // A reader goes back into the heap only while it has rows, so the loop ends after the last
        // row of every file.
        if (readers[i]->next()) heap.push(i);
    }
    return narrowest(std::move(result));
}

}  // namespace

Wide_Mat merge_run_files(const std::vector<std::string>& paths, unsigned columns) {
    std::vector<std::unique_ptr<Run_File_Reader> > readers;
    std::size_t width = 0;
    for (const std::string& path : paths) {
        readers.push_back(std::make_unique<Run_File_Reader>(path));
        if (readers.back()->columns() != columns) not_a_split("other columns in", path);
        width = std::max(width, readers.back()->width());
    }
    return std::visit(
        [&](auto w) {
            using W = typename decltype(w)::type;
            return merged<W>(readers, paths, columns);
        },
        width_at(width));
}
