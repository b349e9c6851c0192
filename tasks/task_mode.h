#pragma once

// The task mode of the program: computes one task's modes into a run file.
//
//   PROGRAM --task TASK --run-file FILE [--rows-budget ROWS] [--memory-budget MIB]
//           [--split-columns K] NETWORK
//
// TASK is the text of tasks/activity_task.h. The modes go to FILE, the summary (tasks/
// task_summary.h) to FILE.summary; the console lines of the run are written to standard output.
// A failure of the run (a value too large for this build, say) is written into the summary with
// the message and status the single run would end with; running out of memory gives a summary
// of a crashed task.

// True when the arguments start with --task.
bool asks_for_task_mode(int argc, char** argv);

// Runs the task; returns 0 when a summary was written, 1 with a message on standard error for
// arguments it does not take or a summary it cannot write.
int task_mode(int argc, char** argv);
