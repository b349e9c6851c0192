#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/tableau_stages.h"
#include "matrix/flags.h"
#include "matrix/kernel.h"
#include "matrix/owned_records.h"
#include "matrix/records.h"
#include "matrix/reduction.h"
#include "matrix/subset.h"
#include "tableau/kernel_tableau.h"
#include "tableau/worker_pool.h"
#include "tests/support/exact_elimination.h"

// Runs the program's elementary-mode pipeline (kernel, enzyme subsets, reduced system, convex
// basis, elementary modes, expansion to reactions) on many random small networks and compares the
// modes with an independent enumeration over supports: a support carries an elementary mode
// exactly when the internal stoichiometric matrix restricted to its columns has a one-dimensional
// nullspace whose generator is non-zero on every column of the support and can be signed to run
// every irreversible reaction forwards.
namespace {

using Vector = Exact_Vector;
using Matrix = Exact_Matrix;

struct Network {
    Matrix nint;           // internal metabolites x reactions
    std::vector<int> rev;  // per reaction: 1 irreversible, 0 reversible
};

// Divides by the common factor; a mode using only reversible reactions is signed so that its
// first non-zero entry is positive, every other mode keeps its sign.
Vector canonical(Vector v, const std::vector<int>& rev) {
    const std::int64_t g = common_factor(v);
    bool free_sign = true;
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k] != 0 && rev[k] != 0) free_sign = false;
    if (g == 0) return v;
    const auto first = std::find_if(v.begin(), v.end(), [](std::int64_t x) { return x != 0; });
    const std::int64_t sign = free_sign && *first < 0 ? -1 : 1;
    for (auto& x : v) x = sign * x / g;
    return v;
}

// The columns `support` of m.
Matrix restricted(const Matrix& m, const std::vector<std::size_t>& support) {
    Matrix r(m.size(), Vector(support.size()));
    for (std::size_t i = 0; i < m.size(); ++i) {
        for (std::size_t j = 0; j < support.size(); ++j) r[i][j] = m[i][support[j]];
    }
    return r;
}

std::vector<std::size_t> support_of(const Vector& v) {
    std::vector<std::size_t> s;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (v[k] != 0) s.push_back(k);
    }
    return s;
}

// The generator of the nullspace of m restricted to `support` over all reactions, or an empty
// vector when that nullspace is not one-dimensional. The generator's entries are the signed
// maximal minors of independent rows of the restriction (Cramer's rule).
Vector one_dimensional_nullspace(const Matrix& m, const std::vector<std::size_t>& support,
                                 std::size_t reactions) {
    const Matrix a = restricted(m, support);
    std::vector<std::size_t> independent;
    if (exact_rank(a, &independent) + 1 != support.size()) return {};
    Vector v(reactions, 0);
    for (std::size_t j = 0; j < support.size(); ++j) {
        Matrix minor;
        for (std::size_t i : independent) {
            Vector row;
            for (std::size_t k = 0; k < support.size(); ++k) {
                if (k != j) row.push_back(a[i][k]);
            }
            minor.push_back(row);
        }
        v[support[j]] = (j % 2 == 0 ? 1 : -1) * exact_determinant(minor);
    }
    return v;
}

// Every elementary mode of the network, canonical, sorted. A support of more columns than the
// rank of the matrix plus one has a nullspace of more than one dimension and is skipped.
Matrix enumerate_modes(const Network& net) {
    const std::size_t n = net.rev.size();
    const std::size_t largest = exact_rank(net.nint) + 1;
    Matrix modes;
    for (std::uint32_t mask = 1; mask < (1u << n); ++mask) {
        if (static_cast<std::size_t>(__builtin_popcount(mask)) > largest) continue;
        std::vector<std::size_t> support;
        for (std::size_t k = 0; k < n; ++k) {
            if (mask & (1u << k)) support.push_back(k);
        }
        Vector v = one_dimensional_nullspace(net.nint, support, n);
        if (v.empty() || support_of(v) != support) continue;
        bool forwards = true, backwards = true;
        for (std::size_t k : support) {
            if (net.rev[k] == 0) continue;
            forwards = forwards && v[k] > 0;
            backwards = backwards && v[k] < 0;
        }
        if (!forwards && !backwards) continue;
        if (!forwards) {
            for (auto& x : v) x = -x;
        }
        modes.push_back(canonical(v, net.rev));
    }
    std::sort(modes.begin(), modes.end());
    return modes;
}

