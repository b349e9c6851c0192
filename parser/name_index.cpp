/*
 * Maps each name to its position across two lists taken one after the other, with -1 for a name in
 * neither.
 */
#include "parser/name_index.h"

Name_Index::Name_Index(const std::vector<std::string>& first,
                       const std::vector<std::string>& second) {
    positions_.reserve(first.size() + second.size());
    long position = 0;
    // emplace keeps the entry a name already has: its first declaration.
    for (const std::string& name : first) positions_.emplace(name, position++);
    // Positions continue from the first list: first {a, b} and second {c, a} give a 0, b 1 and c
    // 2, with 3 unused.
    for (const std::string& name : second) positions_.emplace(name, position++);
}

long Name_Index::position(const std::string& name) const {
    const auto found = positions_.find(name);
    return found == positions_.end() ? -1 : found->second;
}
