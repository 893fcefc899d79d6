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
        if (argument.empty() || argument.front() != '/') {
            line.switches.push_back(argument);
            continue;
        }
        const auto equals = argument.find('=');
        const std::string name = LowerAscii(argument.substr(1, equals == std::string::npos ? equals : equals - 1));
        if (name == "log")
            line.logPath = equals == std::string::npos ? std::string() : Unquoted(argument.substr(equals + 1));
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
