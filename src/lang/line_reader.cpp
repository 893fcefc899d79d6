#include "lang/line_reader.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "lang/candidate_scan.h"
#include "platform/owned.h"

namespace tilo {
namespace {

// Appends [begin, end) to `line` without its CR bytes.
void AppendWithoutCr(std::string& line, const char* begin, const char* end) {
    while (begin < end) {
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
        const char* stop = cr ? cr : end;
        line.append(begin, stop);
        begin = cr ? cr + 1 : end;
    }
}

[[maybe_unused]] bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

LineReader::LineReader(Files& files, std::uint32_t chunkSize, FileCache* cache)
    : files_(files), chunkSize_(chunkSize == 0 ? 1 : chunkSize), cache_(cache) {}

bool LineReader::Open(const std::string& path) {
    Close();
    if (cache_ != nullptr) cached_ = cache_->Find(path);
    if (cached_ == nullptr) {
        file_ = OwnedFile(files_, files_.Open(path, kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal));
        if (!file_) return false;
        path_ = path;
    }
    open_ = true;
    return true;
}

void LineReader::Close() {
    open_ = false;
    cached_ = nullptr;
    file_.reset();
    taken_ = 0;
    readFailed_ = fileEnded_ = false;
    position_ = end_ = 0;
    contentEnded_ = false;
    failed_ = false;
    lineStart_ = true;
}

std::size_t LineReader::NextChunk() {
    if (buffer_.size() != chunkSize_) buffer_.resize(chunkSize_);
    if (cached_ != nullptr) {
        const auto done = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize_, cached_->size() - taken_));
        std::memcpy(buffer_.data(), cached_->data() + taken_, done);
        taken_ += done;
        return done;
    }
    if (!file_ || readFailed_) return 0;
    // The chunk is filled up to the end of the file, so a small file is read to its end at once. Only a read of
    // nothing is the end: a short read is not, and a failure after it shows once its bytes are used.
    std::size_t done = 0;
    while (done < chunkSize_) {
        std::uint32_t got = 0;
        const auto wanted = static_cast<std::uint32_t>(chunkSize_ - done);
        if (!files_.Read(file_.get(), buffer_.data() + done, wanted, got)) {
            readFailed_ = true;
            break;
        }
        if (got == 0) {
            fileEnded_ = true;
            break;
        }
        done += std::min(got, wanted);
    }
    bytesRead_ += done;
    // A file taken in whole with its first chunk is kept.
    if (cache_ != nullptr && taken_ == 0 && fileEnded_) cache_->Keep(path_, std::string_view(buffer_.data(), done));
    taken_ += done;
    if (fileEnded_) file_.reset();
    return done;
}

void LineReader::CheckCtrlZ(std::size_t upTo) {
    upTo = std::min(upTo, end_);
    if (upTo <= zChecked_) return;
    if (const void* stop = std::memchr(buffer_.data() + zChecked_, kCtrlZ, upTo - zChecked_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
        contentEnded_ = true;
        zChecked_ = end_;
    } else {
        zChecked_ = upTo;
    }
}

LineReader::Fill LineReader::Refill() {
    if (position_ < end_) CheckCtrlZ(position_ + 1);
    if (position_ < end_) return Fill::Ready;
    if (!open_ || failed_) return Fill::Failed;
    if (contentEnded_) return Fill::End;
    const std::size_t done = NextChunk();
    if (done == 0 && (readFailed_ || (cached_ == nullptr && !fileEnded_))) {
        failed_ = true;
        return Fill::Failed;
    }
    position_ = 0;
    end_ = done;
    zChecked_ = 0;
    if (done == 0) {
        contentEnded_ = true;
        return Fill::End;
    }
    // Ctrl-Z is looked for as the bytes are used, in the same pass that looks at them where it can.
    CheckCtrlZ(1);
    return end_ == 0 ? Fill::End : Fill::Ready;
}

LineRead LineReader::FinishLine(std::string& line) {
    for (;;) {
        const Fill fill = Refill();
        if (fill == Fill::Failed) return LineRead::Failed;
        if (fill == Fill::End) return LineRead::Line;  // the last line, without LF
        const char* data = buffer_.data();
        const char* begin = data + position_;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end_ - position_));
        CheckCtrlZ(lf ? static_cast<std::size_t>(lf - data) + 1 : end_);
        const char* stop = data + end_;
        if (lf && lf >= stop) lf = nullptr;  // the content ended before it
        AppendWithoutCr(line, begin, lf ? lf : stop);
        position_ = static_cast<std::size_t>((lf ? lf + 1 : stop) - buffer_.data());
        if (lf) {
            lineStart_ = true;
            return LineRead::Line;
        }
    }
}

LineRead LineReader::NextLine(std::string& line) {
    line.clear();
    const Fill fill = Refill();
    if (fill != Fill::Ready) return fill == Fill::End ? LineRead::End : LineRead::Failed;
    return FinishLine(line);
}

bool LineReader::StartsLine(std::size_t at) const {
    while (at > position_ && buffer_[at - 1] == '\r') --at;
    return at == position_ ? lineStart_ : buffer_[at - 1] == '\n';
}

