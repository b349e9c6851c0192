/*
 * Reads the equation section after the "-CAT" key. get_reactions_vector gathers one equation,
 * which may run over several lines, into tokens and sets the stream back to the next equation's
 * line. store_equation walks those tokens and turns each metabolite into a signed coefficient at
 * its row and the reaction's column. read_reaction_equations builds both name indexes once and
 * loops until no equation follows or one fails, appending errors and notices to one string.
 */
#include "parser/reaction_equations.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "computation/message.h"
#include "parser/name_index.h"

namespace {

bool at_end(std::istream& stream) { return stream.peek() == std::char_traits<char>::eof(); }

enum class token_kind { name, coefficient, plus, equals, full_stop };

// Symbols are checked before numbers. For example, "2" and "1e3" are coefficients, while "0" and
// "2x" are names. "nan" counts as a coefficient because NaN compares unequal to zero, and
// store_equation then rejects it.
token_kind classify(const std::string& token) {
    if (token == "+") return token_kind::plus;
    if (token == "=") return token_kind::equals;
    if (token == ".") return token_kind::full_stop;
    // A token that reads as zero is a name: a zero coefficient is meaningless.
    if (check_number(token) != 0.0) return token_kind::coefficient;
    return token_kind::name;
}

// Enters the coefficients of one gathered equation into the table and marks its reaction.
// Returns true when it was read without error, false after the error message.
bool store_equation(const std::vector<std::string>& tokens, const Name_Index& columns,
                    const Name_Index& rows, coefficient_table& coefficients,
                    std::vector<bool>& reactions_with_equation, std::string& messages) {
    const std::string& reaction = tokens[0];
    const long column = columns.position(reaction);
    if (column < 0) {
        append_formatted(
            messages, "%s has not been found among declared reactions.\nCheck your input file.\n",
            reaction.c_str());
        return false;
    }
    // The colon must stand alone: with "R1:" the lookup above already fails for the name "R1:".
    if (tokens.size() < 2 || tokens[1] != ":") {
        append_formatted(messages, "In reaction %s \":\" is missing. Check your input file.\n",
                         reaction.c_str());
        return false;
    }
    reactions_with_equation[static_cast<std::size_t>(column)] = true;

    double side = -1.0;  // consumed metabolites stand before the "=", produced ones after it
    double pending = 1.0;
    std::string pending_text;  // the pending coefficient as written; empty for the implied 1
    bool after_name = false;
    bool after_coefficient = false;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        switch (classify(token)) {
            case token_kind::name: {
                if (after_name) {
                    append_formatted(messages,
                                     "Two words one after another in reaction %s\nCheck syntax!\n",
                                     reaction.c_str());
                    return false;
                }
                const long row = rows.position(token);
                if (row < 0) {
                    append_formatted(
                        messages,
                        "%s has not been found among declared metabolites.\nCheck your input "
                        "file.\n",
                        token.c_str());
                    return false;
                }
                // Worked example: "R1 : 2 A + B = 3 C" stores -2 (text "2") for A, -1 (empty text)
                // for B and +3 (text "3") for C, all in R1's column. A metabolite named twice in
                // one equation keeps only its last entry.
                coefficients[{static_cast<std::size_t>(row), static_cast<std::size_t>(column)}] =
                    read_coefficient{pending * side, pending_text};
                after_name = true;
                after_coefficient = false;
                pending = 1.0;
                pending_text.clear();
                break;
            }
            case token_kind::coefficient: {
                if (after_coefficient) {
                    append_formatted(
                        messages,
                        "In reaction %s two numbers follow one another.\nCheck your input "
                        "file.\n",
                        reaction.c_str());
                    return false;
                }
                const double value = check_number(token);
                // "nan" reads as a number but has no value a stoichiometric matrix can hold.
                if (std::isnan(value)) {
                    append_formatted(
                        messages,
                        "In reaction %s the coefficient %s is not a number.\nCheck your input "
                        "file.\n",
                        reaction.c_str(), token.c_str());
                    return false;
                }
                pending = value;
                pending_text = token;
                after_coefficient = true;
                break;
            }
            case token_kind::plus:
            case token_kind::equals: {
                const bool equals = token == "=";
                // A second "=" leaves the side positive. Without a metabolite before the sign, the
                // message is appended but the equation still counts as read.
                if (equals) side = 1.0;
                if (after_name) {
                    after_name = false;
                    after_coefficient = false;
                } else {
                    append_formatted(messages,
                                     "Wrong syntax in reaction %s.\nNo metabolite before %s.\n",
                                     reaction.c_str(), equals ? "=" : "+");
                }
                break;
            }
            // A full stop is ignored here; the caller looks at the last token for the deprecation
            // notice.
            case token_kind::full_stop:
                break;
        }
    }
    return true;
}

}  // namespace

