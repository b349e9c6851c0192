/*
 * Reads a model file into memory, inflates it when it holds gzip data, and picks the SBML or the
 * JSON reader by the first character that is not white space. read_model_file turns a failure to
 * read the file into an import_error. read_model_text works on text already in memory.
 */
#include "import/model_file.h"

#include <utility>

#include "import/gzip.h"
#include "import/import_error.h"
#include "import/json_reader.h"
#include "import/sbml_reader.h"
#include "parser/file_text.h"

metabolic_model read_model_text(std::string text, const char* file_name,
                                std::uint64_t max_inflated) {
    if (is_gzip(text)) text = gunzip(text, file_name, max_inflated);
    std::size_t start = 0;
    // The mark is skipped only for the first-character test; the whole text, mark included, still
    // goes to the reader.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;  // a UTF-8 byte order mark
    // An empty or all-blank text gives npos here, so it reaches the refusal below.
    start = text.find_first_not_of(" \t\r\n", start);
    if (start != std::string::npos && text[start] == '<') return read_sbml(text, file_name);
    if (start != std::string::npos && text[start] == '{') return read_json(text, file_name);
    refuse("%s is neither an SBML (XML) nor a JSON model.", file_name);
}

metabolic_model read_model_file(const char* file_name, std::uint64_t max_inflated) {
    std::string text;
    std::string reason;  // a line naming the file and why it cannot be read
    if (!read_file_text(file_name, text, reason)) {
        // main prints an error's text with a newline of its own, so the reason's trailing newline
        // is dropped.
        if (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw import_error(reason);
    }
    return read_model_text(std::move(text), file_name, max_inflated);
}
