#include "fake/fake_windows.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tilo::fake {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string MultiSz(const std::vector<std::u16string>& strings) {
    std::string bytes;
    auto put = [&](char16_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    };
    for (const std::u16string& text : strings) {
        for (const char16_t unit : text) put(unit);
        put(0);
    }
    put(0);
    return bytes;
}

std::u16string Widened(const std::string& text) {
    std::u16string wide;
    for (const char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}

namespace {

// The strings of a REG_MULTI_SZ up to its final NUL (empty strings inside it included, as the pending renames
// have them).
std::vector<std::u16string> SplitMultiSz(const std::string& bytes) {
    std::vector<std::u16string> strings;
    std::u16string current;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit != 0) {
            current += unit;
        } else {
            strings.push_back(current);
            current.clear();
        }
    }
    // The pairs end with one more NUL, which the loop read as an empty string.
    if (strings.size() % 2 == 1 && strings.back().empty()) strings.pop_back();
    return strings;
}

std::string Narrowed(const std::u16string& text) {
    std::string narrow;
    for (const char16_t unit : text) narrow += unit < 0x100 ? static_cast<char>(unit) : '?';
    return narrow;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string TrimSlashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Wildcards of FindFirstFile: '*' any run, '?' one character; "*.*" matches every name.
bool Matches(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    const std::string p = Lower(pattern), n = Lower(name);
    std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi, ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++, mark = ni;
        } else if (star != std::string::npos) {
            pi = star + 1, ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

constexpr long kErrorAccessDeniedLong = 5;

// A name that is an 8.3 name itself: a stem of one to eight characters, at most one dot and an extension of at
// most three, none of the characters that short names may not hold.
bool IsEightDotThree(const std::string& name) {
    const auto dot = name.find('.');
    const std::size_t stem = std::min(dot, name.size());
    const std::size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    return stem >= 1 && stem <= 8 && extension <= 3 && name.find('.', stem + 1) == std::string::npos &&
           name.find_first_of(" +,;=[]") == std::string::npos;
}

// The short name NTFS makes for a long name: up to six characters of the part before the last dot, "~" and
// the first number no older entry of the folder took, "." and up to three characters after that dot;
// upper case, without blanks and dots, "+,;=[]" as "_". None for an 8.3 name.
std::string ShortNameOf(const std::string& name, std::set<std::string>& taken) {
    if (IsEightDotThree(name)) return {};
    const auto dot = name.rfind('.');
    auto clean = [](const std::string& part, std::size_t length) {
        std::string out;
        for (char c : part) {
            if (out.size() == length) break;
            if (c == ' ' || c == '.') continue;
            if (std::strchr("+,;=[]", c)) c = '_';
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        return out;
    };
    const std::string stem = clean(name.substr(0, dot), 6);
    const std::string extension = dot == std::string::npos ? std::string() : clean(name.substr(dot + 1), 3);
    for (int number = 1;; ++number) {
        const std::string tail = "~" + std::to_string(number);
        std::string candidate = stem.substr(0, 8 - tail.size()) + tail + (extension.empty() ? "" : "." + extension);
        if (taken.insert(candidate).second) return candidate;
    }
}

}  // namespace

// ---------------------------------------------------------------- registry

std::string FakeRegistry::Canonical(RegistryRoot root, const std::string& path) {
    return std::to_string(root) + "\\" + Lower(TrimSlashes(path));
}

std::string FakeRegistry::Redirected(RegistryRoot root, const std::string& path, std::uint32_t access) const {
    const std::string lower = Lower(path);
    const bool underSoftware = lower.rfind("software\\", 0) == 0 && lower.rfind("software\\wow6432node", 0) != 0;
    if (sixtyFourBitWindows && root == kHkeyLocalMachine && !(access & kKeyWow64_64Key) && underSoftware)
        return path.substr(0, 9) + "WOW6432Node\\" + path.substr(9);
    return path;
}

void FakeRegistry::AddKey(RegistryRoot root, const std::string& path) {
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            if (!partial.empty()) keys_[Canonical(root, partial)];
        }
        if (i < path.size()) partial += path[i];
    }
}

void FakeRegistry::SetString(RegistryRoot root, const std::string& path, const std::string& name,
                             const std::string& text) {
    SetValue(root, path, name, Value{kRegSz, text + std::string(1, '\0')});
}

void FakeRegistry::SetValue(RegistryRoot root, const std::string& path, const std::string& name, Value value) {
    AddKey(root, path);
    keys_[Canonical(root, path)][Lower(name)] = {name, std::move(value)};
}

std::optional<FakeRegistry::Value> FakeRegistry::GetValue(RegistryRoot root, const std::string& path,
                                                          const std::string& name) const {
    const auto key = keys_.find(Canonical(root, path));
    if (key == keys_.end()) return std::nullopt;
    const auto value = key->second.find(Lower(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second.second;
}

std::optional<std::uint32_t> FakeRegistry::GetDword(RegistryRoot root, const std::string& path,
                                                    const std::string& name) const {
    const auto value = GetValue(root, path, name);
    if (!value) return std::nullopt;
    EXPECT_EQ(value->type, kRegDword) << path << " " << name;
    EXPECT_EQ(value->data.size(), 4u) << path << " " << name;
    std::uint32_t number = 0;
    std::memcpy(&number, value->data.data(), std::min<std::size_t>(value->data.size(), 4));
    return number;
}

bool FakeRegistry::KeyExists(RegistryRoot root, const std::string& path) const {
    return keys_.count(Canonical(root, path)) != 0;
}

void FakeRegistry::FailQuery(RegistryRoot root, const std::string& path, const std::string& name) {
    AddKey(root, path);
    failedQueries_.insert(Canonical(root, path) + "|" + Lower(name));
}

long FakeRegistry::Open(RegistryRoot root, const std::string& path, std::uint32_t access, bool create,
                        RegistryKey& key) {
    const std::string canonical = Canonical(root, Redirected(root, path, access));
    // Rights that change a key: KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK, DELETE, WRITE_DAC,
    // WRITE_OWNER, GENERIC_ALL and GENERIC_WRITE. The machine's keys grant them to administrators only, and
    // making a key is writing to its parent.
    constexpr std::uint32_t kWriteRights = 0x2 | 0x4 | 0x20 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000;
    const bool writes = (access & kWriteRights) || (create && !keys_.count(canonical));
    long result = kErrorSuccess;
    if (root == kHkeyLocalMachine && writes && !callerIsAdministrator_) {
        result = kErrorAccessDeniedLong;
    } else if (create) {
        AddKey(root, Redirected(root, path, access));
    } else if (!keys_.count(canonical)) {
        result = kErrorFileNotFound;
    }
    opens.push_back({root, path, access, create, result});
    if (result != kErrorSuccess) return result;
    key = nextKey_++;
    handles_[key] = canonical;
    return kErrorSuccess;
}

long FakeRegistry::OpenKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) {
    return Open(root, path, access, false, key);
}

long FakeRegistry::CreateKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) {
    return Open(root, path, access, true, key);
}

