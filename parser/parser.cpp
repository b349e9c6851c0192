/*
 * Turns a network file into a network_file. The whole file is read into memory first, then parsed
 * from a string stream section by section. Each section ends at the first line or word that
 * contains the next section's key, and what follows goes to the equation reader. Every message of
 * a run gathers in one string: a failure throws it inside Run_Error, and success prints it to the
 * console with the declaration warnings appended.
 */
#include "parser/parser.h"

#include <cstdio>
#include <sstream>

#include "computation/message.h"
#include "computation/run_error.h"
#include "parser/declarations.h"
#include "parser/file_text.h"
#include "parser/reaction_equations.h"

namespace {

void report_missing_part(const char* key, std::string& messages) {
    append_formatted(messages, "The %s part is not found in the file!\n", key);
}

}  // namespace

// The key is matched as a substring, so a header line like "x -ENZREV y" ends the header, and its
// other text is dropped with it.
int read_string_until(std::vector<std::string>& list, const char* key, std::istream& stream,
                      std::string& messages) {
    std::string line;
    while (std::getline(stream, line)) {
        if (line.find(key) != std::string::npos) return 0;
        list.push_back(line);
    }
    report_missing_part(key, messages);
    return -1;
}

// The key may sit inside a longer word: "R9-ENZIRREV" ends the list and R9 is not kept. Words
// after it on the same line belong to the next section.
int read_word_until(std::vector<std::string>& list, const char* key, std::istream& stream,
                    std::string& messages) {
    std::string word;
    while (stream >> word) {
        if (word.find(key) != std::string::npos) return 0;
        list.push_back(word);
    }
    report_missing_part(key, messages);
    return -1;
}

network_file parser(const char* file_name, std::ostream& console) {
    std::string text;
    std::string messages;
    if (!read_file_text(file_name, text, messages)) throw Run_Error(Failure::input, messages);
    return network_from_text(text, console);
}

network_file network_from_text(const std::string& text, std::ostream& console) {
    network_file file;
    std::vector<bool> reactions_with_equation;
    std::string messages;
    // On a parse error nothing reaches the console; every message travels in the exception
    // instead.
    if (parse_network_text(text, file, reactions_with_equation, messages) != 0)
        throw Run_Error(Failure::input, messages);
    // This runs only after a full parse, so the flags cover every equation, and the warnings
    // follow the notices already in messages.
    warn_about_declarations(file.reversible_reactions, file.irreversible_reactions,
                            file.internal_metabolites, file.external_metabolites,
                            reactions_with_equation, messages);
    console << messages;
    return file;
}

int parse_network_text(const std::string& text, network_file& file,
                       std::vector<bool>& reactions_with_equation, std::string& messages) {
    // Every byte of the file counts, carriage returns included; the equation reader sets the
    // stream back to the start of the next equation's line.
    std::istringstream stream(text);

    // Every section is attempted even after a missing key: the stream is then at its end, so
    // each later key is reported missing as well.
    bool sections_found = true;
    sections_found &= read_string_until(file.header_lines, "-ENZREV", stream, messages) == 0;
    sections_found &=
        read_word_until(file.reversible_reactions, "-ENZIRREV", stream, messages) == 0;
    sections_found &=
        read_word_until(file.irreversible_reactions, "-METINT", stream, messages) == 0;
    sections_found &= read_word_until(file.internal_metabolites, "-METEXT", stream, messages) == 0;
    sections_found &= read_word_until(file.external_metabolites, "-CAT", stream, messages) == 0;
    if (!sections_found) return 1;

    return read_reaction_equations(stream, file.irreversible_reactions, file.reversible_reactions,
                                   file.external_metabolites, file.internal_metabolites,
                                   file.coefficients, reactions_with_equation, messages);
}
