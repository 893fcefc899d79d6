#include "sysinfo/version_banner.h"

namespace tilo::edition {
namespace {

// 1-based position of the first occurrence of `part`, 0 when it does not occur.
std::size_t Position(const std::string& text, const char* part) {
    const std::size_t found = text.find(part);
    return found == std::string::npos ? 0 : found + 1;
}

}  // namespace

std::string FamilyWordFor62(const std::string& banner, bool workstation) {
    // Tested in this order; the first marker found decides, wherever it stands in the banner.
    static const struct {
        const char* marker;
        const char* workstation;
        const char* server;
    } kMarkers[] = {
        {" 6.2", "8 ", "Server 2012 "},
        {" 6.3", "8.1 ", "Server 2012 R2 "},
        {" 10", "10 ", "Server 10 "},
    };
    for (const auto& row : kMarkers)
        if (banner.find(row.marker) != std::string::npos) return workstation ? row.workstation : row.server;
    return GenericFamilyWord(banner, workstation);
}

std::string GenericFamilyWord(const std::string& banner, bool workstation) {
    std::string word = workstation ? "" : "Server ";
    // "...Version 10.0.19045": the number starts one blank after "ion". Without "ion" this is position 4.
    const std::size_t start = Position(banner, "ion") + 4;
    const std::size_t dot = Position(banner, ".");
    if (dot > start) word.append(banner, start - 1, dot - start);
    word += ' ';
    return word;
}

}  // namespace tilo::edition
