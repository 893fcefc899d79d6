#include "package/install_embedded_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeFiles;
using fake::FakeWindows;

const std::string kFolder = "C:\\Program Files\\Tilo";
const std::string kTarget = kFolder + "\\mavu.3bs";
const std::string kLegacyTemporary = kFolder + "\\~mavu.3bs.tmp";

std::string SamplePackage(std::size_t size) {
    std::string bytes = "mavu\x02\x01";
    for (std::size_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

// More than one write chunk; made once, as building it byte by byte costs.
const std::string& LargePackage() {
    static const std::string package = SamplePackage(3 * (1u << 20) + 17);
    return package;
}

struct Installation {
    FakeWindows windows;
    SharedState state;
    std::string package;

    explicit Installation(std::uint32_t seed = 1, std::string carried = SamplePackage(64 * 1024 + 17))
        : package(std::move(carried)) {
        state.CaptionEnglish = "Tilo update";
        state.CaptionRussian = "Обновление";
        state.Random.Seed(seed);
        windows.image.AddResource("MAVU", "3BS", package);
        windows.files.AddDirectory(kFolder);
    }
    // The refused replacements the write told of, each with the pauses made before it.
    struct Refusal {
        int attempt;
        std::uint32_t error;
        std::size_t pausesBefore;
        bool operator==(const Refusal&) const = default;
    };
    std::vector<Refusal> refusals;

    InstallResult Run(const std::string& target = kTarget) {
        return InstallEmbeddedFile(windows.platform, state, "mavu", "3bs", target, WhenHeld::GiveUp,
                                   [this](int attempt, std::uint32_t error) {
                                       refusals.push_back({attempt, error, windows.system.sleeps.size()});
                                   });
    }
    void ExpectErrorBox(const std::string& target = kTarget) {
        ASSERT_EQ(windows.dialogs.shown.size(), 1u);
        EXPECT_EQ(windows.dialogs.shown[0].function, "MessageBoxA");
        EXPECT_EQ(windows.dialogs.shown[0].text, "Can't install file " + target);
        EXPECT_EQ(windows.dialogs.shown[0].caption, "Tilo update");
        EXPECT_EQ(windows.dialogs.shown[0].style, 0x200010u);
    }
    // Names beginning with "~" in the host folder.
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        for (const std::string& name : windows.files.Children(kFolder))
            if (name[0] == '~') names.push_back(name);
        return names;
    }
    void ExpectNoTemporaryFile(const std::string& what) {
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{}) << what;
        EXPECT_EQ(windows.files.OpenHandleCount(), 0) << what;
    }
};

TEST(InstallEmbeddedFile, WritesTheWholePackage) {
    static const struct {
        const char* name;
        std::size_t oldSize;  // 0: no file yet
    } cases[] = {{"empty folder", 0}, {"over a larger file", 8u << 20}, {"over a smaller file", 6}};
    for (const auto& row : cases) {
        Installation installation(1, LargePackage());
        if (row.oldSize) installation.windows.files.AddFile(kTarget, std::string(row.oldSize, 'x'));
        const InstallResult result = installation.Run();
        EXPECT_EQ(result.outcome, InstallOutcome::Installed) << row.name;
        EXPECT_EQ(result.attempts, 1) << row.name;
        EXPECT_EQ(result.error, 0u) << row.name;
        EXPECT_EQ(installation.windows.files.Contents(kTarget), installation.package) << row.name;
        EXPECT_TRUE(installation.windows.dialogs.shown.empty()) << row.name;
        EXPECT_LE(installation.windows.files.writeCalls, 4u) << "large writes, not many small ones";
        installation.ExpectNoTemporaryFile(row.name);
        EXPECT_TRUE(installation.windows.system.sleeps.empty());
    }
}

