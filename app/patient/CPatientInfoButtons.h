#pragma once
// A button panel of the patient sheet and the new-patient wizard (the
// sheets' button row, app/shell/sheets/CSheetButtonPanel.h); the wizard
// turns buttons on and off and changes a caption. UI thread only.
#include "app/shell/sheets/CSheetButtonPanel.h"

#include <string>
#include <vector>

class CPatientInfoButtons : public CSheetButtonPanel {
public:
    CPatientInfoButtons(S_APP_CONTEXT* context, unsigned templateId, std::vector<Button> buttons);

    // Makes the panel a child of `sheet` and builds its buttons; false when
    // a button cannot be made (the failure is in the error log).
    bool Create(QWidget* sheet);
    // Turns button `id` on or off (greyed, no clicks).
    void EnableButton(int id, bool enabled);
    bool IsButtonEnabled(int id) const;
    void SetButtonCaption(int id, const std::string& caption);
};