// Only a token that strtod consumes entirely gives its value. "2.5" gives 2.5, while "2.5mM" and
// the empty token give 0.0, which classify treats as a name.
double check_number(const std::string& token) {
    if (token.empty()) return 0.0;
    const char* begin = token.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end != begin + token.size()) return 0.0;
    return value;
}

int get_reactions_vector(std::istream& stream, std::vector<std::string>& tokens,
                         std::string& messages) {
    std::string equation;
    bool found = false;
    // A last line that ends the file without a line break is a line like any other.
    while (std::getline(stream, equation)) {
        // A line holding only a carriage return is not empty, so it is taken as the equation line.
        if (!equation.empty()) {
            found = equation.find(':') != std::string::npos;
            break;
        }
    }
    if (!found) {
        append_formatted(messages, "Wrong syntax in the first reaction. Check your input file\n");
        return 0;
    }

    // The equation goes on over the following lines up to the next line with a colon, which
    // begins the next equation and is read again from its start. Empty lines are skipped.
    bool another_follows = false;
    std::string line;
    while (!at_end(stream)) {
        // The position is taken before reading, so that a line with a colon can be read again as
        // the start of the next equation.
        const std::streampos line_start = stream.tellg();
        std::getline(stream, line);
        if (line.empty()) continue;
        if (line.find(':') != std::string::npos) {
            // clear() drops the end-of-file flag that getline sets when the colon line ends the
            // file without a line break, so that the seek and the next read work.
            stream.clear();
            stream.seekg(line_start);
            another_follows = true;
            break;
        }
        // Joining with a space keeps the last word of one line apart from the first of the next:
        // "R1 : A =" followed by "B" becomes "R1 : A = B".
        equation += ' ';
        equation += line;
    }

    // A space is needed on each side of "=" (a line break counts, since lines are joined with a
    // space), so "R1 : A=B" is rejected here.
    if (equation.find(" = ") == std::string::npos) {
        append_formatted(messages, "Reaction %smissing \"=\".\n", equation.c_str());
        return -1;
    }

    std::istringstream words(equation);
    std::string token;
    while (words >> token) tokens.push_back(token);
    return another_follows ? 1 : 0;
}

int read_reaction_equations(std::istream& stream,
                            const std::vector<std::string>& irreversible_reactions,
                            const std::vector<std::string>& reversible_reactions,
                            const std::vector<std::string>& external_metabolites,
                            const std::vector<std::string>& internal_metabolites,
                            coefficient_table& coefficients,
                            std::vector<bool>& reactions_with_equation, std::string& messages) {
    // Both outputs are reset so that results of an earlier call do not mix with this read.
    coefficients.clear();
    reactions_with_equation.assign(irreversible_reactions.size() + reversible_reactions.size(),
                                   false);
    // An equation's reaction is its column: irreversible reactions first. Its metabolites are
    // rows: internal ones first.
    const Name_Index columns(irreversible_reactions, reversible_reactions);
    const Name_Index rows(internal_metabolites, external_metabolites);
    bool deprecated_full_stop = false;
    bool another_follows = true;
    // A -1 from get_reactions_vector also ends the loop, but its empty token list makes the next
    // check return 1 first.
    while (another_follows) {
        std::vector<std::string> tokens;
        another_follows = get_reactions_vector(stream, tokens, messages) == 1;
        if (tokens.empty()) return 1;
        if (!store_equation(tokens, columns, rows, coefficients, reactions_with_equation,
                            messages)) {
            return 1;
        }
        // The notice is raised once, after all equations, however many of them end with a full
        // stop.
        if (tokens.back() == ".") deprecated_full_stop = true;
    }
    if (deprecated_full_stop) {
        append_formatted(
            messages,
            "The \".\" at the end of reaction was deprecated you can safely remove them!\n");
    }
    return 0;
}
