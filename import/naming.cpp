/*
 * Turns model ids into names the network file can hold. SBML ids have their "__NN__" escapes
 * decoded and their prefix removed. Bytes that are not printable ASCII are replaced, and section
 * keys are broken so that no name or header text can start a section. closest_ids ranks ids by
 * edit distance, letter case aside, for suggestions. unique_names hands out distinct names and
 * keeps numbered variants free for later elements that bear them.
 */
#include "import/naming.h"

#include <algorithm>
#include <utility>

#include "parser/reaction_equations.h"

namespace {

// The keys that end a name list, and the one that ends the header.
const char* const section_keys[] = {"-ENZREV", "-ENZIRREV", "-METINT", "-METEXT", "-CAT"};

// Each pass turns the '-' of the first occurrence of each key into '_'. Passes repeat until one
// finds nothing, so "-CAT-CAT" becomes "_CAT_CAT". Each change removes a '-', so the loop ends.
void break_section_keys(std::string& text) {
    for (bool changed = true; changed;) {
        changed = false;
        for (const char* key : section_keys) {
            const std::size_t at = text.find(key);
            if (at == std::string::npos) continue;
            text[at] = '_';
            changed = true;
        }
    }
}

bool is_utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Writes a code below 0x110000 as 1 to 4 bytes. For example, 45 gives "-" and 233 gives the bytes
// 0xC3 0xA9.
void append_utf8(std::string& text, unsigned long code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Only ASCII letters are lowered; other bytes stay, so non-ASCII letters still count as different
// by case.
std::string lower_case(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Levenshtein distance: insertions, deletions and substitutions of one byte each.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    // One row of the table: after step i, row[j] is the distance from a's first i bytes to b's
    // first j. diagonal holds the previous row's value at j-1. For example, "cat" against "cut"
    // gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string decoded_sbml_id(const std::string& id) {
    std::string decoded;
    std::size_t i = 0;
    while (i < id.size()) {
        // "__", digits, "__"; the first "__" that starts one is the one decoded.
        if (id.compare(i, 2, "__") == 0) {
            const std::size_t digits = i + 2;
            const std::size_t end = id.find_first_not_of("0123456789", digits);
            // The digits must be followed by "__". A "__45" at the end, or "____" with no digits,
            // is copied as it stands.
            if (end != std::string::npos && end > digits && id.compare(end, 2, "__") == 0) {
                const std::string number = id.substr(digits, end - digits);
                const std::size_t significant = number.find_first_not_of('0');
                // Leading zeros do not count, so "__0045__" decodes as 45. More than 7 significant
                // digits is already beyond Unicode and never reaches stoul, whose range it could
                // exceed.
                const std::size_t length =
                    significant == std::string::npos ? 0 : number.size() - significant;
                const unsigned long code = length > 7 ? 0x110000 : std::stoul(number);
                // A code at or above 0x110000 is left alone. Its first '_' is copied and scanning
                // resumes one byte later.
                if (code < 0x110000) {
                    append_utf8(decoded, code);
                    i = end + 2;
                    continue;
                }
            }
        }
        decoded += id[i++];
    }
    return decoded;
}

std::vector<std::string> closest_ids(const std::string& name, const std::vector<std::string>& ids,
                                     const std::string& prefix) {
    const std::string wanted = lower_case(name);
    // The limit is 3, but at most one less than the name's length: a two-letter name allows
    // distance 1, and an empty name allows only 0.
    const std::size_t limit = std::min<std::size_t>(3, wanted.empty() ? 0 : wanted.size() - 1);
    std::vector<std::pair<std::size_t, std::size_t>> near;  // distance, position
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::size_t distance = edit_distance(wanted, lower_case(ids[i]));
        // With a prefix, an id is also measured without it, and the smaller distance counts; "glc"
        // against "M_glc" is 0.
        if (!prefix.empty() && ids[i].compare(0, prefix.size(), prefix) == 0)
            distance =
                std::min(distance, edit_distance(wanted, lower_case(ids[i].substr(prefix.size()))));
        if (distance <= limit) near.emplace_back(distance, i);
    }
    // Every entry is within the limit, so this ends at the true minimum. Only the first three ids
    // in model order at that distance are kept.
    std::size_t smallest = limit;
    for (const auto& entry : near) smallest = std::min(smallest, entry.first);
    std::vector<std::string> closest;
    for (const auto& [distance, position] : near)
        if (distance == smallest && closest.size() < 3) closest.push_back(ids[position]);
    return closest;
}

std::string network_name(const std::string& id, const std::string& prefix) {
    // Escapes are decoded only for SBML ids. The prefix is removed only when something remains, so
    // an id that is just "R_" keeps it.
    std::string name = prefix.empty() ? id : decoded_sbml_id(id);
    if (!prefix.empty() && name.size() > prefix.size() &&
        name.compare(0, prefix.size(), prefix) == 0)
        name.erase(0, prefix.size());
    std::string printable;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // One "_" for a whole UTF-8 character.
        if (is_utf8_continuation(c) && i > 0 && static_cast<unsigned char>(name[i - 1]) >= 0x80)
            continue;
        printable += c > ' ' && c < 0x7F ? name[i] : '_';
    }
    // An empty id still yields a name.
    if (printable.empty()) printable.push_back('_');
    break_section_keys(printable);
    // A token that reads as a number other than zero is a coefficient for the equation reader
    // ("nan" included); "+", "=" and "." are operators and ":" follows the reaction name.
    if (check_number(printable) != 0.0 || printable == "+" || printable == "=" ||
        printable == "." || printable == ":")
        printable = "_" + printable;
    return printable;
}

std::string header_safe(const std::string& text) {
    std::string safe = text;
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '_';
    break_section_keys(safe);
    return safe;
}

std::string unique_names::take(const std::string& candidate) {
    // The candidate itself is checked only against names already given, so an element whose own
    // name is reserved still gets it. For example, with "a" given and "a_2" reserved, "a" becomes
    // "a_3".
    if (given_.insert(candidate).second) return candidate;
    for (int number = 2;; ++number) {
        const std::string name = candidate + "_" + std::to_string(number);
        // A name that a later element bears itself is left to it.
        if (reserved_.count(name) == 0 && given_.insert(name).second) return name;
    }
}
