#include "core/window_station.h"

#include <gtest/gtest.h>

#include "core/logged_dialogs.h"
#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

const std::string kDefaultLog = "C:\\Temp\\tilo-update.log";

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A station as the process finds it, its log going to C:\Temp unless told otherwise.
struct Station {
    FakeWindows windows;
    RunLog log{windows.platform};
    WindowStation station{windows.platform, log};
    LoggedDialogs dialogs{windows.dialogs, windows.system, station, log, false};

    Station() {
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.environment["TEMP"] = "C:\\Temp";
        windows.system.extendedVersion = OsVersionInfo{6, 1, 7601, 2, "", 0, 1};
    }
    // The texts of the log's lines, without their time stamps.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : log.Lines()) texts.push_back(line.substr(line.find("] ") + 2));
        return texts;
    }
};

TEST(WindowStation, TheKernelDecidesWhereItCanAndUser32OnlyWhenAsked) {
    static const struct {
        const char* name;
        std::uint32_t session;
        const char* desktop;
        std::uint32_t windowsMajor;
        std::optional<std::uint32_t> flags;
        bool knownAtStart;  // settled without user32
        bool visible;
    } cases[] = {
        {"a user's desktop", 1, "WinSta0\\Default", 6, kWsfVisible, false, true},
        {"started with no desktop named", 2, "", 10, kWsfVisible, false, true},
        {"interactive station named in lower case", 1, "winsta0\\default", 6, kWsfVisible, false, true},
        {"an invisible station inherited", 1, "", 6, 0u, false, false},
        {"the station's flags cannot be read", 1, "", 6, std::nullopt, false, true},
        {"session 0 from Vista on", 0, "", 6, kWsfVisible, true, false},
        {"a service's own station", 1, "Service-0x0-3e7$\\default", 6, kWsfVisible, true, false},
        {"session 0 on XP is the console's", 0, "WinSta0\\Default", 5, kWsfVisible, false, true},
        {"session unknown", kNoSession, "", 6, 0u, false, false},
    };
    for (const auto& row : cases) {
        Station s;
        s.windows.session.processSession = row.session;
        s.windows.session.startupDesktop = row.desktop;
        s.windows.session.stationFlags = row.flags;
        s.windows.system.extendedVersion->majorVersion = row.windowsMajor;
        EXPECT_EQ(s.station.CheckAtStart(), !row.knownAtStart) << row.name;
        EXPECT_EQ(s.windows.session.stationQueries, 0) << row.name << ": no user32 at start";
        EXPECT_EQ(s.station.IsVisible(), row.visible) << row.name;
        EXPECT_EQ(s.station.IsVisible(), row.visible) << row.name;
        EXPECT_EQ(s.windows.session.stationQueries, row.knownAtStart ? 0 : 1) << row.name << ": asked once at most";
        EXPECT_FALSE(s.log.FileChosen()) << row.name << ": the station only answers; the log file is the caller's";
    }
}

TEST(LoggedDialogs, ShowsAndLogsEveryBoxWhereItCanBeSeen) {
    Station s;
    s.windows.dialogs.answers = {kIdYes, 7, kIdOk};
    // A run that waits on a box has the box in its log file already.
    ASSERT_TRUE(s.log.WriteTo(kDefaultLog));
    std::vector<std::string> fileWhileShown;
    s.windows.dialogs.whileShown = [&](const fake::FakeDialogs::Box&) {
        fileWhileShown.push_back(*s.windows.files.Contents(kDefaultLog));
    };
    EXPECT_EQ(s.dialogs.MessageBoxExA("Install?\r\nNow", "Question", 0x42024, 1033), kIdYes);
    EXPECT_EQ(s.dialogs.MessageBoxExA("Заменить файл?", "Обновление", 0x42024, 25), 7);
    EXPECT_EQ(s.dialogs.MessageBoxA("There's no Tilo installed.", "Tilo update", 0x200010), kIdOk);
    ASSERT_EQ(s.windows.dialogs.shown.size(), 3u);
    EXPECT_EQ(s.windows.dialogs.shown[1].language, 25);
    EXPECT_EQ(s.Texts(), (std::vector<std::string>{
                             "Window station visible (UOI_FLAGS 1)",
                             "Showing question [Question] Install? | Now",
                             "Answered: Yes",
                             Utf8(u8"Showing question [Обновление] Заменить файл?"),
                             "Answered: No",
                             "Showing box [Tilo update] There's no Tilo installed.",
                             "Answered: OK",
                         }));
    ASSERT_EQ(fileWhileShown.size(), 3u);
    for (std::size_t box = 0; box < 3; ++box) {
        const std::string& file = fileWhileShown[box];
        const std::string last = file.substr(file.rfind(" [4711] ", file.size() - 2) + 8);
        EXPECT_EQ(last, s.Texts()[1 + 2 * box] + "\r\n") << "the log's last line while box " << box << " is up";
    }
}

TEST(LoggedDialogs, QuietShowsNoBoxAndAsksNothingOfTheStation) {
    Station s;
    LoggedDialogs quiet{s.windows.dialogs, s.windows.system, s.station, s.log, true};
    s.windows.dialogs.answers = {kIdYes};
    EXPECT_EQ(quiet.MessageBoxExA("Install?", "Question", 0x42024, 1033), kIdNo);
    EXPECT_EQ(quiet.MessageBoxA("There's no Tilo installed.", "Tilo update", 0x200010), kIdOk);
    EXPECT_TRUE(s.windows.dialogs.shown.empty());
    EXPECT_EQ(s.windows.session.stationQueries, 0) << "/quiet needs no user32";
    EXPECT_EQ(s.Texts(), (std::vector<std::string>{
                             "Not shown question [Question] Install? -> counts as No",
                             "Not shown box [Tilo update] There's no Tilo installed.",
                         }));
}

TEST(LoggedDialogs, ShowsNothingWhereNobodySeesAndAQuestionCountsAsNo) {
    Station s;
    s.windows.session.stationFlags = 0;
    s.windows.dialogs.answers = {kIdYes, kIdYes};
    EXPECT_EQ(s.dialogs.MessageBoxExA("Install?", "Question", 0x42024, 1033), 7);
    EXPECT_EQ(s.dialogs.MessageBoxExA("Нет файла", "Обновление", 0x200010, 25), kIdOk);
    EXPECT_EQ(s.dialogs.MessageBoxA("Can't install file C:\\x", "Tilo update", 0x200010), kIdOk);
    EXPECT_TRUE(s.windows.dialogs.shown.empty());
    const std::vector<std::string> texts = {
        "Window station not visible (UOI_FLAGS 0): no box is shown, every question counts as No",
        "Not shown question [Question] Install? -> counts as No",
        Utf8(u8"Not shown box [Обновление] Нет файла"),
        "Not shown box [Tilo update] Can't install file C:\\x",
    };
    EXPECT_EQ(s.Texts(), texts);
    ASSERT_EQ(s.log.Path(), kDefaultLog);
    const std::string file = *s.windows.files.Contents(kDefaultLog);
    for (const auto& text : texts) EXPECT_NE(file.find(text + "\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace tilo
