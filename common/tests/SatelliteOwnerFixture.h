#pragma once
// A copy of the SatelliteOwner test module in a folder of its own, loaded, so
// a test can put satellite bundles beside it (or not) and load them.
#include "platform/sys/Library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class SatelliteOwnerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "beacon-satellite-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        modulePath_ = folder_ / "SatelliteOwner.so";
        std::filesystem::copy_file(Fixtures() / "SatelliteOwner.so", modulePath_);
        handle_ = dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        owner_ = platform::sys::ModuleOfAddress(dlsym(handle_, "SatelliteOwnerAnchor"));
        ASSERT_NE(owner_, nullptr);
    }

    void TearDown() override
    {
        if (handle_) dlclose(handle_);
        std::filesystem::remove_all(folder_);
    }

    static std::filesystem::path Fixtures() { return BEACON_SATELLITE_FIXTURES; }

    // Puts the fixture's bundle of `lang` ("ENU", "DEU") beside the module copy.
    void PlaceBundle(const char* lang)
    {
        const std::string name = std::string("SatelliteOwner") + lang + ".rcc";
        std::filesystem::copy_file(Fixtures() / name, folder_ / name);
    }

    std::filesystem::path folder_;
    std::filesystem::path modulePath_;
    void* handle_ = nullptr;
    HINSTANCE owner_ = nullptr; // the module copy
};
