#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "parser/network_file.h"

// Reads the network file: the header lines, the four name lists in file order and the
// coefficients of the equations. The whole file is read into memory first, so that a pipe or a
// FIFO reads like a regular file. Returns the file's contents when every section and equation
// was read, after writing the notices and the warnings about declarations the equations cannot
// fill to the console; throws Run_Error(Failure::input) with every message of the reading
// (what the command line prints before it stops) otherwise.
network_file parser(const char* file_name, std::ostream& console);

// Reads the text of a network file as parser reads the file's.
network_file network_from_text(const std::string& text, std::ostream& console);

// Reads the text of a network file like parser, without the warnings about declarations, into
// `file`: the lists are appended to, the table replaced. reactions_with_equation receives one
// flag per reaction column (irreversible reactions first) once the equations are read. Returns
// 0, or 1 after an error message; every message is appended to messages (what was read so far
// stays in `file`).
int parse_network_text(const std::string& text, network_file& file,
                       std::vector<bool>& reactions_with_equation, std::string& messages);

// Appends whole lines (without line ends) to the list until a line contains the key; that line
// is dropped. Returns 0 after it, or -1 with the "part is not found" message (appended to
// messages) at the stream's end.
int read_string_until(std::vector<std::string>& list, const char* key, std::istream& stream,
                      std::string& messages);

// Appends white-space separated words to the list until a word contains the key; that word is
// dropped and the stream stays just behind it. Returns 0, or -1 with the message at the end.
int read_word_until(std::vector<std::string>& list, const char* key, std::istream& stream,
                    std::string& messages);
