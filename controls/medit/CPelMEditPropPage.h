#pragma once
// The masked edit's first page: border, arrow size, the spin and drop buttons
// with their widths and the spin buttons' repeat timing.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelMEditPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelMEditPropPage, PelControlsLib::CLSID_PelMEditPropPage)
    CPelMEditPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
