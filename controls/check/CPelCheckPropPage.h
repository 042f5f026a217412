#pragma once
// The check box's page: caption, alignment, picture style and its flags.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelCheckPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelCheckPropPage, PelControlsLib::CLSID_PelCheckPropPage)
    CPelCheckPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
