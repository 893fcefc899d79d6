#include "lang/line_reader.h"

#include <gtest/gtest.h>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

const std::string kPath = "C:\\Tilo\\language\\test.lng";

struct Lines {
    std::vector<std::string> lines;
    bool failed = false;
};

Lines ReadAll(LineReader& reader, const char* prefix = nullptr) {
    Lines result;
    std::string line;
    for (;;) {
        const LineRead read = prefix ? reader.NextLineStartingWith(prefix, line) : reader.NextLine(line);
        if (read == LineRead::End) return result;
        if (read == LineRead::Failed) {
            result.failed = true;
            return result;
        }
        result.lines.push_back(line);
    }
}

std::string Show(const std::vector<std::string>& lines) {
    std::string shown;
    for (const auto& line : lines) {
        shown += '<';
        for (const char c : line) shown += (static_cast<unsigned char>(c) < ' ') ? '^' : c;
        shown += '>';
    }
    return shown;
}

// Every chunk size must give the same lines: line ends, CRs and Ctrl-Z may fall on a chunk's edge.
const std::uint32_t kChunkSizes[] = {1, 2, 3, 5, LineReader::kDefaultChunk};

TEST(LineReader, SplitsLinesAsTheFormatSays) {
    static const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"LF ends a line", "a\nb\n", {"a", "b"}},
        {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
        {"last line without LF", "a\r\nb", {"a", "b"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"lone CR is dropped", "a\rb\r\nc\r", {"ab", "c"}},
        {"CR CR LF", "a\r\r\nb", {"a", "b"}},
        {"only a CR makes an empty last line", "a\n\r", {"a", ""}},
        {"Ctrl-Z ends the content", "a\nb\x1A" "c\nd\n", {"a", "b"}},
        {"Ctrl-Z first", "\x1A" "a\n", {}},
        {"Ctrl-Z after a LF", "a\n\x1A\n", {"a"}},
        {"NUL and high bytes stay", std::string("a\0b\n\xFF\xC0\n", 7), {std::string("a\0b", 3), "\xFF\xC0"}},
        {"mixed endings", "one\r\ntwo\nthree\r\n\r\nfour", {"one", "two", "three", "", "four"}},
    };
    for (const auto& row : cases) {
        for (const std::uint32_t chunk : kChunkSizes) {
            FakeWindows windows;
            windows.files.AddFile(kPath, row.bytes);
            LineReader reader(windows.files, chunk);
            ASSERT_TRUE(reader.Open(kPath));
            const Lines read = ReadAll(reader);
            EXPECT_FALSE(read.failed) << row.name;
            EXPECT_EQ(Show(read.lines), Show(row.lines)) << row.name << ", chunk " << chunk;
            std::string line;
            EXPECT_EQ(reader.NextLine(line), LineRead::End) << row.name << ": the end stays the end";
        }
    }
}

TEST(LineReader, LinesStartingWithAPrefix) {
    static const struct {
        const char* name;
        std::string bytes;
        const char* prefix;
        std::vector<std::string> lines;
    } cases[] = {
        {"bracket lines", "[a]\r\nvalue [b]\r\n[b] x\r\n", "[", {"[a]", "[b] x"}},
        {"a dropped CR before the bracket", "\r[a]\r\n\r\r[b]\n", "[", {"[a]", "[b]"}},
        {"blank or text before the bracket", " [a]\r\nx[b]\r\n\t[c]\n", "[", {}},
        {"long lines passed over", std::string(300, 'v') + "[a]\n[a]\n" + std::string(300, 'w'), "[a]", {"[a]"}},
        {"last line, no LF", "x\n[end]", "[end]", {"[end]"}},
        {"nothing after Ctrl-Z", "[a]\n\x1A[a]\n", "[a]", {"[a]"}},
        {"letters in either case", "[Key]\n[KEY] 2\n[kex]\n[ke]\n[key\n", "[key]", {"[Key]", "[KEY] 2"}},
        {"CR inside the prefix is dropped", "[k\rey]\n[\r\rkey]x\n[ke\ry\n", "[key]", {"[key]", "[key]x"}},
        {"line shorter than the prefix", "[ke\n[key", "[key]", {}},
        {"a prefix that is a letter", "Apple\napple\n\rAPPLE\nbanana a\n", "apple", {"Apple", "apple", "APPLE"}},
        {"a prefix with a line end matches nothing", "a\nb\n", "a\nb", {}},
        {"empty prefix: every line", "a\n\nb", "", {"a", "", "b"}},
    };
    for (const auto& row : cases) {
        for (const std::uint32_t chunk : kChunkSizes) {
            FakeWindows windows;
            windows.files.AddFile(kPath, row.bytes);
            LineReader reader(windows.files, chunk);
            ASSERT_TRUE(reader.Open(kPath));
            const Lines read = ReadAll(reader, row.prefix);
            EXPECT_FALSE(read.failed) << row.name;
            EXPECT_EQ(Show(read.lines), Show(row.lines)) << row.name << ", chunk " << chunk;
        }
    }
}

