#pragma once
// The numbers of a language file's header ("langcharset", "langver", the "langcode" lines).
#include <cstdint>
#include <optional>
#include <string_view>

namespace tilo {

// Optional leading spaces, an optional sign, then decimal digits, or hexadecimal digits after "$", "x" or "0x"
// (the x in either case), up to the end of the text. Anything else fails: an empty text, a lone sign or
// prefix, any other character, trailing blanks included. Decimal numbers must lie within the signed 32-bit
// range; hexadecimal ones may use all 32 bits ("$FFFFFFFF" is -1), as locale ids and flags are written.
std::optional<std::int32_t> ConvertInteger(std::string_view text);

}  // namespace tilo
