#include "lang/line_reader.h"

#include <cstring>

namespace tilo {
namespace {

constexpr char kCtrlZ = 26;

// Appends [begin, end) to `line` without its CR bytes.
void AppendWithoutCr(std::string& line, const char* begin, const char* end) {
    while (begin < end) {
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
        const char* stop = cr ? cr : end;
        line.append(begin, stop);
        begin = cr ? cr + 1 : end;
    }
}

}  // namespace

LineReader::LineReader(Files& files, std::uint32_t chunkSize)
    : files_(files), chunkSize_(chunkSize == 0 ? 1 : chunkSize) {}

bool LineReader::Open(const std::string& path) {
    Close();
    const FileHandle handle = files_.Open(path, kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal);
    if (handle == kNoFile) return false;
    file_ = OwnedFile(files_, handle);
    return true;
}

void LineReader::Close() {
    file_.reset();
    position_ = end_ = 0;
    contentEnded_ = false;
    failed_ = false;
}

LineReader::Fill LineReader::Refill() {
    if (position_ < end_) return Fill::Ready;
    if (!file_ || failed_) return Fill::Failed;
    if (contentEnded_) return Fill::End;
    if (buffer_.size() != chunkSize_) buffer_.resize(chunkSize_);
    std::uint32_t done = 0;
    if (!files_.Read(file_.get(), buffer_.data(), chunkSize_, done)) {
        failed_ = true;
        return Fill::Failed;
    }
    if (done > chunkSize_) done = chunkSize_;
    bytesRead_ += done;
    position_ = 0;
    end_ = done;
    // A short read is not taken for the end: only a read of nothing is, so a failure after it still shows.
    if (done == 0) {
        contentEnded_ = true;
        return Fill::End;
    }
    if (const void* stop = std::memchr(buffer_.data(), kCtrlZ, done)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
        contentEnded_ = true;
        if (end_ == 0) return Fill::End;
    }
    return Fill::Ready;
}

LineRead LineReader::FinishLine(std::string& line) {
    for (;;) {
        const Fill fill = Refill();
        if (fill == Fill::Failed) return LineRead::Failed;
        if (fill == Fill::End) return LineRead::Line;  // the last line, without LF
        const char* begin = buffer_.data() + position_;
        const char* stop = buffer_.data() + end_;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(stop - begin)));
        AppendWithoutCr(line, begin, lf ? lf : stop);
        position_ = static_cast<std::size_t>((lf ? lf + 1 : stop) - buffer_.data());
        if (lf) return LineRead::Line;
    }
}

LineRead LineReader::NextLine(std::string& line) {
    line.clear();
    const Fill fill = Refill();
    if (fill != Fill::Ready) return fill == Fill::End ? LineRead::End : LineRead::Failed;
    return FinishLine(line);
}

LineRead LineReader::NextBracketLine(std::string& line) {
    for (;;) {
        Fill fill = Refill();
        if (fill != Fill::Ready) return fill == Fill::End ? LineRead::End : LineRead::Failed;
        const char first = buffer_[position_];
        if (first == '[' || first == '\r') {
            // A dropped CR may stand before the "[", so such a line is read whole and then judged.
            line.clear();
            const LineRead read = FinishLine(line);
            if (read != LineRead::Line) return read;
            if (!line.empty() && line.front() == '[') return LineRead::Line;
            continue;
        }
        // Any other first byte is the line's first character: pass over the line up to its LF.
        for (;;) {
            const char* begin = buffer_.data() + position_;
            const char* stop = buffer_.data() + end_;
            const auto* lf =
                static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(stop - begin)));
            if (lf) {
                position_ = static_cast<std::size_t>(lf + 1 - buffer_.data());
                break;
            }
            position_ = end_;
            fill = Refill();
            if (fill != Fill::Ready) return fill == Fill::End ? LineRead::End : LineRead::Failed;
        }
    }
}

}  // namespace tilo
