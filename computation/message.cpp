/*
 * Builds printf-style text in a std::string by measuring it with vsnprintf first, then writing it
 * into the string's own storage.
 */
#include "computation/message.h"

#include <cstdarg>
#include <cstdio>

namespace {

void append_from_list(std::string& text, const char* format, va_list arguments) {
    va_list counting;
    // The first vsnprintf consumes its va_list, so the count runs on a copy and the original stays
    // for the write.
    va_copy(counting, arguments);
    const int length = vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length <= 0) return;
    const std::size_t start = text.size();
    // One extra byte holds the terminator vsnprintf writes. For 42 under "%d", length 2 grows text
    // by 3, then the string shrinks back by 1.
    text.resize(start + static_cast<std::size_t>(length) + 1);
    vsnprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, arguments);
    text.resize(start + static_cast<std::size_t>(length));
}

}  // namespace

std::string formatted(const char* format, ...) {
    std::string text;
    va_list arguments;
    va_start(arguments, format);
    append_from_list(text, format, arguments);
    va_end(arguments);
    return text;
}

void append_formatted(std::string& text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    append_from_list(text, format, arguments);
    va_end(arguments);
}
