#include "platform/frame_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tilo {
namespace {

constexpr std::uint32_t kTableAddress = 0x404000;

// The .eh_frame section of a small program built by this project's compiler (i686-w64-mingw32-g++ -Os):
//   struct Stop { int code; };
//   int Catches(int x) { try { return Deep(x); } catch (const Stop& s) { return s.code; } }
//   int Deep(int x) { if (x > 3) throw Stop{x}; return x + 1; }
//   extern "C" int start() { return Catches(7); }
// linked with -nostdlib at 0x400000 (the runtime's functions as empty stand-ins without unwind tables), so that
// the table holds these three functions only. Two common entries, "zR" and "zPLR", both with the addresses as
// signed 32-bit values relative to the field; the third description names the first entry across the second.
// `i686-w64-mingw32-objdump --dwarf=frames` on that program reads:
//   00000018 FDE cie=00000000 pc=00401000..0040103c
//   0000005c FDE cie=0000003c pc=0040103c..0040106e
//   00000080 FDE cie=00000000 pc=0040106e..00401082
const std::vector<std::uint8_t> kCompiledTable = {
    0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x7a, 0x52, 0x00, 0x01, 0x7c, 0x08, 0x01,
    0x1b, 0x0c, 0x04, 0x04, 0x88, 0x01, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00,
    0xe0, 0xcf, 0xff, 0xff, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x41, 0x0e, 0x08, 0x85, 0x02, 0x42, 0x0d,
    0x05, 0x44, 0x83, 0x03, 0x73, 0xc3, 0x41, 0xc5, 0x0c, 0x04, 0x04, 0x00, 0x1c, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x7a, 0x50, 0x4c, 0x52, 0x00, 0x01, 0x7c, 0x08, 0x07, 0x9b, 0xb5,
    0xdf, 0xff, 0xff, 0x1b, 0x1b, 0x0c, 0x04, 0x04, 0x88, 0x01, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
    0x24, 0x00, 0x00, 0x00, 0xd8, 0xcf, 0xff, 0xff, 0x32, 0x00, 0x00, 0x00, 0x04, 0x2f, 0xd0, 0xff,
    0xff, 0x41, 0x0e, 0x08, 0x85, 0x02, 0x42, 0x0d, 0x05, 0x6e, 0xc5, 0x0c, 0x04, 0x04, 0x00, 0x00,
    0x1c, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0xe6, 0xcf, 0xff, 0xff, 0x14, 0x00, 0x00, 0x00,
    0x00, 0x41, 0x0e, 0x08, 0x85, 0x02, 0x42, 0x0d, 0x05, 0x50, 0xc5, 0x0c, 0x04, 0x04, 0x00, 0x00,
};

// "found at offset, function start" or "none", for readable failures.
std::string Answer(const std::vector<std::uint8_t>& table, std::uint32_t address) {
    const auto found = FindFrameDescription(table, kTableAddress, address);
    if (!found) return "none";
    return std::to_string(found->offset) + ", " + std::to_string(found->functionStart);
}

std::string Found(std::size_t offset, std::uint32_t start) {
    return std::to_string(offset) + ", " + std::to_string(start);
}

TEST(FrameTable, FindsTheCompilersDescriptionsAtTheirFirstAndLastByte) {
    const struct {
        std::uint32_t address;
        std::string answer;
    } rows[] = {
        {0x400fff, "none"},
        {0x401000, Found(0x18, 0x401000)},
        {0x40103b, Found(0x18, 0x401000)},
        {0x40103c, Found(0x5c, 0x40103c)},
        {0x40106d, Found(0x5c, 0x40103c)},
        {0x40106e, Found(0x80, 0x40106e)},
        {0x401081, Found(0x80, 0x40106e)},
        {0x401082, "none"},
        {0, "none"},
        {0xffffffff, "none"},
    };
    for (const auto& row : rows) EXPECT_EQ(Answer(kCompiledTable, row.address), row.answer) << std::hex << row.address;
}

// Each byte of the compiled table changed to each of a few values: the reader stays inside the table (the native
// build's address sanitizer watches every read) and names only records that lie in it.
TEST(FrameTable, StaysInsideTheTableWhateverItsBytes) {
    for (std::size_t at = 0; at < kCompiledTable.size(); ++at) {
        for (const std::uint8_t value : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
            std::vector<std::uint8_t> table = kCompiledTable;
            table[at] = value;
            for (const std::uint32_t address : {0x401000u, 0x401050u, 0x401081u}) {
                const auto found = FindFrameDescription(table, kTableAddress, address);
                if (found) EXPECT_LE(found->offset + 16, table.size()) << "byte " << at << " set to " << int{value};
            }
        }
    }
}

// Writes tables record by record, little-endian, each record's length filled in at its end.
class TableWriter {
public:
    // A common entry with the given version and augmentation; its augmentation data follows the alignment
    // factors (code 1, data -4) and the return register (8). Returns its offset.
    std::size_t CommonEntry(const std::string& augmentation, const std::vector<std::uint8_t>& data,
                            std::uint8_t version = 1) {
        const std::size_t start = Begin();
        Word(0);
        bytes.push_back(version);
        bytes.insert(bytes.end(), augmentation.begin(), augmentation.end());
        bytes.push_back(0);
        bytes.insert(bytes.end(), {0x01, 0x7c});  // code alignment 1, data alignment -4
        bytes.push_back(8);  // the return register: one byte, which is also 8 as a LEB128 number (version 3)
        if (!augmentation.empty() && augmentation[0] == 'z') {
            bytes.push_back(static_cast<std::uint8_t>(data.size()));
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
        bytes.insert(bytes.end(), {0x0c, 0x04, 0x04});  // the first rule: the frame is 4 bytes above the stack
        End(start);
        return start;
    }

    // A frame description naming the common entry at `cie`, its start written as `encoding` tells (absolute, or
    // relative to its own field for 0x10).
    std::size_t Description(std::size_t cie, std::uint8_t encoding, std::uint32_t functionStart,
                            std::uint32_t length) {
        const std::size_t start = Begin();
        Word(static_cast<std::uint32_t>(bytes.size() - cie));
        const auto fieldAddress = static_cast<std::uint32_t>(kTableAddress + bytes.size());
        Word((encoding & 0x70) == 0x10 ? functionStart - fieldAddress : functionStart);
        Word(length);
        bytes.push_back(0);  // the description's augmentation data: none
        End(start);
        return start;
    }

    void Word(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes;

private:
    std::size_t Begin() {
        const std::size_t start = bytes.size();
        Word(0);
        return start;
    }
    void End(std::size_t start) {
        const auto length = static_cast<std::uint32_t>(bytes.size() - start - 4);
        for (int i = 0; i < 4; ++i) bytes[start + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
};

// Each pointer encoding this reader takes, in each common entry form that states it: the description is found
// from its first to its last byte, with the start it encodes; two common entries in one table.
TEST(FrameTable, ReadsEachKnownEncodingInEachCommonEntryForm) {
    const struct {
        const char* name;
        std::string augmentation;
        std::vector<std::uint8_t> data;
        std::uint8_t encoding;
        std::uint8_t version;
    } rows[] = {
        {"no augmentation: absolute", "", {}, 0x00, 1},
        {"zR absolute", "zR", {0x00}, 0x00, 1},
        {"zR unsigned 4 bytes", "zR", {0x03}, 0x03, 1},
        {"zR signed 4 bytes", "zR", {0x0b}, 0x0b, 1},
        {"zR unsigned 4 bytes, relative", "zR", {0x13}, 0x13, 1},
        {"zR signed 4 bytes, relative", "zR", {0x1b}, 0x1b, 1},
        {"zR relative, version 3", "zR", {0x1b}, 0x1b, 3},
        {"zPLR: indirect personality, then R", "zPLR", {0x9b, 0x10, 0x20, 0x30, 0x40, 0x1b, 0x1b}, 0x1b, 1},
        {"zSR: a signal frame", "zSR", {0x1b}, 0x1b, 1},
        {"zPL without R: absolute", "zPL", {0x00, 0x10, 0x20, 0x30, 0x40, 0x1b}, 0x00, 1},
    };
    for (const auto& row : rows) {
        TableWriter table;
        const std::size_t first = table.CommonEntry("zR", {0x1b});
        const std::size_t before = table.Description(first, 0x1b, 0x401000, 0x20);
        const std::size_t cie = table.CommonEntry(row.augmentation, row.data, row.version);
        const std::size_t fde = table.Description(cie, row.encoding, 0x402000, 0x10);
        const std::size_t after = table.Description(first, 0x1b, 0x403000, 0x8);
        const struct {
            std::uint32_t address;
            std::string answer;
        } probes[] = {
            {0x401000, Found(before, 0x401000)}, {0x40101f, Found(before, 0x401000)}, {0x401020, "none"},
            {0x401fff, "none"},                  {0x402000, Found(fde, 0x402000)},    {0x40200f, Found(fde, 0x402000)},
            {0x402010, "none"},                  {0x403007, Found(after, 0x403000)},  {0x403008, "none"},
        };
        for (const auto& probe : probes)
            EXPECT_EQ(Answer(table.bytes, probe.address), probe.answer)
                << row.name << " at " << std::hex << probe.address;
    }
}

// A description whose common entry cannot be read with certainty is passed over; the walk goes on to the next.
TEST(FrameTable, PassesOverDescriptionsOfUnknownCommonEntries) {
    const struct {
        const char* name;
        std::string augmentation;
        std::vector<std::uint8_t> data;
        std::uint8_t version;
    } rows[] = {
        {"2-byte values", "zR", {0x02}, 1},
        {"8-byte values", "zR", {0x1c}, 1},
        {"relative to the text base", "zR", {0x23}, 1},
        {"relative to the data base", "zR", {0x33}, 1},
        {"relative to the function", "zR", {0x43}, 1},
        {"aligned", "zR", {0x50}, 1},
        {"indirect", "zR", {0x9b}, 1},
        {"omitted", "zR", {0xff}, 1},
        {"a personality of 8 bytes", "zPR", {0x1c, 1, 2, 3, 4, 5, 6, 7, 8, 0x1b}, 1},
        {"an unknown letter before R", "zXR", {0x00, 0x1b}, 1},
        {"augmentation data shorter than its letters", "zPLR", {0x9b, 0x10, 0x20, 0x30, 0x40, 0x1b}, 1},
        {"an augmentation without z", "eh", {}, 1},
        {"version 2", "zR", {0x1b}, 2},
        {"version 4", "zR", {0x1b}, 4},
    };
    for (const auto& row : rows) {
        TableWriter table;
        const std::size_t unknown = table.CommonEntry(row.augmentation, row.data, row.version);
        table.Description(unknown, 0x00, 0x401000, 0x100);
        const std::size_t known = table.CommonEntry("zR", {0x1b});
        const std::size_t next = table.Description(known, 0x1b, 0x401000, 0x100);
        EXPECT_EQ(Answer(table.bytes, 0x401080), Found(next, 0x401000)) << row.name;
    }
}

// Where the table's records end or cannot be trusted the walk stops, never reading past the table.
TEST(FrameTable, StopsAtTheEndMarkAndAtRecordsItCannotMeasure) {
    TableWriter good;
    const std::size_t cie = good.CommonEntry("zR", {0x1b});
    const std::size_t fde = good.Description(cie, 0x1b, 0x401000, 0x10);
    const std::size_t tailStart = good.bytes.size();
    TableWriter after = good;
    after.Description(cie, 0x1b, 0x402000, 0x10);
    const std::vector<std::uint8_t> nextRecord(after.bytes.begin() + tailStart, after.bytes.end());

    const struct {
        const char* name;
        std::vector<std::uint8_t> tail;  // between the first description and the second
    } rows[] = {
        {"the zero end mark", {0, 0, 0, 0}},
        {"a 64-bit length", {0xff, 0xff, 0xff, 0xff, 0x10, 0, 0, 0, 0, 0, 0, 0}},
        {"a length past the table's end", {0x00, 0x10, 0x00, 0x00}},
    };
    for (const auto& row : rows) {
        std::vector<std::uint8_t> table = good.bytes;
        table.insert(table.end(), row.tail.begin(), row.tail.end());
        table.insert(table.end(), nextRecord.begin(), nextRecord.end());
        EXPECT_EQ(Answer(table, 0x401000), Found(fde, 0x401000)) << row.name;
        EXPECT_EQ(Answer(table, 0x402000), "none") << row.name;
    }
    // Without a mark the walk also ends at the table's end: the last record whole, then cut at every byte.
    EXPECT_EQ(Answer(after.bytes, 0x402000), Found(tailStart, 0x402000));
    for (std::size_t size = 0; size < after.bytes.size(); ++size) {
        const std::vector<std::uint8_t> cut(after.bytes.begin(),
                                            after.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(Answer(cut, 0x402000), "none") << size << " bytes";
    }
}

// Records that measure right but hold nonsense: the walk passes over them, reading only inside each record.
TEST(FrameTable, PassesOverMalformedRecords) {
    TableWriter table;
    const std::size_t cie = table.CommonEntry("zR", {0x1b});
    // A description whose common entry would lie before the table.
    table.Word(12);
    table.Word(static_cast<std::uint32_t>(table.bytes.size() + 1));
    table.Word(0x401000);
    table.Word(0x100);
    // A description that names another description as its common entry.
    const std::size_t named = table.Description(cie, 0x1b, 0x500000, 0x10);
    table.Word(12);
    table.Word(static_cast<std::uint32_t>(table.bytes.size() - named));
    table.Word(0x401000);
    table.Word(0x100);
    // A description too short for its start and length.
    table.Word(8);
    table.Word(static_cast<std::uint32_t>(table.bytes.size() - cie));
    table.Word(0x401000);
    // A record too short for its own id.
    table.Word(2);
    table.bytes.insert(table.bytes.end(), {0, 0});
    // A common entry whose augmentation string never ends, or whose data runs past it.
    const std::size_t unended = table.bytes.size();
    table.Word(8);
    table.Word(0);
    table.bytes.insert(table.bytes.end(), {1, 'z', 'R', 'R'});
    table.Description(unended, 0x00, 0x401000, 0x100);
    const std::size_t overlong = table.CommonEntry("zR", std::vector<std::uint8_t>(1, 0x00));
    table.bytes[overlong + 4 + 4 + 1 + 3 + 3] = 0x7f;  // its augmentation data length, far past the record
    table.Description(overlong, 0x00, 0x401000, 0x100);
    // A description of a function the linker dropped: start 0.
    table.Description(cie, 0x1b, 0, 0x401100);
    const std::size_t last = table.Description(cie, 0x1b, 0x401000, 0x100);
    EXPECT_EQ(Answer(table.bytes, 0x401010), Found(last, 0x401000));
    EXPECT_EQ(Answer(table.bytes, 0x500000), Found(named, 0x500000));
}

}  // namespace
}  // namespace tilo