// Failures that no wait can mend end at once: the box, the old file as it was, no temporary file left.
TEST(InstallEmbeddedFile, AWriteThatCannotSucceedIsNotWaitedFor) {
    const std::string old = "mavu\x02\x07 the installed copy";
    static const struct {
        const char* name;
        std::function<void(FakeFiles&)> arrange;
        int attempts;
        std::uint32_t error;
        const char* target;
    } cases[] = {
        {"missing folder", [](FakeFiles&) {}, 0, 3, "C:\\Program Files\\Gone\\mavu.3bs"},
        {"disk full in the middle of writing", [](FakeFiles& files) { files.spaceLeft = 30000; }, 0, 112, nullptr},
        {"no rights to create files in the folder", [](FakeFiles& files) { files.DenyCreateIn(kFolder); }, 0, 5,
         nullptr},
        {"a folder in the way",
         [](FakeFiles& files) {
             files.Remove(kTarget);
             files.AddDirectory(kTarget);
         },
         1, 5, nullptr},
        {"no rights to the installed file", [](FakeFiles& files) { files.FailOpen(kTarget); }, 1, 5, nullptr},
    };
    for (const auto& row : cases) {
        Installation installation;
        installation.windows.files.AddFile(kTarget, old);
        row.arrange(installation.windows.files);
        const auto before = installation.windows.files.Contents(kTarget);
        const std::string target = row.target ? row.target : kTarget;
        const InstallResult result = installation.Run(target);
        EXPECT_EQ(result.outcome, InstallOutcome::Failed) << row.name;
        EXPECT_EQ(result.attempts, row.attempts) << row.name;
        EXPECT_EQ(result.error, row.error) << row.name;
        EXPECT_TRUE(installation.windows.system.sleeps.empty()) << row.name << ": no wait";
        EXPECT_TRUE(installation.refusals.empty()) << row.name << ": no refusal to tell of";
        installation.ExpectErrorBox(target);
        EXPECT_EQ(installation.windows.files.Contents(kTarget), before) << row.name;
        installation.ExpectNoTemporaryFile(row.name);
    }
}

TEST(InstallEmbeddedFile, WaitsBoundedlyWhileSomeoneHoldsTheTarget) {
    static const struct {
        std::uint32_t share;  // of the holder
        int releaseAfter;     // refused replacements before the holder lets go; -1 never
        InstallOutcome outcome;
        int refused;
        int attempts;
    } cases[] = {
        {kFileShareRead | kFileShareWrite, 3, InstallOutcome::Installed, 3, 4},
        {kFileShareRead | kFileShareWrite, 16, InstallOutcome::Installed, 16, 17},
        {kFileShareRead | kFileShareWrite, -1, InstallOutcome::TargetLocked, 17, 17},
        // A holder that shares deletion still keeps Windows from replacing the file.
        {kFileShareRead | kFileShareDelete, 2, InstallOutcome::Installed, 2, 3},
        {0, -1, InstallOutcome::TargetLocked, 17, 17},
    };
    for (const auto& row : cases) {
        const std::string name = "share " + std::to_string(row.share) + ", released after " +
                                 std::to_string(row.releaseAfter);
        Installation installation;
        installation.windows.files.AddFile(kTarget, "old");
        installation.windows.files.HoldOpen(kTarget, {kGenericRead, row.share, row.releaseAfter});
        const InstallResult result = installation.Run();
        EXPECT_EQ(result.outcome, row.outcome) << name;
        EXPECT_EQ(result.attempts, row.attempts) << name;
        EXPECT_EQ(result.error, row.outcome == InstallOutcome::Installed ? 0u : 5u) << name;
        EXPECT_EQ(installation.windows.files.RefusedAttempts(kTarget), row.refused) << name;
        EXPECT_EQ(installation.windows.system.sleeps, std::vector<std::uint32_t>(row.attempts - 1, 256u)) << name;
        // Each refusal that a pause follows is told before that pause.
        std::vector<Installation::Refusal> told;
        for (int attempt = 1; attempt < row.attempts; ++attempt)
            told.push_back({attempt, kErrorAccessDenied, static_cast<std::size_t>(attempt - 1)});
        EXPECT_EQ(installation.refusals, told) << name;
        EXPECT_EQ(installation.windows.files.Contents(kTarget),
                  row.outcome == InstallOutcome::Installed ? installation.package : std::string("old"))
            << name;
        EXPECT_EQ(installation.windows.dialogs.shown.size(), row.outcome == InstallOutcome::Installed ? 0u : 1u)
            << name;
        installation.ExpectNoTemporaryFile(name);
    }
}

