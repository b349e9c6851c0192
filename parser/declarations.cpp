/*
 * Checks the parsed declarations against what the equations can fill, appending warnings through
 * append_formatted. Repeated names are found for each kind, with one set shared across that kind's
 * two sections. Then each reaction's column is worked out to see whether an equation reached it.
 */
#include "parser/declarations.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "computation/message.h"

namespace {

struct section {
    // A reference to the caller's list, which lives only for the one warn_about_repeats call.
    const std::vector<std::string>& names;
    const char* key;
};

// Warns about every name met before, in this section or an earlier one of the same kind.
template <typename Warn>
void warn_about_repeats(std::initializer_list<section> sections, Warn warn) {
    // The views point into the callers' strings, which outlive the call. Because the set spans
    // both sections, a name under -ENZREV and then under -ENZIRREV is warned about with the later
    // key.
    std::unordered_set<std::string_view> seen;
    for (const section& s : sections)
        for (const std::string& name : s.names)
            if (!seen.insert(name).second) warn(name, s.key);
}

}  // namespace

void warn_about_declarations(const std::vector<std::string>& reversible_reactions,
                             const std::vector<std::string>& irreversible_reactions,
                             const std::vector<std::string>& internal_metabolites,
                             const std::vector<std::string>& external_metabolites,
                             const std::vector<bool>& reactions_with_equation,
                             std::string& messages) {
    warn_about_repeats({{reversible_reactions, "-ENZREV"}, {irreversible_reactions, "-ENZIRREV"}},
                       [&](const std::string& name, const char* key) {
                           append_formatted(
                               messages,
                               "Warning: reaction %s is declared again under %s; its equation "
                               "fills one column only, the other stays zero.\n",
                               name.c_str(), key);
                       });
    warn_about_repeats({{internal_metabolites, "-METINT"}, {external_metabolites, "-METEXT"}},
                       [&](const std::string& name, const char* key) {
                           append_formatted(
                               messages,
                               "Warning: metabolite %s is declared again under %s; its "
                               "coefficients fill one row only, the other stays zero.\n",
                               name.c_str(), key);
                       });

    // The column an equation fills: the first irreversible declaration, else the first
    // reversible one.
    std::unordered_map<std::string_view, std::size_t> column;
    for (std::size_t j = 0; j < irreversible_reactions.size(); ++j)
        column.emplace(irreversible_reactions[j], j);
    for (std::size_t j = 0; j < reversible_reactions.size(); ++j)
        column.emplace(reversible_reactions[j], irreversible_reactions.size() + j);
    std::unordered_set<std::string_view> reported;
    for (const auto* list : {&reversible_reactions, &irreversible_reactions})
        for (const std::string& name : *list)
            if (!reactions_with_equation[column.at(name)] && reported.insert(name).second)
                append_formatted(messages,
                                 "Warning: reaction %s has no equation; its column stays zero.\n",
                                 name.c_str());
}
