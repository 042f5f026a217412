/*
 * Describes the tabs control's property page as a table that ties each item number to a property
 * name, an input kind and a label; the base page takes the table through Fields(). Activate leaves
 * the work to the base and then hides a single row.
 */
#include "controls/tabs/CPelTabsPropPage.h"

#include "controls/module/PelControlsModule.h"

#include <QFormLayout>
#include <QWidget>

using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
constexpr int kTransparentNonTabArea = 232;

const std::vector<COlePropertyPage::Field> kFields = {
    {228, "NumTabs", K::Number, "Number of Tabs:", {}},
    {230, "SelectedTab", K::Number, "Selected Tab:", {}},
    {229, "TabHeight", K::Number, "Tab Height:", {}},
    {226, "UseAmbientFont", K::Check, "Use Ambient Font", {}},
    {210, "BoldSelectedTab", K::Check, "Bold Selected Tab", {}},
    {211, "ShowFocus", K::Check, "ShowFocus", {}},
    {209, "Enabled", K::Check, "Enabled", {}},
    {kTransparentNonTabArea, "TransparentNonTabArea", K::Check, "Transparent Non-Tab Area", {}},
};
} // namespace

CPelTabsPropPage::CPelTabsPropPage() : COlePropertyPage("General", 221, kPelShortPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelTabsPropPage::Fields() const { return kFields; }

HRESULT CPelTabsPropPage::Activate(HWND parent, const platform::gdi::RECT* bounds, BOOL modal)
{
    const HRESULT hr = COlePropertyPage::Activate(parent, bounds, modal);
    // The lookup comes after the base call because it needs the page's widgets, and it does
    // nothing when the item is absent. The caption is a separate widget of the form, so hiding
    // only the box would leave its text behind. The base's result is returned unchanged.
    if (QWidget* box = Item(kTransparentNonTabArea)) {
        if (auto* form = qobject_cast<QFormLayout*>(box->parentWidget()->layout()))
            if (QWidget* label = form->labelForField(box)) label->hide();
        box->hide();
    }
    return hr;
}

HRESULT CPelTabsPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelTabsPropPageScript, registering);
}
