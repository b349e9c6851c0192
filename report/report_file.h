#pragma once

#include <cstdio>

// Opens the report named name for writing. A regular file, or a name not taken yet, is written
// to a temporary file in the same folder, which replaces the report only when the program
// ends, with status 0 or 1 alike, or is stopped by SIGHUP or SIGABRT: the sections written
// (flushed) so far are kept, two runs on one report leave one whole report, and no temporary
// file stays behind. SIGINT and SIGTERM keep the sections at the report's name too, unless a
// report was there when it was opened: then they go to name.partial beside it. The console then
// says where they are, and the program ends with status 130 (SIGINT) or 143 (SIGTERM). A
// device, a pipe or a symbolic link is written directly.
// Returns nullptr with errno set when the report cannot be opened for writing. Several reports
// may be open at once, each under its own name.
FILE* open_report_file(const char* name);

// Lets the temporary file of the report named name replace the report now rather than when the
// program ends (the library's callers write reports in a process that goes on); throws
// Run_Error when it cannot, after removing the temporary file. Nothing happens for a report
// written directly or settled already.
void settle_report_file(const char* name);

// Has the handler of SIGHUP, SIGINT, SIGTERM and SIGABRT run `action` first, before it keeps the
// reports and ends the program: a run's scratch files are removed so. The action may make only
// async-signal-safe calls; nullptr runs none.
void before_stopping_signal(void (*action)());

// Leaves SIGHUP, SIGINT, SIGTERM and SIGABRT to the process (a Python interpreter has its own
// use for them): reports opened afterwards are settled when their runs end, not by a signal.
void leave_stopping_signals_alone();

// The file that holds the report named name until the program ends: the temporary file while
// there is one, else name itself. Sections appended after the report was closed go there.
const char* report_file_in_use(const char* name);

// Flushes the report. When any write to it so far failed, throws Run_Error saying that the report
// named name is incomplete (status 1).
void flush_report_or_stop(FILE* file, const char* name);

// Flushes and closes a report file. When any write to it failed or it cannot be closed, throws
// Run_Error saying that the report named name is incomplete (status 1).
void close_report_or_stop(FILE* file, const char* name);
