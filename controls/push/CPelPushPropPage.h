#pragma once
// The push button's pages: "General" (caption, text placement, repeat rate,
// flags) and "Pics" (picture placement and the picture flags).
#include "controls/common/CPelPropPage.h"

#include "PelControls/PelControlsIds.h"

class CPelPushPropPage : public CPelPropPage {
public:
    PEL_PROPPAGE_CLASS(CPelPushPropPage, PelControlsLib::CLSID_PelPushPropPage)
    CPelPushPropPage();
};

class CPelPushPicsPropPage : public CPelPropPage {
public:
    PEL_PROPPAGE_CLASS(CPelPushPicsPropPage, PelControlsLib::CLSID_PelPushPicsPropPage)
    CPelPushPicsPropPage();
};
