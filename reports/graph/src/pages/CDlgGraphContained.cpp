/*
 * Builds a dialog from a satellite template and offers its derived classes the helpers to lay out
 * and read its controls. CreateIn drives the sequence: it finds the template, sizes and parents
 * the widget, calls the derived BuildControls and then creates the contained dialog. Place, Label
 * and Text rely on the template found there, so they belong inside or after BuildControls. The
 * quiet flag is shared by these steps and by derived setters, and NotifyUser stays silent while it
 * is set.
 */
#include "reports/graph/src/pages/CDlgGraphContained.h"

#include "reports/common/COrvControlModuleExt.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchDriver.h"

#include <QLabel>

namespace gdi = platform::gdi;

CDlgGraphContained::CDlgGraphContained(unsigned templateId)
    : CDlgOrvContained(COrvScheme::GetPalette(), ThisControlModule().GetLocale(), templateId, nullptr)
{
}

bool CDlgGraphContained::CreateIn(QWidget* parent)
{
    // A dialog is created once; a second call returns false and leaves the existing one alone.
    if (created_ || !parent) return false;
    template_ = CDialogTemplate::Find(ThisControlModule().GetResourceInstance(), GetTemplateId());
    if (!template_) return false;
    setObjectName(QString::number(GetTemplateId()));
    const gdi::SIZE size = template_->SizeInPixels();
    setFixedSize(size.cx, size.cy);
    setParent(parent, Qt::Widget);
    bool built = false;
    {
        // Selections made while the controls are being filled must not reach the parent as user
        // changes.
        ScopedValue<bool> quiet(QuietFlag(), true);
        try {
            built = BuildControls();
        } catch (const platform::com::ComError&) {
            built = false;
        }
    }
    if (!built) {
        // Detached again, so that the parent neither shows the half-built dialog nor deletes it as
        // its child.
        setParent(nullptr);
        return false;
    }
    created_ = Create(parent, GetTemplateId(), GetTemplateId());
    return created_;
}

bool CDlgGraphContained::Place(CWndWrapperBase& control, unsigned id, const gdi::RECT& dialogUnits, bool captioned)
{
    using namespace VelUtilities;
    const std::string text = Text(id);
    if (!control.Create(nullptr, text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, Template().ToPixels(dialogUnits),
                        this, id))
        return false;
    control.setObjectName(QString::number(id));
    // The text is already passed to Create; captioned controls also need it as their Caption
    // property.
    if (captioned) {
        platform::com::DispatchDriver(control.Control()).Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(text));
    }
    return true;
}

void CDlgGraphContained::Label(unsigned id, const gdi::RECT& dialogUnits)
{
    const gdi::RECT place = Template().ToPixels(dialogUnits);
    auto* label = new QLabel(QString::fromStdString(Text(id)), this);
    label->setObjectName(QString::number(id));
    label->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
}

std::string CDlgGraphContained::Text(unsigned id) const { return template_ ? template_->Text(id) : std::string(); }

void CDlgGraphContained::Fill(CPelCombo& combo, const std::vector<std::pair<std::string, long>>& entries)
{
    combo.Clear();
    for (const auto& [text, data] : entries) combo.AddItem(text, data);
}

// The first match wins, and without one the combo's selection stays as it was.
bool CDlgGraphContained::SelectData(CPelCombo& combo, long data)
{
    const LONG count = combo.GetCount();
    for (LONG index = 0; index < count; ++index) {
        if (combo.GetItemData(index) == data) {
            combo.SelectItem(index);
            return true;
        }
    }
    return false;
}

long CDlgGraphContained::SelectedData(const CPelCombo& combo, long none)
{
    const LONG index = combo.GetSelectedIndex();
    return index < 0 ? none : combo.GetItemData(index);
}

void CDlgGraphContained::NotifyUser(unsigned code)
{
    if (!quiet_) NotifyParent(code);
}
