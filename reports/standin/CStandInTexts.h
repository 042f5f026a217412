#pragma once
// The stand-in module's texts: its satellite bundle, loaded once per process
// in the language of the first caller (the first container's locale) and
// kept for every later control, as the report modules keep theirs.
#include "VelUtilities/CResources.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <string>

class CStandInTexts {
public:
    // The module's one instance.
    static CStandInTexts& Module();

    // Loads the bundle of `locale` unless one is loaded already; S_OK, or
    // the loader's code (E_GEN_RESOURCE_LOAD_FAILED for a missing bundle)
    // with nothing kept, so a later call tries again.
    HRESULT Load(unsigned long locale);
    bool IsLoaded() const { return resources_.Get() != nullptr; }
    // Text `id` of the loaded bundle; empty when the bundle lacks it.
    std::string String(std::uint32_t id) const;

private:
    CResources resources_;
};
