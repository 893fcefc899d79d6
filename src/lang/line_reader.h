#pragma once
// Reads a language file line by line through the Files seam, in large chunks, or from a FileCache that holds
// the whole file. A file is closed as soon as it is read to its end; one that fits its first chunk then goes
// into the cache.
//
// A line ends at LF; every CR is dropped from it (the CR of a CR LF ending and a CR that stands alone
// alike). A Ctrl-Z byte ends the file's content. Lines may be of any length. Bytes after the last LF make
// a last line. A read that fails makes the reader fail from then on; a line that the failure cut off is
// not handed out.
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/file_cache.h"
#include "platform/files.h"
#include "platform/owned.h"

namespace tilo {

enum class LineRead { Line, End, Failed };

class LineReader {
public:
    static constexpr std::uint32_t kDefaultChunk = 64 * 1024;

    // With a cache, a file that it holds is not read again, and a file read whole goes into it.
    explicit LineReader(Files& files, std::uint32_t chunkSize = kDefaultChunk, FileCache* cache = nullptr);

    // Opens the file for reading only, letting others read it but not write it (or takes its bytes from the
    // cache); false when it cannot be opened. Reading starts over at its first line.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return open_; }

    // The next line. On a reader with no open file this fails, as ReadFile on no handle would.
    LineRead NextLine(std::string& line);
    // The next line that begins with `lowerPrefix`, its letters A to Z matched in either case. The lines
    // before it are passed over without being assembled: the search jumps from one occurrence of the
    // prefix's first character to the next, so a large file costs little more than reading it.
    LineRead NextLineStartingWith(std::string_view lowerPrefix, std::string& line);

    // Bytes that reads of files have returned since the reader was made.
    std::uint64_t BytesRead() const { return bytesRead_; }

private:
    enum class Fill { Ready, End, Failed };
    // The next chunk into the buffer, from the cache or the file; its size (0 at the end or after a failure).
    std::size_t NextChunk();
    Fill Refill();
    // Appends the rest of the current line (without its LF and CRs) to `line`, consuming it.
    LineRead FinishLine(std::string& line);
    // Line by line, for a prefix that the fast search cannot take.
    LineRead NextLineStartingWithSlowly(std::string_view lowerPrefix, std::string& line);
    // Whether `at` starts a line: only CRs (which are dropped) stand between it and the last LF.
    bool StartsLine(std::size_t at) const;
    // Moves forward, in bulk, over the part of the buffer where no line can begin with the prefix.
    void SkipNonCandidates(std::string_view lowerPrefix);
    // Looks for Ctrl-Z up to `upTo`; one found ends the content there.
    void CheckCtrlZ(std::size_t upTo);

    Files& files_;
    std::uint32_t chunkSize_;
    FileCache* cache_;
    bool open_ = false;
    const std::string* cached_ = nullptr;  // the file's bytes, when the cache holds them
    OwnedFile file_;                       // else the file, until it is read to its end
    std::string path_;
    std::uint64_t taken_ = 0;              // bytes of the file handed to the buffer
    bool readFailed_ = false;              // a read failed after the bytes handed out
    bool fileEnded_ = false;
    std::string buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;         // end of the content in the buffer (a Ctrl-Z cuts it)
    std::size_t zChecked_ = 0;    // the buffer up to here holds no Ctrl-Z (looked for as bytes are used)
    bool contentEnded_ = false;   // end of file or Ctrl-Z reached: nothing more is read
    bool lineStart_ = true;       // position_ starts a line
    bool failed_ = false;
    std::uint64_t bytesRead_ = 0;
};

}  // namespace tilo