long FakeRegistry::QueryValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) {
    const auto handle = handles_.find(key);
    EXPECT_NE(handle, handles_.end()) << "query on a key that is not open";
    if (handle == handles_.end()) return 6;  // ERROR_INVALID_HANDLE
    if (failedQueries_.count(handle->second + "|" + Lower(name))) return kErrorAccessDeniedLong;
    const auto& values = keys_[handle->second];
    const auto value = values.find(Lower(name));
    if (value == values.end()) return kErrorFileNotFound;
    type = value->second.second.type;
    data = value->second.second.data;
    return kErrorSuccess;
}

long FakeRegistry::SetDwordValue(RegistryKey key, const std::string& name, std::uint32_t value) {
    const auto handle = handles_.find(key);
    EXPECT_NE(handle, handles_.end()) << "write to a key that is not open";
    if (handle == handles_.end()) return 6;
    if (failSetValue) return kErrorAccessDeniedLong;
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    keys_[handle->second][Lower(name)] = {name, Value{kRegDword, bytes}};
    return kErrorSuccess;
}

long FakeRegistry::QueryWideValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                                  std::string& data) {
    const long result = QueryValue(key, name, type, data);
    EXPECT_TRUE(result != kErrorSuccess || (type != kRegSz && type != kRegExpandSz))
        << name << ": the fake keeps REG_SZ in ANSI; read it with QueryValue";
    return result;
}

long FakeRegistry::SetWideValue(RegistryKey key, const std::string& name, std::uint32_t type,
                                const std::string& data) {
    const auto handle = handles_.find(key);
    EXPECT_NE(handle, handles_.end()) << "write to a key that is not open";
    if (handle == handles_.end()) return 6;
    if (failSetValue) return kErrorAccessDeniedLong;
    keys_[handle->second][Lower(name)] = {name, Value{type, data}};
    return kErrorSuccess;
}

long FakeRegistry::DeleteValue(RegistryKey key, const std::string& name) {
    const auto handle = handles_.find(key);
    EXPECT_NE(handle, handles_.end()) << "delete in a key that is not open";
    if (handle == handles_.end()) return 6;
    if (failSetValue) return kErrorAccessDeniedLong;
    return keys_[handle->second].erase(Lower(name)) ? kErrorSuccess : kErrorFileNotFound;
}

void FakeRegistry::CloseKey(RegistryKey key) {
    EXPECT_EQ(handles_.erase(key), 1u) << "closing a key that is not open";
}

// ---------------------------------------------------------------- files

std::string FakeFiles::Resolve(const std::string& path) const {
    const bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
    const std::string full = Lower(absolute ? path : currentDirectory + path);
    // "." and ".." name the folder itself and its parent, as in every Windows path; the drive stays.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(full.find('\\', start), full.size());
        const std::string part = full.substr(start, end - start);
        if (parts.empty()) parts.push_back(part);
        else if (part == "..") { if (parts.size() > 1) parts.pop_back(); }
        else if (!part.empty() && part != ".") parts.push_back(part);
        if (end == full.size()) break;
        start = end + 1;
    }
    std::string resolved = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) resolved += "\\" + parts[i];
    return resolved;
}

