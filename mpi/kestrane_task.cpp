// The program kestrane-mpi starts for each task: the task mode alone, linked without MPI and the
// HDF5 mode files, so that a task's process starts in a few milliseconds (the loading of those
// libraries took about 20 ms of processor time per task, as much as many small tasks need).
#include "tasks/task_mode.h"

int main(int argc, char** argv) { return task_mode(argc, argv); }
