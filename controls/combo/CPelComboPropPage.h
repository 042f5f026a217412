#pragma once
// The combo box's page: style, border, arrow size, button width, list height and flags.
#include "controls/common/CPelPropPage.h"

#include "PelControls/PelControlsIds.h"

class CPelComboPropPage : public CPelPropPage {
public:
    PEL_PROPPAGE_CLASS(CPelComboPropPage, PelControlsLib::CLSID_PelComboPropPage)
    CPelComboPropPage();
};