std::string FakeFiles::ParentKey(const std::string& key) const {
    const auto slash = key.rfind('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

// The parent folder as the path spells it, so that folders made along the way keep their letter case.
std::string FakeFiles::SpelledParent(const std::string& path) const {
    const std::string trimmed = TrimSlashes(path);
    const auto slash = trimmed.rfind('\\');
    const std::string spelled = slash == std::string::npos ? std::string() : trimmed.substr(0, slash);
    return Resolve(spelled) == ParentKey(Resolve(path)) ? spelled : ParentKey(Resolve(path));
}

void FakeFiles::AddDirectory(const std::string& path) {
    const std::string key = Resolve(path);
    if (nodes_.count(key)) return;
    const std::string parent = ParentKey(key);
    if (!parent.empty()) AddDirectory(SpelledParent(path));
    nodes_[key] = Node{TrimSlashes(path), true, {}, kFileAttributeDirectory, nextOrder_++};
    nodes_[key].owner = newFileOwner;
}

void FakeFiles::AddFile(const std::string& path, const std::string& bytes, std::uint32_t attributes) {
    const std::string key = Resolve(path);
    const std::string parent = ParentKey(key);
    if (!parent.empty()) AddDirectory(SpelledParent(path));
    auto& node = nodes_[key];
    const bool isNew = node.path.empty();
    node.path = path;
    node.directory = false;
    node.bytes = bytes;
    node.attributes = attributes;
    if (isNew) node.order = nextOrder_++;
    if (isNew) node.owner = newFileOwner;
}

void FakeFiles::AddSymbolicLink(const std::string& path, const std::string& target) {
    AddFile(path, "", kFileAttributeReparsePoint);
    nodes_.at(Resolve(path)).linkTarget = Resolve(target);
}

void FakeFiles::AddHardLink(const std::string& path, const std::string& existing) {
    const std::string data = DataKey(Resolve(existing));
    ASSERT_TRUE(nodes_.count(data) && !nodes_.at(data).directory) << "a hard link needs a file: " << existing;
    AddFile(path, "");
    nodes_.at(Resolve(path)).sameFileAs = data;
}

void FakeFiles::AddDevice(const std::string& path, std::uint32_t type) {
    AddFile(path, "");
    nodes_.at(Resolve(path)).type = type;
}

std::string FakeFiles::DataKey(const std::string& key) const {
    const auto node = nodes_.find(key);
    return node != nodes_.end() && !node->second.sameFileAs.empty() ? node->second.sameFileAs : key;
}

void FakeFiles::EraseName(const std::string& key) {
    const auto node = nodes_.find(key);
    if (node == nodes_.end()) return;
    // The bytes move to another name of the same file, which then holds them.
    std::string heir;
    for (auto& [other, otherNode] : nodes_) {
        if (other == key || otherNode.sameFileAs != key) continue;
        if (heir.empty()) {
            heir = other;
            otherNode.bytes = node->second.bytes;
            otherNode.sameFileAs.clear();
        } else {
            otherNode.sameFileAs = heir;
        }
    }
    for (auto& [handle, open] : handles_)
        if (open.key == key && !heir.empty()) open.key = heir;
    nodes_.erase(node);
}

void FakeFiles::Remove(const std::string& path) { nodes_.erase(Resolve(path)); }

std::optional<std::string> FakeFiles::Contents(const std::string& path) const {
    const auto node = nodes_.find(DataKey(Resolve(path)));
    if (node == nodes_.end() || node->second.directory) return std::nullopt;
    return node->second.bytes;
}

bool FakeFiles::Exists(const std::string& path) const { return nodes_.count(Resolve(path)) != 0; }

std::vector<std::string> FakeFiles::Children(const std::string& directory) const {
    const std::string parent = Resolve(directory);
    std::vector<std::pair<std::uint64_t, std::string>> found;
    for (const auto& [key, node] : nodes_)
        if (ParentKey(key) == parent) found.emplace_back(node.order, key.substr(parent.size() + 1));
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& entry : found) names.push_back(entry.second);
    return names;
}

void FakeFiles::HoldOpen(const std::string& path, Hold hold) { holds_[Resolve(path)] = hold; }

int FakeFiles::RefusedAttempts(const std::string& path) const {
    const auto found = refused_.find(Resolve(path));
    return found == refused_.end() ? 0 : found->second;
}

void FakeFiles::FailOpen(const std::string& path) { failOpen_.insert(Resolve(path)); }

void FakeFiles::DenyCreateIn(const std::string& folder) { denyCreateIn_.insert(Resolve(folder)); }

void FakeFiles::FailReadAt(const std::string& path, std::uint64_t offset) { failReadAt_[Resolve(path)] = offset; }

int FakeFiles::OpenHandleCount(const std::string& path) const {
    const std::string key = Resolve(path);
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                          [&](const auto& open) { return open.second.key == key; }));
}

std::vector<std::uint32_t> FakeFiles::ShareModesOfOpenHandles(const std::string& path) const {
    std::vector<std::uint32_t> modes;
    const std::string key = Resolve(path);
    for (const auto& [handle, open] : handles_)
        if (open.key == key) modes.push_back(open.share);
    return modes;
}

bool FakeFiles::RefuseIfHeld(const std::string& key, bool forDelete) {
    const auto hold = holds_.find(key);
    if (hold == holds_.end()) return false;
    if (forDelete && (hold->second.share & kFileShareDelete)) return false;
    ++refused_[key];
    if (hold->second.attemptsUntilRelease > 0 && --hold->second.attemptsUntilRelease == 0) holds_.erase(hold);
    return true;
}

bool FakeFiles::Conflicts(const std::string& key, std::uint32_t access, std::uint32_t share) {
    constexpr std::uint32_t kWrites = kGenericWrite | kFileAppendData;
    auto clash = [&](std::uint32_t otherAccess, std::uint32_t otherShare) {
        return ((access & kGenericRead) && !(otherShare & kFileShareRead)) ||
               ((access & kWrites) && !(otherShare & kFileShareWrite)) ||
               ((access & kDelete) && !(otherShare & kFileShareDelete)) ||
               ((otherAccess & kGenericRead) && !(share & kFileShareRead)) ||
               ((otherAccess & kWrites) && !(share & kFileShareWrite)) ||
               ((otherAccess & kDelete) && !(share & kFileShareDelete));
    };
    const auto hold = holds_.find(key);
    if (hold != holds_.end() && clash(hold->second.access, hold->second.share)) {
        // Only opens for the data count as attempts to use the file; an open for deletion alone does not.
        return (access & (kGenericRead | kGenericWrite)) ? RefuseIfHeld(key, false) : true;
    }
    for (const auto& [handle, open] : handles_)
        if (open.key == key && clash(open.access, open.share)) return true;
    return false;
}

bool FakeFiles::FileExists(const std::string& path) {
    const auto node = nodes_.find(Resolve(path));
    return node != nodes_.end() && !node->second.directory;
}

bool FakeFiles::DirectoryExists(const std::string& path) {
    const auto node = nodes_.find(Resolve(path));
    return node != nodes_.end() && node->second.directory;
}

std::uint32_t FakeFiles::Attributes(const std::string& path) {
    const auto node = nodes_.find(Resolve(path));
    if (node == nodes_.end()) return Fail(2), kInvalidFileAttributes;
    return node->second.attributes;
}

bool FakeFiles::SetAttributes(const std::string& path, std::uint32_t attributes) {
    const auto node = nodes_.find(Resolve(path));
    if (node == nodes_.end()) return Fail(2);
    node->second.attributes = (attributes & ~kFileAttributeDirectory) |
                              (node->second.directory ? kFileAttributeDirectory : 0);
    return true;
}

