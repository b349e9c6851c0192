#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// What ended a computation early.
enum class Failure {
    input,            // the network text, the file names or the settings were refused
    out_of_memory,    // an allocation failed (the message names its label)
    value_too_large,  // a value does not fit even the widest integers of this build
    system,           // the system refused a resource or a write (a full disk, a thread)
    cancelled,        // Computation::cancel was called
};

// The one exception the engine throws for a computation that cannot finish. what() is the text
// the command line prints on standard output for it, letter for letter (with its leading blank
// line and "Programm prematurely finished." where it has them), and status() the command line's
// exit status, and error_text() what it prints on standard error after it (the system's reason
// of a file that cannot be opened, as perror writes it; mostly empty). Below the driver nothing
// prints a failure or ends the process: the command line catches this, prints the texts and
// returns the status; the library hands it to its caller.
class Run_Error : public std::runtime_error {
   public:
    Run_Error(Failure failure, const std::string& message, std::string error_text = {})
        : std::runtime_error(message), failure_(failure), error_text_(std::move(error_text)) {}

    Failure failure() const { return failure_; }
    int status() const { return 1; }
    const std::string& error_text() const { return error_text_; }

   private:
    Failure failure_;
    std::string error_text_;
};
