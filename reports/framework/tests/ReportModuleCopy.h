#pragma once
// A copy of the built VelReport.so in a folder of its own, loaded, so a test
// can put satellite bundles beside it (shipped, test-only or damaged ones) and
// load them with the copy as owner module.
#include "platform/sys/Files.h"
#include "platform/sys/Library.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class ReportModuleCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::sys::CopyFile(Bin("VelReport.so"), folder_.File("VelReport.so"), false), ERROR_SUCCESS);
        ASSERT_EQ(copy_.Load(folder_.File("VelReport.so")), ERROR_SUCCESS) << copy_.ErrorText();
        owner_ = copy_.Module();
    }

    static std::string Bin(const std::string& name) { return std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name; }

    // Puts VelReport<lang>.rcc beside the copy: a shipped bundle from Bin/,
    // the test-only DEU one from the fixtures.
    void PlaceBundle(const std::string& lang)
    {
        const std::string name = "VelReport" + lang + ".rcc";
        const std::string from = lang == "DEU" ? std::string(VELREPORT_FIXTURES) + "/" + name : Bin(name);
        ASSERT_EQ(platform::sys::CopyFile(from, folder_.File(name), false), ERROR_SUCCESS) << from;
    }
    // Puts a file named like the bundle of `lang` that is no bundle at all.
    void PlaceDamagedBundle(const std::string& lang) { folder_.WriteFile("VelReport" + lang + ".rcc", "qres?"); }

    std::string BundlePath(const std::string& lang) const { return folder_.File("VelReport" + lang + ".rcc"); }

    beacon::testing::TempDir folder_;
    platform::sys::Library copy_;
    HINSTANCE owner_ = nullptr;
};