// A random network of `fewest` to `most` reactions and 2 to `most_metabolites` internal
// metabolites, each reaction irreversible with the given percentage.
Network random_network(std::mt19937& random, int fewest = 2, int most = 12,
                       int most_metabolites = 6, int irreversible_percent = 55) {
    std::uniform_int_distribution<int> reactions(fewest, most), metabolites(2, most_metabolites),
        percent(0, 99);
    std::uniform_int_distribution<int> coefficient(-2, 2);
    Network net;
    const int n = reactions(random), m = metabolites(random);
    const int density = 25 + percent(random) % 35;
    net.nint.assign(m, Vector(n, 0));
    for (int k = 0; k < n; ++k) {
        net.rev.push_back(percent(random) < irreversible_percent ? 1 : 0);
        if (percent(random) < 8) continue;  // a reaction touching no internal metabolite
        for (int i = 0; i < m; ++i) {
            if (percent(random) < density) net.nint[i][k] = coefficient(random);
        }
    }
    return net;
}

// Standard output goes into a temporary file while the object lives; the program's console text
// is read back when it is released.
class Captured_Stdout {
   public:
    Captured_Stdout() : file_(std::tmpfile()) {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
    }
    ~Captured_Stdout() { release(); }
    Captured_Stdout(const Captured_Stdout&) = delete;
    Captured_Stdout& operator=(const Captured_Stdout&) = delete;

    std::string release() {
        if (saved_ < 0) return {};
        std::cout.flush();
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
        std::string text;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
            text.append(buffer, got);
        }
        std::fclose(file_);
        return text;
    }

   private:
    std::FILE* file_;
    int saved_ = -1;
};

bool all_zero(const Rows& rows) {
    return std::all_of(rows.begin(), rows.end(), [](const std::vector<int>& row) {
        return std::all_of(row.begin(), row.end(), [](int x) { return x == 0; });
    });
}

// The program's modes over the reactions (EM x S), in slot order of the sorted mode matrix, with
// the console text of the tableau stages, which run as in the program: with 32-bit coefficients
// first, and wider ones where those overflow.
struct Program_Modes {
    Matrix modes;
    std::string console;
};

Program_Modes program_modes(const Network& net) {
    const int m = static_cast<int>(net.nint.size());
    const int n = static_cast<int>(net.rev.size());
    Owned_Mat nint(new_mat(m, n, "nint", "nint head", "nint row"));
    for (int i = 0; i < m; ++i) std::copy(net.nint[i].begin(), net.nint[i].end(), nint->head[i]);
    Owned_Vector rev(new_vector(n, "rev", "rev head"));
    std::copy(net.rev.begin(), net.rev.end(), rev->head);

    Program_Modes result;
    Captured_Stdout captured;
    const Wide_Mat k = kernel(nint.get());
    int* flags = nullptr;
    Wide_Mat s = subset(k, rev.get(), &flags);
    const Owned_Array<int> contradiction_flags(flags);
    Owned_Vector srev(s.visit([&](const auto* r) { return subrev(r, rev.get()); }));
    cancel_contradictory_subsets(s, srev.get(), contradiction_flags.get());
    if (s.rows() == 0 || all_zero(rows_of(s))) {
        result.console = captured.release();
        return result;
    }
    const Reduced_System reduced = reduced_system(nint.get(), s);
    const Computation computation(thread_count(), &std::cout);
    Reduced_Basis basis = reduced_convex_basis(reduced.R, srev.get(), computation);
    if (basis.vectors.rows() == 0) {
        result.console = captured.release();
        return result;
    }
    const Wide_Mat emx = expanded_elementary_modes(basis.tableau, s, computation);
    result.modes = widened(rows_of(emx));
    result.console = captured.release();
    return result;
}

