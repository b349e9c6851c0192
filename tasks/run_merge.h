#pragma once

#include <string>
#include <vector>

#include "matrix/wide_mat.h"

// The modes of the run files at `paths` (each sorted in the report's order, over `columns`
// columns) merged k ways into one record in that order, in the widest width of the files. Two
// files holding the same mode, a file out of order or of other columns mean that the tasks did
// not split the modes as they must: Run_Error naming the file.
Wide_Mat merge_run_files(const std::vector<std::string>& paths, unsigned columns);
