#pragma once
// The radio button's page: caption, group, alignment, picture style and its flags.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelRadioPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelRadioPropPage, PelControlsLib::CLSID_PelRadioPropPage)
    CPelRadioPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
