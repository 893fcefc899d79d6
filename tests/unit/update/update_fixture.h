#pragma once
// A whole update through the fake: a 64-bit Windows 7 with Tilo installed, its language file and an intact
// updater, for the tests of the sequence, its log and the start of the host.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake/fake_windows.h"
#include "unit/update/test_image.h"
#include "update/program_entry.h"

namespace tilo {

using fake::FakeWindows;

inline const std::string kHost = "C:\\Program Files\\Tilo\\";
inline const std::string kInstalled = kHost + "mavu.3bs";
inline const std::string kUninstallEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tilo";
inline const std::string kSettings = "Software\\Vesk's\\Tilo";

inline const char kEnglish[] =
    "[progname]\r\nTilo update (test)\r\n[ProgDescr0]\r\nTest texts\r\n[langcharset]\r\n0\r\n"
    "[langcode]\r\n1033\r\n2057\r\n\r\n[langname]\r\nEnglish\r\n[langver]\r\n1\r\n\r\n"
    "[noright]\r\nAdministrator rights\r\nare needed.\r\n\r\n"
    "[filecantopen]\r\nCannot open %1.\r\n\r\n"
    "[verificationfail]\r\nCannot verify the updater.\r\n\r\n"
    "[badinstaller]\r\nThe updater is damaged.\r\n\r\n"
    "[soundquest]\r\nQuestion\r\nsecond line\r\n\r\n"
    "[olderfilever]\r\nA newer %1 is installed.\r\nReplace it?\r\n\r\n"
    "[liveupdatecaption]\r\nLive update\r\nmore\r\n\r\n"
    "[diduvud]\r\nSound pack\r\n\r\n"
    "[installask]\r\n%1 will install %2.\r\nGo on?\r\n\r\n"
    "[installdone]\r\n%1 is done.\r\n\r\n"
    "[asktorun]\r\nStart Tilo now?\r\n";

inline const std::string kInstallAsk = "Question|Live update will install Sound pack 1.\r\nGo on?";
inline const std::string kFinalQuestion = "Live update|Live update (Sound pack 1) is done.\r\n\r\nStart Tilo now?";
inline const std::string kDowngrade = "Question|A newer mavu.3bs is installed.\r\nReplace it?";

inline std::string Package() {
    std::string bytes = "mavu\x02\x01";
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 37);
    return bytes;
}

inline const std::string kWowEntry = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tilo";

// A 64-bit Windows 7 with Tilo installed under Program Files (its uninstall entry as given; none for an empty
// path), an administrator, an intact updater.
struct Update {
    FakeWindows windows;

    explicit Update(const std::string& entry = kUninstallEntry,
                    const std::string& uninstallString = kHost + "unins000.exe") {
        windows.system.extendedVersion = OsVersionInfo{6, 1, 7601, 2, "Service Pack 1", 0, 1};
        windows.registry.SetString(kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName",
                                   "Windows 7 Professional");
        windows.registry.SetString(kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                                   "C:\\Program Files");
        windows.registry.AddKey(kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
        if (!entry.empty()) windows.registry.SetString(kHkeyLocalMachine, entry, "UninstallString", uninstallString);
        windows.files.AddFile(kHost + "tilo.exe", std::string(2048, 'x'));
        windows.files.AddFile(kHost + "language\\english.lng", kEnglish);
        const auto image = test_image::StampedImage();
        windows.files.AddFile(windows.image.modulePath, std::string(image.begin(), image.end()));
        windows.image.AddResource("MAVU", "3BS", Package());
    }
    int Run() { return RunProgramEntry(windows.platform); }

    // "caption|text" of every box, in order.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> boxes;
        for (const auto& box : windows.dialogs.shown) boxes.push_back(box.caption + "|" + box.text);
        return boxes;
    }
    std::optional<std::uint32_t> EstimatedSize(const std::string& entry = kUninstallEntry) const {
        return windows.registry.GetDword(kHkeyLocalMachine, entry, "EstimatedSize");
    }
    bool HostStarted() const { return !windows.processes.shellCalls.empty(); }
};

inline const std::string kLog = "C:\\Logs\\run.log";
inline const std::string kTempLog = "C:\\Temp\\tilo-update.log";

// A version resource as the resource compiler lays it out: a header with its key, then VS_FIXEDFILEINFO.
inline std::string VersionResource(std::uint32_t high, std::uint32_t low) {
    std::string bytes(40, '\0');  // wLength, wValueLength, wType, L"VS_VERSION_INFO", padding
    for (const std::uint32_t value : {0xFEEF04BDu, 0x00010000u, high, low, high, low})
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes + std::string(28, '\0');
}

// An update whose run log can go to C:\Logs or to the default file in C:\Temp, with a version resource.
struct LoggedUpdate : Update {
    LoggedUpdate() {
        windows.files.AddDirectory("C:\\Logs");
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.environment["TEMP"] = "C:\\Temp";
        windows.image.AddResource("#1", "#16", VersionResource(0x00020003, 0x00040005));
    }
    // The texts of a log file's lines, without the mark and their time stamps.
    std::vector<std::string> LogTexts(const std::string& path) const {
        std::vector<std::string> texts;
        const auto file = windows.files.Contents(path);
        if (!file) return texts;
        std::string rest = file->substr(file->rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0);
        for (std::size_t end; (end = rest.find("\r\n")) != std::string::npos; rest.erase(0, end + 2)) {
            const std::string line = rest.substr(0, end);
            EXPECT_EQ(line.substr(0, 31), "2026-12-12 09:05:07.042 [4711] ") << line;
            texts.push_back(line.substr(31));
        }
        EXPECT_EQ(rest, "") << "every line ends with CR LF";
        return texts;
    }
};

}  // namespace tilo
