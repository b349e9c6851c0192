#pragma once

#include <iostream>
#include <optional>

#include "computation/run_error.h"
#include "parser/network_file.h"
#include "parser/parser.h"

// The reader's result, or nothing after its message on standard output.
inline std::optional<network_file> read_or_nothing(const char* path) {
    try {
        return parser(path, std::cout);
    } catch (const Run_Error& error) {
        std::cout << error.what();
        return std::nullopt;
    }
}
