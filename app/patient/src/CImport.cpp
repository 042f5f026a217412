#include "app/patient/CImport.h"

#include "app/patient/CDlgFileOpen.h"
#include "app/patient/CDlgImportSummary.h"
#include "app/patient/CDlgPatientMismatch.h"
#include "app/patient/CDlgSelectPatient.h"
#include "app/patient/DoFileDialogModal.h"
#include "app/patient/ExImport.h"
#include "app/patient/FolderOfPath.h"
#include "app/patient/ImportIdentity.h"
#include "app/patient/ImxProgramErrors.h"
#include "app/patient/RepaintBeforeWork.h"
#include "app/shell/views/CDocPatient.h"
#include "VelImportExport/ImxErrors.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Guid.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;
using VELIMPORTEXPORTLib::IOrvSnapImport;

namespace {

constexpr std::uint32_t MSG_IMPORT_FORMAT_ERROR = 0x4F2F0012;
constexpr std::uint32_t MSG_IMPORT_FAILED = 0x4F2F0038;
constexpr std::uint32_t MSG_WRITE_FAILED = 0x4F2F003B;
// Error, Continue; with Help.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_ICON_ERROR | CDlgOrvMessage::DLG_CONTINUE;
constexpr std::uint32_t kErrorContinueHelp = kErrorContinue | CDlgOrvMessage::DLG_HELP;
constexpr int kCancel = 2;

using Matches = CRecordArrayHolder<_S_PATIENT_INFO, FreePatientInfo>;

// The identifier the store gave the document's patient.
std::uint32_t PatientIdOf(CDocPatient& document)
{
    ComPtr<IPatient> personal;
    CheckHr(document.GetMetaPatient().As(personal), "the imported patient has no IPatient");
    CPatientInfoHolder info;
    CheckHr(personal->GetPatientInfo(&info.Get()), "GetPatientInfo failed");
    return info->orvyPatientID;
}

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

} // namespace

CImport::CImport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : CImportExport(context, document, mainWindow)
{}

CImport::~CImport() = default;

void CImport::Log(HRESULT code, const char* context) const
{
    LogError(code, context, m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
}

void CImport::SetSilent(BOOL silent) { m_silent = silent; }

void CImport::AutoImport() {}

void CImport::CheckAutoImportDirectory() {}

void CImport::Import()
{
    ComPtr<IOrvSnapImport> module;
    std::string path;
    try {
        CompileImporters();
        if (m_importers.empty()) {
            WriteErrorLog("Import Error", "No import modules");
            return;
        }
        if (!SelectImportFile(module, path)) return;
        const bool complete = ImportPatients(module.Get(), path);
        module->Close();
        CDlgImportSummary summary(m_pAppContext, m_pMainWindow);
        summary.SetSummary(FileNameOf(path), !complete, m_patientsInFile, m_imported, m_patientsInFile - m_imported);
        summary.DoModal();
    } catch (const ComError& error) {
        if (module) module->Close();
        Log(error.Code(), "_com_error in CImport::Import");
        if (error.Code() == VELIMPORTEXPORTLib::E_IMX_FORMAT) {
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_IMPORT_FORMAT_ERROR, kErrorContinueHelp);
            CDlgImportSummary summary(m_pAppContext, m_pMainWindow);
            summary.SetSummary(FileNameOf(path), true, m_patientsInFile, m_imported, m_patientsInFile - m_imported);
            summary.DoModal();
        } else {
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_IMPORT_FAILED, kErrorContinue);
        }
        throw ExImport(error.Code());
    } catch (const ExImport& error) {
        if (module) module->Close();
        Log(error.GetCode(), "ExImport in CImport::Import");
        CDlgOrvMessage(m_pMainWindow).DoModal(MSG_IMPORT_FAILED, kErrorContinue);
        throw;
    }
}

bool CImport::ImportPatients(IOrvSnapImport* module, const std::string& path)
{
    m_importFolder = FolderOfPath(path);
    m_patientsInFile = 0;
    CheckHr(module->Open(Bstr(path).Get()), "the file could not be opened");
    CheckHr(module->GetNumPatients(&m_patientsInFile), "the file's patients could not be counted");
    for (std::int16_t number = 1; number <= m_patientsInFile; ++number)
        if (!ImportPatient(module, number)) return false;
    return true;
}

void CImport::CompileImporters()
{
    try {
        CompileModules(VELIMPORTEXPORTLib::CATID_DataImport, m_importers, [](IOrvSnapImport* filter, BSTR* extension) {
            return filter->GetImportFilterFileExt(extension);
        });
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CImport::CompileImporters");
        throw ExImport(error.Code());
    }
}

