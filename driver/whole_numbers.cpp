/*
 * Reads the thread count from the environment and parses bounded bare decimal numbers.
 */
#include "driver/whole_numbers.h"

#include <cerrno>
#include <cstdlib>

#include "computation/run_error.h"
#include "tableau/worker_pool.h"

unsigned threads_asked_for() {
    unsigned threads = 0;
    if (!threads_from_environment(&threads)) {
        throw Run_Error(Failure::input,
                        "\nKESTRANE_THREADS must be a whole number from 1 to 1024.\n"
                        "Programm prematurely finished.\n");
    }
    return threads;
}

std::optional<std::size_t> whole_number(const char* text, std::size_t largest) {
    // Signs and leading spaces, which strtoull would accept ("-1", " 7"), are refused by this
    // digit check.
    if (text[0] < '0' || text[0] > '9') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // "12x" stops end at 'x' and is refused; errno flags overflow.
    if (errno != 0 || *end != '\0' || value > largest) return std::nullopt;
    return static_cast<std::size_t>(value);
}
