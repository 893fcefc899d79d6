#pragma once
// The language files' bytes, each file read whole once per run and every later lookup answered from memory:
// the files do not change during a run, and a run looks texts up a few dozen times. Only a file read to its end
// is kept; one that could not be read is read again when next asked for, as before.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tilo {

class FileCache {
public:
    // The bytes of the file at `path`, nullptr when it was never read whole.
    const std::string* Find(const std::string& path) const {
        for (const auto& file : files_)
            if (file->first == path) return &file->second;
        return nullptr;
    }
    // The bytes stay where they are for the rest of the run.
    const std::string& Keep(const std::string& path, std::string bytes) {
        files_.push_back(std::make_unique<std::pair<std::string, std::string>>(path, std::move(bytes)));
        return files_.back()->second;
    }

private:
    // A handful of files: a list does, and each file's bytes stay put while the list grows.
    std::vector<std::unique_ptr<std::pair<std::string, std::string>>> files_;
};

}  // namespace tilo
