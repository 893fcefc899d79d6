#include "sysinfo/windows_edition.h"

#include "core/windows_version.h"

#include "sysinfo/edition_tables.h"
#include "sysinfo/product_registry.h"

namespace tilo {
namespace {

using namespace edition;

void DescribeNineX(const SystemFacts& facts, WindowsEdition& edition) {
    edition.description += NineXFamilyWord(facts);
    edition.servicePack = facts.version.csdVersion;
}

void DescribeNt(Platform& platform, const SystemFacts& facts, WindowsEdition& edition) {
    const bool version6Extended = facts.extended && facts.version.majorVersion == 6;

    // On NT 6.x the system's own product name replaces the prefix and the family word. It is looked up
    // first, so that the family word, and the "ver" banner it may need, is worked out only without one.
    if (!version6Extended || !ReadProductName(platform.registry, edition.description)) {
        const auto runVer = [&] { return RunConsoleCommand(platform, "ver"); };
        VersionBanner banner(runVer);
        edition.description += NtFamilyWord(facts, platform.system, banner);
    }

    if (version6Extended)
        edition.description += BitnessWord(facts.architecture);
    else if (facts.extended)
        edition.description += NtEditionWord(facts, platform.system);
    else
        edition.description += ProductOptionsEditionWord(platform.registry);

    const std::string& csd = facts.version.csdVersion;
    const bool servicePack6a =
        facts.version.majorVersion == 4 && csd == "Service Pack 6" && HasServicePack6aHotfix(platform.registry);
    if (servicePack6a)
        edition.servicePack = "Service Pack 6a";
    else
        edition.servicePack = csd;
}

// Nothing but blanks and control characters (DEL included).
bool IsBlank(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte != 0x7F) return false;
    }
    return true;
}

}  // namespace

WindowsEdition DetectWindowsEdition(Platform& platform) {
    WindowsEdition edition;
    SystemFacts facts;
    if (!QueryWindowsVersion(platform.system, facts.version, facts.extended)) return edition;
    facts.architecture = platform.system.NativeProcessorArchitecture();
    edition.description = "Microsoft Windows ";
    switch (facts.version.platformId) {
    case kPlatformWin32Windows: DescribeNineX(facts, edition); break;
    case kPlatformWin32Nt: DescribeNt(platform, facts, edition); break;
    default: return edition;
    }
    edition.succeeded = true;
    return edition;
}

std::string DescribeWindows(Platform& platform, bool& is64BitWindows) {
    WindowsEdition edition = DetectWindowsEdition(platform);
    if (!edition.succeeded) return "unknown";
    std::string& result = edition.description;
    // Trimmed for this test only; the text goes in as it stands.
    if (!IsBlank(edition.servicePack)) result.append(" ").append(edition.servicePack);
    is64BitWindows = result.find(" 64") != std::string::npos;
    return std::move(result);
}

}  // namespace tilo
