/*
 * Reads the import command's arguments into an import_command, printing the help text, the
 * version, or a message and then the usage text on standard output. read_command_line walks the
 * arguments once: each non-option goes to a list of files, and each option and its value go into
 * the command. It then checks the combination: --list takes only the model and no rule options,
 * and a conversion needs exactly two files. read_size turns the --max-inflated value into bytes,
 * and usage returns false so that each refusal can end with return usage().
 */
#include "import/command_line.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The conversion's synopsis and its options, which the usage text after a fault and the help
// text share.
const char synopsis[] =
    "kestrane-import MODEL NETWORK_FILE [--drop REACTION]... [--external METABOLITE]... "
    "[--exchange boundary|external] [--max-inflated SIZE]";
const char options_text[] =
    "MODEL is an SBML file (level 2 or 3, plain or gzip-compressed) or a COBRA JSON file.\n"
    "--drop REACTION        leaves the reaction out\n"
    "--external METABOLITE  makes the metabolite external\n"
    "--exchange boundary    keeps exchange reactions, with an external <metabolite>_b on "
    "their empty side (the default)\n"
    "--exchange external    leaves exchange reactions out and makes their metabolites "
    "external\n"
    "--max-inflated SIZE    refuses a gzip-compressed model that inflates to more than SIZE "
    "bytes (with K, M or G: KiB, MiB or GiB; default 1G)\n";

// Prints the shared synopsis and options text, each after a blank line. It returns false so that
// read_command_line can hand that result straight back.
bool usage() {
    printf("\n%s\n\n%s", synopsis, options_text);
    return false;
}

// The usage text with the forms that do not convert, and where the rules are explained.
void help() {
    printf(
        "%s\n"
        "kestrane-import --list MODEL [--max-inflated SIZE]\n"
        "kestrane-import --version\n\n"
        "%s"
        "--list MODEL           lists the model's reactions: id, name, bounds, direction under "
        "the rules, exchange, objective and biomass marks\n\n"
        "The rules of the conversion are explained in the README, section \"Importing SBML and "
        "COBRA JSON models\".\n",
        synopsis, options_text);
}

// A size in bytes: digits, optionally followed by K, M or G for KiB, MiB or GiB. Returns false
// for anything else, zero, or a size beyond 64 bits.
bool read_size(const std::string& text, std::uint64_t& size) {
    // digits is the position of the first non-digit, or npos when the text is all digits. Zero
    // means there is no leading digit, as for "K" or "-5". An empty text also yields npos, which
    // is why emptiness is tested separately.
    const std::size_t digits = text.find_first_not_of("0123456789");
    if (digits == 0 || text.empty()) return false;
    const std::string unit = digits == std::string::npos ? "" : text.substr(digits);
    const char* const units[] = {"", "K", "M", "G"};
    int shift = -1;
    // Only an empty unit or exactly K, M or G matches, giving a shift of 0, 10, 20 or 30. So "4K"
    // gives 4 << 10 = 4096 bytes, while "4k" or "4KB" are refused.
    for (int u = 0; u < 4; ++u)
        if (unit == units[u]) shift = 10 * u;
    if (shift < 0) return false;
    size = 0;
    for (std::size_t i = 0; i < text.size() && i < digits; ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        // Refuses before size * 10 + digit could pass the 64-bit maximum.
        if (size > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        size = size * 10 + digit;
    }
    // Zero is refused in every unit, so "0K" fails. The second test keeps the shift from losing
    // high bits: with G, any count above 2^34 - 1 is refused.
    if (size == 0 || size > std::numeric_limits<std::uint64_t>::max() >> shift) return false;
    size <<= shift;
    return true;
}

}  // namespace

// A lone -h, --help or --version is handled before the loop. Among other arguments, -h prints only
// the usage, and --version falls to the option checks, where it is refused.
bool read_command_line(int argc, const char* const* argv, import_command& command) {
    std::vector<std::string> files;
    if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        help();
        command.action = import_action::finished;
        return true;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        // The version of kestrane, whose report banner names it.
        printf("kestrane-import 4.9.1\n");
        command.action = import_action::finished;
        return true;
    }
    bool rule_options = false;  // --drop, --external or --exchange, which --list does not take
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") return usage();
        // Anything not starting with "--", and "--" itself, counts as a file, so a lone "-x"
        // becomes a file name.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0 || argument == "--") {
            files.push_back(argument);
            continue;
        }
        // The value follows an '=' or is the next argument. That argument is consumed whatever it
        // looks like, so "--drop --external" drops a reaction named --external.
        const std::size_t equals = argument.find('=');
        const std::string option = argument.substr(0, equals);
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            printf("The option %s needs a value.\n", option.c_str());
            return usage();
        }
        // Set for any rule option before its value is checked, for the --list test after the loop.
        rule_options |= option == "--drop" || option == "--external" || option == "--exchange";
        if (option == "--list") {
            // --list may appear once, and its value is the model file. Any file argument given as
            // well is refused after the loop.
            if (command.action == import_action::list) {
                printf("The option --list is given twice.\n");
                return usage();
            }
            command.action = import_action::list;
            command.model_file = value;
        } else if (option == "--drop") {
            command.options.dropped_reactions.push_back(value);
        } else if (option == "--external") {
            command.options.external_metabolites.push_back(value);
        } else if (option == "--exchange" && value == "boundary") {
            command.options.exchange = exchange_rule::boundary_metabolite;
        } else if (option == "--exchange" && value == "external") {
            command.options.exchange = exchange_rule::external;
        } else if (option == "--max-inflated") {
            if (!read_size(value, command.max_inflated)) {
                printf(
                    "The option --max-inflated takes a number of bytes above zero, optionally "
                    "followed by K, M or G, not %s.\n",
                    value.c_str());
                return usage();
            }
        } else if (option == "--exchange") {
            printf("The option --exchange takes boundary or external, not %s.\n", value.c_str());
            return usage();
        } else {
            printf("The option %s is unknown.\n", option.c_str());
            return usage();
        }
    }
    // Under --list, stray files and rule options are refused even though they were parsed.
    if (command.action == import_action::list) {
        if (!files.empty()) {
            printf("The argument %s is one too many: --list takes the model file alone.\n",
                   files[0].c_str());
            return usage();
        }
        if (rule_options) {
            printf("The options --drop, --external and --exchange do not apply to --list.\n");
            return usage();
        }
        return true;
    }
    // Too many files names the third one, a single file means the network file is missing, and no
    // file prints only the usage text.
    if (files.size() > 2) {
        printf("The argument %s is one too many: give the model file and the network file.\n",
               files[2].c_str());
        return usage();
    }
    if (files.size() == 1) {
        printf("The network file is not given.\n");
        return usage();
    }
    if (files.empty()) return usage();
    command.model_file = files[0];
    command.network_file = files[1];
    return true;
}
