/*
 * A save dialog with a date range added, so that an export can be limited to a period.
 * OnInitDialog lets the base dialog set itself up and then builds the extra panel with the range
 * group and a Help button. The event filter carries the Tab key out of the group, and GetDateRange
 * hands the choice to the caller. Until the group exists, GetDateRange answers with the same
 * preset that the group starts from.
 */
#include "app/patient/CDlgExport.h"

#include "VelReport/CDlgCommonDateRangeGroup.h"
#include "VelUtilities/COrvUIHelper.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogTags.h"
#include "platform/ui/Notifications.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>
#include <string>
#include "platform/locale/DialogTable.h"

namespace {

constexpr std::uint32_t kHelpContextOffset = 0x20000;
constexpr int kPresetDays = 30;
// The ranges offered, in this order.
constexpr VELORVIADATALib::_E_DATE_RANGE kRanges[] = {
    VELORVIADATALib::DATERANGE_ALL, VELORVIADATALib::DATERANGE_PAST_30_DAYS, VELORVIADATALib::DATERANGE_RANGE};

} // namespace

CDlgExport::CDlgExport(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt, const QString& fileName,
                       const QString& filter, DWORD flags)
    : CDlgFileSaveAs(context, parent, defaultExt, fileName, filter, flags)
{
    platform::ui::TagTemplate(*this, IDD);
}

CDlgExport::~CDlgExport() = default;

// Looks up the caption in the dialog's resource table, which is read anew on each call. No
// context, no table or no entry gives an empty string; IDD itself serves as the key for the window
// title.
QString CDlgExport::DialogText(unsigned controlId) const
{
    if (!m_pAppContext) return {};
    const auto table = platform::locale::ReadDialogTable(m_pAppContext->hResources, IDD);
    if (!table) return {};
    const auto it = table->find(controlId);
    return it == table->end() ? QString() : QString::fromStdString(it->second);
}

// True when the group is ready, including on a repeated call. After a failed attempt each later
// call answers false, so the panel is not laid out twice.
bool CDlgExport::BuildExtraPanel()
{
    if (m_group) return true;
    if (m_rangePlace) return false; // made once, and the group could not be
    QWidget* panel = ExtraPanel();
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(DialogText(IDC_RANGE_LABEL), panel);
    label->setObjectName(QString::number(IDC_RANGE_LABEL));
    m_rangePlace = new QWidget(panel);
    m_rangePlace->setObjectName(QString::number(IDC_RANGE_GROUP));
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(m_rangePlace, 1, 0);
    grid->setColumnStretch(0, 1);

    // The group at the place's top-left corner, at its own size, below the
    // other controls in the window order.
    auto group = std::make_unique<CDlgCommonDateRangeGroup>();
    // On failure the local pointer deletes the group, and m_group stays empty.
    if (!group->Create(m_rangePlace, IDC_DATE_RANGE_GROUP)) return false;
    m_rangePlace->installEventFilter(this); // the group's Tab notifications
    // Help is made after the group, so Tab reaches them as they read: the
    // range at the left, then Help at the right.
    m_helpButton = new QPushButton(DialogText(IDC_HELP_BUTTON), panel);
    m_helpButton->setObjectName(QString::number(IDC_HELP_BUTTON));
    // Qt makes push buttons in a dialog auto-default; without this, Enter could open Help in place
    // of saving.
    m_helpButton->setAutoDefault(false);
    QObject::connect(m_helpButton, &QPushButton::clicked, this, [this] { OnHelp(); });
    grid->addWidget(m_helpButton, 1, 1, Qt::AlignRight | Qt::AlignTop);
    auto* place = new QVBoxLayout(m_rangePlace);
    place->setContentsMargins(0, 0, 0, 0);
    place->addWidget(group.get(), 0, Qt::AlignLeft | Qt::AlignTop);
    group->show();
    group->lower();
    group->PutDateRangeList(kRanges, static_cast<short>(std::size(kRanges)));
    // An OLE date has the time of day as its fraction, so floor gives midnight today.
    const DATE today = std::floor(platform::sys::Now());
    // If today is 45000 the range starts at 44970. The dates are preset even though the choice is
    // "all", so they are in place when the user switches to a range.
    group->PutDates(VELORVIADATALib::DATERANGE_ALL, today - kPresetDays, today);
    // Set last, as eventFilter and GetDateRange take a non-empty m_group to mean a finished one.
    m_group = std::move(group);
    return true;
}

BOOL CDlgExport::OnInitDialog()
{
    if (!CDlgFileSaveAs::OnInitDialog()) return FALSE;
    if (const QString caption = DialogText(IDD); !caption.isEmpty()) setWindowTitle(caption);
    // A failed panel fails the whole dialog, so it does not run without its date range.
    return BuildExtraPanel() ? TRUE : FALSE;
}

bool CDlgExport::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only on notifications that reach the group's place; other events go to the base class.
    if (watched == m_rangePlace && m_group && event->type() == platform::ui::NotifyEvent::EventType()) {
        const platform::ui::NotifyHeader& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_DATE_RANGE_GROUP && (header.code == CDlgOrvContained::NOTIFY_TAB ||
                                                      header.code == CDlgOrvContained::NOTIFY_SHIFT_TAB)) {
            // Tab moves the focus forward past the group and Shift+Tab backward. Returning true
            // ends the handling of the notification here.
            m_group->FocusBeyond(header.code == CDlgOrvContained::NOTIFY_TAB);
            return true;
        }
    }
    return CDlgFileSaveAs::eventFilter(watched, event);
}

// The dates come back whatever the range kind, so a caller has to look at range to know whether
// they count.
void CDlgExport::GetDateRange(VELORVIADATALib::_E_DATE_RANGE& range, DATE& start, DATE& end) const
{
    if (!m_group) {
        // Not run yet: the preset.
        const DATE today = std::floor(platform::sys::Now());
        range = VELORVIADATALib::DATERANGE_ALL;
        start = today - kPresetDays;
        end = today;
        return;
    }
    range = m_group->GetDateRange();
    start = m_group->GetStartDate();
    end = m_group->GetEndDate();
}

void CDlgExport::OnHelp()
{
    // Help also works without a context, with locale 0 and no palette.
    const unsigned long locale = m_pAppContext ? m_pAppContext->lcid : 0;
    const platform::gdi::HPALETTE palette = m_pAppContext ? m_pAppContext->hPalette : nullptr;
    COrvUIHelper(palette, locale, HF_APPLICATION).DisplayHelp(this, IDD + kHelpContextOffset);
}
