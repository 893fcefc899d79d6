#pragma once
// Errors that the updater raises and catches only where it means to; the program entry shows any other
// in the bilingual error box, with these texts.
#include <exception>
#include <string>

namespace tilo {

// A std::exception that keeps its own texts: std::runtime_error would carry a second string type into the exe.
class UpdaterError : public std::exception {
public:
    // `detail` is for the run log only: what an administrator needs to find the cause.
    // The texts are taken over, not copied: each throw hands over strings it made for the error.
    UpdaterError(std::string&& english, std::string&& russian, std::string&& detail = std::string())
        : english_(std::move(english)), russian_(std::move(russian)), detail_(std::move(detail)) {}
    const char* what() const noexcept override { return english_.c_str(); }
    const std::string& English() const { return english_; }
    const std::string& Russian() const { return russian_; }
    const std::string& Detail() const { return detail_; }

private:
    std::string english_;
    std::string russian_;
    std::string detail_;
};

// A registry value of the wrong type, a failed read or a failed write; the detail names the key.
class RegistryError : public UpdaterError {
    using UpdaterError::UpdaterError;
};

// A number in a language file that does not convert.
class NumberFormatError : public UpdaterError {
    using UpdaterError::UpdaterError;
};

}  // namespace tilo
