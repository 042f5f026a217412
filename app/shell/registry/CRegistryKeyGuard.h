#pragma once
// Holds a registry key that a COrvRegistry call handed out and closes it once:
// at Close() or when the guard goes, whichever comes first.
#include "platform/registry/Registry.h"

class CRegistryKeyGuard {
public:
    explicit CRegistryKeyGuard(HKEY key = nullptr) : key_(key) {}
    ~CRegistryKeyGuard() { Close(); }
    CRegistryKeyGuard(const CRegistryKeyGuard&) = delete;
    CRegistryKeyGuard& operator=(const CRegistryKeyGuard&) = delete;

    HKEY Get() const { return key_; }
    operator HKEY() const { return key_; }
    // Closes the key and forgets it; a second call does nothing.
    void Close()
    {
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }

private:
    HKEY key_;
};
