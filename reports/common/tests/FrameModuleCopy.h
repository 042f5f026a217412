#pragma once
// A copy of the frame's test module in a folder of its own, loaded, with the
// satellite bundles a case places beside it.
#include "platform/sys/Files.h"
#include "platform/sys/Library.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <string>

class FrameModuleCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::sys::CopyFile(Fixture("FrameFixture.so"), folder_.File("FrameFixture.so"), false),
                  ERROR_SUCCESS);
        ASSERT_EQ(copy_.Load(folder_.File("FrameFixture.so")), ERROR_SUCCESS) << copy_.ErrorText();
        owner_ = copy_.Module();
    }

    static std::string Fixture(const std::string& name) { return std::string(FRAME_FIXTURES) + "/" + name; }
    void PlaceBundle(const std::string& lang)
    {
        const std::string name = "FrameFixture" + lang + ".rcc";
        ASSERT_EQ(platform::sys::CopyFile(Fixture(name), folder_.File(name), false), ERROR_SUCCESS) << name;
    }
    std::string BundlePath(const std::string& lang) const { return folder_.File("FrameFixture" + lang + ".rcc"); }

    beacon::testing::TempRegistry registry_; // the error log and the registered controls stay the test's own
    beacon::testing::TempDir folder_;
    platform::sys::Library copy_;
    HINSTANCE owner_ = nullptr;
};
