#include "statistics/participation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "matrix/overflow.h"
#include "matrix/owned_records.h"
#include "statistics/regression.h"

namespace {

// Metabolite indices, most reactions first; equal counts keep row order, so metabolites in
// no reaction come last in row order.
std::vector<int> listing_order(const std::vector<int>& participation) {
    std::vector<int> order(participation.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return participation[a] > participation[b]; });
    return order;
}

// Writes the kind of every node among the first `count` data nodes that bears the name.
void write_kind(FILE* report, const enc* metabolite_list, int count, const char* name) {
    const enc* node = metabolite_list->next;
    for (int m = 0; m < count && !is_tail(node); ++m, node = node->next) {
        if (node->name != name) continue;
        if (node->flag != 0)
            fprintf(report, "external ");
        else
            fprintf(report, "int      ");
    }
}

}  // namespace

int save_frequency_of_metabolites_in_output(FILE* report, const enc* metabolite_list,
                                            const std::vector<const char*>& metabolites,
                                            const std::vector<int>& participation) {
    const int count = static_cast<int>(participation.size());
    int max = 0;
    for (int i = 0; i < count; ++i) max = std::max(max, participation[i]);
    const Owned_Array<int> histogram =
        zero_filled<int>(static_cast<std::size_t>(max) + 1, "edges_nodes not allocated.");

    fprintf(report, "\n");
    std::int64_t total = 0;
    for (int i : listing_order(participation)) {
        ++histogram[participation[i]];
        fprintf(report, "%3d ", participation[i]);
        write_kind(report, metabolite_list, count, metabolites[i]);
        fprintf(report, "%s\n", metabolites[i]);
        total += participation[i];
    }
    // The total counts the non-zero entries of the stoichiometric matrix.
    fprintf(report, "%3d metabolites, %3d is the summarized frequency\n", count,
            fit_int(total, "summarized frequency of metabolites"));

    save_frequency_of_edges_and_nodes(report, histogram.get(), max);
    return 0;
}
