/*
 * Runs a small group of controls: a combo box of date ranges, a text showing the dates and a
 * button for picking dates by hand. CreateGroup builds the controls and OnInitDialog fills them. A
 * change of selection goes through OnChangeDateRange, which stores the range, refreshes the text,
 * switches the button and notifies the parent. Changes made by code run the same path with
 * m_bSuppressNotify set. Before creation, the setters only store what they are given.
 */
#include "VelReport/CDlgDateRangeGroup.h"

#include "DateRangeNames.h"
#include "ReportDialogTexts.h"
#include "VelReport/CDlgSelectDateRange.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CEnumText.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelMEdit.h"
#include "VelUtilities/CPelPush.h"
#include "platform/com/ComError.h"
#include "platform/locale/LocaleData.h"
#include "platform/sys/COleDateTime.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

using namespace VELORVIADATALib;

namespace {

constexpr std::uint32_t kRangeTextFormatId = 158;
constexpr int kRangeTextFormatChars = 19; // the pattern is read into 20 characters
constexpr int kDateChars = 99;            // each date is formatted into 100 characters

// Layout of the group, in pixels.
constexpr platform::gdi::RECT kComboRect{0, 0, 168, 24};
constexpr platform::gdi::RECT kButtonRect{176, 0, 272, 24};
constexpr platform::gdi::RECT kTextRect{0, 32, 272, 56};
constexpr int kWidth = 272;
constexpr int kHeight = 56;

// Sets a flag for a scope and puts its previous value back.
class SuppressNotify {
public:
    // Keeps the earlier value instead of assuming false, so the end of an inner scope does not
    // lift the suppression of an outer one.
    explicit SuppressNotify(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~SuppressNotify() { flag_ = previous_; }
    SuppressNotify(const SuppressNotify&) = delete;
    SuppressNotify& operator=(const SuppressNotify&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

CDlgDateRangeGroup::CDlgDateRangeGroup()
    : CDlgOrvContained(COrvScheme::GetPalette(), VelReport::GetLocale(), 0, nullptr),
      combo_(std::make_unique<CPelCombo>()), text_(std::make_unique<CPelMEdit>()),
      button_(std::make_unique<CPelPush>()),
      formatter_(platform::locale::LOCALE_USER_DEFAULT, VelReport::GetLocale())
{}

CDlgDateRangeGroup::~CDlgDateRangeGroup() = default;

// The control objects exist from the constructor on, but are handed out only after their windows
// have been built; until then the caller gets null.
CPelCombo* CDlgDateRangeGroup::RangeCombo() const { return created_ ? combo_.get() : nullptr; }
CPelMEdit* CDlgDateRangeGroup::RangeText() const { return created_ ? text_.get() : nullptr; }
CPelPush* CDlgDateRangeGroup::SelectRangeButton() const { return created_ ? button_.get() : nullptr; }

// Works once: a further call on a created group returns false and changes nothing. If the layout
// or the initialisation fails, the dialog is closed as cancelled.
bool CDlgDateRangeGroup::CreateGroup(QWidget* parent, unsigned templateId, unsigned notificationId)
{
    if (created_ || !Create(parent, templateId, notificationId)) return false;
    if (!BuildLayout(templateId)) {
        done(platform::ui::IDCANCEL);
        return false;
    }
    // Set before OnInitDialog, because ShowText does nothing until then and the first text would
    // be lost.
    created_ = true;
    if (!OnInitDialog()) {
        done(platform::ui::IDCANCEL);
        return false;
    }
    return true;
}

bool CDlgDateRangeGroup::BuildLayout(unsigned templateId)
{
    using namespace VelUtilities;
    const VelReport::ReportDialogTexts texts(templateId);
    setAccessibleName(QString::fromStdString(texts.Text(templateId)));
    if (!combo_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kComboRect, this, IDC_DATE_RANGE))
        return false;
    const std::string caption = texts.Text(IDC_SELECT_DATE_RANGE);
    // Starts disabled; OnChangeDateRange enables it only while DATERANGE_RANGE is selected.
    if (!button_->Create(nullptr, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, kButtonRect,
                         this, IDC_SELECT_DATE_RANGE))
        return false;
    if (!text_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, kTextRect, this, IDC_DATE_RANGE_TEXT))
        return false;
    try {
        button_->SetCaption(caption);
    } catch (const platform::com::ComError&) {
        return false;
    }
    // Connected after all three controls are created, since the handlers also use the text and the
    // button.
    combo_->Events().On(PelControlsLib::PelComboDisp::SelChange, [this](LONG index) { OnChangeDateRange(index); });
    button_->Events().On(PelControlsLib::PelStockDisp::Click, [this] { OnClickSelectDateRange(); });
    setFixedSize(kWidth, kHeight);
    return true;
}

bool CDlgDateRangeGroup::OnInitDialog()
{
    // Selecting the first range is not a choice of the user, so the flag is set while it happens.
    SuppressNotify quiet(m_bSuppressNotify);
    try {
        // Loaded before anything is selected, because SelectDateRange leads to FormattedDates,
        // which needs the pattern.
        textFormat_ = CutToChars(VelReport::LoadString(kRangeTextFormatId), kRangeTextFormatChars);
        // A range stored by PutDates before creation is kept; otherwise the first one offered is
        // taken.
        if (range_ == DATERANGE_NONE && !ranges_.empty()) range_ = ranges_.front();
        text_->SetEnabled(false);
        InitComboBox();
        SelectDateRange(range_);
    } catch (const platform::com::ComError&) {
        return false;
    }
    combo_->setFocus();
    return true;
}

bool CDlgDateRangeGroup::IsOffered(_E_DATE_RANGE range) const
{
    return std::find(ranges_.begin(), ranges_.end(), range) != ranges_.end();
}

// Ignores an end before the start and a range that is not offered, so PutDateRangeList has to be
// called first. Equal start and end are accepted.
void CDlgDateRangeGroup::PutDates(_E_DATE_RANGE range, DATE start, DATE end)
{
    if (COleDateTime(end) < COleDateTime(start) || !IsOffered(range)) return;
    // There are no controls to update yet; OnInitDialog selects the stored range later.
    if (!created_) {
        range_ = range;
        SetDates(start, end);
        return;
    }
    SuppressNotify quiet(m_bSuppressNotify);
    if (range != range_) {
        range_ = range;
        // The dates go in before the selection, which formats start_ and end_ straight away.
        SetDates(start, end);
        SelectDateRange(range);
    } else if (start != start_ || end != end_) {
        // The range is already selected, so only the text is refreshed. Putting the same range and
        // dates again does nothing.
        SetDates(start, end);
        UpdateDateRangeText();
    }
}

void CDlgDateRangeGroup::PutDateRangeList(const _E_DATE_RANGE* ranges, short count)
{
    // A null list or a count of zero or less empties the choice.
    ranges_.assign(ranges, ranges + (ranges && count > 0 ? count : 0));
    if (!created_) return;
    // The current range survives if the new list still offers it; otherwise the first entry takes
    // over, or none when the list is empty.
    if (!IsOffered(range_)) range_ = ranges_.empty() ? DATERANGE_NONE : ranges_.front();
    SuppressNotify quiet(m_bSuppressNotify);
    InitComboBox();
    // With no range there is no item to select, so the text and the button are reset here instead
    // of by OnChangeDateRange.
    if (range_ == DATERANGE_NONE) {
        ShowText("");
        button_->SetEnabled(false);
        return;
    }
    SelectDateRange(range_);
}

std::string CDlgDateRangeGroup::FormattedDates()
{
    return COrvMessageText::ExpandInserts(textFormat_, {CutToChars(formatter_.Format(start_, "%l"), kDateChars),
                                                        CutToChars(formatter_.Format(end_, "%l"), kDateChars)});
}

void CDlgDateRangeGroup::ShowText(const std::string& text)
{
    if (created_) text_->Set_Text(text);
}

void CDlgDateRangeGroup::UpdateDateRangeText() { ShowText(FormattedDates()); }

// Each item carries its range as item data, so lookups do not depend on its position. A range
// without a name still gets an item, with empty text.
void CDlgDateRangeGroup::InitComboBox()
{
    combo_->Clear();
    for (_E_DATE_RANGE range : ranges_) combo_->AddItem(VelReport::DateRangeName(range).value_or(""), range);
}

// Finds the item by its data and calls OnChangeDateRange itself, so that text and button follow
// the selection. A range without an item changes nothing.
void CDlgDateRangeGroup::SelectDateRange(_E_DATE_RANGE range)
{
    const LONG count = combo_->GetCount();
    for (LONG index = 0; index < count; ++index) {
        if (combo_->GetItemData(index) == range) {
            combo_->SelectItem(index);
            OnChangeDateRange(index);
            return;
        }
    }
}

void CDlgDateRangeGroup::OnChangeDateRange(long index)
{
    // Stored first, because the text and the button state below both depend on the current range.
    range_ = static_cast<_E_DATE_RANGE>(combo_->GetItemData(index));
    UpdateDateRangeText();
    button_->SetEnabled(range_ == DATERANGE_RANGE);
    NotifyParent(NOTIFY_DATE_RANGE_CHANGED);
}

void CDlgDateRangeGroup::OnClickSelectDateRange()
{
    QWidget* owner = parentWidget();
    CDlgSelectDateRange dialog(owner);
    // The dialog opens with the current dates; unless it is closed with OK they stay unchanged and
    // the parent is not notified.
    dialog.SetDateRange(start_, end_);
    if (dialog.DoModal() == platform::ui::IDOK) {
        DATE start = 0, end = 0;
        dialog.GetDateRange(start, end);
        SetDates(start, end);
        UpdateDateRangeText();
        NotifyParent(NOTIFY_DATE_RANGE_CHANGED);
    }
    // The focus goes back to the parent whichever way the dialog was closed.
    if (owner) owner->setFocus();
}