std::vector<std::pair<std::string, std::string>> FakeFiles::NamesIn(const std::string& folder) const {
    const bool shortNames = !folder.empty() && volumesWithShortNames.count(folder[0]) != 0;
    std::set<std::string> taken;
    std::vector<std::pair<std::string, std::string>> names;
    for (const std::string& child : Children(folder)) {
        const std::string& path = nodes_.at(folder + "\\" + child).path;
        const std::string spelled = path.substr(path.find_last_of('\\') + 1);
        names.emplace_back(spelled, shortNames ? ShortNameOf(spelled, taken) : std::string());
    }
    return names;
}

std::string FakeFiles::ShortName(const std::string& path) const {
    const std::string key = Resolve(path);
    if (!nodes_.count(key)) return {};
    const std::string spelled = nodes_.at(key).path.substr(nodes_.at(key).path.find_last_of('\\') + 1);
    for (const auto& [name, shortName] : NamesIn(ParentKey(key)))
        if (name == spelled) return shortName;
    return {};
}

std::vector<DirectoryEntry> FakeFiles::List(const std::string& pattern) {
    const auto slash = pattern.rfind('\\');
    const std::string directory = slash == std::string::npos ? currentDirectory : pattern.substr(0, slash + 1);
    const std::string mask = pattern.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<DirectoryEntry> entries;
    if (!DirectoryExists(directory)) return entries;
    const std::string folder = Resolve(directory);
    // Windows would list a folder again and again for a walk that follows "." or ".."; the fake ends the
    // test instead of hanging.
    if (++listings_[folder] > kListingsOfOneFolder) {
        if (!walkedInCircles_)
            ADD_FAILURE() << folder << " listed more than " << kListingsOfOneFolder << " times: a walk in circles";
        walkedInCircles_ = true;
        return entries;
    }
    // Every folder but a drive's root begins with "." and ".." (the folder itself and its parent).
    if (const std::string parent = ParentKey(folder); !parent.empty()) {
        for (const auto& [name, key] : {std::pair<const char*, std::string>{".", folder}, {"..", parent}}) {
            const auto node = nodes_.find(key);
            const std::uint32_t attributes = node != nodes_.end() ? node->second.attributes : kFileAttributeDirectory;
            if (Matches(mask, name)) entries.push_back({name, attributes, 0});
        }
    }
    for (const auto& [spelled, shortName] : NamesIn(folder)) {
        const std::string key = folder + "\\" + Lower(spelled);
        const auto listed = listedSizes_.find(key);
        const Node& node = nodes_.at(key);
        const std::uint64_t size = listed != listedSizes_.end() ? listed->second : node.bytes.size();
        if (Matches(mask, spelled) || (!shortName.empty() && Matches(mask, shortName)))
            entries.push_back({spelled, node.attributes, size});
    }
    return entries;
}

FileHandle FakeFiles::Open(const std::string& path, std::uint32_t access, std::uint32_t share,
                           std::uint32_t disposition, std::uint32_t attributes) {
    opens.push_back({path, access, share, disposition, attributes});
    std::string key = Resolve(path);
    if (failOpen_.count(key)) return Fail(kErrorAccessDenied), kNoFile;
    auto node = nodes_.find(key);
    // A symbolic link is followed unless the open asks for the link itself, CREATE_NEW included: a link to
    // nothing makes its target (the cautious reading of Windows, which documents no exception for it).
    if (node != nodes_.end() && !node->second.linkTarget.empty() && !(attributes & kFileFlagOpenReparsePoint)) {
        key = node->second.linkTarget;
        node = nodes_.find(key);
    }
    if (node != nodes_.end() && node->second.directory) return Fail(kErrorAccessDenied), kNoFile;
    if (node == nodes_.end() && disposition == kOpenExisting) return Fail(2), kNoFile;
    if (node != nodes_.end() && disposition == kCreateNew) return Fail(80), kNoFile;  // ERROR_FILE_EXISTS
    const std::string name = key;
    key = DataKey(key);
    node = nodes_.find(key);
    const std::string parent = ParentKey(key);
    if (!parent.empty() && !(nodes_.count(parent) && nodes_.at(parent).directory)) return Fail(3), kNoFile;
    if (node == nodes_.end() && denyCreateIn_.count(parent)) return Fail(kErrorAccessDenied), kNoFile;
    if (node != nodes_.end() && (node->second.attributes & kFileAttributeReadOnly) &&
        ((access & kGenericWrite) || (attributes & kFileFlagDeleteOnClose)))
        return Fail(kErrorAccessDenied), kNoFile;
    if (Conflicts(key, access, share)) return Fail(kErrorSharingViolation), kNoFile;
    const bool existed = node != nodes_.end();
    if (!existed) {
        nodes_[key] = Node{key == Resolve(path) ? path : key, false, {}, attributes & 0xFFFFu, nextOrder_++};
        nodes_[key].owner = newFileOwner;
    } else if (disposition == kCreateAlways) {
        node->second.bytes.clear();
    }
    // As CreateFile: ERROR_ALREADY_EXISTS after OPEN_ALWAYS and CREATE_ALWAYS found the file, else 0.
    lastError_ = existed && (disposition == kOpenAlways || disposition == kCreateAlways) ? kErrorAlreadyExists : 0;
    const FileHandle handle{nextHandle_++};
    handles_[handle] = OpenFile{key, access, share, 0, (attributes & kFileFlagDeleteOnClose) != 0, name};
    return handle;
}

