#include "lang/integer_text.h"

#include <gtest/gtest.h>

namespace tilo {
namespace {

TEST(ConvertInteger, Table) {
    static const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        // decimal
        {"3", 3}, {"0", 0}, {"1049", 1049}, {"007", 7}, {"+12", 12}, {"-12", -12},
        {"   42", 42}, {" -1", -1},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt},
        // hexadecimal after $, x or 0x, the x in either case
        {"$10", 16}, {"x1F", 31}, {"X1f", 31}, {"0x419", 0x419}, {"0XfF", 255}, {"-$10", -16}, {"  $A", 10},
        {"$7FFFFFFF", INT32_MAX}, {"$FFFFFFFF", -1}, {"$100000000", std::nullopt},
        // failures
        {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt}, {"$", std::nullopt},
        {"0x", std::nullopt}, {"x", std::nullopt}, {"3 ", std::nullopt}, {"3\t", std::nullopt},
        {"\t3", std::nullopt}, {"1033a", std::nullopt}, {"12.5", std::nullopt}, {"--1", std::nullopt},
        {"- 1", std::nullopt}, {"$-1", std::nullopt}, {"0x$1", std::nullopt}, {"$G", std::nullopt},
        {"1,000", std::nullopt}, {"text", std::nullopt}, {"abc", std::nullopt}, {"0b1", std::nullopt},
    };
    for (const auto& row : cases) EXPECT_EQ(ConvertInteger(row.text), row.value) << '"' << row.text << '"';
}

TEST(ConvertInteger, StopsAtNul) {
    EXPECT_EQ(ConvertInteger(std::string_view("12\0", 3)), std::nullopt) << "a NUL is a character like any other";
}

}  // namespace
}  // namespace tilo
