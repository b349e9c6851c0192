#pragma once

// The program's version, as the report's banner, --version and the mode files name it.
constexpr char program_version[] = "4.9.1";