// The numbers of the summary block of the elementary-mode run in a console text.
struct Run_Summary {
    std::int64_t tests_saved = 0, deleted = 0, ignored = 0, found = -1;
};

Run_Summary summary_of(const std::string& console) {
    static const std::regex saved("^[0-9]+ rows accepted, ([0-9]+) S-tests saved$");
    static const std::regex deleted("^([0-9]+) rows deleted by condition seven$");
    static const std::regex ignored("^([0-9]+) combinations ignored by concial dependence;$");
    static const std::regex found("^Found ([0-9]+) elementary modes$");
    Run_Summary s;
    std::istringstream in(console);
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, match, saved)) s.tests_saved = std::stoll(match[1]);
        if (std::regex_match(line, match, deleted)) s.deleted = std::stoll(match[1]);
        if (std::regex_match(line, match, ignored)) s.ignored = std::stoll(match[1]);
        if (std::regex_match(line, match, found)) s.found = std::stoll(match[1]);
    }
    return s;
}

std::string describe(const Network& net) {
    std::ostringstream out;
    out << "rev:";
    for (int f : net.rev) out << ' ' << f;
    for (const auto& row : net.nint) {
        out << "\n ";
        for (auto x : row) out << ' ' << x;
    }
    return out.str();
}

// A program mode is a non-zero steady state that runs every irreversible reaction forwards.
void check_steady_state(const Network& net, const Vector& mode) {
    ASSERT_FALSE(support_of(mode).empty()) << "zero mode";
    for (const auto& row : net.nint) {
        std::int64_t sum = 0;
        for (std::size_t k = 0; k < mode.size(); ++k) sum += row[k] * mode[k];
        EXPECT_EQ(sum, 0) << "not a steady state";
    }
    for (std::size_t k = 0; k < mode.size(); ++k) {
        if (net.rev[k] != 0) {
            EXPECT_GE(mode[k], 0) << "irreversible reaction " << k << " reversed";
        }
    }
}

// The checks of one program mode: steady state, irreversibility, support-minimality.
void check_mode(const Network& net, const Vector& mode) {
    check_steady_state(net, mode);
    EXPECT_EQ(exact_rank(restricted(net.nint, support_of(mode)), nullptr) + 1,
              support_of(mode).size())
        << "support not minimal";
}