bool FakeFiles::Read(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) {
    ++readCalls;
    done = 0;
    const auto open = handles_.find(file);
    if (open == handles_.end() || !(open->second.access & kGenericRead)) return Fail(6);
    const auto node = nodes_.find(open->second.key);
    if (node == nodes_.end()) return Fail(6);
    std::uint64_t end = std::min<std::uint64_t>(node->second.bytes.size(), open->second.position + size);
    const auto failAt = failReadAt_.find(open->second.key);
    if (failAt != failReadAt_.end() && end > failAt->second) {
        if (open->second.position >= failAt->second) return Fail(23);  // ERROR_CRC
        end = failAt->second;
    }
    done = static_cast<std::uint32_t>(end - open->second.position);
    std::memcpy(buffer, node->second.bytes.data() + open->second.position, done);
    open->second.position = end;
    bytesRead += done;
    return true;
}

bool FakeFiles::Write(FileHandle file, const void* buffer, std::uint32_t size, std::uint32_t& done) {
    ++writeCalls;
    done = 0;
    const auto open = handles_.find(file);
    if (open == handles_.end() || !(open->second.access & (kGenericWrite | kFileAppendData))) return Fail(6);
    // Append-only access writes at the end, wherever other handles have moved it.
    if (!(open->second.access & kGenericWrite)) open->second.position = nodes_.at(open->second.key).bytes.size();
    std::uint32_t storable = size;
    if (spaceLeft) storable = static_cast<std::uint32_t>(std::min<std::uint64_t>(*spaceLeft, size));
    auto& bytes = nodes_.at(open->second.key).bytes;
    if (bytes.size() < open->second.position + storable) bytes.resize(open->second.position + storable);
    std::memcpy(bytes.data() + open->second.position, buffer, storable);
    open->second.position += storable;
    done = storable;
    if (spaceLeft) *spaceLeft -= storable;
    return storable == size || Fail(112);  // ERROR_DISK_FULL
}

bool FakeFiles::Size(FileHandle file, std::uint64_t& size) {
    size = 0;
    const auto open = handles_.find(file);
    if (open == handles_.end()) return Fail(6);
    const auto node = nodes_.find(open->second.key);
    if (node == nodes_.end()) return Fail(6);
    size = node->second.bytes.size();
    return true;
}

bool FakeFiles::Flush(FileHandle file) { return handles_.count(file) != 0 || Fail(6); }

void FakeFiles::Close(FileHandle file) {
    const auto open = handles_.find(file);
    ASSERT_NE(open, handles_.end()) << "closing a file that is not open";
    const OpenFile closed = open->second;
    handles_.erase(open);
    if (closed.deleteOnClose && nodes_.count(closed.name)) {
        deleted.push_back(nodes_.at(closed.name).path);
        EraseName(closed.name);
    }
}

std::uint32_t FakeFiles::Type(FileHandle file) {
    const auto open = handles_.find(file);
    if (open == handles_.end()) return Fail(6), kFileTypeUnknown;
    return nodes_.at(open->second.key).type;
}

bool FakeFiles::Information(FileHandle file, FileInformation& information) {
    const auto open = handles_.find(file);
    // GetFileInformationByHandle needs FILE_READ_ATTRIBUTES, which GENERIC_READ holds.
    if (open == handles_.end() || !(open->second.access & (kFileReadAttributes | kGenericRead))) return Fail(5);
    const std::string& key = open->second.key;
    information.attributes = nodes_.at(key).attributes;
    information.links = 1 + static_cast<std::uint32_t>(std::count_if(
                                nodes_.begin(), nodes_.end(), [&](const auto& n) { return n.second.sameFileAs == key; }));
    return true;
}

std::string FakeFiles::OwnerSid(FileHandle file) {
    const auto open = handles_.find(file);
    // Reading the owner needs READ_CONTROL, which GENERIC_READ holds.
    if (open == handles_.end() || !(open->second.access & (kReadControl | kGenericRead))) return Fail(5), "";
    const std::string& owner = nodes_.at(open->second.key).owner;
    return owner.empty() ? (Fail(kErrorAccessDenied), "") : owner;  // empty: a test's file whose owner cannot be read
}

bool FakeFiles::Delete(const std::string& path) {
    const std::string key = Resolve(path);
    const auto node = nodes_.find(key);
    if (node == nodes_.end() || node->second.directory) return Fail(2);
    for (const auto& [handle, open] : handles_)
        if (open.key == key && !(open.share & kFileShareDelete)) return Fail(kErrorSharingViolation);
    if (RefuseIfHeld(key, true)) return Fail(kErrorSharingViolation);
    EraseName(key);  // a link's own name: DeleteFile never follows it
    deleted.push_back(path);
    return true;
}

bool FakeFiles::MoveReplacing(const std::string& from, const std::string& to) {
    const std::string source = Resolve(from), target = Resolve(to);
    const auto node = nodes_.find(source);
    if (node == nodes_.end()) return Fail(2);
    const std::string parent = ParentKey(target);
    if (!parent.empty() && !nodes_.count(parent)) return Fail(3);
    // The source may be renamed while it is open, as long as every handle shares deletion.
    for (const auto& [handle, open] : handles_)
        if (open.key == source && !(open.share & kFileShareDelete)) return Fail(kErrorSharingViolation);
    const auto existing = nodes_.find(target);
    if (existing != nodes_.end()) {
        // Windows does not replace a folder, a read-only file, a file it may not open for deletion, or a file
        // that anyone holds open (whatever it shares): each is ERROR_ACCESS_DENIED.
        if (existing->second.directory || (existing->second.attributes & kFileAttributeReadOnly) ||
            failOpen_.count(target))
            return Fail(kErrorAccessDenied);
        if (holds_.count(target)) return RefuseIfHeld(target, false), Fail(kErrorAccessDenied);
        for (const auto& [handle, open] : handles_)
            if (open.key == target) return Fail(kErrorAccessDenied);
    }
    Node moved = node->second;
    moved.order = existing != nodes_.end() ? existing->second.order : nextOrder_++;
    moved.path = existing != nodes_.end() ? existing->second.path : to;
    nodes_.erase(source);
    nodes_[target] = moved;
    for (auto& [handle, open] : handles_) {
        if (open.key == source) open.key = target;
        if (open.name == source) open.name = target;
    }
    return true;
}

