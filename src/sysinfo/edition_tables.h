#pragma once
// The family and edition words of the description, decided from the reported version numbers.
#include <cstdint>
#include <string>

#include "platform/system_queries.h"
#include "sysinfo/version_banner.h"

namespace tilo::edition {

inline constexpr std::uint32_t kPlatformWin32Windows = 1;
inline constexpr std::uint32_t kPlatformWin32Nt = 2;

inline constexpr std::uint8_t kNtWorkstation = 1;
inline constexpr std::uint8_t kNtDomainController = 2;
inline constexpr std::uint8_t kNtServer = 3;

inline constexpr std::uint16_t kArchitectureIntel = 0;
inline constexpr std::uint16_t kArchitectureIa64 = 6;
inline constexpr std::uint16_t kArchitectureAmd64 = 9;

inline constexpr std::uint16_t kSuiteEnterprise = 0x0002;
inline constexpr std::uint16_t kSuiteEmbeddedNt = 0x0040;
inline constexpr std::uint16_t kSuiteDatacenter = 0x0080;
inline constexpr std::uint16_t kSuitePersonal = 0x0200;
inline constexpr std::uint16_t kSuiteBlade = 0x0400;
inline constexpr std::uint16_t kSuiteStorageServer = 0x2000;
inline constexpr std::uint16_t kSuiteComputeServer = 0x4000;

inline constexpr int kSmTabletPc = 86;
inline constexpr int kSmMediaCenter = 87;
inline constexpr int kSmStarter = 88;
inline constexpr int kSmServerR2 = 89;

// What the version query and the processor query reported.
struct SystemFacts {
    OsVersionInfo version;
    bool extended = false;  // the OSVERSIONINFOEXA query answered (else suite mask and product type are 0)
    std::uint16_t architecture = 0;

    std::uint32_t Build() const { return version.buildNumber & 0xFFFFu; }
    // The second character of szCSDVersion; NUL when the text is shorter.
    char CsdLetter() const { return version.csdVersion.size() > 1 ? version.csdVersion[1] : '\0'; }
    bool Workstation() const { return version.productType == kNtWorkstation; }
};

// The family word of the Windows 9x line; nothing follows it.
const char* NineXFamilyWord(const SystemFacts& facts);

// The family word of the NT line. Reads the banner only for 6.2 and for major versions it does not know.
std::string NtFamilyWord(const SystemFacts& facts, SystemQueries& system, VersionBanner& banner);

// The edition word of the NT line when the extended query answered and the major version is not 6.
std::string NtEditionWord(const SystemFacts& facts, SystemQueries& system);

// " 64-bit" or " 32-bit" after an NT 6.x description; nothing for other processors.
const char* BitnessWord(std::uint16_t architecture);

}  // namespace tilo::edition
