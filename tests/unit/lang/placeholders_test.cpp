#include "lang/placeholders.h"

#include <gtest/gtest.h>

namespace tilo {
namespace {

TEST(FillPlaceholders, Table) {
    static const struct {
        const char* text;
        std::vector<std::string> arguments;
        const char* filled;
    } cases[] = {
        {"Cannot open %1.", {"C:\\Tilo\\mavu.3bs"}, "Cannot open C:\\Tilo\\mavu.3bs."},
        {"%1 and %1", {"x"}, "x and x"},
        {"%1: install %2?", {"Update", "Data 1"}, "Update: install Data 1?"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        // filling stops at the first placeholder that does not occur
        {"only %2 here", {"a", "b"}, "only %2 here"},
        {"%1 %3", {"a", "b", "c"}, "a %3"},
        {"%1%2%3%4", {"a", "b", "c", "d"}, "abcd"},
        // an argument is not scanned again for its own placeholder, but later steps see it
        {"%1", {"x%2", "y"}, "xy"},
        {"%1", {"%1%1", "y"}, "%1%1"},
        {"%1 %2", {"%2", "z"}, "z z"},
        // a placeholder with no argument passed stays as it is
        {"%1 of %2", {"one"}, "one of %2"},
        {"%1", {}, "%1"},
        // more than four arguments: only four placeholders exist
        {"%4 %5", {"a", "b", "c", "d", "e"}, "%4 %5"},
        {"%1%2%3%4 %5", {"a", "b", "c", "d", "e"}, "abcd %5"},
        // exact comparison, no escapes
        {"100%1", {"!"}, "100!"},
        {"%%1", {"x"}, "%x"},
        {"%10", {"x"}, "x0"},
        {"", {"x"}, ""},
        {"no placeholder", {"x"}, "no placeholder"},
        {"%1", {""}, ""},
    };
    for (const auto& row : cases) {
        std::string shownArguments;
        for (const auto& argument : row.arguments) shownArguments += "[" + argument + "]";
        EXPECT_EQ(FillPlaceholders(row.text, row.arguments), row.filled)
            << '"' << row.text << "\" with " << shownArguments;
    }
}

}  // namespace
}  // namespace tilo
