#pragma once
// The frame control's property page: borders, sides, distance and picture
// placement of the frame (or frames) it is given, by dialog control id.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelFramePropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelFramePropPage, PelControlsLib::CLSID_PelFramePropPage)
    CPelFramePropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
