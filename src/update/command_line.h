#pragma once
// The command line: options that begin with "/" are taken out first, so that "modest" and "runapp" are the
// first and second of what is left, wherever the options stand.
#include <optional>
#include <string>
#include <vector>

namespace tilo {

struct CommandLine {
    std::vector<std::string> switches;    // the arguments that are no option, in their order
    std::optional<std::string> logPath;   // "/log" (empty: the default file), "/log=PATH" or "/log:PATH"
    bool quiet = false;                   // "/quiet": no box at all
    bool usageAsked = false;              // "/?", "/help" or "-?"
    std::vector<std::string> unknownOptions;

    // An unknown option shows the usage too: a mistyped option must never start an update.
    bool ShowsUsage() const { return usageAsked || !unknownOptions.empty(); }
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The arguments for the log: each as it was given, quoted where it holds a blank.
std::string QuotedArguments(const std::vector<std::string>& arguments);

}  // namespace tilo