// The search passes over long stretches in bulk; what follows them must still be judged line by line.
TEST(LineReader, PrefixSearchAfterLongStretches) {
    std::string filler;
    for (int i = 0; filler.size() < 200'000; ++i)
        filler += "[kez" + std::to_string(i % 10) + "]\r\nA value line [key] that is no header\r\n\r\n[kex]\r\nx\r\n";
    static const struct {
        const char* name;
        std::string tail;
        const char* found;  // nullptr: none
    } cases[] = {
        {"plain header", "[key]\r\nv\r\n", "[key]"},
        {"upper case", "[KEY] words\r\n", "[KEY] words"},
        {"a dropped CR inside", "[k\rey]\r\n", "[key]"},
        {"dropped CRs before", "\r\r[key]\r\n", "[key]"},
        {"a dropped CR at the end", "[key\r]\r\n", "[key]"},
        {"not at a line start", "x[key]\r\n", nullptr},
        {"after a blank", " [key]\r\n", nullptr},
        {"line ends inside", "[ke\r\ny]\r\n", nullptr},
        {"Ctrl-Z before it", "\x1A[key]\r\n", nullptr},
        {"Ctrl-Z inside", "[ke\x1Ay]\r\n", nullptr},
        {"last line without LF", "[key]", "[key]"},
    };
    for (const auto& row : cases) {
        for (const std::uint32_t chunk : {61u, 4096u, LineReader::kDefaultChunk}) {
            FakeWindows windows;
            windows.files.AddFile(kPath, filler + row.tail + "\r\n" + filler);
            LineReader reader(windows.files, chunk);
            ASSERT_TRUE(reader.Open(kPath));
            std::string line;
            const LineRead read = reader.NextLineStartingWith("[key]", line);
            if (row.found) {
                EXPECT_EQ(read, LineRead::Line) << row.name << ", chunk " << chunk;
                EXPECT_EQ(line, row.found) << row.name << ", chunk " << chunk;
            } else {
                EXPECT_EQ(read, LineRead::End) << row.name << ", chunk " << chunk;
            }
        }
    }
}

TEST(LineReader, PrefixSearchThenLines) {
    for (const std::uint32_t chunk : kChunkSizes) {
        FakeWindows windows;
        windows.files.AddFile(kPath, "[a]\r\n[b]\r\nvalue of b\r\n\r[c]\r\nnext\r\n[b]\r\nsecond b\r\n");
        LineReader reader(windows.files, chunk);
        ASSERT_TRUE(reader.Open(kPath));
        std::string line;
        ASSERT_EQ(reader.NextLineStartingWith("[b]", line), LineRead::Line);
        ASSERT_EQ(reader.NextLine(line), LineRead::Line);
        EXPECT_EQ(line, "value of b") << "chunk " << chunk;
        ASSERT_EQ(reader.NextLineStartingWith("[c]", line), LineRead::Line) << "chunk " << chunk;
        ASSERT_EQ(reader.NextLine(line), LineRead::Line);
        EXPECT_EQ(line, "next");
        ASSERT_EQ(reader.NextLineStartingWith("[b]", line), LineRead::Line);
        ASSERT_EQ(reader.NextLine(line), LineRead::Line);
        EXPECT_EQ(line, "second b");
        EXPECT_EQ(reader.NextLineStartingWith("[a]", line), LineRead::End) << "the search goes forward only";
    }
}

TEST(LineReader, FailedReadKeepsFailingAndDropsTheCutLine) {
    static const struct {
        std::uint64_t failAt;
        std::vector<std::string> lines;  // handed out before the failure
    } cases[] = {
        {0, {}},
        {3, {}},         // inside "one"
        {4, {}},         // after "one\r": the LF is not known yet
        {5, {"one"}},    // right after the LF
        {8, {"one"}},    // "two" cut off before its LF
        {9, {"one", "two"}},
    };
    for (const auto& row : cases) {
        for (const std::uint32_t chunk : kChunkSizes) {
            FakeWindows windows;
            windows.files.AddFile(kPath, "one\r\ntwo\nthree\n");
            windows.files.FailReadAt(kPath, row.failAt);
            LineReader reader(windows.files, chunk);
            ASSERT_TRUE(reader.Open(kPath));
            const Lines read = ReadAll(reader);
            EXPECT_TRUE(read.failed) << "fail at " << row.failAt;
            EXPECT_EQ(Show(read.lines), Show(row.lines)) << "fail at " << row.failAt << ", chunk " << chunk;
            std::string line;
            EXPECT_EQ(reader.NextLine(line), LineRead::Failed);
            EXPECT_EQ(reader.NextLineStartingWith("[", line), LineRead::Failed);
        }
    }
}

TEST(LineReader, NoOpenFileFailsAndReopenStartsOver) {
    FakeWindows windows;
    windows.files.AddFile(kPath, "first\nsecond\n");
    LineReader reader(windows.files);
    std::string line;
    EXPECT_EQ(reader.NextLine(line), LineRead::Failed) << "no file open";
    EXPECT_FALSE(reader.Open("C:\\Tilo\\language\\missing.lng"));
    EXPECT_FALSE(reader.IsOpen());
    ASSERT_TRUE(reader.Open(kPath));
    ASSERT_EQ(reader.NextLine(line), LineRead::Line);
    ASSERT_TRUE(reader.Open(kPath));
    ASSERT_EQ(reader.NextLine(line), LineRead::Line);
    EXPECT_EQ(line, "first") << "a reopened file is read from its start";
    EXPECT_EQ(windows.files.OpenHandleCount(), 0) << "a file is closed once it is read";
    reader.Close();
    EXPECT_EQ(reader.NextLine(line), LineRead::Failed);
}

TEST(LineReader, OpensForReadingWhileOthersMayReadButNotWrite) {
    FakeWindows windows;
    windows.files.AddFile(kPath, "x\n");
    // Another reader that lets others read: the file opens.
    windows.files.HoldOpen(kPath, {kGenericRead, kFileShareRead, -1});
    LineReader reader(windows.files);
    EXPECT_TRUE(reader.Open(kPath));
    // A file that another process is writing is not opened.
    windows.files.HoldOpen(kPath, {kGenericWrite, kFileShareRead | kFileShareWrite, -1});
    EXPECT_FALSE(reader.Open(kPath));
}

TEST(LineReader, ACacheKeepsFilesReadWholeAndOnlyThose) {
    FakeWindows windows;
    windows.files.AddFile(kPath, "one\r\ntwo\r\n");
    const std::string broken = "C:\\Tilo\\language\\broken.lng";
    windows.files.AddFile(broken, "one\r\ntwo\r\n");
    windows.files.FailReadAt(broken, 5);
    FileCache cache;
    EXPECT_EQ(cache.Find(kPath), nullptr);
    LineReader first(windows.files, LineReader::kDefaultChunk, &cache);
    ASSERT_TRUE(first.Open(kPath));
    std::string line;
    ASSERT_EQ(first.NextLine(line), LineRead::Line);
    EXPECT_NE(cache.Find(kPath), nullptr) << "a file that fits a chunk is read to its end at once";
    EXPECT_EQ(windows.files.OpenHandleCount(), 0) << "and closed";
    for (const std::uint32_t chunk : kChunkSizes) {
        LineReader reader(windows.files, chunk, &cache);
        for (int round = 0; round < 2; ++round) {
            const std::uint64_t reads = windows.files.readCalls;
            ASSERT_TRUE(reader.Open(kPath));
            const Lines whole = ReadAll(reader);
            EXPECT_FALSE(whole.failed);
            EXPECT_EQ(Show(whole.lines), "<one><two>") << "chunk " << chunk << ", round " << round;
            EXPECT_EQ(windows.files.readCalls, reads) << "read once, then from memory";

            ASSERT_TRUE(reader.Open(broken));
            const Lines cut = ReadAll(reader);
            EXPECT_TRUE(cut.failed) << "a failed read shows again: the file is read again";
            EXPECT_EQ(Show(cut.lines), "<one>");
        }
        ASSERT_NE(cache.Find(kPath), nullptr);
        EXPECT_EQ(*cache.Find(kPath), "one\r\ntwo\r\n");
        EXPECT_EQ(cache.Find(broken), nullptr);
    }
    FileCache chunked;
    LineReader reader(windows.files, 3, &chunked);
    ASSERT_TRUE(reader.Open(kPath));
    EXPECT_EQ(Show(ReadAll(reader).lines), "<one><two>");
    EXPECT_EQ(chunked.Find(kPath), nullptr) << "a file longer than its first chunk is read as before, not kept";
}

TEST(LineReader, ReadsInLargeChunks) {
    FakeWindows windows;
    std::string bytes;
    while (bytes.size() < 1'000'000) bytes += "[key" + std::to_string(bytes.size()) + "]\r\nSome value text\r\n";
    windows.files.AddFile(kPath, bytes);
    LineReader reader(windows.files);
    ASSERT_TRUE(reader.Open(kPath));
    const Lines read = ReadAll(reader);
    EXPECT_FALSE(read.failed);
    EXPECT_LE(windows.files.readCalls, bytes.size() / LineReader::kDefaultChunk + 2);
    EXPECT_EQ(reader.BytesRead(), bytes.size());
}

TEST(LineReader, AnyLineLength) {
    FakeWindows windows;
    const std::string longLine(3 * LineReader::kDefaultChunk + 17, 'q');
    windows.files.AddFile(kPath, "[" + longLine + "\r\n" + longLine);
    LineReader reader(windows.files);
    ASSERT_TRUE(reader.Open(kPath));
    std::string line;
    ASSERT_EQ(reader.NextLineStartingWith("[q", line), LineRead::Line);
    EXPECT_EQ(line, "[" + longLine);
    ASSERT_EQ(reader.NextLine(line), LineRead::Line);
    EXPECT_EQ(line, longLine);
    EXPECT_EQ(reader.NextLine(line), LineRead::End);
}

}  // namespace
}  // namespace tilo