TEST(InstallEmbeddedFile, AReadOnlyPackageIsReplacedAndKeepsItsAttributeWhenThatFails) {
    {
        Installation installation;
        installation.windows.files.AddFile(kTarget, "old", kFileAttributeReadOnly);
        EXPECT_EQ(installation.Run().outcome, InstallOutcome::Installed);
        EXPECT_EQ(installation.windows.files.Contents(kTarget), installation.package);
        EXPECT_EQ(installation.windows.files.Attributes(kTarget) & kFileAttributeReadOnly, 0u);
        EXPECT_TRUE(installation.windows.system.sleeps.empty());
    }
    {  // held for good as well: the old file stays exactly as it was, attribute included
        Installation installation;
        installation.windows.files.AddFile(kTarget, "old", kFileAttributeReadOnly);
        installation.windows.files.HoldOpen(kTarget, {kGenericRead, kFileShareRead, -1});
        EXPECT_EQ(installation.Run().outcome, InstallOutcome::TargetLocked);
        EXPECT_EQ(installation.windows.files.Contents(kTarget), "old");
        EXPECT_EQ(installation.windows.files.Attributes(kTarget), kFileAttributeReadOnly);
        installation.ExpectNoTemporaryFile("read-only and held");
    }
    {  // a read-only link in the package's place: neither it nor the file it names has its attributes changed
        Installation installation;
        const std::string elsewhere = "C:\\Windows\\system.ini";
        installation.windows.files.AddFile(elsewhere, "system", kFileAttributeReadOnly);
        installation.windows.files.AddSymbolicLink(kTarget, elsewhere);
        installation.windows.files.SetAttributes(kTarget, kFileAttributeReparsePoint | kFileAttributeReadOnly);
        EXPECT_EQ(installation.Run().outcome, InstallOutcome::Failed);
        EXPECT_EQ(installation.windows.files.Attributes(kTarget), kFileAttributeReparsePoint | kFileAttributeReadOnly);
        EXPECT_EQ(installation.windows.files.Attributes(elsewhere), kFileAttributeReadOnly);
        EXPECT_EQ(installation.windows.files.Contents(elsewhere), "system");
        installation.ExpectNoTemporaryFile("read-only link");
    }
}

TEST(InstallEmbeddedFile, RemovesOnlyTheStaleTemporaryFilesThatNobodyHolds) {
    const std::string otherRun = kFolder + "\\~mavu.3bs.qwertyui.tmp";
    const std::string killedRun = kFolder + "\\~mavu.3bs.asdfghjk.tmp";
    Installation installation;
    FakeFiles& files = installation.windows.files;
    files.AddFile(kTarget, "old");
    files.AddFile(killedRun, "half of a package");
    files.AddFile(kLegacyTemporary, "what a killed run of an older updater left");
    files.AddFile(otherRun, "a run that is writing");
    files.HoldOpen(otherRun, {kGenericWrite, kFileShareDelete, -1});
    for (const char* unrelated : {"~mavu.3bs.backup", "~mavu.3bs.ab.tmp", "~mavu.3bs.abcdefg1.tmp", "~other.tmp"})
        files.AddFile(kFolder + "\\" + unrelated, "someone else's");

    EXPECT_EQ(installation.Run().outcome, InstallOutcome::Installed);
    EXPECT_EQ(files.Contents(kTarget), installation.package);
    EXPECT_FALSE(files.Exists(killedRun));
    EXPECT_FALSE(files.Exists(kLegacyTemporary));
    EXPECT_EQ(files.Contents(otherRun), "a run that is writing");
    EXPECT_EQ(installation.TemporaryFiles(),
              (std::vector<std::string>{"~mavu.3bs.qwertyui.tmp", "~mavu.3bs.backup", "~mavu.3bs.ab.tmp",
                                        "~mavu.3bs.abcdefg1.tmp", "~other.tmp"}));
}

