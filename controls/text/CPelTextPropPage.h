#pragma once
// The text control's page: caption, border, positions, offsets and the
// ambient-font overrides.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelTextPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelTextPropPage, PelControlsLib::CLSID_PelTextPropPage)
    CPelTextPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
