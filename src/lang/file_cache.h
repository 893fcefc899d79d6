#pragma once
// The language files' bytes, each file read whole once per run and every later lookup answered from memory:
// the files do not change during a run, and a run looks texts up a few dozen times. Only a file read to its end
// is kept; one that could not be read is read again when next asked for, as before.
#include <map>
#include <string>

namespace tilo {

class FileCache {
public:
    // The bytes of the file at `path`, nullptr when it was never read whole.
    const std::string* Find(const std::string& path) const {
        const auto found = files_.find(path);
        return found == files_.end() ? nullptr : &found->second;
    }
    const std::string& Keep(const std::string& path, std::string bytes) {
        return files_.insert_or_assign(path, std::move(bytes)).first->second;
    }

private:
    std::map<std::string, std::string> files_;
};

}  // namespace tilo
