#pragma once

#include <string>

#include "matrix/wide_mat.h"
#include "model/model.h"

// Writes the HDF5 mode file at path (created, or truncated): in the root group the datasets
//   modes          modes x reactions, int32 or int64 where every value fits, else the decimal
//                  digits of each value as variable-length ASCII strings; chunked and deflated
//   reactions      reaction names in the column order of the report (UTF-8 strings)
//   reversible     per reaction, uint8: 1 = reversible, 0 = irreversible
//   metabolites    metabolite names, the internal ones first, then the external ones
//   external       per metabolite, uint8: 1 = external
//   stoichiometry  metabolites x reactions, int32, the integer coefficients the run works with
// and the attributes version and network_sha256 (ASCII strings). A modes view of no record
// writes a 0 x reactions int32 dataset. Returns false when HDF5 could not write the file; the
// library's own error printing is turned off.
bool write_modes_file(const char* path, Wide_View modes, const network_model& model,
                      const char* version, const std::string& network_sha256);
