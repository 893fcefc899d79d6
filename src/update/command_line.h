#pragma once
// The command line: options that begin with "/" are taken out first, so that "modest" and "runapp" are the
// first and second of what is left, wherever the options stand.
#include <optional>
#include <string>
#include <vector>

namespace tilo {

struct CommandLine {
    std::vector<std::string> switches;    // the arguments that are no option, in their order
    std::optional<std::string> logPath;   // "/log" (empty: the default file) or "/log=PATH"
    std::vector<std::string> unknownOptions;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The arguments for the log: each as it was given, quoted where it holds a blank.
std::string QuotedArguments(const std::vector<std::string>& arguments);

}  // namespace tilo
