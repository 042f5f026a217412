#pragma once
// The embedded group with which the user picks a report's date range: a combo
// box of the offered ranges (control 202), a disabled text with the chosen
// dates (206) and a button (203), enabled only for "range", that opens the
// dialog for the first and last day of a custom range. Each change the user
// makes is sent to the parent as notification NOTIFY_DATE_RANGE_CHANGED
// under the id given to Create; while the group fills itself and while its
// owner puts values, nothing is sent. The derived groups give the template
// (layout and texts) and what the text shows. UI thread only.
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/CDlgOrvContained.h"
#include "VelUtilities/CLocaleDateTime.h"

#include <memory>
#include <string>
#include <vector>

class CPelCombo;
class CPelMEdit;
class CPelPush;

class CDlgDateRangeGroup : public CDlgOrvContained {
public:
    enum { IDC_DATE_RANGE = 202, IDC_SELECT_DATE_RANGE = 203, IDC_DATE_RANGE_TEXT = 206 };
    // The range or its dates changed by the user's hand.
    enum { NOTIFY_DATE_RANGE_CHANGED = 4 };

    CDlgDateRangeGroup();
    ~CDlgDateRangeGroup() override;

    virtual VELORVIADATALib::_E_DATE_RANGE GetDateRange() const { return range_; }
    virtual DATE GetStartDate() const { return start_; }
    virtual DATE GetEndDate() const { return end_; }
    // Takes the selection unless the end lies before the start or `range` is
    // not offered (then nothing changes). Before the window exists it is only
    // stored; afterwards the combo box and the text show it. Never notifies.
    virtual void PutDates(VELORVIADATALib::_E_DATE_RANGE range, DATE start, DATE end);
    // Replaces the offered ranges (none when count <= 0). Once the window
    // exists the selection stays when it is offered, else it becomes the
    // first offered range; an empty list leaves DATERANGE_NONE with an empty
    // combo box and text and the button disabled. Never notifies.
    virtual void PutDateRangeList(const VELORVIADATALib::_E_DATE_RANGE* ranges, short count);
    // Shows the start and end as short dates in the range-text pattern.
    virtual void UpdateDateRangeText();
    // Fills the combo box with the names of the offered ranges, each with its value.
    virtual void InitComboBox();
    // Selects the first combo entry of `range` and takes it as the user's
    // choice would; nothing when no entry has it.
    virtual void SelectDateRange(VELORVIADATALib::_E_DATE_RANGE range);

    // Whether the window and its controls exist.
    bool IsCreated() const { return created_; }
    // The controls, for the owner's layout and for tests; null before Create.
    CPelCombo* RangeCombo() const;
    CPelMEdit* RangeText() const;
    CPelPush* SelectRangeButton() const;

protected:
    // Lays the controls out with the texts of `templateId` inside `parent`
    // and initialises the group; false (and the group ended with IDCANCEL)
    // when a control cannot be made or initialisation fails.
    bool CreateGroup(QWidget* parent, unsigned templateId, unsigned notificationId);
    virtual bool OnInitDialog();
    // The user chose combo entry `index` (or the group selected it).
    void OnChangeDateRange(long index);
    void OnClickSelectDateRange();

    // The dates formatted into the range-text pattern.
    std::string FormattedDates();
    void ShowText(const std::string& text);
    void SetDates(DATE start, DATE end)
    {
        start_ = start;
        end_ = end;
    }

private:
    bool BuildLayout(unsigned templateId);
    bool IsOffered(VELORVIADATALib::_E_DATE_RANGE range) const;

    std::vector<VELORVIADATALib::_E_DATE_RANGE> ranges_;
    VELORVIADATALib::_E_DATE_RANGE range_ = VELORVIADATALib::DATERANGE_NONE;
    DATE start_ = 0.0;
    DATE end_ = 0.0;
    std::unique_ptr<CPelCombo> combo_;
    std::unique_ptr<CPelMEdit> text_;
    std::unique_ptr<CPelPush> button_;
    CLocaleDateTime formatter_;
    std::string textFormat_;
    bool created_ = false;
};
