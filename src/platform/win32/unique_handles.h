#pragma once
// Move-only owners of Windows handles, one per kind, each stating its empty values. Closing keeps the
// thread's last-error value, so a failure can still be read after its owner went out of scope.
#include <utility>

#include "platform/win32/system_library.h"
#include "platform/win32/windows_api.h"

namespace tilo::win32 {

template <typename Traits>
class UniqueAny {
public:
    using Type = typename Traits::Type;

    UniqueAny() = default;
    explicit UniqueAny(Type value) : value_(value) {}
    UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    ~UniqueAny() { reset(); }

    Type get() const { return value_; }
    explicit operator bool() const { return Traits::IsValid(value_); }
    Type release() { return std::exchange(value_, Traits::Empty()); }
    void reset(Type value = Traits::Empty()) {
        const Type old = std::exchange(value_, value);
        if (Traits::IsValid(old)) {
            const DWORD lastError = ::GetLastError();
            Traits::Close(old);
            ::SetLastError(lastError);
        }
    }
    // The address to receive a new value from an out-parameter; one held already is closed first, so that an
    // owner used twice never loses a handle.
    Type* put() {
        reset();
        return &value_;
    }

private:
    Type value_ = Traits::Empty();
};

// Kernel handles: CreateFile reports failure as INVALID_HANDLE_VALUE, most others as null.
struct HandleTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Type handle) { ::CloseHandle(handle); }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Type handle) { ::FindClose(handle); }
};

struct CryptProviderTraits {
    using Type = HCRYPTPROV;
    static Type Empty() { return 0; }
    static bool IsValid(Type provider) { return provider != 0; }
    static void Close(Type provider) {
        static LazyFunction<decltype(&::CryptReleaseContext)> lookup{"advapi32.dll", "CryptReleaseContext"};
        if (const auto release = lookup.get()) release(provider, 0);
    }
};

struct CryptHashTraits {
    using Type = HCRYPTHASH;
    static Type Empty() { return 0; }
    static bool IsValid(Type hash) { return hash != 0; }
    static void Close(Type hash) {
        static LazyFunction<decltype(&::CryptDestroyHash)> lookup{"advapi32.dll", "CryptDestroyHash"};
        if (const auto destroy = lookup.get()) destroy(hash);
    }
};

struct TokenEnvironmentTraits {
    using Type = void*;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type block) { return block != nullptr; }
    static void Close(Type block);  // DestroyEnvironmentBlock (userenv), loaded with CreateEnvironmentBlock
};

using UniqueHandle = UniqueAny<HandleTraits>;
using UniqueFindHandle = UniqueAny<FindHandleTraits>;
using UniqueCryptProvider = UniqueAny<CryptProviderTraits>;
using UniqueCryptHash = UniqueAny<CryptHashTraits>;
using UniqueEnvironmentBlock = UniqueAny<TokenEnvironmentTraits>;

// An owned COM interface pointer: released once, on every path. Kept as IUnknown, so that one reset serves
// every interface.
class ComPtrBase {
public:
    ComPtrBase() = default;
    ComPtrBase(const ComPtrBase&) = delete;
    ComPtrBase& operator=(const ComPtrBase&) = delete;
    ~ComPtrBase() { reset(); }

    explicit operator bool() const { return pointer_ != nullptr; }
    void reset() {
        if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
    }

protected:
    IUnknown* pointer_ = nullptr;
};

template <typename Interface>
class ComPtr : public ComPtrBase {
public:
    Interface* get() const { return static_cast<Interface*>(pointer_); }
    Interface* operator->() const { return get(); }
    // The address to receive an interface from an out-parameter; one held already is released first.
    Interface** put() {
        reset();
        return reinterpret_cast<Interface**>(&pointer_);
    }
    // For the calls that hand out an interface as void**.
    void** put_void() { return reinterpret_cast<void**>(put()); }
};

}  // namespace tilo::win32
