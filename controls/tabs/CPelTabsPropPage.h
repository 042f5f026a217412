#pragma once
// The tabs control's page: tab count, selection, row height and flags. The
// "Transparent Non-Tab Area" box is hidden but still exchanged.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelTabsPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelTabsPropPage, PelControlsLib::CLSID_PelTabsPropPage)
    CPelTabsPropPage();

    HRESULT Activate(HWND parent, const platform::gdi::RECT* bounds, BOOL modal) override;

protected:
    const std::vector<Field>& Fields() const override;
};
