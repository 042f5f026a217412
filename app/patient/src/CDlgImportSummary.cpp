/*
 * Shows the result of an import in a modal dialog: a status line, a grid with the file name and
 * the counts, then the failures and the settings passed over. The setters just store their values;
 * DoModal builds the controls from them and then runs the dialog. The captions are fixed while the
 * controls are built, so the setters have to be called before the first DoModal. A control that
 * cannot be hosted is left out and the rest is still laid out.
 */
#include "app/patient/CDlgImportSummary.h"

#include "app/meter/DialogControls.h"
#include "app/patient/src/DialogControls.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kInitContext = "_com_error in CDlgImportSummary::OnInitDialog";
// The labels of the file name and the three numbers.
constexpr int IDC_FILE_LABEL = 1352, IDC_IN_FILE_LABEL = 1353, IDC_IMPORTED_LABEL = 1354,
              IDC_NOT_IMPORTED_LABEL = 1358, IDC_SKIPPED_LABEL = 1365, IDC_FAILED_LABEL = 1367;

} // namespace

CDlgImportSummary::CDlgImportSummary(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

void CDlgImportSummary::SetSummary(const std::string& fileName, bool incomplete, int inFile, int imported,
                                   int notImported)
{
    m_fileName = fileName;
    m_incomplete = incomplete;
    m_inFile = inFile;
    m_imported = imported;
    m_notImported = notImported;
}

// The failed count in the grid is the length of `failures`, so the caller passes one line for each
// failed patient, even when there are more than the list shows.
void CDlgImportSummary::SetNotImported(int skipped, const std::vector<std::string>& failures)
{
    m_skipped = skipped;
    m_failures = failures;
}

void CDlgImportSummary::SetSettingsPassedOver(const std::vector<std::string>& lines) { m_passedOver = lines; }

int CDlgImportSummary::DoModal()
{
    OnInitDialog();
    return platform::ui::RunModal(*this);
}

void CDlgImportSummary::OnInitDialog()
{
    // The controls are built once. A second DoModal shows the same ones again, since building anew
    // would add a second set with the same ids.
    if (m_built) return;
    m_built = true;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    const platform::locale::MessageTable* errors = m_pAppContext->hErrorModule;
    // Hosts a text control, sets its caption and returns it, or null when hosting failed, which
    // the callers test. The width has a floor of 80: a caption 50 wide gets 80, one 200 wide gets
    // 204.
    auto text = [&](int id, const std::string& caption) -> QWidget* {
        platform::ui::ControlSite* site =
            patient_dialogs::HostControl(this, id, PelControlsLib::CLSID_PelText, kInitContext, errors);
        if (!site) return nullptr;
        site->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(caption));
        // As wide as its text, so that no label or number is cut.
        site->setMinimumSize(std::max(80, meter_dialogs::CaptionWidth(site, caption) + 4), 20);
        return site;
    };
    // The title bar shows the whole title beside the window's icon and buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
    const std::string status =
        patient_dialogs::ResourceString(m_pAppContext->hResources, m_incomplete ? IDS_INCOMPLETE : IDS_COMPLETE);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    if (QWidget* w = text(IDC_STATUS, status)) layout->addWidget(w);
    auto* grid = new QGridLayout;
    const struct {
        int label, value;
        std::string text;
    } rows[] = {
        {IDC_FILE_LABEL, IDC_FILE_NAME, m_fileName},
        {IDC_IN_FILE_LABEL, IDC_IN_FILE, std::to_string(m_inFile)},
        {IDC_IMPORTED_LABEL, IDC_IMPORTED, std::to_string(m_imported)},
        {IDC_NOT_IMPORTED_LABEL, IDC_NOT_IMPORTED, std::to_string(m_notImported)},
        {IDC_SKIPPED_LABEL, IDC_SKIPPED, std::to_string(m_skipped)},
        {IDC_FAILED_LABEL, IDC_FAILED, std::to_string(m_failures.size())},
    };
    int line = 0;
    for (const auto& row : rows) {
        if (QWidget* w = text(row.label, DialogText(static_cast<unsigned>(row.label)))) grid->addWidget(w, line, 0);
        if (QWidget* w = text(row.value, row.text)) grid->addWidget(w, line, 1);
        // The line advances even when a control is missing, so a label never ends up beside
        // another row's value.
        ++line;
    }
    layout->addLayout(grid);
    // Each failed patient by name with its reason, then each setting passed
    // over; past the first few of each, their count.
    const auto listLines = [&](const std::vector<std::string>& lines, int firstId, std::uint32_t moreId) {
        // The loop runs one step past `shown` when lines are left over, and that step writes the
        // count. Were the limit 5, 8 lines would give five lines and then the text for 3 more,
        // while 4 lines would give just those four.
        const std::size_t shown = std::min<std::size_t>(lines.size(), kShownFailures);
        for (std::size_t i = 0; i <= shown && i < lines.size(); ++i) {
            const std::string line =
                i < shown ? lines[i]
                          : COrvMessageText::ExpandInserts(
                                patient_dialogs::ResourceString(m_pAppContext->hResources, moreId),
                                {std::to_string(lines.size() - shown)});
            // Ids count up from firstId, and the line with the count takes the next one. Each list
            // therefore needs kShownFailures + 1 ids in a row that nothing else uses.
            if (QWidget* w = text(firstId + static_cast<int>(i), line)) layout->addWidget(w);
        }
    };
    listLines(m_failures, IDC_FIRST_FAILURE, IDS_MORE_FAILURES);
    listLines(m_passedOver, IDC_FIRST_PASSED_OVER, IDS_MORE_PASSED_OVER);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [id, click] : {std::pair<int, std::function<void()>>{IDC_OK, [this] { done(1); }},
                                    std::pair<int, std::function<void()>>{IDC_HELP, [this] { DisplayHelp(0); }}}) {
        if (platform::ui::ControlSite* push = patient_dialogs::HostPush(
                this, id, DialogText(static_cast<unsigned>(id)), click, kInitContext, errors)) {
            push->setFixedSize(90, 26);
            buttons->addWidget(push);
        }
    }
    layout->addLayout(buttons);
}
