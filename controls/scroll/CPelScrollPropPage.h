#pragma once
// The scroll bar's page: orientation, border, range, steps, position,
// button width, thumb tracking and the enabled state.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelScrollPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelScrollPropPage, PelControlsLib::CLSID_PelScrollPropPage)
    CPelScrollPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
