// A package that stays held: which runs finish it at the next restart, and how later runs keep the pending
// replacement right beside other programs' entries.
#include <gtest/gtest.h>

#include <functional>

#include "fake/fake_windows.h"
#include "package/pending_replacements.h"
#include "unit/update/update_fixture.h"

namespace tilo {
namespace {

using fake::FakeWindows;

const std::string kOld = "mavu\x02\x00 the installed package";
const std::string kCantInstall = "Tilo update|Can't install file " + kInstalled;
const std::string kCantOpen = "Tilo update (test)|Cannot open " + kInstalled + ".";

std::string PackageOfRun(int run) {
    return "mavu\x02" + std::string(1, static_cast<char>(run)) + " of run " + std::to_string(run) +
           std::string(3000, static_cast<char>('a' + run));
}

// Other programs' entries: a deletion, and a replacement whose names are not in any ANSI code page.
const std::vector<std::u16string> kOthersBefore = {u"\\??\\C:\\Windows\\Temp\\setup.tmp", u"",
                                                   u"\\??\\C:\\Драйверы\\drv.sys.new", u"!\\??\\C:\\Драйверы\\drv.sys"};
const std::vector<std::u16string> kOtherLater = {u"\\??\\C:\\ProgramData\\Agent\\update.bin", u"",
                                                 u"\\??\\C:\\ProgramData\\Agent\\a.new",
                                                 u"\\??\\C:\\ProgramData\\Agent\\a.dll"};

std::u16string Utf16(const std::string& bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

struct Runs : Update {
    int runs = 0;

    explicit Runs(const std::vector<std::u16string>& others = {}) {
        windows.files.AddFile(kInstalled, kOld);
        if (!others.empty()) SetPending(others);
    }
    void SetPending(const std::vector<std::u16string>& strings) {
        windows.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames,
                                  {kRegMultiSz, fake::MultiSz(strings)});
    }
    // One more run of the updater carrying PackageOfRun(its number), with the package held by another process
    // from now on or not; a run of its own gets a seed of its own.
    int Next(bool held, std::vector<std::string> arguments = {"modest"}, std::vector<int> answers = {}) {
        ++runs;
        windows.image.AddResource("MAVU", "3BS", PackageOfRun(runs));
        windows.system.performanceCounter = 0x1000u * static_cast<unsigned>(runs) + 17;
        windows.system.arguments = std::move(arguments);
        windows.dialogs.shown.clear();
        windows.dialogs.answers.assign(answers.begin(), answers.end());
        if (held) windows.files.HoldOpen(kInstalled, {kGenericRead, 0, -1});
        const int code = Run();
        EXPECT_EQ(windows.files.OpenHandleCount(), 0);
        EXPECT_EQ(windows.registry.OpenKeyCount(), 0);
        return code;
    }
    std::vector<std::string> Beside() const {
        std::vector<std::string> names;
        for (const std::string& name : windows.files.Children(kHost))
            if (name[0] == '~') names.push_back(name);
        return names;
    }
    std::optional<std::string> PendingBytes() const {
        const auto value = windows.registry.GetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames);
        return value ? std::optional<std::string>(value->data) : std::nullopt;
    }
    // The strings of the value, each pair's source then target.
    std::vector<std::u16string> Pending() const {
        std::vector<std::u16string> strings;
        const auto bytes = PendingBytes();
        if (!bytes) return strings;
        const PendingRenames parsed = ParsePendingRenames(kErrorSuccess, kRegMultiSz, *bytes);
        EXPECT_TRUE(parsed.usable) << parsed.problem;
        for (const PendingRename& entry : parsed.entries) {
            strings.push_back(Utf16(entry.source));
            strings.push_back(Utf16(entry.target));
        }
        return strings;
    }
    // Our pair for the one file beside the package.
    std::vector<std::u16string> OurPair() const {
        const auto beside = Beside();
        EXPECT_EQ(beside.size(), 1u);
        if (beside.size() != 1) return {};
        return {fake::Widened("\\??\\" + kHost + beside[0]), fake::Widened("!\\??\\" + kInstalled)};
    }
};

std::vector<std::u16string> Joined(std::vector<std::u16string> first, const std::vector<std::u16string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(RunUpdate, OnlyASilentRunFinishesAHeldPackageAtTheRestart) {
    static const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        bool silent;
        int exitCode;
        std::vector<std::string> boxes;
    } cases[] = {
        // held by a process that shares nothing, as the Wine scenarios hold it: an interactive run stops at
        // reading the installed version
        {"held, silent", [](FakeWindows& w) { w.files.HoldOpen(kInstalled, {kGenericRead, 0, -1}); }, true, 3010, {}},
        {"held, interactive", [](FakeWindows& w) { w.files.HoldOpen(kInstalled, {kGenericRead, 0, -1}); }, false, 4,
         {kCantOpen}},
        {"no rights to the folder, silent", [](FakeWindows& w) { w.files.DenyCreateIn(kHost); }, true, 5,
         {kCantInstall}},
        {"no rights to the folder, interactive", [](FakeWindows& w) { w.files.DenyCreateIn(kHost); }, false, 5,
         {kInstallAsk, kCantInstall}},
        {"no rights to replace the package, silent", [](FakeWindows& w) { w.files.FailOpen(kInstalled); }, true, 5,
         {kCantInstall}},
        {"a folder in the way, silent", [](FakeWindows& w) {
             w.files.Remove(kInstalled);
             w.files.AddDirectory(kInstalled);
         }, true, 5, {kCantInstall}},
        {"a folder in the way, interactive", [](FakeWindows& w) {
             w.files.Remove(kInstalled);
             w.files.AddDirectory(kInstalled);
         }, false, 5, {kInstallAsk, kCantInstall}},
        {"a full disk, silent", [](FakeWindows& w) { w.files.spaceLeft = 100; }, true, 5, {kCantInstall}},
        {"a full disk, interactive", [](FakeWindows& w) { w.files.spaceLeft = 100; }, false, 5,
         {kInstallAsk, kCantInstall}},
    };
    for (const auto& row : cases) {
        Runs runs;
        row.arrange(runs.windows);
        const auto before = runs.windows.files.Contents(kInstalled);
        // Yes to the question to install, where it comes; each error box is answered with its one button, OK.
        const bool asks = !row.boxes.empty() && row.boxes.front() == kInstallAsk;
        const std::vector<int> answers = asks ? std::vector<int>{6} : std::vector<int>{};
        const int code = row.silent ? runs.Next(false) : runs.Next(false, {}, answers);
        EXPECT_EQ(code, row.exitCode) << row.name;
        EXPECT_EQ(runs.Boxes(), row.boxes) << row.name;
        EXPECT_EQ(runs.windows.files.Contents(kInstalled), before) << row.name;
        if (row.exitCode == 3010) {
            EXPECT_EQ(runs.windows.files.Contents(kHost + runs.Beside().at(0)), PackageOfRun(1)) << row.name;
            EXPECT_EQ(runs.Pending(), runs.OurPair()) << row.name;
        } else {
            EXPECT_EQ(runs.Beside(), std::vector<std::string>{}) << row.name;
            EXPECT_EQ(runs.PendingBytes(), std::nullopt) << row.name;
        }
    }
}

TEST(RestartReplacement, OneRestartInstallsThePackageOfTheLastHeldRun) {
    Runs runs(kOthersBefore);
    ASSERT_EQ(runs.Next(true), 3010);
    EXPECT_EQ(runs.Pending(), Joined(kOthersBefore, runs.OurPair()));
    // Another program schedules its own after ours; later held runs leave it in its place.
    ASSERT_TRUE(runs.windows.files.MoveWithFlags("C:\\ProgramData\\Agent\\update.bin", "", kMoveFileDelayUntilReboot));
    ASSERT_TRUE(runs.windows.files.MoveWithFlags("C:\\ProgramData\\Agent\\a.new", "C:\\ProgramData\\Agent\\a.dll",
                                                 kMoveFileDelayUntilReboot));
    for (int run = 2; run <= 4; ++run) {
        ASSERT_EQ(runs.Next(true), 3010) << "run " << run;
        EXPECT_EQ(runs.Beside().size(), 1u) << "run " << run;
        EXPECT_EQ(runs.Pending(), Joined(Joined(kOthersBefore, kOtherLater), runs.OurPair())) << "run " << run;
        EXPECT_EQ(runs.windows.files.Contents(kInstalled), kOld) << "run " << run;
    }
    fake::Restart(runs.windows);
    EXPECT_EQ(runs.windows.files.Contents(kInstalled), PackageOfRun(4));
    EXPECT_EQ(runs.Beside(), std::vector<std::string>{});
}

TEST(RestartReplacement, ALaterFailedRunKeepsThePendingFile) {
    Runs runs;
    ASSERT_EQ(runs.Next(true), 3010);
    const auto pending = runs.Pending();
    runs.windows.files.EndAllHolds();
    runs.windows.files.spaceLeft = 100;  // the next run's own write fails
    EXPECT_EQ(runs.Next(false), 5);
    EXPECT_EQ(runs.Pending(), pending);
    runs.windows.files.spaceLeft.reset();
    fake::Restart(runs.windows);
    EXPECT_EQ(runs.windows.files.Contents(kInstalled), PackageOfRun(1));
    EXPECT_EQ(runs.Beside(), std::vector<std::string>{});
}

TEST(RestartReplacement, ADirectInstallCancelsOursAndKeepsEveryOtherEntryAsItWas) {
    static const struct {
        const char* name;
        std::vector<std::u16string> others;
        std::vector<std::string> arguments;
        std::vector<int> answers;
    } cases[] = {
        {"silent, nothing else pending", {}, {"modest"}, {}},
        {"silent, other programs' entries", kOthersBefore, {"modest"}, {}},
        {"interactive, other programs' entries", kOthersBefore, {}, {6, 7}},
    };
    for (const auto& row : cases) {
        Runs runs(row.others);
        const auto othersBytes = runs.PendingBytes();
        ASSERT_EQ(runs.Next(true), 3010) << row.name;
        EXPECT_EQ(runs.Next(true), 3010) << row.name;
        runs.windows.files.EndAllHolds();
        EXPECT_EQ(runs.Next(false, row.arguments, row.answers), 0) << row.name;
        EXPECT_EQ(runs.windows.files.Contents(kInstalled), PackageOfRun(3)) << row.name;
        EXPECT_EQ(runs.Beside(), std::vector<std::string>{}) << row.name;
        // Byte for byte what the other programs wrote; no value at all when nothing else waits.
        EXPECT_EQ(runs.PendingBytes(), othersBytes) << row.name;
        fake::Restart(runs.windows);
        EXPECT_EQ(runs.windows.files.Contents(kInstalled), PackageOfRun(3)) << row.name;
    }
}

// Windows 10 and later write "*1" or "*2" before a name's "\??\"; an entry of ours in that form is ours all the same.
TEST(RestartReplacement, OursAreFoundInTheFormOfNewerWindowsToo) {
    const std::string earlier = "~mavu.3bs.abcdefgh.tmp";
    const std::vector<std::u16string> ours = {fake::Widened("*1\\??\\" + kHost + earlier),
                                              fake::Widened("!*2\\??\\" + kInstalled)};
    static const struct {
        const char* name;
        bool held;
        int exitCode;
    } cases[] = {{"a held run replaces it", true, 3010}, {"a direct install cancels it", false, 0}};
    for (const auto& row : cases) {
        Runs runs(Joined(kOthersBefore, ours));
        runs.windows.files.AddFile(kHost + earlier, PackageOfRun(0));
        EXPECT_EQ(runs.Next(row.held), row.exitCode) << row.name;
        EXPECT_FALSE(runs.windows.files.Exists(kHost + earlier)) << row.name;
        EXPECT_EQ(runs.Pending(), row.held ? Joined(kOthersBefore, runs.OurPair()) : kOthersBefore) << row.name;
    }
}

TEST(RestartReplacement, AValueThatCannotBeRewrittenSafelyEndsAsAHeldPackageDid) {
    const std::string stale = kHost + "~mavu.3bs.qzxwvuts.tmp";
    static const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        bool staleKept;  // the pending renames were not read: no file beside the package counts as stale
    } cases[] = {
        {"another type", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames,
                                 {kRegBinary, std::string("a\0\0\0", 4)});
         }, true},
        {"an odd number of bytes", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames,
                                 {kRegMultiSz, std::string("a\0b\0\0", 5)});
         }, true},
        {"a string without its NUL", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames,
                                 {kRegMultiSz, std::string("a\0\0\0b\0", 6)});
         }, true},
        {"a source without its target", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames,
                                 {kRegMultiSz, std::string("a\0\0\0x\0\0\0b\0\0\0", 12)});
         }, true},
        {"data after the end of the list", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames,
                                 {kRegMultiSz, fake::MultiSz({u"\\??\\C:\\a", u"", u"", u"\\??\\C:\\b", u""})});
         }, true},
        {"the value cannot be read", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames,
                                 {kRegMultiSz, fake::MultiSz({u"\\??\\C:\\a", u""})});
             w.registry.FailQuery(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames);
         }, true},
        {"MoveFileEx may not write it", [](FakeWindows& w) { w.files.failDelayedMoves = kErrorAccessDenied; }, false},
    };
    for (const auto& row : cases) {
        Runs runs;
        runs.windows.files.AddFile(stale, "left by a killed run");
        row.arrange(runs.windows);
        const auto before = runs.PendingBytes();
        EXPECT_EQ(runs.Next(true), 4) << row.name;
        EXPECT_EQ(runs.Boxes(), std::vector<std::string>{kCantInstall}) << row.name;
        EXPECT_EQ(runs.PendingBytes(), before) << row.name;
        EXPECT_EQ(runs.windows.files.Contents(kInstalled), kOld) << row.name;
        EXPECT_EQ(runs.Beside(), row.staleKept ? std::vector<std::string>{"~mavu.3bs.qzxwvuts.tmp"}
                                               : std::vector<std::string>{})
            << row.name;
    }
}

}  // namespace
}  // namespace tilo
