#pragma once
// Finds and loads the satellite bundle of a module for a locale: the file
// <module file name without extension><LLL>.rcc in the module's own folder,
// LLL being the locale's language code (platform::locale::LanguageCode). Every module
// with texts keeps one of these for the life of the module. A language whose
// bundle the module lacks gets the module's US English bundle (ENU), and the
// error log says so once per module and language.
#include "platform/locale/SatelliteBundle.h"
#include "platform/sys/Library.h"

#include <memory>
#include <string>

class CResources {
public:
    CResources();
    virtual ~CResources();
    CResources(const CResources&) = delete;
    CResources& operator=(const CResources&) = delete;

    // Frees the bundle loaded before, then loads the one of `locale` for the
    // module `owner` (platform::sys::ThisModule() of the calling module).
    // Throws ExResources: E_GEN_MODULE_NAME_FAILED for a null owner or one
    // whose file name cannot be had, E_GEN_MODULE_NOT_FOUND when
    // the module's file is not on disk, E_GEN_RESOURCE_LOAD_FAILED when the
    // bundle cannot be loaded; after a throw no bundle is held.
    virtual const platform::locale::SatelliteBundle* Load(unsigned long locale, HINSTANCE owner);
    // Unloads the bundle, if any.
    virtual void Free();

    const platform::locale::SatelliteBundle* Get() const { return bundle_.get(); }

    // Writes the locale's three-letter language code into `buffer` (at least
    // 7 characters) and returns its length; 0, leaving the buffer untouched,
    // when the buffer is missing or shorter. The data stores ask this way.
    static int GetLanguageCode(unsigned long locale, char* buffer, int size);
    // The bundle file's path for a module file and a locale.
    static std::string SatellitePath(const std::string& modulePath, unsigned long locale);
    // Loads the bundle of `locale` for the module file `modulePath`, or the
    // module's ENU bundle when the language's file is missing; nullptr when
    // neither loads. The program's own loader uses it too.
    static std::unique_ptr<platform::locale::SatelliteBundle> LoadBundle(const std::string& modulePath,
                                                                         unsigned long locale);

private:
    std::unique_ptr<platform::locale::SatelliteBundle> bundle_;
};