bool FakeFiles::MoveWithFlags(const std::string& from, const std::string& to, std::uint32_t flags) {
    if (!(flags & kMoveFileDelayUntilReboot)) {
        EXPECT_EQ(flags, kMoveFileReplaceExisting | 0x8u) << "only MoveReplacing's flags are modelled";
        return MoveReplacing(from, to);
    }
    EXPECT_NE(registry_, nullptr) << "a delayed move needs the fake's registry";
    if (failDelayedMoves) return Fail(*failDelayedMoves);
    if (registry_ == nullptr || registry_->failSetValue) return Fail(kErrorAccessDenied);
    auto full = [&](const std::string& path) {
        const bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
        return Widened("\\??\\" + (absolute ? path : currentDirectory + path));
    };
    std::vector<std::u16string> strings;
    if (const auto value = registry_->GetValue(kHkeyLocalMachine, kSessionManager, kPendingRenames))
        strings = SplitMultiSz(value->data);
    strings.push_back(full(from));
    strings.push_back(to.empty() ? std::u16string() : ((flags & kMoveFileReplaceExisting) ? u"!" : u"") + full(to));
    registry_->SetValue(kHkeyLocalMachine, kSessionManager, kPendingRenames, {kRegMultiSz, MultiSz(strings)});
    return true;
}

bool FakeFiles::SetCurrentDirectory(const std::string& path) {
    if (!DirectoryExists(path)) return Fail(3);
    currentDirectory = path;
    if (currentDirectory.back() != '\\') currentDirectory += '\\';
    return true;
}

// ---------------------------------------------------------------- dialogs

namespace {

// The buttons of each MB_TYPEMASK value, as the IDs the box returns: OK; OK, Cancel; Abort, Retry, Ignore;
// Yes, No, Cancel; Yes, No; Retry, Cancel; Cancel, Try Again, Continue.
const std::vector<int>& ButtonsOf(std::uint32_t style) {
    static const std::vector<int> buttons[] = {{1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}, {2, 10, 11}};
    static const std::vector<int> none;
    const std::uint32_t type = style & 0xF;
    return type < std::size(buttons) ? buttons[type] : none;
}

}  // namespace

int FakeDialogs::Answer(std::uint32_t style) {
    if (whileShown) whileShown(shown.back());
    const std::vector<int>& buttons = ButtonsOf(style);
    if (answers.empty()) {
        if (buttons.size() == 1) return buttons.front();
        ADD_FAILURE() << "a box with style 0x" << std::hex << style << " was shown and no answer was scripted";
        return 0;
    }
    const int answer = answers.front();
    answers.pop_front();
    // 0: the box could not be shown, as MessageBox fails.
    if (answer != 0 && std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
        ADD_FAILURE() << "the scripted answer " << answer << " is no button of a box with style 0x" << std::hex
                      << style;
        return 0;
    }
    return answer;
}

int FakeDialogs::MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) {
    shown.push_back({"MessageBoxA", text, caption, style, 0});
    return Answer(style);
}

int FakeDialogs::MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                               std::uint16_t language) {
    shown.push_back({"MessageBoxExA", text, caption, style, language});
    return Answer(style);
}

// ---------------------------------------------------------------- processes

std::string FakeProcesses::EnvironmentVariable(const std::string& name, std::uint32_t bufferChars) {
    for (const auto& [key, value] : environment)
        if (Lower(key) == Lower(name)) return value.size() < bufferChars ? value : std::string();
    return {};
}

ProcessHandle FakeProcesses::StartProcess(const std::string& application, const std::string& commandLine,
                                          std::uint32_t creationFlags, std::uint16_t showWindow,
                                          PipeHandle standardOutput) {
    runs.push_back({application, commandLine, creationFlags, showWindow, standardOutput, files_.currentDirectory});
    if (forbidConsoleCommands) ADD_FAILURE() << "a console command ran where none was needed: " << commandLine;
    const auto end = pipeEnds_.find(standardOutput);
    if (standardOutput)
        EXPECT_TRUE(end != pipeEnds_.end() && end->second.second) << "standard output is no open pipe write end";
    if (!processesStart) return {};
    const ProcessHandle process{nextProcess_++};
    openProcesses_.insert(process);
    Child& child = children_[process];
    if (end != pipeEnds_.end()) {
        // The child's own copy of the write end, which it holds until it ends.
        child.pipe = end->second.first;
        ++pipes_[child.pipe].writers;
        child.unwritten = consoleOutput.value_or("");
    }
    Progress(child);
    return process;
}

void FakeProcesses::Progress(Child& child) {
    if (child.ended) return;
    if (child.pipe >= 0) {
        Pipe& pipe = pipes_[child.pipe];
        const std::size_t room = pipe.capacity - std::min<std::size_t>(pipe.capacity, pipe.bytes.size());
        const std::size_t now = std::min(room, child.unwritten.size());
        pipe.bytes += child.unwritten.substr(0, now);
        child.unwritten.erase(0, now);
    }
    if (processesEnd && child.unwritten.empty()) {
        child.ended = true;
        if (child.pipe >= 0) --pipes_[child.pipe].writers;
    }
}

bool FakeProcesses::WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) {
    EXPECT_TRUE(openProcesses_.count(process)) << "waiting for a process that is not open";
    waits.push_back(milliseconds);
    Child& child = children_[process];
    Progress(child);
    return child.ended;
}

void FakeProcesses::TerminateProcess(ProcessHandle process, std::uint32_t) {
    EXPECT_TRUE(openProcesses_.count(process)) << "ending a process that is not open";
    terminated.push_back(process);
    Child& child = children_[process];
    if (!child.ended && child.pipe >= 0) --pipes_[child.pipe].writers;
    child.ended = true;
}

