#include "app/patient/CDlgExport.h"

#include "VelUtilities/COrvUIHelper.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/sys/Clock.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <string>

namespace {

constexpr std::uint32_t kHelpContextOffset = 0x20000;
constexpr int kPresetDays = 30;

} // namespace

CDlgExport::CDlgExport(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt, const QString& fileName,
                       const QString& filter, DWORD flags)
    : CDlgFileSaveAs(context, parent, defaultExt, fileName, filter, flags)
{
    const DATE today = std::floor(platform::sys::Now());
    m_start = today - kPresetDays;
    m_end = today;
}

CDlgExport::~CDlgExport() = default;

QString CDlgExport::DialogText(unsigned controlId) const
{
    if (!m_pAppContext || !m_pAppContext->hResources) return {};
    const auto source = m_pAppContext->hResources->ReadFile("dialogs/" + std::to_string(IDD) + ".txt");
    if (!source) return {};
    const auto table = platform::locale::ParseResourceTable(*source);
    if (!table) return {};
    const auto it = table->find(controlId);
    return it == table->end() ? QString() : QString::fromStdString(it->second);
}

void CDlgExport::BuildExtraPanel()
{
    if (panelBuilt_) return;
    panelBuilt_ = true;
    QWidget* panel = ExtraPanel();
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(DialogText(IDC_RANGE_LABEL), panel);
    label->setObjectName(QString::number(IDC_RANGE_LABEL));
    m_rangePlace = new QWidget(panel);
    m_rangePlace->setObjectName(QString::number(IDC_RANGE_GROUP));
    m_helpButton = new QPushButton(DialogText(IDC_HELP_BUTTON), panel);
    m_helpButton->setObjectName(QString::number(IDC_HELP_BUTTON));
    m_helpButton->setAutoDefault(false);
    QObject::connect(m_helpButton, &QPushButton::clicked, this, [this] { OnHelp(); });
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(m_rangePlace, 1, 0);
    grid->addWidget(m_helpButton, 1, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(0, 1);
}

BOOL CDlgExport::OnInitDialog()
{
    if (!CDlgFileSaveAs::OnInitDialog()) return FALSE;
    if (const QString caption = DialogText(IDD); !caption.isEmpty()) setWindowTitle(caption);
    BuildExtraPanel();
    return TRUE;
}

void CDlgExport::GetDateRange(VELORVIADATALib::_E_DATE_RANGE& range, DATE& start, DATE& end) const
{
    range = m_range;
    start = m_start;
    end = m_end;
}

void CDlgExport::OnHelp()
{
    const unsigned long locale = m_pAppContext ? m_pAppContext->lcid : 0;
    const platform::gdi::HPALETTE palette = m_pAppContext ? m_pAppContext->hPalette : nullptr;
    COrvUIHelper(palette, locale, HF_APPLICATION).DisplayHelp(this, IDD + kHelpContextOffset);
}
