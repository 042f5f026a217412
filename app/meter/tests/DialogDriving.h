#pragma once
// Acting on a meter dialog's hosted controls as a user would, and reading
// what they show.
#include "app/meter/DialogControls.h"
#include "platform/ui/ControlSite.h"

#include <QDialog>
#include <QImage>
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

// What control `id` of `like` looks like when painted alone: a copy made in
// a dialog of the same template at the same size (a text control showing
// `text`, or the push button with the dialog's caption, enabled or not), grabbed.
inline QImage PaintedCopy(QDialog& like, int id, bool button, const std::string& text, bool enabled)
{
    auto& dialog = dynamic_cast<CDlgAppBase&>(like);
    const QSize size = Site(like, id)->size();
    CDlgAppBase reference(dialog.GetAppContext(), dialog.GetTemplateId(), nullptr);
    platform::ui::ControlSite* copy =
        button ? meter_dialogs::Button(reference, id, [] {}) : meter_dialogs::Label(reference, id, text, size);
    copy->setFixedSize(size);
    meter_dialogs::Enable(copy, enabled);
    reference.resize(size + QSize(40, 40));
    reference.show();
    const QImage image = copy->grab().toImage();
    reference.hide();
    return image;
}
inline QImage PaintedLabel(QDialog& like, int id, const std::string& text)
{
    return PaintedCopy(like, id, false, text, true);
}
inline QImage PaintedButton(QDialog& like, int id, bool enabled) { return PaintedCopy(like, id, true, "", enabled); }

inline QImage Grab(QDialog& dialog, int id) { return Site(dialog, id)->grab().toImage(); }

} // namespace meter_dialogs_testing