bool FakeProcesses::CreateOutputPipe(PipeHandle& read, PipeHandle& write, std::uint32_t size) {
    pipes_.push_back({"", size != 0 ? size : 4096, 1});
    read = PipeHandle{nextPipeEnd_++};
    write = PipeHandle{nextPipeEnd_++};
    pipeEnds_[read] = {static_cast<int>(pipes_.size()) - 1, false};
    pipeEnds_[write] = {static_cast<int>(pipes_.size()) - 1, true};
    pipes.emplace_back(read, write);
    return true;
}

bool FakeProcesses::ReadEndOf(PipeHandle handle, int& pipe) const {
    const auto end = pipeEnds_.find(handle);
    if (end == pipeEnds_.end() || end->second.second) return false;
    pipe = end->second.first;
    return true;
}

bool FakeProcesses::PipeBytesWaiting(PipeHandle read, std::uint32_t& bytes) {
    int pipe = -1;
    bytes = 0;
    EXPECT_TRUE(ReadEndOf(read, pipe)) << "peeking at no open read end";
    if (pipe < 0) return false;
    bytes = static_cast<std::uint32_t>(pipes_[pipe].bytes.size());
    // An empty pipe that nobody can write to any more is broken.
    return bytes != 0 || pipes_[pipe].writers != 0;
}

bool FakeProcesses::ReadPipe(PipeHandle read, void* buffer, std::uint32_t size, std::uint32_t& done) {
    ++pipeReads;
    done = 0;
    int pipe = -1;
    EXPECT_TRUE(ReadEndOf(read, pipe)) << "reading no open read end";
    if (pipe < 0) return false;
    std::string& bytes = pipes_[pipe].bytes;
    if (bytes.empty()) {
        // ReadFile would wait here for a writer that may never write.
        if (pipes_[pipe].writers != 0) ADD_FAILURE() << "a read of an empty pipe, which waits for the child";
        return false;
    }
    done = static_cast<std::uint32_t>(std::min<std::size_t>(size, bytes.size()));
    std::memcpy(buffer, bytes.data(), done);
    bytes.erase(0, done);
    return true;
}

void FakeProcesses::ClosePipe(PipeHandle handle) {
    const auto end = pipeEnds_.find(handle);
    ASSERT_NE(end, pipeEnds_.end()) << "closing a pipe end that is not open";
    if (end->second.second) --pipes_[end->second.first].writers;
    pipeEnds_.erase(end);
}

void FakeProcesses::CloseProcess(ProcessHandle process) {
    EXPECT_EQ(openProcesses_.erase(process), 1u) << "closing a process that is not open";
}

void FakeProcesses::OemToChar(std::string& text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0xAF) c = static_cast<char>(byte + 0x40);       // А..п
        else if (byte >= 0xE0 && byte <= 0xEF) c = static_cast<char>(byte + 0x10);  // р..я
    }
}

std::intptr_t FakeProcesses::ShellExecute(const std::string& verb, const std::string& file,
                                          const std::string& parameters, const std::string& directory, int show) {
    shellCalls.push_back({verb, file, parameters, directory, show, files_.currentDirectory});
    if (onShellExecute) onShellExecute(shellCalls.back());
    return files_.FileExists(file) ? 42 : 2;
}

std::uint32_t FakeProcesses::ListFileHolders(const std::string& path, std::vector<FileHolder>& found) {
    holderQueries.push_back(path);
    found = holdersError == 0 ? holders : std::vector<FileHolder>{};
    return holdersError;
}

ShellStartResult FakeProcesses::ShellExecuteThroughShell(const std::string& file, const std::string& parameters,
                                                         const std::string& directory, int show,
                                                         std::uint32_t milliseconds) {
    desktopShellCalls.push_back({"", file, parameters, directory, show, files_.currentDirectory});
    desktopShellWaits.push_back(milliseconds);
    return desktopShellResult;
}

void FakeProcesses::ExitProcess(std::uint32_t code) {
    if (beforeExit) beforeExit();
    std::fflush(stderr);
    std::_Exit(static_cast<int>(code));
}

// ---------------------------------------------------------------- host signals

KernelHandle FakeHostSignals::CreatePagingFileMapping(const std::string& name, std::uint32_t sizeLow,
                                                      std::uint32_t& lastError) {
    mappingSizes.push_back(sizeLow);
    lastError = MappingExists(name) ? kErrorAlreadyExists : 0;
    const KernelHandle handle{next_++};
    open_[handle] = name;
    return handle;
}

bool FakeHostSignals::MappingExists(const std::string& name) const {
    return mappings.count(name) != 0 ||
           std::any_of(open_.begin(), open_.end(), [&](const auto& open) { return open.second == name; });
}

void FakeHostSignals::CloseHandle(KernelHandle handle) {
    EXPECT_EQ(open_.erase(handle), 1u) << "closing a handle that is not open";
}

WindowHandle FakeHostSignals::FindWindowByClass(const std::string& className) {
    windowSearches.push_back(className);
    const auto window = windows.find(className);
    return window == windows.end() ? WindowHandle{} : window->second;
}

bool FakeHostSignals::PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
    posts.push_back({window, message, wParam, lParam});
    if (onPost) onPost(posts.back());
    return true;
}

// ---------------------------------------------------------------- system

bool FakeSystem::GetVersionEx(std::uint32_t structSize, OsVersionInfo& info) {
    versionQuerySizes.push_back(structSize);
    const auto& answer = structSize == kOsVersionInfoExSize ? extendedVersion : plainVersion;
    if (!answer) return false;
    info = *answer;
    if (structSize != kOsVersionInfoExSize) {
        info.suiteMask = 0;
        info.productType = 0;
    }
    return true;
}

int FakeSystem::SystemMetric(int index) {
    const auto metric = metrics.find(index);
    return metric == metrics.end() ? 0 : metric->second;
}

bool FakeSystem::PerformanceCounter(std::uint64_t& value) {
    if (!performanceCounter) return false;
    value = *performanceCounter;
    return true;
}

