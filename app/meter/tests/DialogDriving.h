#pragma once
// Acting on a meter dialog's hosted controls as a user would, and reading
// what they show.
#include "app/meter/DialogControls.h"
#include "platform/ui/ControlSite.h"

#include <QDialog>
#include <QTest>

#include <string>

namespace meter_dialogs_testing {

inline platform::ui::ControlSite* Site(QDialog& dialog, int id) { return meter_dialogs::Find(dialog, id); }

inline void Click(QDialog& dialog, int id)
{
    platform::ui::ControlSite* site = Site(dialog, id);
    if (!site) {
        ADD_FAILURE() << "no control " << id;
        return;
    }
    QTest::mouseClick(site->ControlWidget(), Qt::LeftButton, {}, QPoint(8, 8));
}

inline void TypeName(QDialog& dialog, const std::string& text)
{
    meter_dialogs::SetText(Site(dialog, 1173), text);
}

inline std::string Caption(QDialog& dialog, int id) { return meter_dialogs::Caption(Site(dialog, id)); }

} // namespace meter_dialogs_testing
