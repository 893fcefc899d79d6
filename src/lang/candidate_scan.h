#pragma once
// The bulk part of the header search: where, in a buffer of a language file, can a line begin with a given
// text? Scanned many bytes at a time, so that passing over the thousands of other entries of a large file
// costs little more than reading it.
#include <cstddef>
#include <string_view>

namespace tilo {

// The byte that ends a language file's text wherever it stands.
inline constexpr char kCtrlZ = 26;

// True at a candidate: the prefix's first character stands at `at`, its second (A to Z in either case)
// right after it, and its last `length` - 1 bytes later within the buffer. `lowerPrefix` has at least two
// characters; its first and last are no letters.
bool IsCandidate(const char* data, std::size_t at, std::size_t end, std::string_view lowerPrefix);

// The first index in [from, end) that holds an event: a candidate, a CR that may be dropped from its line (one
// not followed by LF; a CR at the end of the buffer counts, as its follower is not known), or a Ctrl-Z;
// `end` when there is none. Needs from + length <= end.
// Scans with the widest vectors the processor has.
std::size_t FirstEvent(const char* data, std::size_t from, std::size_t end, std::string_view lowerPrefix);

// The same with the vectors of a given width, all of which must find the same event.
enum class ScanWidth { Bytes, Sse2, Avx2 };
bool ScanWidthAvailable(ScanWidth width);
// The width that FirstEvent, and so the language reader, scans with: the widest available.
ScanWidth ReaderScanWidth();
std::size_t FirstEventScanning(ScanWidth width, const char* data, std::size_t from, std::size_t end,
                               std::string_view lowerPrefix);

}  // namespace tilo
