#pragma once
// A stick pulled out in the middle of a step, through the file seam
// (platform/sys/FileFaults.h): a folder that, at the nth call the seam is
// asked for inside it, goes away (moved aside, its mount point left there
// empty, as a stick taken out leaves it), that call and every later one
// there failing as a device gone fails them; the test puts it back later,
// at its mount point or at another. Header only; link platform_sys and GoogleTest.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include "platform/sys/FileFaults.h"

namespace beacon::testing {

class PulledStick {
public:
    // `mountPoint`, made when missing, holds the stick's files; `aside`
    // (not there yet) keeps them while the stick is out.
    PulledStick(std::string mountPoint, std::string aside) : mountPoint_(std::move(mountPoint)), aside_(std::move(aside))
    {
        std::filesystem::create_directories(mountPoint_);
    }

    const std::string& MountPoint() const { return mountPoint_; }

    // Runs `step`, the stick pulled at the nth call (counted from 1) the
    // seam is asked for inside it; answers whether the step reached it.
    template <class Step>
    bool RunPullingAt(int nth, Step&& step)
    {
        using platform::sys::FileOperation;
        auto calls = std::make_shared<int>(0);
        const std::string under = mountPoint_ + "/";
        platform::sys::ScopedFileFault pull([this, calls, nth, under](FileOperation operation, const std::string& from,
                                                                      const std::string& to) -> DWORD {
            const bool inside = from.rfind(under, 0) == 0 || to.rfind(under, 0) == 0 ||
                                (operation == FileOperation::SyncFolder && from == mountPoint_);
            if (!inside) return ERROR_SUCCESS;
            if (++*calls == nth) Pull();
            return *calls >= nth ? DWORD{ERROR_NOT_READY} : DWORD{ERROR_SUCCESS};
        });
        step();
        return *calls >= nth;
    }

    // Takes the stick out now: its files go aside, its mount point stays empty.
    void Pull()
    {
        std::filesystem::rename(mountPoint_, aside_);
        std::filesystem::create_directory(mountPoint_);
    }

    // Puts the stick back at `at` (its own mount point when empty); false
    // when its mount point is not empty (something was written there while
    // it was out). An empty mount point left elsewhere goes, as the system
    // removes the folder it made for a stick.
    bool PutBack(const std::string& at = {})
    {
        std::error_code ec;
        const bool empty = std::filesystem::is_empty(mountPoint_, ec);
        if (!empty) return false;
        std::filesystem::remove(mountPoint_, ec);
        if (!at.empty()) mountPoint_ = at;
        std::filesystem::create_directories(std::filesystem::path(mountPoint_).parent_path(), ec);
        std::filesystem::rename(aside_, mountPoint_);
        return true;
    }

private:
    std::string mountPoint_, aside_;
};

// A step to a stick in `root` (made anew each run, its files made by
// `fill(mountPoint)`) pulled at each call it makes there in turn, by
// `step(mountPoint)`; then `meanwhile()` with the stick out (the program's
// next start, a step elsewhere); then the stick put back, at its mount
// point and, in a second sweep, at another, and `next(mountPoint)` there.
// Answers how many runs reached their call.
template <class Fill, class Step, class Meanwhile, class Next>
int SweepPulledStick(const std::string& root, Fill&& fill, Step&& step, Meanwhile&& meanwhile, Next&& next)
{
    int runs = 0;
    for (const bool elsewhere : {false, true}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(elsewhere ? "back at another mount point" : "back at its mount point") +
                         ", pulled at call " + std::to_string(nth));
            std::filesystem::remove_all(root);
            PulledStick stick(root + "/STICK", root + "/aside");
            fill(stick.MountPoint());
            if (!stick.RunPullingAt(nth, [&] { step(stick.MountPoint()); })) break;
            ++runs;
            meanwhile();
            EXPECT_TRUE(stick.PutBack(elsewhere ? root + "/STICK1" : ""))
                << "something was written at the mount point while the stick was out";
            next(stick.MountPoint());
            if (::testing::Test::HasFailure()) return runs;
        }
    }
    return runs;
}

} // namespace beacon::testing
