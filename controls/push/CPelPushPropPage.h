#pragma once
// The push button's pages: "General" (caption, text placement, repeat rate,
// flags) and "Pics" (picture placement and the picture flags).
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelPushPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelPushPropPage, PelControlsLib::CLSID_PelPushPropPage)
    CPelPushPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};

class CPelPushPicsPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelPushPicsPropPage, PelControlsLib::CLSID_PelPushPicsPropPage)
    CPelPushPicsPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
