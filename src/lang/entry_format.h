#pragma once
// The entries of a language file: header lines, value lines and blocks.
//
// An entry is a header line "[key]" (anything after the "]" is ignored, letters A to Z match in either
// case) followed by its value line, taken whole. A block is the value line and the lines after it up to
// the first line that is empty or blank; another entry's header does not end a block.
#include <string>
#include <string_view>

#include "lang/line_reader.h"

namespace tilo {

// True when `line` is the header line of the key. `lowerKey` has its letters A to Z lowered.
//
// The rule as the files' authors know it: trim the characters up to the space from both ends of a line that
// begins with "[", lower A to Z, and the line is the key's header when the first occurrence of key + "]"
// begins at the second character. That is the same as: the line begins with "[" followed by key + "]".
// The first character "[" survives the trim and the "]" keeps the trailing trim away from the match, and
// "[" + key + "]" cannot also occur one character earlier since its first and last characters differ.
bool IsHeaderLine(std::string_view line, std::string_view lowerKey);

// True when the line holds nothing but characters up to the space: it ends a block.
bool IsBlankLine(std::string_view line);

// Reads from the reader's position to the first header line of the key and sets `value` to the line after
// it; `value` is empty when there is no such header, or the header is the file's last line. The reader is
// left after the value line. False when a read failed; `value` then holds what was read (nothing).
bool FindEntryValue(LineReader& reader, std::string_view lowerKey, std::string& value);

// Appends each following line and CR LF to `text`, up to the first blank line or the end of the file.
// False when a read failed; `text` then holds the lines appended before the failure.
bool AppendBlockContinuation(LineReader& reader, std::string& text);

}  // namespace tilo
