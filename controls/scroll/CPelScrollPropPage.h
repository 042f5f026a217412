#pragma once
// The scroll bar's page: orientation, border, range, steps, position,
// button width, thumb tracking and the enabled state.
#include "controls/common/CPelPropPage.h"

#include "PelControls/PelControlsIds.h"

class CPelScrollPropPage : public CPelPropPage {
public:
    PEL_PROPPAGE_CLASS(CPelScrollPropPage, PelControlsLib::CLSID_PelScrollPropPage)
    CPelScrollPropPage();
};
