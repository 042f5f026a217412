#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Library.h"

#include <gtest/gtest.h>

using namespace platform::gdi;

namespace {

// Handles pass between modules (a picture made by a control library is drawn
// and deleted by the dialog library that hosts it), so the process has one
// table of drawing objects, also for a module loaded at run time.
TEST(GdiObjects, AHandleMadeInALoadedModuleIsKnownHere)
{
    platform::sys::Library module;
    ASSERT_EQ(module.Load(OTHER_MODULE), 0u) << module.ErrorText();
    auto makeBrush = module.Function<HBRUSH (*)(COLORREF)>("OtherModuleMakesABrush");
    ASSERT_NE(makeBrush, nullptr);

    HBRUSH brush = makeBrush(RGB(10, 20, 30));
    ASSERT_NE(brush, nullptr);
    LOGBRUSH lb;
    ASSERT_TRUE(GetObject(brush, lb));
    EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(GetObject(brush, lb));
}

} // namespace