void LineReader::SkipNonCandidates(std::string_view lowerPrefix) {
    // Without a dropped CR inside its first `length` bytes, a line that begins with the prefix shows the
    // prefix's first, second and last characters in their places: a candidate. So no line before the first
    // candidate can begin with it, unless a dropped CR lies less than `length` bytes after its start. (A
    // dropped CR before the first character does not matter: the line then starts at that character.)
    // The scan stops at a Ctrl-Z as well, so it never passes the end of the content.
    const std::size_t length = lowerPrefix.size();
    if (position_ + length > end_) return;
    const char* data = buffer_.data();
    std::size_t event = FirstEvent(data, position_, end_, lowerPrefix);
    zChecked_ = std::max(zChecked_, event);
    CheckCtrlZ(event + length);  // the bytes judged below
    event = std::min(event, end_);
    // A candidate with no dropped CR close after it is where the exact search goes on; else it backs up.
    bool backUp = event == end_ || !IsCandidate(data, event, end_, lowerPrefix);
    for (std::size_t k = event + 1; !backUp && k < event + length && k < end_; ++k)
        backUp = data[k] == '\r' && (k + 1 == end_ || data[k + 1] != '\n');
    std::size_t target = event;
    if (backUp) {
        // Lines that start up to `length` - 1 bytes before the event are left to the exact search.
        if (event < position_ + length) return;
        target = event - length + 1;
    }
    if (target <= position_) return;
    lineStart_ = StartsLine(target);
    position_ = target;
}

LineRead LineReader::NextLineStartingWithSlowly(std::string_view lowerPrefix, std::string& line) {
    for (;;) {
        const LineRead read = NextLine(line);
        if (read != LineRead::Line) return read;
        if (line.size() >= lowerPrefix.size() &&
            std::equal(lowerPrefix.begin(), lowerPrefix.end(), line.begin(),
                       [](char wanted, char c) { return wanted == LowerAsciiChar(c); }))
            return LineRead::Line;
    }
}

LineRead LineReader::NextLineStartingWith(std::string_view lowerPrefix, std::string& line) {
    // A prefix that holds a line end or starts with a CR would defeat the jumps; no header looks like that.
    if (lowerPrefix.empty() || lowerPrefix.find_first_of("\r\n") != std::string_view::npos)
        return NextLineStartingWithSlowly(lowerPrefix, line);
    const char first = lowerPrefix.front();
#if defined(__SSE2__)
    // The bulk skip compares bytes exactly, so it takes a prefix whose first and last characters have one case.
    const bool bulk = lowerPrefix.size() >= 2 && !IsAsciiLetter(first) && !IsAsciiLetter(lowerPrefix.back());
#else
    const bool bulk = false;
#endif
    for (;;) {
        const Fill fill = Refill();
        if (fill != Fill::Ready) return fill == Fill::End ? LineRead::End : LineRead::Failed;
        if (bulk) SkipNonCandidates(lowerPrefix);
        const char* data = buffer_.data();
        // The next occurrence of the first character in either case.
        const char* hit = static_cast<const char*>(std::memchr(data + position_, first, end_ - position_));
        if (first >= 'a' && first <= 'z') {
            const char upper = static_cast<char>(first - 'a' + 'A');
            const std::size_t until = hit ? static_cast<std::size_t>(hit - data) : end_;
            if (const void* other = std::memchr(data + position_, upper, until - position_))
                hit = static_cast<const char*>(other);
        }
        if (hit) {
            CheckCtrlZ(static_cast<std::size_t>(hit - data) + 1);
            if (hit >= data + end_) hit = nullptr;
        }
        if (!hit) {
            CheckCtrlZ(end_);
            lineStart_ = StartsLine(end_);
            position_ = end_;
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(hit - data);
        if (!StartsLine(at)) {
            position_ = at + 1;
            lineStart_ = false;
            continue;
        }
        // A line starts here. Compare in the buffer while no CR is in the way and the chunk lasts.
        CheckCtrlZ(at + lowerPrefix.size());
        bool decided = at + lowerPrefix.size() <= end_;
        bool matches = true;
        for (std::size_t i = 0; decided && i < lowerPrefix.size(); ++i) {
            const char c = data[at + i];
            if (c == '\r') decided = false;
            else if (LowerAsciiChar(c) != lowerPrefix[i]) matches = false;
            if (!matches) break;
        }
        if (decided && !matches) {
            position_ = at + 1;
            lineStart_ = false;
            continue;
        }
        position_ = at;
        line.clear();
        const LineRead read = FinishLine(line);
        if (read != LineRead::Line) return read;
        if (decided) return LineRead::Line;
        // Undecided: the assembled line, without its CRs, is compared instead.
        if (line.size() >= lowerPrefix.size() &&
            std::equal(lowerPrefix.begin(), lowerPrefix.end(), line.begin(),
                       [](char wanted, char c) { return wanted == LowerAsciiChar(c); }))
            return LineRead::Line;
    }
}

}  // namespace tilo