TEST(InstallEmbeddedFile, ALinkUnderATemporaryNameIsRemovedItselfNeverWhatItPointsAt) {
    // A user who may write to the host folder plants links under the names the elevated updater cleans up.
    const std::string elsewhere = "C:\\Users\\Eve\\";
    Installation installation;
    FakeFiles& files = installation.windows.files;
    files.AddFile(kTarget, "old");
    files.AddFile(elsewhere + "system.dat", "a file the user may not delete");
    files.AddFile(elsewhere + "hard.dat", "a file with a second name");
    files.AddSymbolicLink(kFolder + "\\~mavu.3bs.symlinka.tmp", elsewhere + "system.dat");
    files.AddSymbolicLink(kLegacyTemporary, elsewhere + "system.dat");
    files.AddHardLink(kFolder + "\\~mavu.3bs.hardlink.tmp", elsewhere + "hard.dat");
    files.AddDirectory(kFolder + "\\~mavu.3bs.foldernm.tmp");
    files.AddFile(kFolder + "\\~mavu.3bs.foldernm.tmp\\inside.txt", "kept");

    EXPECT_EQ(installation.Run().outcome, InstallOutcome::Installed);
    EXPECT_EQ(files.Contents(kTarget), installation.package);
    EXPECT_EQ(files.Contents(elsewhere + "system.dat"), "a file the user may not delete");
    EXPECT_EQ(files.Contents(elsewhere + "hard.dat"), "a file with a second name");
    EXPECT_EQ(installation.TemporaryFiles(), std::vector<std::string>{"~mavu.3bs.foldernm.tmp"})
        << "the links went, the folder stayed";
    EXPECT_EQ(files.Contents(kFolder + "\\~mavu.3bs.foldernm.tmp\\inside.txt"), "kept");
}

TEST(InstallEmbeddedFile, ALinkUnderTheNameItDrawsIsNotFollowed) {
    // A link under the very name this run draws, held so that the clean-up cannot take it: the run takes the
    // next name and makes nothing where the link points.
    Installation installation(7);
    PseudoRandom same;
    same.Seed(7);
    std::string letters;
    for (int i = 0; i < 8; ++i) letters += static_cast<char>('a' + same.Next(26));
    const std::string planted = TemporaryPathFor(kTarget, letters);
    FakeFiles& files = installation.windows.files;
    files.AddSymbolicLink(planted, "C:\\Users\\Eve\\made-by-the-updater.dat");
    files.HoldOpen(planted, {kGenericRead, kFileShareRead, -1});
    EXPECT_EQ(installation.Run().outcome, InstallOutcome::Installed);
    EXPECT_EQ(files.Contents(kTarget), installation.package);
    EXPECT_FALSE(files.Exists("C:\\Users\\Eve\\made-by-the-updater.dat"));
}

TEST(InstallEmbeddedFile, AnOlderUpdaterHoldingTheOldTemporaryNameDoesNotStopTheRun) {
    Installation installation;
    installation.windows.files.AddFile(kTarget, "old");
    installation.windows.files.AddFile(kLegacyTemporary, "being written");
    installation.windows.files.HoldOpen(kLegacyTemporary, {kGenericRead | kGenericWrite, 0, -1});
    const InstallResult result = installation.Run();
    EXPECT_EQ(result.outcome, InstallOutcome::Installed);
    EXPECT_EQ(result.attempts, 1);
    EXPECT_EQ(installation.windows.files.Contents(kTarget), installation.package);
    EXPECT_EQ(installation.windows.files.Contents(kLegacyTemporary), "being written");
}

