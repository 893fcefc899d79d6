#pragma once
// The language files' bytes, so that a file is read once per run and every later lookup in it is answered
// from memory: the files do not change during a run, and a run looks texts up a few dozen times. Only files
// that the reader takes in with their first chunk (64 KB; Tilo's own are far smaller) are kept; a larger file
// is read as before, up to the entry that a lookup wants, so the load never reads more than it did.
#include <forward_list>
#include <string>
#include <string_view>

namespace tilo {

class FileCache {
public:
    // The bytes of the file at `path`, nullptr when they are not kept.
    const std::string* Find(const std::string& path) const {
        for (const File& file : files_)
            if (file.path == path) return &file.bytes;
        return nullptr;
    }
    void Keep(const std::string& path, std::string_view bytes) {
        if (Find(path) != nullptr) return;
        File& file = files_.emplace_front();
        file.path = path;
        file.bytes = bytes;
    }

private:
    struct File {
        std::string path;
        std::string bytes;
    };
    // A handful of files: a list does; each entry stays where it is while the list grows.
    std::forward_list<File> files_;
};

}  // namespace tilo
