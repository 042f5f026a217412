#pragma once
// The text control's page: caption, border, positions, offsets and the
// ambient-font overrides.
#include "controls/common/CPelPropPage.h"

#include "PelControls/PelControlsIds.h"

class CPelTextPropPage : public CPelPropPage {
public:
    PEL_PROPPAGE_CLASS(CPelTextPropPage, PelControlsLib::CLSID_PelTextPropPage)
    CPelTextPropPage();
};
