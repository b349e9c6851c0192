#pragma once

#include <string>

#include "import/model.h"

// The model's reactions as a table, one line each after a heading line, columns aligned: id,
// name, lower and upper bound ("-" where the model gives none), the direction the import rules
// read (forward, backward, reversible, blocked), "exchange" for exchange, demand and sink
// reactions, and the marks "objective" and "biomass" (id or name holding "biomass" or
// "growth", letter case aside). Control characters in ids and names are shown as "_".
std::string reaction_table(const metabolic_model& model);
