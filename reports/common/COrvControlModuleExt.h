#pragma once
// The satellite side of a report control server: every report module keeps
// one of these as its module object. It loads the module's satellite bundle
// (<module><LLL>.rcc beside the module) before the module's first window or
// page is made, and from then on that bundle is the module's resource
// instance: texts, dialog templates and pictures come from it. The first
// language loaded serves the whole process; Term lets it go. UI thread only.
#include "platform/locale/SatelliteBundle.h"
#include "platform/sys/Library.h"

#include <memory>

class CResources;

class COrvControlModuleExt {
public:
    // `module`: the server library whose bundles are loaded.
    explicit COrvControlModuleExt(HINSTANCE module);
    virtual ~COrvControlModuleExt();
    COrvControlModuleExt(const COrvControlModuleExt&) = delete;
    COrvControlModuleExt& operator=(const COrvControlModuleExt&) = delete;

    // Loads the satellite of `lcid` unless one is loaded already (then the
    // locale stays as it is): true when a satellite is loaded afterwards.
    virtual bool Init(unsigned long lcid);
    // Frees the satellite and forgets the locale. Always true.
    virtual bool Term();

    // Makes the satellite of `lcid` the module's resource instance: the new
    // bundle is loaded beside the one held and takes its place only once it
    // has loaded, so a failure keeps the satellite and locale held before.
    // `lcid` already loaded: true at once. Never throws.
    bool SetLocale(unsigned long lcid);

    // The locale whose satellite is loaded; 0 when none is.
    unsigned long GetLocale() const { return locale_; }
    // The loaded satellite; null when none is.
    const platform::locale::SatelliteBundle* GetResourceInstance() const;
    HINSTANCE GetModuleInstance() const { return module_; }

private:
    HINSTANCE module_;
    std::unique_ptr<CResources> satellite_;
    unsigned long locale_ = 0;
};

// The module object of the server library the calling code is linked into
// (each report server links this library and so has its own).
[[gnu::visibility("hidden")]] COrvControlModuleExt& ThisControlModule();
