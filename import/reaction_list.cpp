/*
 * Builds the table that the list action prints. There is one row per model reaction, with its id,
 * name, bounds, the direction that direction_of gives it, an exchange mark, and objective or
 * biomass marks. Each column is as wide as its widest cell. Bounds are padded on the left and the
 * other cells on the right, and trailing blanks are cut from each line.
 */
#include "import/reaction_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "import/conversion.h"
#include "import/naming.h"

namespace {

// The shortest decimal text that reads back as the same value ("inf" and "-inf" included),
// without an exponent for a whole number of up to 17 digits.
std::string bound_text(double value) {
    char text[32];
    const double magnitude = std::fabs(value);
    // Precision starts at the number of integer digits, so 1500 starts at 4 and gives "1500"
    // rather than "2e+03". Infinities and values below 1 start at 1; "%.1g" already prints "inf".
    const int digits = std::isfinite(magnitude) && magnitude >= 1.0
                           ? std::min(17, static_cast<int>(std::log10(magnitude)) + 1)
                           : 1;
    for (int precision = digits; precision <= 17; ++precision) {
        snprintf(text, sizeof text, "%.*g", precision, value);
        // The first precision whose text reads back as the value ends the loop.
        if (strtod(text, nullptr) == value) break;
    }
    return text;
}

const char* direction_text(direction way) {
    switch (way) {
        case direction::forward:
            return "forward";
        case direction::backward:
            return "backward";
        case direction::blocked:
            return "blocked";
        case direction::reversible:
            break;
    }
    return "reversible";
}

// Matches a substring in any letter case, not a whole word: "Biomass_core" and "overgrowth" both
// count.
bool contains_word(const std::string& text, const char* word) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find(word) != std::string::npos;
}

bool is_biomass_like(const model_reaction& reaction) {
    for (const std::string* text : {&reaction.id, &reaction.name})
        if (contains_word(*text, "biomass") || contains_word(*text, "growth")) return true;
    return false;
}

}  // namespace

std::string reaction_table(const metabolic_model& model) {
    enum { lower_column = 2, upper_column = 3, columns = 7 };
    std::vector<std::vector<std::string>> rows = {
        {"reaction", "name", "lower", "upper", "direction", "exchange", "marks"}};
    for (const model_reaction& reaction : model.reactions) {
        std::string marks;
        if (reaction.objective) marks = "objective";
        if (is_biomass_like(reaction)) marks += marks.empty() ? "biomass" : ", biomass";
        rows.push_back({header_safe(reaction.id), header_safe(reaction.name),
                        reaction.bounds ? bound_text(reaction.bounds->lower) : "-",
                        reaction.bounds ? bound_text(reaction.bounds->upper) : "-",
                        direction_text(direction_of(reaction)),
                        is_exchange(reaction) ? "exchange" : "", marks});
    }
    std::size_t width[columns] = {};
    for (const auto& row : rows)
        for (int c = 0; c < columns; ++c) width[c] = std::max(width[c], row[c].size());

    std::string table;
    for (const auto& row : rows) {
        std::string line;
        for (int c = 0; c < columns; ++c) {
            // Widths are maxima over all rows, so the padding is never negative.
            const std::string padding(width[c] - row[c].size(), ' ');
            // Bounds are numbers, aligned on the right.
            const bool numeric = c == lower_column || c == upper_column;
            if (c > 0) line += "  ";
            line += numeric ? padding + row[c] : row[c] + padding;
        }
        // Trailing blanks come from padding the last columns, mostly the often empty exchange and
        // marks columns.
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + '\n';
    }
    return table;
}