// Runs the program on one network and compares its modes with the enumeration; adds the
// numbers of its summary block to `totals` and, where asked, its console text to `console`.
// Returns the enumerated modes.
Matrix check_network(const Network& net, Run_Summary& totals, std::string* console = nullptr) {
    const Matrix expected = enumerate_modes(net);
    const Program_Modes program = program_modes(net);
    if (console != nullptr) *console = program.console;
    Matrix found;
    for (const Vector& mode : program.modes) {
        check_mode(net, mode);
        found.push_back(canonical(mode, net.rev));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    if (!program.modes.empty()) {
        const Run_Summary s = summary_of(program.console);
        EXPECT_EQ(s.found, static_cast<std::int64_t>(program.modes.size()));
        totals.tests_saved += s.tests_saved;
        totals.deleted += s.deleted;
        totals.ignored += s.ignored;
    }
    return expected;
}

bool has_reversible_mode(const Network& net, const Matrix& modes) {
    for (const Vector& mode : modes) {
        bool reversible = true;
        for (std::size_t k : support_of(mode)) reversible = reversible && net.rev[k] == 0;
        if (reversible) return true;
    }
    return false;
}

TEST(ElementaryModesProperty, RandomNetworksGiveExactlyTheElementaryModes) {
    std::mt19937 random(20240611);
    Run_Summary totals;
    int with_modes = 0, with_reversible_mode = 0;
    for (int index = 0; index < 300; ++index) {
        const Network net = random_network(random);
        SCOPED_TRACE("network " + std::to_string(index) + "\n" + describe(net));
        const Matrix modes = check_network(net, totals);
        if (!modes.empty()) ++with_modes;
        if (has_reversible_mode(net, modes)) ++with_reversible_mode;
        if (HasFatalFailure()) return;
    }
    // The networks must have exercised the refusals of pairs and candidates.
    EXPECT_GT(with_modes, 150);
    EXPECT_GT(with_reversible_mode, 20);
    EXPECT_GT(totals.tests_saved, 0);
    EXPECT_GT(totals.ignored, 0);
}

// The console text with the processor times taken out.
std::string without_times(const std::string& console) {
    static const std::regex time_line("Time used for calculations so far: [^\n]*");
    return std::regex_replace(console, time_line, "Time used for calculations so far:");
}

// Runs `net` with two and three threads and each batch size of `batches`: the modes and every
// console line must be those of the one-thread run `one`. Leaves the default batch size set.
void expect_batches_change_nothing(const Network& net, const Program_Modes& one,
                                   std::initializer_list<std::size_t> batches) {
    for (const std::size_t batch : batches) {
        for (const unsigned threads : {2u, 3u}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, batch " << batch);
            set_thread_count(threads);
            set_batch_size(batch);
            const Program_Modes other = program_modes(net);
            EXPECT_EQ(other.modes, one.modes);
            EXPECT_EQ(without_times(other.console), without_times(one.console));
        }
    }
    set_batch_size(default_batch_size);
}

// Condition seven deletes rows only in larger networks with many modes; this one (15 reactions,
// 217 modes) came out of a random search and deletes one row. With several threads and batches
// of a few candidates, the deletion is decided with the buckets found by the batch's test: the
// modes and every console line must be those of one thread.
TEST(ElementaryModesProperty, NetworkWhereConditionSevenDeletesARow) {
    Network net;
    net.rev = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    net.nint = {{0, 0, 0, 0, 0, 0, 0, 2, 2, 0, -1, 1, 0, 0, 0},
                {-1, 0, 0, 0, 0, -2, 0, -2, -1, 0, 0, 0, -2, 0, 0},
                {-2, 0, 0, 0, -1, 0, 1, 0, 1, 0, 2, 0, -2, 0, 0},
                {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, -1},
                {0, 2, 0, 0, -2, 1, 1, 1, 1, 0, -2, 2, 1, 0, 0},
                {0, 0, 0, 0, 1, 0, 2, 2, 0, -2, -2, 2, 0, 0, 0}};
    Run_Summary totals;
    set_thread_count(1);
    EXPECT_EQ(check_network(net, totals).size(), 217u);
    EXPECT_GT(totals.deleted, 0);
    const Program_Modes one = program_modes(net);
    expect_batches_change_nothing(net, one, {1, 3});
    set_thread_count(0);
}

}  // namespace

namespace {

// The non-negative conservation relations as the program computes them: the convex basis of the
// tableau over the transposed internal matrix with every column irreversible, canonical, sorted.
Matrix program_conservation_relations(const Network& net) {
    const int m = static_cast<int>(net.nint.size());
    const int n = static_cast<int>(net.rev.size());
    Owned_Mat nint_t(new_mat(n, m, "nint_t", "nint_t head", "nint_t row"));
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < n; ++k) nint_t->head[k][i] = static_cast<int>(net.nint[i][k]);
    Owned_Vector ones(new_vector(m, "ones", "ones head"));
    std::fill(ones->head, ones->head + m, 1);

    Captured_Stdout captured;
    Kestrane_Tableau<int, Int_Combination<int> > tableau(nint_t.get(), ones.get(), nullptr);
    Kestrane_Iteration iteration(tableau);
    tableau.convex_basis(iteration, false);
    const Wide_Mat relations = tableau.make_mat();
    captured.release();

