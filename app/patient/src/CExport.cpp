/*
 * Exports the open patient's data to a file the user picks. Export drives the steps in turn: it
 * collects the filter modules by file extension, asks for a file and date range until the range
 * holds records, lets the document write through the chosen module, then tells what the file could
 * not hold. The exporter map must be filled before the selection reads it, and m_watch is
 * restarted on the way so that a failure can be traced to its cause. Both kinds of error end in
 * Fail, which tells the user and throws ExExport; a cancelled dialog just returns.
 */
#include "app/patient/CExport.h"

#include "app/patient/CDlgExport.h"
#include "app/patient/DefaultExportFileName.h"
#include "app/patient/DoFileDialogModal.h"
#include "app/patient/ExExport.h"
#include "app/patient/FolderOfPath.h"
#include "app/patient/ImxProgramErrors.h"
#include "app/patient/RepaintBeforeWork.h"
#include "app/patient/StepCause.h"
#include "app/patient/StoreChosenFolder.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Guid.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QWidget>

#include <algorithm>

#include <sys/stat.h>

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;
using VELIMPORTEXPORTLib::IOrvSnapExport;

namespace {

constexpr std::uint32_t MSG_CONFIRM_OVERWRITE_EXPORT_FILE = 0x4F2F000D;
constexpr std::uint32_t MSG_NOTHING_TO_EXPORT = 0x4F2F001A;
constexpr std::uint32_t MSG_EXPORTED_WITHOUT_EVENTS = 0x4F2F00B7;
// Yes, No.
constexpr std::uint32_t kYesNo = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO;
// Warning, Continue, Help.
constexpr std::uint32_t kWarningContinueHelp =
    CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_HELP;
// Warning, Continue.
constexpr std::uint32_t kWarningContinue = CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_CONTINUE;
// Error, Continue.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_ICON_ERROR | CDlgOrvMessage::DLG_CONTINUE;

// Whatever stat can reach counts, a folder too. Links are followed, so one whose target is gone
// counts as absent.
bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

CExport::CExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : CImportExport(context, document, mainWindow)
{}

CExport::~CExport() = default;

void CExport::Log(HRESULT code, const char* context) const
{
    LogError(code, context, m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
}

// Returns normally when the export is done, cancelled or has no modules to use; every ComError or
// ExExport reaches the caller as an ExExport, already logged and shown.
void CExport::Export()
{
    m_watch = platform::db::FailureWatch();
    // Declared outside the try so that the handlers can name the folder. It is still empty when
    // the failure came before a file was picked.
    std::string path;
    try {
        CompileExporters();
        if (m_exporters.empty()) {
            WriteErrorLog("Export Error", "No export modules");
            return;
        }
        ComPtr<IOrvSnapExport> module;
        VELORVIADATALib::_E_DATE_RANGE range = VELORVIADATALib::DATERANGE_ALL;
        DATE start = 0, end = 0;
        if (!SelectExportFile(module, path, range, start, end)) return;
        RepaintBeforeWork(m_pMainWindow);
        platform::ui::CWaitCursor wait;
        if (!m_pDocument) platform::com::ThrowComError(E_POINTER, "no patient document");
        m_pDocument->Export(module.Get(), path, range, start, end);
        // Must follow the document's export: the same module is asked what it left out of the file
        // just written.
        TellLosses(module);
    } catch (const ComError& error) {
        Fail(error.Code(), path);
    } catch (const ExExport& error) {
        Fail(error.GetCode(), path);
    }
}

void CExport::TellLosses(const ComPtr<IOrvSnapExport>& module) const
{
    // Only filters whose file cannot hold everything say what they left out.
    ComPtr<VELIMPORTEXPORTLib::IExportLosses> losses;
    // A filter without IExportLosses has nothing to tell, which is no error.
    if (!module || FAILED(module.As(losses))) return;
    BSTR text = nullptr;
    const HRESULT hr = losses->GetExportLosses(&text);
    // The file is already written here, so a failed query is treated like an empty answer and does
    // not turn the export into a failure.
    const std::string lines = SUCCEEDED(hr) ? Take(text) : std::string();
    if (lines.empty()) return;
    for (std::size_t from = 0; from < lines.size();) {
        // The last line has no line break after it, so npos is cut to the size. For "A\nB", from 0
        // gives end 1 and logs "A"; from 2 gives end 3 and logs "B"; from 4 ends the loop.
        const std::size_t end = std::min(lines.find('\n', from), lines.size());
        WriteErrorLog("Export", ("Exported without an event the file cannot hold: " + lines.substr(from, end - from)).c_str());
        from = end + 1;
    }
    CDlgOrvMessage(m_pMainWindow).DoModal(MSG_EXPORTED_WITHOUT_EVENTS, kWarningContinue, {lines});
}

// Called from the handlers in Export and never returns normally: it logs, tells the user, then
// throws.
void CExport::Fail(HRESULT code, const std::string& path) const
{
    // The storage layer may tell a full disk in its own words.
    if (code == VELIMPORTEXPORTLib::E_IMX_WRITE || code == STG_E_MEDIUMFULL)
        Log(code, "Error writing to Export file.  Check for disk full.");
    else
        Log(code, "ExExport in CDocPatient::OnExportPatientData");
    // An empty path gives an empty folder, as no place had been chosen yet.
    const std::string folder = path.empty() ? std::string() : FolderOfPath(path);
    not_stored::Tell(m_pMainWindow, not_stored::What::Export,
                     PlaceCause(StepCause(m_watch, code), folder, Use::Written));
    throw ExExport(code);
}

void CExport::CompileExporters()
{
    try {
        // The lambda supplies the extension under which each filter is kept; SelectExportFile
        // later finds the chosen filter by that key.
        CompileModules(VELIMPORTEXPORTLib::CATID_DataExport, m_exporters, [](IOrvSnapExport* filter, BSTR* extension) {
            return filter->GetExportFilterFileExt(extension);
        });
    } catch (const ComError& error) {
        throw ExExport(error.Code());
    }
}

// Throws ComError without a document or when the patient cannot be read; SelectExportFile turns
// that into ExExport.
std::string CExport::GetDefaultFileName() const
{
    if (!m_pDocument) platform::com::ThrowComError(E_POINTER, "no patient document");
    ComPtr<IPatient> personal;
    CheckHr(m_pDocument->GetMetaPatient().As(personal), "the open patient has no IPatient");
    CPatientInfoHolder info;
    CheckHr(personal->GetPatientInfo(&info.Get()), "GetPatientInfo failed");
    return DefaultExportFileName(platform::com::BstrToUtf8(info->pszFirstName),
                                 platform::com::BstrToUtf8(info->pszLastName));
}

// The count decides whether the selection loop ends. Start and end go in by address, so whatever
// the call leaves in them is what Export hands to the document.
std::int32_t CExport::CountDiaryRecords(VELORVIADATALib::_E_DATE_RANGE range, DATE& start, DATE& end) const
{
    if (!m_pDocument) platform::com::ThrowComError(E_POINTER, "no patient document");
    ComPtr<IPatient> personal;
    CheckHr(m_pDocument->GetMetaPatient().As(personal), "the open patient has no IPatient");
    ComPtr<IExportData> exportData;
    CheckHr(personal.As(exportData), "the open patient has no IExportData");
    _S_DIARY_DATA* records = nullptr;
    std::int32_t count = 0;
    const HRESULT hr = exportData->GetExportDiaryData(range, &start, &end, &records, &count);
    // Only the count is wanted. Freed before the result is checked, so that a failed call cannot
    // leak the records; null is allowed here.
    CoTaskMemFree(records);
    CheckHr(hr, "GetExportDiaryData failed");
    return count;
}

// False means the user cancelled. The module is set only on success, but path and range may
// already hold values from an earlier round.
bool CExport::SelectExportFile(ComPtr<IOrvSnapExport>& module, std::string& path, VELORVIADATALib::_E_DATE_RANGE& range,
                               DATE& start, DATE& end)
{
    try {
        FilterMap filters;
        for (const auto& [extension, exporter] : m_exporters) {
            BSTR description = nullptr;
            // One filter that cannot describe itself ends the whole selection, since the throw
            // leaves the loop.
            CheckHr(exporter.filter->GetExportFilterDescr(&description), "GetExportFilterDescr failed");
            filters[extension] = {Take(description), platform::com::GuidToString(exporter.classId)};
        }
        std::string filter;
        const int preselected = BuildFileFilter(filters, filter);
        std::string fileName = GetDefaultFileName();
        std::string key;
        // Each round shows a new dialog; only a count other than 0, a cancel or an exception ends
        // the loop.
        for (std::int32_t count = 0; count == 0;) {
            CDlgExport dialog(m_pAppContext, m_pMainWindow, QStringLiteral("kjf"), QString::fromStdString(fileName),
                              QString::fromStdString(filter), platform::ui::OFN_HIDEREADONLY);
            dialog.SetFilterIndex(preselected);
            BSTR folder = nullptr;
            // Read anew in each round, as the folder may have been stored by the round before.
            CheckHr(m_pSysConfig->GetExportDirectory(&folder), "GetExportDirectory failed");
            dialog.SetInitialFolder(QString::fromStdString(Take(folder)));
            if (DoFileDialogModal(dialog) != platform::ui::IDOK) return false;

            // The folder and file as the file system names them, as for import.
            path = dialog.GetNativePathName();
            // Yes alone overwrites: the question closed by the program's end answers 0.
            if (FileExists(path) &&
                CDlgOrvMessage(m_pMainWindow).DoModal(MSG_CONFIRM_OVERWRITE_EXPORT_FILE, kYesNo | CDlgOrvMessage::DLG_DEFAULT_NO) != CDlgOrvMessage::kYes)
                path.clear();
            // Overwriting was declined: count is still 0, so the dialog opens again, with neither
            // the folder nor the file name of this round kept.
            if (path.empty()) continue;

            dialog.GetDateRange(range, start, end);
            count = CountDiaryRecords(range, start, end);
            if (count == 0) CDlgOrvMessage(m_pMainWindow).DoModal(MSG_NOTHING_TO_EXPORT, kWarningContinueHelp);
            StoreChosenFolder(m_pAppContext, *m_pSysConfig.Get(), &VELORVIADATALib::ISysConfig::PutExportDirectory,
                              path, "PutExportDirectory");
            // Restarted after the dialogs and the folder's storing, so that the cause told for a
            // failed export is not one met during them.
            m_watch = platform::db::FailureWatch();
            const QString title = dialog.GetFileName();
            // Offered again if the range was empty. "Able.v1.kjf" becomes "Able"; without a dot
            // indexOf gives -1, for which left returns the whole name.
            fileName = title.left(title.indexOf(QLatin1Char('.'))).toStdString();
            // Lower case, because the map lookup below is exact: "KJF" would not find "kjf".
            key = dialog.GetFileExt().toLower().toStdString();
        }
        const auto chosen = m_exporters.find(key);
        if (chosen == m_exporters.end()) throw ExExport(E_IMX_NO_EXPORT_MODULE);
        module = chosen->second.filter;
        return true;
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CExport::SelectExportFile");
        throw ExExport(error.Code());
    } catch (const ExExport& error) {
        // Logged here with the name of the step, then rethrown; Fail logs the code once more and
        // tells the user.
        Log(error.GetCode(), "ExExport in CExport::SelectExportFile");
        throw;
    }
}
