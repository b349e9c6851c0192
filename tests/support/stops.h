#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Checks of operations that stop the computation with a message (Run_Error): the text on
// standard output before the failure followed by the failure's text, as the command line prints
// them, compared letter for letter.

// What standard output receives while `operation` runs, followed by the text of the Run_Error it
// throws; "(no failure)" at the end when it throws none.
std::string stop_text(const std::function<void()>& operation);

#define EXPECT_STOPS_PRINTING(statement, text) \
    EXPECT_EQ(stop_text([&] { statement; }), std::string(text))

// In a death-test child: standard output joins the captured error stream, so the whole text an
// operation prints can be compared letter for letter.
void route_stdout_to_captured_stream();

// The message of a request for zero elements with the label.
std::string zero_amount(const std::string& label);
