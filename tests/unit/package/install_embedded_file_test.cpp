#include "package/install_embedded_file.h"

#include <gtest/gtest.h>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeFiles;
using fake::FakeWindows;

const std::string kTarget = "C:\\Program Files\\Tilo\\mavu.3bs";
const std::string kTemporary = "C:\\Program Files\\Tilo\\~mavu.3bs.tmp";

std::string SamplePackage(std::size_t size) {
    std::string bytes = "mavu\x02\x01";
    for (std::size_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

struct Installation {
    FakeWindows windows;
    SharedState state;
    std::string package = SamplePackage(3 * (1u << 20) + 17);  // more than one write chunk

    Installation() {
        state.CaptionEnglish = "Tilo update";
        state.CaptionRussian = "Обновление";
        windows.image.AddResource("MAVU", "3BS", package);
        windows.files.AddDirectory("C:\\Program Files\\Tilo");
    }
    InstallResult Run(const std::string& target = kTarget) {
        return InstallEmbeddedFile(windows.platform, state, "mavu", "3bs", target);
    }
    void ExpectErrorBox(const std::string& target = kTarget) {
        ASSERT_EQ(windows.dialogs.shown.size(), 1u);
        EXPECT_EQ(windows.dialogs.shown[0].function, "MessageBoxA");
        EXPECT_EQ(windows.dialogs.shown[0].text, "Can't install file " + target);
        EXPECT_EQ(windows.dialogs.shown[0].caption, "Tilo update");
        EXPECT_EQ(windows.dialogs.shown[0].style, 0x200010u);
    }
    void ExpectNoTemporaryFile() {
        EXPECT_FALSE(windows.files.Exists(kTemporary));
        EXPECT_EQ(windows.files.OpenHandleCount(), 0);
    }
};

TEST(InstallEmbeddedFile, WritesTheWholePackage) {
    static const struct {
        const char* name;
        const char* oldContent;  // nullptr: no file yet
    } cases[] = {{"empty folder", nullptr}, {"over a larger file", nullptr}, {"over a smaller file", "mavu\x02\x00"}};
    for (const auto& row : cases) {
        Installation installation;
        if (std::string(row.name) == "over a larger file")
            installation.windows.files.AddFile(kTarget, std::string(installation.package.size() * 2, 'x'));
        else if (row.oldContent)
            installation.windows.files.AddFile(kTarget, row.oldContent);
        EXPECT_EQ(installation.Run(), InstallResult::Installed) << row.name;
        EXPECT_EQ(installation.windows.files.Contents(kTarget), installation.package) << row.name;
        EXPECT_TRUE(installation.windows.dialogs.shown.empty()) << row.name;
        EXPECT_LE(installation.windows.files.writeCalls, 4u) << "large writes, not many small ones";
        installation.ExpectNoTemporaryFile();
        EXPECT_TRUE(installation.windows.system.sleeps.empty());
    }
}

TEST(InstallEmbeddedFile, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    const std::string old = "mavu\x02\x07 the installed copy";
    static const struct {
        const char* name;
        void (*arrange)(FakeFiles&);
        const char* target;
    } cases[] = {
        {"missing folder", [](FakeFiles&) {}, "C:\\Program Files\\Gone\\mavu.3bs"},
        {"disk full in the middle of writing", [](FakeFiles& files) { files.spaceLeft = 100000; }, nullptr},
        {"temporary file cannot be created", [](FakeFiles& files) { files.FailOpen(kTemporary); }, nullptr},
        {"target held open for good",
         [](FakeFiles& files) { files.HoldOpen(kTarget, {kGenericRead, kFileShareRead | kFileShareWrite, -1}); },
         nullptr},
    };
    for (const auto& row : cases) {
        Installation installation;
        installation.windows.files.AddFile(kTarget, old);
        row.arrange(installation.windows.files);
        const std::string target = row.target ? row.target : kTarget;
        EXPECT_NE(installation.Run(target), InstallResult::Installed) << row.name;
        installation.ExpectErrorBox(target);
        EXPECT_EQ(installation.windows.files.Contents(kTarget), old) << row.name;
        installation.ExpectNoTemporaryFile();
    }
}

TEST(InstallEmbeddedFile, WaitsBoundedlyForTheHostToLetGo) {
    static const struct {
        int releaseAfter;  // refused replacements before the host lets go; -1 never
        InstallResult result;
        int attempts;
        std::size_t pauses;
    } cases[] = {
        {3, InstallResult::Installed, 3, 3},
        {16, InstallResult::Installed, 16, 16},
        {-1, InstallResult::TargetLocked, 17, 16},
    };
    for (const auto& row : cases) {
        Installation installation;
        installation.windows.files.AddFile(kTarget, "old");
        installation.windows.files.HoldOpen(kTarget, {kGenericRead, kFileShareRead | kFileShareWrite, row.releaseAfter});
        EXPECT_EQ(installation.Run(), row.result) << row.releaseAfter;
        EXPECT_EQ(installation.windows.files.RefusedAttempts(kTarget), row.attempts) << row.releaseAfter;
        EXPECT_EQ(installation.windows.system.sleeps, std::vector<std::uint32_t>(row.pauses, 256u));
        EXPECT_EQ(installation.windows.files.Contents(kTarget),
                  row.result == InstallResult::Installed ? installation.package : std::string("old"));
        EXPECT_EQ(installation.windows.dialogs.shown.size(), row.result == InstallResult::Installed ? 0u : 1u);
        installation.ExpectNoTemporaryFile();
    }
}

TEST(InstallEmbeddedFile, MissingResourceIsReportedWithTheSameBox) {
    Installation installation;
    installation.state.RussianLocale = true;
    EXPECT_EQ(InstallEmbeddedFile(installation.windows.platform, installation.state, "other", "3bs", kTarget),
              InstallResult::Failed);
    ASSERT_EQ(installation.windows.dialogs.shown.size(), 1u);
    EXPECT_EQ(installation.windows.dialogs.shown[0].text, "Не удается установить файл " + kTarget);
    EXPECT_EQ(installation.windows.dialogs.shown[0].language, 25);
    EXPECT_FALSE(installation.windows.files.Exists(kTarget));
}

TEST(TemporaryPathFor, StaysInTheTargetsFolder) {
    EXPECT_EQ(TemporaryPathFor("C:\\Tilo\\mavu.3bs"), "C:\\Tilo\\~mavu.3bs.tmp");
    EXPECT_EQ(TemporaryPathFor("mavu.3bs"), "~mavu.3bs.tmp");
}

}  // namespace
}  // namespace tilo