    Matrix result;
    const std::vector<int> all_irreversible(m, 1);
    for (const Vector& y : widened(rows_of(relations)))
        result.push_back(canonical(y, all_irreversible));
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace

// Biomass reactions scaled to whole numbers put coefficients such as 40680 or 598100 into one
// column. The tableau rows then outgrow 32 bits, the stages are computed again with wider
// integers, and the modes must still be exactly those of the enumeration. One large column keeps
// the enumeration's minors, the kernel and the modes themselves within range, as in the
// published biomass networks.
TEST(ElementaryModesProperty, LargeCoefficientsAreComputedExactlyWithWiderIntegers) {
    std::mt19937 random(20261210);
    std::uniform_int_distribution<std::int64_t> large(10000, 600000);
    int escalated = 0, with_modes = 0;
    for (int index = 0; index < 400; ++index) {
        Network net = random_network(random);
        const std::size_t k = random() % net.rev.size();
        for (auto& row : net.nint)
            row[k] = row[k] < 0 ? -large(random) : row[k] > 0 ? large(random) : 0;
        SCOPED_TRACE("network " + std::to_string(index) + "\n" + describe(net));
        Run_Summary totals;
        std::string console;
        if (!check_network(net, totals, &console).empty()) ++with_modes;
        if (console.find("Integer overflow in") != std::string::npos) ++escalated;
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(with_modes, 200);
    EXPECT_GE(escalated, 10);
}

// How a run is set up: its threads, its candidate budget and its batch size.
struct Setting {
    unsigned threads;
    std::size_t budget;
    std::size_t batch;
};

// Runs `net` with each setting: the modes and every console line must be those of the run `one`.
// Leaves the defaults set.
void expect_settings_change_nothing(const Network& net, const Program_Modes& one,
                                    std::initializer_list<Setting> settings) {
    for (const Setting& setting : settings) {
        SCOPED_TRACE(testing::Message() << setting.threads << " threads, budget " << setting.budget
                                        << ", batch " << setting.batch);
        set_thread_count(setting.threads);
        set_candidate_budget(setting.budget);
        set_batch_size(setting.batch);
        const Program_Modes other = program_modes(net);
        EXPECT_EQ(other.modes, one.modes);
        EXPECT_EQ(without_times(other.console), without_times(one.console));
    }
    set_candidate_budget(default_candidate_budget);
    set_batch_size(default_batch_size);
    set_thread_count(0);
}

// The mode iteration shares candidate generation, sorting and testing out over the threads once
// a class or a list is large; networks of 18 to 24 mostly reversible reactions make such lists.
// A candidate budget far below what the column steps need makes every large step generate its
// pairs in rounds and sort its large lists without keying them whole. Whatever the thread count,
// the budget and the batch size, the modes and every console line must be those of one thread
// and the default budget. The first network of this seed has 818 modes (the next ones have 167,131
// and 13,021 and take too long in the sanitizer build; the whole-network tests of the optimised
// build run larger networks with 1 and 3 threads).
TEST(ElementaryModesProperty, ThreadCountAndCandidateBudgetChangeNeitherModesNorConsole) {
    std::mt19937 random(7031);
    const Network net = random_network(random, 18, 24, 9, 20);
    SCOPED_TRACE(describe(net));
    set_thread_count(1);
    const Program_Modes one = program_modes(net);
    EXPECT_EQ(one.modes.size(), 818u);
    // Batches of a few candidates make every list of a step go through many batches, each
    // tested while rows are made and deleted by the one before it.
    expect_settings_change_nothing(net, one,
                                   {{3, default_candidate_budget, default_batch_size},
                                    {1, 100, 3},
                                    {3, 100, default_batch_size},
                                    {2, default_candidate_budget, 1},
                                    {3, default_candidate_budget, 5},
                                    {2, 100, 64}});
}

// With several threads a batch of candidates is tested against the rows as they stood before the
// batch before it, while that one makes and deletes rows. Batches of one to a few candidates put
// most candidates of every list through that lag; on networks of 14 to 20 reactions whose modes
// come through lists of a few thousand candidates (the larger ones are left out: they take too
// long in the sanitizer build), the modes and every console line must be those of one thread.
TEST(ElementaryModesProperty, BatchesTestedAheadOfTheirDecisionChangeNothing) {
    std::mt19937 random(7031);
    int compared = 0;
    for (int index = 0; index < 32; ++index) {
        const Network net = random_network(random, 14, 20, 9, 20);
        set_thread_count(1);
        const Program_Modes one = program_modes(net);
        if (one.modes.size() < 500 || one.modes.size() > 3000) continue;
        ++compared;
        SCOPED_TRACE(testing::Message() << "network " << index);
        expect_batches_change_nothing(net, one, {1, 2, 7});
    }
    set_thread_count(0);
    EXPECT_GE(compared, 5);
}

// Where every reaction is irreversible the cone is pointed and its convex basis already is the
// set of modes. The convex-basis iteration finds it with the candidate machinery of the mode
// iteration: candidates generated by common zero columns in blocks of a 32nd of the candidate
// budget and in rounds within it, tested against a pattern tree by the threads once a list holds
// a thousand. With a budget of 100 pairs every large step goes through many blocks and rounds.
TEST(ElementaryModesProperty, PointedNetworksMatchTheEnumerationInBlocksAndThreads) {
    std::mt19937 random(20261212);
    set_thread_count(3);
    set_candidate_budget(100);
    Run_Summary totals;
    int with_modes = 0;
    for (int index = 0; index < 40; ++index) {
        const Network net = random_network(random, 10, 15, 6, 100);
        SCOPED_TRACE("network " + std::to_string(index) + "\n" + describe(net));
        with_modes += !check_network(net, totals).empty();
        if (HasFatalFailure()) break;
    }
    set_candidate_budget(default_candidate_budget);
    set_thread_count(0);
    EXPECT_GT(with_modes, 20);
}

// The same for pointed networks of 18 to 24 reactions, too large for the enumeration, whose last
// steps give lists of several thousand candidates: the modes and every console line are those of
// one thread and the default budget, whatever the threads and the budget.
TEST(ElementaryModesProperty, PointedNetworksGiveTheSameModesWhateverTheThreadsAndBudget) {
    std::mt19937 random(4021);
    int compared = 0;
    for (int index = 0; index < 40 && compared < 2; ++index) {
        const Network net = random_network(random, 22, 28, 8, 100);
        set_thread_count(1);
        const Program_Modes one = program_modes(net);
        if (one.modes.size() < 1500) continue;
        ++compared;
        SCOPED_TRACE(testing::Message()
                     << "network " << index << ", " << one.modes.size() << " modes\n"
                     << describe(net));
        for (const Vector& mode : one.modes) check_mode(net, mode);
        expect_settings_change_nothing(net, one,
                                       {{3, 100, default_batch_size},
                                        {2, default_candidate_budget, default_batch_size},
                                        {3, std::size_t(1) << 16, default_batch_size},
                                        {1, 1000, default_batch_size}});
    }
    set_thread_count(0);
    EXPECT_EQ(compared, 2);
}

// Every non-negative conservation relation y satisfies y Nint = 0 with y >= 0, and the relations
// are exactly the extreme rays of that cone: the elementary modes of the transposed matrix with
// every metabolite irreversible, found by the enumeration over supports.
TEST(ConservationRelationsProperty, RandomNetworksGiveExactlyTheExtremeRelations) {
    std::mt19937 random(20261210);
    int with_relations = 0;
    for (int index = 0; index < 300; ++index) {
        const Network net = random_network(random);
        SCOPED_TRACE("network " + std::to_string(index) + "\n" + describe(net));
        const Matrix relations = program_conservation_relations(net);
        for (const Vector& y : relations) {
            for (std::size_t k = 0; k < net.rev.size(); ++k) {
                std::int64_t sum = 0;
                for (std::size_t i = 0; i < y.size(); ++i) sum += y[i] * net.nint[i][k];
                ASSERT_EQ(sum, 0) << "relation is not conserved by reaction " << k;
            }
            for (std::int64_t x : y) ASSERT_GE(x, 0);
        }
        Network transposed{Matrix(net.rev.size(), Vector(net.nint.size(), 0)),
                           std::vector<int>(net.nint.size(), 1)};
        for (std::size_t i = 0; i < net.nint.size(); ++i)
            for (std::size_t k = 0; k < net.rev.size(); ++k) transposed.nint[k][i] = net.nint[i][k];
        ASSERT_EQ(relations, enumerate_modes(transposed));
        with_relations += !relations.empty();
    }
    EXPECT_GT(with_relations, 30);
}
