#include "lang/entry_format.h"

#include "core/text.h"

namespace tilo {

bool IsHeaderLine(std::string_view line, std::string_view lowerKey) {
    if (line.size() < lowerKey.size() + 2 || line.front() != '[') return false;
    for (std::size_t i = 0; i < lowerKey.size(); ++i)
        if (LowerAsciiChar(line[i + 1]) != lowerKey[i]) return false;
    return line[lowerKey.size() + 1] == ']';
}

bool IsBlankLine(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

bool FindEntryValue(LineReader& reader, std::string_view lowerKey, std::string& value) {
    value.clear();
    // Appended, not "[" + a temporary string: GCC 12 warns falsely (-Wrestrict) on that at -O2.
    std::string prefix = "[";
    prefix.append(lowerKey).append("]");
    std::string line;
    for (;;) {
        switch (reader.NextLineStartingWith(prefix, line)) {
        case LineRead::Failed: return false;
        case LineRead::End: return true;
        case LineRead::Line: break;
        }
        if (!IsHeaderLine(line, lowerKey)) continue;
        switch (reader.NextLine(value)) {
        case LineRead::Failed: value.clear(); return false;
        case LineRead::End: value.clear(); return true;
        case LineRead::Line: return true;
        }
    }
}

bool AppendBlockContinuation(LineReader& reader, std::string& text) {
    std::string line;
    for (;;) {
        switch (reader.NextLine(line)) {
        case LineRead::Failed: return false;
        case LineRead::End: return true;
        case LineRead::Line: break;
        }
        if (IsBlankLine(line)) return true;
        text += line;
        text += "\r\n";
    }
}

}  // namespace tilo
