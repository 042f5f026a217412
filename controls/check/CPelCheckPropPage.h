#pragma once
// The check box's page: caption, alignment, picture style and its flags.
#include "controls/common/CPelPropPage.h"

#include "PelControls/PelControlsIds.h"

class CPelCheckPropPage : public CPelPropPage {
public:
    PEL_PROPPAGE_CLASS(CPelCheckPropPage, PelControlsLib::CLSID_PelCheckPropPage)
    CPelCheckPropPage();
};
