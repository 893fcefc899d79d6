#include "update/command_line.h"

#include "core/text.h"

namespace tilo {
namespace {

// The value of "/log=PATH", without the quotes that a caller may have left around it.
std::string Unquoted(std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '"') return value.substr(1);
    return value;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "-?") {
            line.usageAsked = true;
            continue;
        }
        if (argument.empty() || argument.front() != '/') {
            line.switches.push_back(argument);
            continue;
        }
        // The name ends at the first "=" or ":" ("/log=PATH" and "/log:PATH" alike).
        const auto separator = argument.find_first_of("=:");
        const std::string name =
            LowerAscii(argument.substr(1, separator == std::string::npos ? separator : separator - 1));
        const bool hasValue = separator != std::string::npos;
        if (name == "log")
            line.logPath = hasValue ? Unquoted(argument.substr(separator + 1)) : std::string();
        else if (name == "quiet" && !hasValue)
            line.quiet = true;
        else if ((name == "?" || name == "help") && !hasValue)
            line.usageAsked = true;
        else
            line.unknownOptions.push_back(argument);
    }
    return line;
}

std::string QuotedArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += argument.find_first_of(" \t") == std::string::npos && !argument.empty() ? argument
                                                                                         : '"' + argument + '"';
    }
    return text;
}

}  // namespace tilo
