#pragma once
// The version banner that the command interpreter's "ver" prints, and the family words read out of it
// where the reported version numbers cannot tell releases apart.
#include <optional>
#include <string>

#include "core/function_ref.h"

namespace tilo::edition {

// The banner, fetched on first use only. Running the command interpreter is the slowest step of start-up,
// so it happens only where a family word really depends on the banner. `fetch` outlives the banner.
class VersionBanner {
public:
    explicit VersionBanner(FunctionRef<std::string()> fetch) : fetch_(fetch) {}
    const std::string& Text() {
        if (!text_) text_ = fetch_();
        return *text_;
    }

private:
    FunctionRef<std::string()> fetch_;
    std::optional<std::string> text_;
};

// Version 6.2 is what every release from Windows 8 on reports to us; the banner's markers tell them apart,
// else the generic rule applies.
std::string FamilyWordFor62(const std::string& banner, bool workstation);

// The number after "Version " up to the banner's first ".", behind "Server " for non-workstations, and a
// trailing blank.
std::string GenericFamilyWord(const std::string& banner, bool workstation);

}  // namespace tilo::edition
