#include "update/command_line.h"

#include <algorithm>
#include <string_view>

#include "core/text.h"

namespace tilo {
namespace {

// The value of "/log=PATH", without the quotes that a caller may have left around it.
std::string_view Unquoted(std::string_view value) {
    if (value.starts_with('"')) {
        value.remove_prefix(1);
        if (value.ends_with('"')) value.remove_suffix(1);
    }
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
        std::string name(argument.data() + 1, std::min(separator, argument.size()) - 1);
        LowerAsciiInPlace(name);
        const bool hasValue = separator != std::string::npos;
        if (name == "log")
            line.logPath.emplace(hasValue ? Unquoted({argument.data() + separator + 1, argument.size() - separator - 1})
                                          : std::string_view());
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
        const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        if (quoted) text += '"';
        text += argument;
        if (quoted) text += '"';
    }
    return text;
}

}  // namespace tilo
