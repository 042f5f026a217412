#pragma once
// The combo box's page: style, border, arrow size, button width, list height and flags.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelComboPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelComboPropPage, PelControlsLib::CLSID_PelComboPropPage)
    CPelComboPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
