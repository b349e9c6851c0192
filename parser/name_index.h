#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where an equation's names stand: the reactions' columns or the metabolites' rows, two declared
// lists taken one after the other. A name of the first list is at its position there; a name
// only in the second lies behind all names of the first; a name declared twice counts where it
// was declared first. Built once per network file, so that every name of every equation is found
// in constant time however many reactions and metabolites the file declares.
class Name_Index {
   public:
    // The lists must outlive the index, which refers to their names.
    Name_Index(const std::vector<std::string>& first, const std::vector<std::string>& second);

    // The name's position, or -1 when neither list holds it.
    long position(const std::string& name) const;

   private:
    std::unordered_map<std::string_view, long> positions_;
};
