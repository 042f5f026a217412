#pragma once
// What a user does in the meter set-up sheet in the operation's and the
// print's tests: moves between the tabs with the arrow keys on the tab
// control (the page left is checked, as on a tab change), chooses German as
// the meter's language and turns the tip switch over; and what every page
// holds then, as a patient object takes it.
#include "SetupFields.h"
#include "SetupPageFixture.h"

#include "app/meter/CDlgMeterGenProps.h"
#include "app/meter/CDlgTips.h"

#include <QTest>

#include <string>
#include <vector>

namespace meter_testing {

inline QWidget* ControlOf(const QWidget& page, int id)
{
    auto* site = page.findChild<platform::ui::ControlSite*>(QString::number(id));
    return site ? site->ControlWidget() : nullptr;
}

// Moves to page `index` with the arrow keys on the tab control.
inline void GoToTab(COrvPropertySheet& sheet, int index)
{
    QWidget* tabs = sheet.GetTabs()->ControlWidget();
    while (sheet.GetActiveIndex() != index) {
        const int before = sheet.GetActiveIndex();
        QTest::keyClick(tabs, before < index ? Qt::Key_Right : Qt::Key_Left);
        if (sheet.GetActiveIndex() == before) {
            ADD_FAILURE() << "the tab control stays on page " << before;
            return;
        }
    }
}

// German on the general page, the tip switch turned over on the tips page,
// then the pump page shown; what every page holds once the active one was
// checked, as Save, Send and Print check it.
inline std::vector<std::string> EditSetupPages(COrvPropertySheet& sheet,
                                               platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> scratch)
{
    GoToTab(sheet, 0);
    QTest::mouseClick(ControlOf(*sheet.GetPage(0), CDlgMeterGenProps::IDC_GERMAN),
                      Qt::LeftButton, {}, QPoint(6, 8));
    GoToTab(sheet, 2);
    QTest::mouseClick(ControlOf(*sheet.GetPage(2), CDlgTips::IDC_ENABLED),
                      Qt::LeftButton, {}, QPoint(6, 8));
    GoToTab(sheet, 1);
    EXPECT_GE(sheet.GetActivePage()->ValidatePage(), 0);
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        sheet.GetPage(i)->CopyToPatient(platform::com::ComPtr<IUnknown>(scratch.Get()));
    return SetupFields(scratch.Get());
}

} // namespace meter_testing
