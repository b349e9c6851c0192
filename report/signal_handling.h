#pragma once

#include <signal.h>

#include <initializer_list>

// Signals around a file written through a temporary one: the file and its registration with the
// handler are made with the signals blocked, and the handler settles the file before the signal
// ends the program.

// The signals that end a run with its report kept as far as it was flushed; their handler also
// removes the scratch files of a run split into tasks.
inline constexpr std::initializer_list<int> report_stopping_signals = {SIGHUP, SIGINT, SIGTERM,
                                                                       SIGABRT};

// Blocks the signals; returns the mask to restore with sigprocmask(SIG_SETMASK, ...).
sigset_t block_signals(std::initializer_list<int> signals);

// Has handler run on each of the signals that the program was not started to ignore (as under
// nohup), with all of them blocked while it runs.
void catch_signals(std::initializer_list<int> signals, void (*handler)(int));
