#pragma once
// A dialog of the graph module laid into a settings page or into another
// such dialog: its size and texts come from a template of the module's
// satellite, its controls (control library wrappers) are laid out in code in
// dialog units. Its notifications carry its template id. Changes the code
// makes itself notify nothing (Quiet); a user's change notifies the parent.
#include "reports/common/CDialogTemplate.h"
#include "reports/graph/src/pages/ScopedValue.h"

#include "VelUtilities/CDlgOrvContained.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CPelCombo;
class CWndWrapperBase;

class CDlgGraphContained : public CDlgOrvContained {
public:
    explicit CDlgGraphContained(unsigned templateId);

    // Builds the dialog inside `parent` at (0, 0). False, with nothing shown,
    // when the template is missing or a control cannot be made.
    bool CreateIn(QWidget* parent);
    bool IsCreated() const { return created_; }

protected:
    // Lays the dialog's controls out; false when one cannot be made.
    virtual bool BuildControls() = 0;

    // Makes `control` as child `id` at `dialogUnits`, with the template's text as its caption when `captioned`.
    bool Place(CWndWrapperBase& control, unsigned id, const platform::gdi::RECT& dialogUnits, bool captioned);
    // A static text of the template.
    void Label(unsigned id, const platform::gdi::RECT& dialogUnits);
    // A control's text in the template; empty without one.
    std::string Text(unsigned id) const;
    const CDialogTemplate& Template() const { return *template_; }

    // Fills a combo box with (text, item data) entries.
    static void Fill(CPelCombo& combo, const std::vector<std::pair<std::string, long>>& entries);
    // Selects the entry with item data `data`; false when there is none.
    static bool SelectData(CPelCombo& combo, long data);
    // The selected entry's item data; `none` when nothing is selected.
    static long SelectedData(const CPelCombo& combo, long none);

    // Notifies the parent unless the code itself is changing the controls.
    void NotifyUser(unsigned code);

    // Set while the code changes the controls itself (ScopedValue).
    bool& QuietFlag() { return quiet_; }

private:
    std::optional<CDialogTemplate> template_;
    bool created_ = false;
    bool quiet_ = false;
};
