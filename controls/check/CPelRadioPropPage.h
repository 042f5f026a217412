#pragma once
// The radio button's page: caption, group, alignment, picture style and its flags.
#include "controls/common/CPelPropPage.h"

#include "PelControls/PelControlsIds.h"

class CPelRadioPropPage : public CPelPropPage {
public:
    PEL_PROPPAGE_CLASS(CPelRadioPropPage, PelControlsLib::CLSID_PelRadioPropPage)
    CPelRadioPropPage();
};
