#pragma once
// The C++ unwinder's one question about a 32-bit image's own unwind table (its .eh_frame section): which frame
// description covers this code address? Read here from the bytes alone, so that the tests reach every record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tilo {

struct FrameDescription {
    std::size_t offset = 0;            // of its record (the length field) from the start of the table
    std::uint32_t functionStart = 0;  // the first address it covers
};

// The frame description whose range [start, start + length) holds `address`, in the table `table` loaded at
// `tableAddress`. Nothing when none does, and nothing past a record this reader cannot read with certainty:
// a zero length (the table's end), a 64-bit length, a record running past the table; a description whose
// common entry has an unknown version, augmentation or pointer encoding is passed over.
std::optional<FrameDescription> FindFrameDescription(std::span<const std::uint8_t> table, std::uint32_t tableAddress,
                                                     std::uint32_t address);

}  // namespace tilo
