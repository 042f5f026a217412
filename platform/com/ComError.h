#pragma once
// The exception that smart-pointer helpers throw for a failed HRESULT. It
// stays inside a module: interface methods catch it and return Code().
#include "platform/com/HResult.h"

#include <exception>
#include <string>

namespace platform::com {

class ComError : public std::exception {
public:
    explicit ComError(HRESULT code, std::string description = {});
    HRESULT Code() const noexcept { return code_; }
    // What the thrower said, or the system's text for the code.
    const std::string& Description() const noexcept { return description_; }
    // "0x80004005: Unspecified error"
    const char* what() const noexcept override { return what_.c_str(); }

private:
    HRESULT code_;
    std::string description_;
    std::string what_;
};

[[noreturn]] void ThrowComError(HRESULT code, std::string description = {});
// Throws for a failed code; returns a successful one.
inline HRESULT CheckHr(HRESULT hr, const char* description = nullptr)
{
    if (FAILED(hr)) ThrowComError(hr, description ? description : "");
    return hr;
}

} // namespace platform::com
