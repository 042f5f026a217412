#pragma once
// The date-range groups and the custom range dialog as the settings pages see
// them: the control library registered in the test's own registry, the
// system-data store served in-process, the clock fixed at 14:20 on Sunday
// 10 May 2026, a parent that records notifications, and modal dialogs
// answered by the test.
#include "FakeSystemData.h"
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelDEdit.h"
#include "VelUtilities/CPelMEdit.h"
#include "VelUtilities/CPelPush.h"
#include "common/tests/PelControlsRegistered.h"
#include "platform/com/Variant.h"
#include "platform/sys/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/NotifyRecorder.h"
#include "platform/ui/WindowHandles.h"

#include <QImage>

#include <algorithm>

class DateRangeDialogFixture : public PelControlsRegistered {
protected:
    static constexpr unsigned kGroupId = 77;
    static constexpr unsigned kChanged = 4;

    void SetUp() override
    {
        PelControlsRegistered::SetUp();
        parent.resize(400, 200);
    }

    // How many range-changed notifications the parent received from the group.
    long Changes() const
    {
        const auto& all = parent.Notifications();
        return std::count_if(all.begin(), all.end(), [](const platform::ui::NotifyHeader& n) {
            return n.idFrom == kGroupId && n.code == kChanged;
        });
    }

    static void PutDate(const CPelDEdit& edit, int year, int month, int day)
    {
        edit.SetDay(platform::com::Variant(LONG(1))); // a day every month has, while the month changes
        edit.SetYear(platform::com::Variant(LONG(year)));
        edit.SetMonth(platform::com::Variant(LONG(month)));
        edit.SetDay(platform::com::Variant(LONG(day)));
    }

    static QImage Pixels(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    platform::sys::ScopedClock clock{platform::sys::MakeDate(2026, 5, 10, 14, 20, 0)};
    FakeSystemData store;
    platform::ui::NotifyRecorder parent;
    platform::ui::ScopedModalAnswers answers;
};
