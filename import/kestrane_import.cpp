// kestrane-import: converts an SBML or COBRA JSON model into a network file for kestrane.

#include <cstdio>
#include <new>
#include <string>

#include "driver/same_file.h"
#include "import/command_line.h"
#include "import/conversion.h"
#include "import/import_error.h"
#include "import/model_file.h"
#include "import/network_file.h"
#include "import/reaction_list.h"

namespace {

// Returns the text after the last '/', or the whole path when it has none; "data/e_coli.xml" gives
// "e_coli.xml". Only this part goes into the source note of the header.
std::string file_part(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    // 1. The command line.
    import_command command;
    // A false return ends the run with status 1. A finished action ends it with 0 before any file
    // is read.
    if (!read_command_line(argc, argv, command)) return 1;
    if (command.action == import_action::finished) return 0;
    // This check comes before the model is read, so a network file that names the model file stops
    // the run before anything is written over the model.
    if (command.action == import_action::convert &&
        names_same_file(command.model_file.c_str(), command.network_file.c_str())) {
        printf("The network file %s is the model file.\n", command.network_file.c_str());
        return 1;
    }
    try {
        // 2. The model.
        const metabolic_model model =
            read_model_file(command.model_file.c_str(), command.max_inflated);
        printf("Read %s (%s): %zu reactions, %zu metabolites.\n", command.model_file.c_str(),
               model.format.c_str(), model.reactions.size(), model.species.size());
        // Listing returns before convert_model, so it never writes a network file.
        if (command.action == import_action::list) {
            printf("%s", reaction_table(model).c_str());
            return 0;
        }

        // 3. The network under the import rules.
        const converted_network network = convert_model(
            model, command.options, file_part(command.model_file) + " (" + model.format + ")");

        // 4. The network file, whole or not at all.
        write_network_file(command.network_file.c_str(), network_text(network));
        std::size_t reversible = 0;
        std::size_t external = 0;
        // A true flag adds 1, so these loops count reversible reactions and external metabolites.
        for (const network_reaction& r : network.reactions) reversible += r.reversible;
        for (const network_metabolite& m : network.metabolites) external += m.external;
        printf(
            "Wrote %s: %zu reactions (%zu reversible), %zu internal and %zu external "
            "metabolites.\n",
            command.network_file.c_str(), network.reactions.size(), reversible,
            network.metabolites.size() - external, external);
    } catch (const import_error& error) {
        // An import_error with an empty message prints no line of its own. For a conversion, the
        // line saying that no network file was written still follows.
        if (*error.what() != '\0') printf("%s\n", error.what());
        if (command.action == import_action::convert) printf("No network file written.\n");
        return 1;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler must come before the general one
        // to be reached.
        printf("\nNot enough memory: model\nProgramm prematurely finished.\n");
        return 1;
    } catch (const std::exception& error) {
        // What the libraries throw beyond the failures their callers turn into messages.
        if (command.action == import_action::list)
            printf("%s cannot be read: %s\n", command.model_file.c_str(), error.what());
        else
            printf("%s cannot be imported: %s\nNo network file written.\n",
                   command.model_file.c_str(), error.what());
        return 1;
    }
    return 0;
}