TEST(InstallEmbeddedFile, EachRunWritesAFileOfItsOwn) {
    // Another run drew the same letters and is writing that file: this run takes the next name.
    Installation installation(7);
    PseudoRandom same;
    same.Seed(7);
    std::string letters;
    for (int i = 0; i < 8; ++i) letters += static_cast<char>('a' + same.Next(26));
    const std::string taken = TemporaryPathFor(kTarget, letters);
    installation.windows.files.AddFile(taken, "another run's bytes");
    installation.windows.files.HoldOpen(taken, {kGenericWrite, kFileShareDelete, -1});
    EXPECT_EQ(installation.Run().outcome, InstallOutcome::Installed);
    EXPECT_EQ(installation.windows.files.Contents(kTarget), installation.package);
    EXPECT_EQ(installation.windows.files.Contents(taken), "another run's bytes");
}

TEST(InstallEmbeddedFile, TwoRunsAtOnceBothInstall) {
    // Run A waits for the host to let go of the package; run B starts and ends during A's first pause. B must
    // leave A's temporary file alone and wait in turn; both end with the package installed.
    for (const bool failingSecondRun : {false, true}) {
        Installation installation(1);
        FakeWindows& windows = installation.windows;
        windows.files.AddFile(kTarget, "old");
        windows.files.HoldOpen(kTarget, {kGenericRead, 0, 3});
        SharedState second;
        second.CaptionEnglish = "Tilo update";
        second.Random.Seed(2);
        std::optional<InstallResult> secondResult;
        windows.system.duringSleep = [&] {
            windows.system.duringSleep = nullptr;
            if (failingSecondRun) windows.files.spaceLeft = 1000;
            secondResult = InstallEmbeddedFile(windows.platform, second, "mavu", "3bs", kTarget);
            windows.files.spaceLeft.reset();
        };
        const InstallResult first = installation.Run();
        ASSERT_TRUE(secondResult.has_value());
        EXPECT_EQ(first.outcome, InstallOutcome::Installed) << "second run fails: " << failingSecondRun;
        EXPECT_EQ(secondResult->outcome, failingSecondRun ? InstallOutcome::Failed : InstallOutcome::Installed);
        EXPECT_EQ(windows.files.Contents(kTarget), installation.package);
        installation.ExpectNoTemporaryFile("second run fails: " + std::to_string(failingSecondRun));
        EXPECT_EQ(windows.dialogs.shown.size(), failingSecondRun ? 1u : 0u);
    }
}

TEST(InstallEmbeddedFile, MissingResourceIsReportedWithTheSameBox) {
    Installation installation;
    installation.state.RussianLocale = true;
    const InstallResult result =
        InstallEmbeddedFile(installation.windows.platform, installation.state, "other", "3bs", kTarget);
    EXPECT_EQ(result.outcome, InstallOutcome::Failed);
    EXPECT_EQ(result.error, 1814u);  // ERROR_RESOURCE_NAME_NOT_FOUND
    ASSERT_EQ(installation.windows.dialogs.shown.size(), 1u);
    EXPECT_EQ(installation.windows.dialogs.shown[0].text, "Не удается установить файл " + kTarget);
    EXPECT_EQ(installation.windows.dialogs.shown[0].language, 25);
    EXPECT_FALSE(installation.windows.files.Exists(kTarget));
}

TEST(TemporaryPathFor, StaysInTheTargetsFolder) {
    EXPECT_EQ(TemporaryPathFor("C:\\Tilo\\mavu.3bs", "abcdefgh"), "C:\\Tilo\\~mavu.3bs.abcdefgh.tmp");
    EXPECT_EQ(TemporaryPathFor("mavu.3bs", "zzzzzzzz"), "~mavu.3bs.zzzzzzzz.tmp");
}

}  // namespace
}  // namespace tilo
