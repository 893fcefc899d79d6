#include "platform/frame_table.h"

#include <bit>
#include <cstring>

// The table is a row of records, each a 32-bit length and then that many bytes. A record whose next 32 bits are 0
// is a common entry (CIE): how the descriptions that name it encode their addresses. Any other record is a frame
// description (FDE): those 32 bits are its distance back to its common entry, then come the first address it
// covers and the count of bytes it covers, each in the common entry's pointer encoding.
//
// This compiler's exes use one encoding: a signed 32-bit value relative to the field itself (0x1b, in the
// augmentation "zR" and "zPLR"). Absolute values (0x00, the encoding of a common entry without 'R') and plain
// 32-bit ones are read too; every other encoding is left unread.

namespace tilo {
namespace {

// The pointer encodings: the low four bits tell how the value is stored, the next three what it is relative to.
constexpr std::uint8_t kStoredAbsolute = 0x00, kStoredUnsigned4 = 0x03, kStoredSigned4 = 0x0b;
constexpr std::uint8_t kStoredMask = 0x0f, kRelativeMask = 0x70, kRelativeToField = 0x10;

// Reads the bytes of one record, never past its end.
class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Position() const { return position_; }

    bool Byte(std::uint8_t& value) {
        if (position_ >= bytes_.size()) return false;
        value = bytes_[position_++];
        return true;
    }

    // The table is little-endian, as is every processor this program is built for.
    bool Word(std::uint32_t& value) {
        static_assert(std::endian::native == std::endian::little);
        if (bytes_.size() - position_ < 4) return false;
        std::memcpy(&value, bytes_.data() + position_, 4);
        position_ += 4;
        return true;
    }

    bool Skip(std::size_t count) {
        if (bytes_.size() - position_ < count) return false;
        position_ += count;
        return true;
    }

    // An unsigned LEB128 number (7 bits a byte, low first); a signed one has the same bytes. Only the size of
    // these fields matters here, and a value is kept only where it fits in 32 bits.
    bool Leb128(std::uint32_t& value) {
        value = 0;
        for (unsigned shift = 0;; shift += 7) {
            std::uint8_t byte = 0;
            if (!Byte(byte)) return false;
            if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return true;
        }
    }

    // The zero-terminated augmentation string.
    bool Text(std::span<const std::uint8_t>& text) {
        for (std::size_t end = position_; end < bytes_.size(); ++end) {
            if (bytes_[end] == 0) {
                text = bytes_.subspan(position_, end - position_);
                position_ = end + 1;
                return true;
            }
        }
        return false;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The bytes of the record at `offset` (after its length field), or nothing where the table ends there or the record
// cannot be read: a zero length, a 64-bit length (0xffffffff), a length past the table's end.
std::optional<std::span<const std::uint8_t>> RecordAt(std::span<const std::uint8_t> table, std::size_t offset) {
    std::uint32_t length = 0;
    RecordReader header(table.subspan(offset));
    if (!header.Word(length) || length == 0 || length == 0xffffffff || length > table.size() - offset - 4)
        return std::nullopt;
    return table.subspan(offset + 4, length);
}

bool EncodingKnown(std::uint8_t encoding) {
    const std::uint8_t stored = encoding & kStoredMask, relative = encoding & kRelativeMask;
    return (stored == kStoredAbsolute || stored == kStoredUnsigned4 || stored == kStoredSigned4) &&
           (relative == 0 || relative == kRelativeToField) && (encoding & ~(kStoredMask | kRelativeMask)) == 0;
}

// The pointer encoding of the descriptions that name the common entry at `offset`, or nothing where it cannot be
// read with certainty.
std::optional<std::uint8_t> AddressEncoding(std::span<const std::uint8_t> table, std::size_t offset) {
    const auto record = RecordAt(table, offset);
    if (!record) return std::nullopt;
    RecordReader cie(*record);
    std::uint32_t id = 1, ignored = 0;
    std::uint8_t version = 0;
    std::span<const std::uint8_t> augmentation;
    // Version 1, or 3 with the return register as a LEB128 number.
    if (!cie.Word(id) || id != 0 || !cie.Byte(version) || (version != 1 && version != 3) || !cie.Text(augmentation))
        return std::nullopt;
    if (augmentation.empty()) return kStoredAbsolute;
    if (augmentation[0] != 'z') return std::nullopt;  // without its data's length, the data cannot be passed over
    std::uint32_t dataLength = 0;
    // Code and data alignment, return register, the length of the augmentation data.
    if (!cie.Leb128(ignored) || !cie.Leb128(ignored) || !(version == 1 ? cie.Skip(1) : cie.Leb128(ignored)) ||
        !cie.Leb128(dataLength))
        return std::nullopt;
    const std::size_t dataStart = cie.Position();
    if (!cie.Skip(dataLength)) return std::nullopt;
    RecordReader data(record->subspan(dataStart, dataLength));
    // Each letter after 'z' has its own data, in the letters' order.
    for (const std::uint8_t letter : augmentation.subspan(1)) {
        std::uint8_t encoding = 0;
        switch (letter) {
            case 'R':  // the encoding of the addresses
                if (!data.Byte(encoding) || !EncodingKnown(encoding)) return std::nullopt;
                return encoding;
            case 'P':  // the personality routine: its encoding (perhaps indirect) and its address
                if (!data.Byte(encoding) || !EncodingKnown(encoding & 0x7f) || !data.Skip(4)) return std::nullopt;
                break;
            case 'L':  // the encoding of the language-specific data's address in each description
                if (!data.Byte(encoding)) return std::nullopt;
                break;
            case 'S':  // a signal frame: no data
                break;
            default:  // data of unknown size: the letters after it cannot be found
                return std::nullopt;
        }
    }
    return kStoredAbsolute;
}

}  // namespace

// The unwinder asks only while an exception is thrown, once a frame, and a table holds a few hundred descriptions:
// one walk from the start each time is quick enough and needs no memory.
std::optional<FrameDescription> FindFrameDescription(std::span<const std::uint8_t> table, std::uint32_t tableAddress,
                                                     std::uint32_t address) {
    for (std::size_t offset = 0; table.size() - offset >= 4;) {
        const auto record = RecordAt(table, offset);
        if (!record) return std::nullopt;
        RecordReader fde(*record);
        std::uint32_t cieDistance = 0, start = 0, length = 0;
        const std::size_t idOffset = offset + 4;
        if (fde.Word(cieDistance) && cieDistance != 0 && cieDistance <= idOffset) {
            const auto encoding = AddressEncoding(table, idOffset - cieDistance);
            if (encoding && fde.Word(start) && fde.Word(length)) {
                if ((*encoding & kRelativeMask) == kRelativeToField)
                    start += tableAddress + static_cast<std::uint32_t>(idOffset + 4);
                // A start of 0 describes a function the linker dropped.
                if (start != 0 && address - start < length) return FrameDescription{offset, start};
            }
        }
        offset = idOffset + record->size();
    }
    return std::nullopt;
}

}  // namespace tilo