std::uint32_t FakeSystem::AnsiCodePageOf(std::uint32_t localeId) {
    const std::uint32_t language = localeId & 0x3FF;
    switch (localeId & 0xFFFF) {
    case 0x0C1A: case 0x1C1A: case 0x201A: case 0x0843: case 0x082C:  // the Cyrillic scripts of Serbian,
        return 1251;                                                  // Bosnian, Uzbek and Azerbaijani
    case 0x0804: case 0x1004:  // Chinese, simplified
        return 936;
    case 0x0404: case 0x0C04: case 0x1404:  // Chinese, traditional
        return 950;
    }
    switch (language) {
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1A: case 0x1B: case 0x1C: case 0x24:
        return 1250;  // Czech, Hungarian, Polish, Romanian, Croatian, Slovak, Albanian, Slovenian
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: case 0x3F: case 0x40: case 0x44: case 0x50:
        return 1251;  // Bulgarian, Russian, Ukrainian, Belarusian, Macedonian, Kazakh, Kyrgyz, Tatar, Mongolian
    case 0x08:
        return 1253;  // Greek
    case 0x1F: case 0x2C: case 0x43:
        return 1254;  // Turkish, Azerbaijani and Uzbek in Latin letters
    case 0x0D:
        return 1255;  // Hebrew
    case 0x01: case 0x20: case 0x29:
        return 1256;  // Arabic, Urdu, Persian
    case 0x25: case 0x26: case 0x27:
        return 1257;  // Estonian, Latvian, Lithuanian
    case 0x2A:
        return 1258;  // Vietnamese
    case 0x1E:
        return 874;  // Thai
    case 0x11:
        return 932;  // Japanese
    case 0x12:
        return 949;  // Korean
    case 0x04:
        return 936;
    case 0x2B: case 0x37: case 0x39: case 0x45: case 0x46: case 0x47: case 0x49: case 0x4A: case 0x4B:
        return 0;  // Armenian, Georgian, Hindi, Bengali, Punjabi, Gujarati, Tamil, Telugu, Kannada: Unicode only
    }
    return 1252;
}

std::string FakeSystem::ToUtf8(const std::string& text, std::uint32_t codePage) {
    if (codePage == kCpAcp) codePage = systemCodePage;
    static const std::set<std::uint32_t> known = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253,
                                                  1254, 1255, 1256, 1257, 1258};
    if (!known.count(codePage) || text.empty()) return {};
    const iconv_t converter = iconv_open("UTF-8", ("CP" + std::to_string(codePage)).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "the C library cannot convert code page " << codePage;
        return {};
    }
    std::string utf8;
    std::string input = text;
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, static_cast<std::size_t>(out - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Windows' 1252 gives its five undefined bytes the C1 controls of the same number; other bytes
            // that a code page leaves undefined (or a cut lead byte) become U+FFFD.
            const auto byte = static_cast<unsigned char>(*in);
            if (codePage == 1252) utf8 += {static_cast<char>(0xC2), static_cast<char>(byte)};
            else utf8 += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return utf8;
}

std::string FakeSystem::ErrorText(std::uint32_t code) {
    switch (code) {
    case 2: return "The system cannot find the file specified.\r\n";
    case 3: return "The system cannot find the path specified.\r\n";
    case 5: return "Access is denied.\r\n";
    case 32: return "The process cannot access the file because it is being used by another process.\r\n";
    case 112: return "There is not enough space on the disk.\r\n";
    case 1008: return "An attempt was made to reference a token that does not exist.\r\n";
    }
    return {};
}

// ---------------------------------------------------------------- session

bool FakeSession::WindowStationFlags(std::uint32_t& flags) {
    ++stationQueries;
    if (!stationFlags) return false;
    flags = *stationFlags;
    return true;
}

std::uint32_t FakeSession::StartAsSessionUser(std::uint32_t session, const std::string& application,
                                              const std::string& commandLine, const std::string& directory,
                                              const std::string& desktop, int show) {
    starts.push_back({session, application, commandLine, directory, desktop, show});
    return startError;
}

// ---------------------------------------------------------------- image and digests

void FakeImage::AddResource(const std::string& name, const std::string& type, std::string bytes) {
    resources_[Upper(type) + "/" + Upper(name)] = std::move(bytes);
}

ResourceBytes FakeImage::FindResource(const std::string& name, const std::string& type) {
    const auto found = resources_.find(Upper(type) + "/" + Upper(name));
    if (found == resources_.end()) return {};
    return {reinterpret_cast<const std::uint8_t*>(found->second.data()),
            static_cast<std::uint32_t>(found->second.size()), true};
}

bool FakeDigests::ProcessorSha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) {
    if (!processorHasSha256 || !real.Sha256(pieces, digest)) return false;
    ways.push_back("processor");
    return true;
}

bool FakeDigests::Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) {
    if (!available || !real.Sha256(pieces, digest)) return false;
    ways.push_back("system");
    return true;
}

// ---------------------------------------------------------------- restart

void Restart(FakeWindows& windows) {
    windows.files.EndAllHolds();
    const auto value = windows.registry.GetValue(kHkeyLocalMachine, kSessionManager, kPendingRenames);
    if (!value) return;
    const std::vector<std::u16string> strings = SplitMultiSz(value->data);
    auto local = [](std::u16string path) { return Narrowed(path.rfind(u"\\??\\", 0) == 0 ? path.substr(4) : path); };
    for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
        const std::string source = local(strings[i]);
        const std::u16string& target = strings[i + 1];
        if (target.empty()) {
            windows.files.Delete(source);
        } else if (target[0] == u'!') {
            windows.files.MoveReplacing(source, local(target.substr(1)));
        } else if (!windows.files.Exists(local(target))) {
            windows.files.MoveReplacing(source, local(target));
        }
    }
    RegistryKey key = 0;
    windows.registry.OpenKey(kHkeyLocalMachine, kSessionManager, kKeyAllAccess, key);
    windows.registry.DeleteValue(key, kPendingRenames);
    windows.registry.CloseKey(key);
}

}  // namespace tilo::fake