bool CImport::SelectImportFile(ComPtr<IOrvSnapImport>& module, std::string& path)
{
    try {
        FilterMap filters;
        for (const auto& [extension, importer] : m_importers) {
            BSTR description = nullptr;
            CheckHr(importer.filter->GetImportFilterDescr(&description), "GetImportFilterDescr failed");
            filters[extension] = {Take(description), platform::com::GuidToString(importer.classId)};
        }
        std::string filter;
        BuildFileFilter(filters, filter); // the dialog shows the first filter
        CDlgFileOpen dialog(m_pAppContext, m_pMainWindow, QStringLiteral("kjf"), QString(),
                            QString::fromStdString(filter),
                            platform::ui::OFN_HIDEREADONLY | platform::ui::OFN_OVERWRITEPROMPT);
        BSTR folder = nullptr;
        CheckHr(m_pSysConfig->GetImportDirectory(&folder), "GetImportDirectory failed");
        dialog.SetInitialFolder(QString::fromStdString(Take(folder)));
        if (DoFileDialogModal(dialog) != platform::ui::IDOK) return false;

        path = dialog.GetPathName().toStdString();
        CheckHr(m_pSysConfig->PutImportDirectory(Bstr(FolderOfPath(path)).Get()), "PutImportDirectory failed");
        const auto chosen = m_importers.find(dialog.GetFileExt().toLower().toStdString());
        if (chosen == m_importers.end()) throw ExImport(E_IMX_NO_IMPORT_MODULE);
        module = chosen->second.filter;
        return true;
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CImport::SelectImportFile");
        throw ExImport(error.Code());
    } catch (const ExImport& error) {
        Log(error.GetCode(), "ExImport in CImport::SelectImportFile");
        throw;
    }
}

std::int16_t CImport::FindMatchingPatients(_S_PATIENT_IDENT& ident, Matches& matches)
{
    try {
        ComPtr<IAllPatients> all;
        CheckHr(all.CreateInstance(CLSID_CoAllPatients), "the patient list could not be made");
        CheckHr(OleRun(all.Get()), "the patient list could not be run");
        const HRESULT hr = all->FindPatientMatch(&ident, matches.Receive(), matches.ReceiveCount());
        if (hr == VELORVIADATALib::E_ODT_RECORD_NOT_FOUND) {
            matches.Reset();
            return 0;
        }
        CheckHr(hr, "FindPatientMatch failed");
        return matches.Count();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CImport::FindMatchingPatients");
        throw ExImport(error.Code());
    }
}

int CImport::ChooseTarget(const _S_PATIENT_IDENT& ident, const Matches& matches, std::uint32_t& target)
{
    const std::int16_t count = matches.Count();
    // Only a silent automatic import merges unasked, and only when sure.
    if (m_automatic && m_silent && count == 1 && import_identity::IsCheckedMatch(ident, matches[0])) {
        target = matches[0].orvyPatientID;
        return kIntoChosen;
    }
    if (count >= 1 || import_identity::IsComplete(ident)) {
        CDlgPatientMismatch dialog(m_pAppContext, m_pMainWindow);
        dialog.SetImportIdent(ident);
        dialog.SetCandidates(count >= 1 ? matches.begin() : nullptr, count);
        const int result = dialog.DoModal();
        target = dialog.GetSelectedPatient();
        return result;
    }
    CDlgSelectPatient dialog(m_pAppContext, m_pMainWindow);
    dialog.SetImportIdent(ident);
    dialog.SetImportFolder(m_importFolder);
    const int result = dialog.DoModal();
    target = dialog.GetSelectedPatient();
    return result;
}

bool CImport::ImportPatient(IOrvSnapImport* module, std::int16_t number)
{
    CPatientIdentHolder ident;
    if (const HRESULT hr = module->GetPatientIdent(number, &ident.Get()); FAILED(hr)) {
        // That patient is skipped; the others are imported.
        Log(hr, "_com_error in CImport::ImportPatient");
        return true;
    }
    try {
        std::uint32_t target = CDlgImportTarget::kNone;
        int result = kCancel;
        {
            Matches matches;
            FindMatchingPatients(ident.Get(), matches);
            result = ChooseTarget(ident.Get(), matches, target);
        }
        std::uint32_t into = 0;
        if (result == kIntoChosen && target != CDlgImportTarget::kNone)
            into = DoImport(target, module, number);
        else if (result == kIntoNew && import_identity::IsComplete(ident.Get()))
            into = DoImport(0, module, number);
        else if (result == kIntoNew || result == kSkip)
            return true; // no patient is made for an identity without a full name
        else
            return false; // Cancel: the rest of the file is not imported
        ++m_imported;
        if (m_automatic && m_silent) m_lastImported = into;
        return true;
    } catch (const ExImport& error) {
        Log(error.GetCode(), "ExImport in CImport::ImportPatient");
        CDlgOrvMessage(m_pMainWindow)
            .DoModal(error.GetCode() == VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED ? MSG_WRITE_FAILED : MSG_IMPORT_FAILED,
                     kErrorContinue);
        return false;
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CImport::ImportPatient");
        throw ExImport(error.Code());
    }
}

std::uint32_t CImport::DoImport(std::uint32_t target, IOrvSnapImport* module, std::int16_t number)
{
    RepaintBeforeWork(m_pMainWindow);
    platform::ui::CWaitCursor wait;
    try {
        if (target != 0 && m_pDocument && m_pDocument->IsOpenPatient(target)) {
            // The open document imports, and its views follow.
            m_pDocument->Import(module, number);
            return target;
        }
        CDocPatient document(m_pAppContext);
        document.SetAutoDelete(false);
        if (target != 0) document.OpenDocument(target);
        document.Import(module, number);
        // A new patient is known by the id its document saved it under.
        const std::uint32_t into = target != 0 ? target : PatientIdOf(document);
        document.CloseDocument();
        return into;
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CImport::DoImport");
        throw ExImport(error.Code());
    } catch (const ExImport& error) {
        Log(error.GetCode(), "ExImport in CImport::DoImport");
        throw;
    }
}
