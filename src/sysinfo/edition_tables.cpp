#include "sysinfo/edition_tables.h"

#include "core/text.h"

namespace tilo::edition {
namespace {

bool Has(std::uint16_t suiteMask, std::uint16_t bit) { return (suiteMask & bit) != 0; }

bool Metric(SystemQueries& system, int index) { return system.SystemMetric(index) != 0; }

// Windows 95 and its OEM service releases, told apart by the build and the CSD letter.
const char* Windows95Word(const SystemFacts& facts) {
    const std::uint32_t build = facts.Build();
    const char letter = facts.CsdLetter();
    if (build == 1111) return "95 OSR 2.0";
    if (build == 1212 || build == 1213) return "95 OSR 2.1";
    if (build == 1214) return letter == 'C' ? "95 OSR 2.5" : "95 OSR 2.1";
    if (build > 1080) return "95 OSR 2.x";
    return letter == 'A' || letter == 'W' ? "95 OSR 1" : "95";
}

const char* Windows98Word(const SystemFacts& facts) {
    const char letter = facts.CsdLetter();
    // The whole build number, not its low word: 9x keeps the version in the high word.
    const bool secondEdition = facts.version.buildNumber == 2222 || letter == 'A' || letter == 'B';
    return secondEdition ? "98 SE" : "98";
}

const char* Version5FamilyWord(const SystemFacts& facts, SystemQueries& system) {
    switch (facts.version.minorVersion) {
    case 0: return "2000 ";
    case 1: return "XP ";
    case 2:
        if (Metric(system, kSmServerR2)) return "Server 2003 R2 ";
        if (facts.version.suiteMask == kSuiteStorageServer) return "Storage Server 2003 ";
        if (facts.Workstation() && facts.architecture == kArchitectureAmd64) return "XP ";
        return "Server 2003 ";
    default: return "Unknown version ";
    }
}

// Every 6.x but 6.2, which the banner decides.
const char* Version6FamilyWord(const SystemFacts& facts) {
    const bool workstation = facts.Workstation();
    switch (facts.version.minorVersion) {
    case 0: return workstation ? "Vista " : "Server 2008 ";
    case 1: return workstation ? "7 " : "Server 2008 R2 ";
    case 3: return workstation ? "8.1 " : "Server 2012 R2 ";
    default: return "";
    }
}

const char* Version10FamilyWord(const SystemFacts& facts) {
    if (facts.version.minorVersion != 0) return "";
    return facts.Workstation() ? "10 " : "Server 2016 ";
}

const char* WorkstationEditionWord(const SystemFacts& facts, SystemQueries& system) {
    const OsVersionInfo& version = facts.version;
    if (version.majorVersion == 4) return "Workstation";
    if (version.majorVersion != 5) return "Unknown Workstation";
    if (version.minorVersion == 2 && facts.architecture == kArchitectureAmd64) return "Professional x64";
    if (Metric(system, kSmStarter)) return "Starter";
    if (Metric(system, kSmMediaCenter)) return "Media Center";
    if (Metric(system, kSmTabletPc)) return "Tablet PC";
    if (Has(version.suiteMask, kSuitePersonal)) return "Home";
    if (Has(version.suiteMask, kSuiteEmbeddedNt)) return "Embedded";
    return "Professional";
}

// Windows Server 2003 (5.2) editions by processor; nullptr for a processor it does not know.
const char* Server2003EditionWord(const SystemFacts& facts) {
    const std::uint16_t suite = facts.version.suiteMask;
    switch (facts.architecture) {
    case kArchitectureIntel:
        if (Has(suite, kSuiteComputeServer)) return "Computer Cluster";
        if (Has(suite, kSuiteDatacenter)) return "Datacenter";
        if (Has(suite, kSuiteEnterprise)) return "Enterprise";
        // An equality test after the bit tests: Web only when no other suite bit is set.
        if (suite == kSuiteBlade) return "Web";
        return "Standard";
    case kArchitectureIa64:
        if (Has(suite, kSuiteDatacenter)) return "Datacenter for Itanium-based Systems";
        if (Has(suite, kSuiteEnterprise)) return "Enterprise for Itanium-based Systems";
        return "Standard Itanium-based";
    case kArchitectureAmd64:
        if (Has(suite, kSuiteDatacenter)) return "Datacenter x64";
        if (Has(suite, kSuiteEnterprise)) return "Enterprise x64";
        return "Standard x64";
    default:
        return nullptr;
    }
}

// nullptr for a Windows Server 2003 on a processor it does not know.
const char* ServerEditionWord(const SystemFacts& facts) {
    const OsVersionInfo& version = facts.version;
    if (version.majorVersion == 4)
        return Has(version.suiteMask, kSuiteEnterprise) ? "Server 4.0 Enterprise" : "Server 4.0";
    if (version.majorVersion == 5 && version.minorVersion == 0) {
        if (Has(version.suiteMask, kSuiteDatacenter)) return "Datacenter Server";
        if (Has(version.suiteMask, kSuiteEnterprise)) return "Advanced Server";
        return "Server";
    }
    if (version.majorVersion == 5 && version.minorVersion == 2) return Server2003EditionWord(facts);
    return version.productType == kNtServer ? "Unknown Server" : "Unknown Domain controller";
}

}  // namespace

const char* NineXFamilyWord(const SystemFacts& facts) {
    if (facts.version.majorVersion != 4) return "Unknown 9x";
    switch (facts.version.minorVersion) {
    case 0:
    case 3: return Windows95Word(facts);
    case 10: return Windows98Word(facts);
    case 90: return "Millennium";
    default: return "Unknown 9x";
    }
}

std::string NtFamilyWord(const SystemFacts& facts, SystemQueries& system, VersionBanner& banner) {
    switch (facts.version.majorVersion) {
    case 3:
    case 4: return "NT ";
    case 5: return Version5FamilyWord(facts, system);
    case 6:
        if (facts.version.minorVersion == 2) return FamilyWordFor62(banner.Text(), facts.Workstation());
        return Version6FamilyWord(facts);
    case 10: return Version10FamilyWord(facts);
    default: return GenericFamilyWord(banner.Text(), facts.Workstation());  // a release we do not know yet
    }
}

std::string NtEditionWord(const SystemFacts& facts, SystemQueries& system) {
    switch (facts.version.productType) {
    case kNtWorkstation: return WorkstationEditionWord(facts, system);
    case kNtDomainController:
    case kNtServer:
        if (const char* word = ServerEditionWord(facts)) return word;
        return "Unknown on Architecture 0x" + Digits(facts.architecture, 16);
    default: return "Unknown";
    }
}

const char* BitnessWord(std::uint16_t architecture) {
    if (architecture == kArchitectureAmd64) return " 64-bit";
    if (architecture == kArchitectureIntel) return " 32-bit";
    return "";
}

}  // namespace tilo::edition
