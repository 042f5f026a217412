#include "app/patient/CImport.h"

#include "app/patient/AutoImportFolder.h"
#include "app/patient/AutoImportListing.h"
#include "app/patient/CDlgAutoImportStatus.h"
#include "app/patient/CDlgFileOpen.h"
#include "app/patient/CDlgImportSummary.h"
#include "app/patient/CDlgPatientMismatch.h"
#include "app/patient/CDlgSelectPatient.h"
#include "app/patient/DoFileDialogModal.h"
#include "app/patient/FileDigest.h"
#include "app/patient/ExImport.h"
#include "app/patient/FolderOfPath.h"
#include "app/patient/ImportIdentity.h"
#include "app/patient/ImxProgramErrors.h"
#include "app/patient/PatientDigest.h"
#include "app/patient/RepaintBeforeWork.h"
#include "app/patient/StoreChosenFolder.h"
#include "app/patient/src/DialogControls.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/registry/CRegistryKeyGuard.h"
#include "app/shell/views/CDocPatient.h"
#include "VelImportExport/ImxErrors.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/GenErrors.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Guid.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageBox.h"
#include "platform/storage/CompoundFileCheck.h"
#include "platform/sys/FileNameText.h"
#include "platform/sys/FileSnapshot.h"
#include "platform/sys/WinError.h"
#include "platform/sys/Threads.h"
#include "platform/ui/WaitCursor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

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
constexpr std::uint32_t MSG_AUTO_IMPORT_DIR_MISSING = 0x4F2F0044;
constexpr std::uint32_t MSG_AUTO_IMPORT_PASSED_OVER = 0x4F2F0066;
constexpr std::uint32_t MSG_AUTO_IMPORT_PATIENTS_FAILED = 0x4F2F0068;
constexpr std::uint32_t MSG_AUTO_IMPORT_TIME_UNWRITTEN = 0x4F2F0069;
constexpr std::uint32_t MSG_AUTO_IMPORT_RECORD_UNWRITABLE = 0x4F2F006C;
constexpr std::uint32_t MSG_AUTO_IMPORT_RECORD_UNREADABLE = 0x4F2F006D;
constexpr std::uint32_t MSG_IMPORT_RECORD_UNWRITABLE = 0x4F2F006E;
constexpr std::uint32_t MSG_AUTO_IMPORT_SETTINGS_PASSED_OVER = 0x4F2F00B8;
// Warning, Continue.
constexpr std::uint32_t kWarningContinue = CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_CONTINUE;
// The status window stays this long before and after a run the user asked for.
constexpr DWORD kStatusPauseMs = 1000;
// Error, Continue; with Help.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_ICON_ERROR | CDlgOrvMessage::DLG_CONTINUE;
constexpr std::uint32_t kErrorContinueHelp = kErrorContinue | CDlgOrvMessage::DLG_HELP;
constexpr int kCancel = 2;
// A file written this recently may still be being copied into the folder.
constexpr auto_import_time::Stamp kSettleMs = 3000;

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

AutoImportLedger::Seen SeenOf(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_size), info.st_mtim, info.st_ctim};
}

// The system's text of a registry or file error, as a clause (no closing stop).
std::string SystemReason(long error) { return not_stored::Words(static_cast<DWORD>(error)); }

// A patient of a file that needs nothing more: taken, skipped or passed over, damaged.
bool IsSettled(const std::string& state)
{
    return state.size() == 1 && state[0] != AutoImportLedger::kOpen;
}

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

std::string CImport::String(std::uint32_t id) const
{
    return patient_dialogs::ResourceString(m_pAppContext ? m_pAppContext->hResources : nullptr, id);
}

void CImport::AutoImport()
{
    CDlgAutoImportStatus status(m_pAppContext, m_pMainWindow);
    ComPtr<IOrvSnapImport> module;
    m_settingsPassedOver.clear();
    try {
        if (!m_silent) {
            status.Show();
            status.SetStatusText(String(IDS_LOOKING));
            platform::sys::Sleep(kStatusPauseMs);
        }
        int count = 0;
        CreateImportFileList(count);
        if (count > 0) {
            m_automatic = true;
            m_fileTimeText.clear();
            if (!status.IsShown()) status.Show();
            status.SetStatusText(String(IDS_IMPORTING));
            CompileImporters();
            if (m_importers.empty()) {
                WriteErrorLog("Import Error", "No import modules");
            } else {
                for (int round = 0; round < count; ++round) {
                    std::string path;
                    if (!SelectListedFile(module, path)) break;
                    ImportListedFile(module, m_listedFile);
                }
            }
        }
        if (!m_passedOver.empty()) {
            std::string lines;
            for (const std::string& line : m_passedOver) lines += (lines.empty() ? "" : "\n") + line;
            // With what the run did: a line may be of a file whose other patients it imported.
            CDlgOrvMessage(m_pMainWindow)
                .DoModal(MSG_AUTO_IMPORT_PASSED_OVER, kWarningContinue, {lines, std::to_string(m_imported)});
        }
        if (!m_settingsPassedOver.empty()) {
            std::string lines;
            for (const std::string& line : m_settingsPassedOver) lines += (lines.empty() ? "" : "\n") + line;
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_AUTO_IMPORT_SETTINGS_PASSED_OVER, kWarningContinue, {lines});
        }
        TellUnwrittenTime();
        AskAboutFailedPatients();
        // Each of its marks was replaced by what became of its patient.
        m_owner.NoMarkLeft();
        if (status.IsShown()) {
            status.SetStatusText(String(IDS_DONE));
            platform::sys::Sleep(kStatusPauseMs);
        }
    } catch (const ComError& error) {
        if (module) module->Close();
        Log(error.Code(), "_com_error in CImport::AutoImport");
        TellUnwrittenTime();
        CDlgOrvMessage(m_pMainWindow)
            .DoModal(error.Code() == VELIMPORTEXPORTLib::E_IMX_FORMAT ? MSG_IMPORT_FORMAT_ERROR : MSG_IMPORT_FAILED,
                     error.Code() == VELIMPORTEXPORTLib::E_IMX_FORMAT ? kErrorContinueHelp : kErrorContinue);
        throw ExImport(error.Code());
    } catch (const ExImport& error) {
        if (module) module->Close();
        Log(error.GetCode(), "ExImport in CImport::AutoImport");
        TellUnwrittenTime();
        if (m_recordFailure != 0)
            CDlgOrvMessage(m_pMainWindow)
                .DoModal(
                    MSG_AUTO_IMPORT_RECORD_UNWRITABLE, kErrorContinue,
                    {m_recordWhere, SystemReason(m_recordFailure)});
        else
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_IMPORT_FAILED, kErrorContinue);
        throw;
    }
}

void CImport::CheckAutoImportDirectory()
{
    std::string folder, lastTime;
    ReadAutoImportSettings(folder, lastTime);
    FindAutoImportDirectory(folder);
}

void CImport::CreateImportFileList(int& count)
{
    count = 0;
    m_fileList.clear();
    try {
        std::string folder;
        ReadAutoImportSettings(folder, m_lastTimeText);
        if (!FindAutoImportDirectory(folder)) return;
        BuildFileList(folder, String(IDS_EXTENSION), m_lastTimeText, count);
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CImport::CreateImportFileList");
        throw ExImport(error.Code());
    } catch (const ExImport& error) {
        Log(error.GetCode(), "ExImport in CImport::CreateImportFileList");
        throw;
    }
}

void CImport::ReadAutoImportSettings(std::string& folder, std::string& lastTime)
{
    folder.clear();
    lastTime.clear();
    m_importDirectoryText.clear();
    if (!m_pAppContext) return;
    COrvRegistry& registry = m_pAppContext->registry;
    HKEY machine = registry.GetKey(0);
    if (!machine) return;
    try {
        CRegistryKeyGuard key(registry.OpenSubKeyIfPresent(machine, COrvRegistry::s_names[REG_AUTO_IMPORT], true));
        if (!key.Get()) {
            // No folder is watched. The installer makes the key: said once,
            // and the key made empty, so that the next start finds it.
            static bool told = false;
            if (!told)
                WriteErrorLog("Automatic Import", "The AutoImport setting was missing from the registry: no folder "
                                                  "is watched until one is set in the system options.");
            told = true;
            try {
                CRegistryKeyGuard made(registry.CreateSubKey(machine, COrvRegistry::s_names[REG_AUTO_IMPORT]));
            } catch (const ExRegistry&) {
                // Logged by the registry; a hive that cannot be written watches no folder all the same.
            }
            return;
        }
        registry.QueryValue(key, COrvRegistry::s_names[REG_AUTO_IMPORT_DIRECTORY], m_importDirectoryText);
        registry.QueryValue(key, COrvRegistry::s_names[REG_LAST_AUTO_IMPORT_DATE], lastTime);
    } catch (const ExRegistry& error) {
        throw ExImport(error.GetCode());
    }
    folder = AutoImportFolderOf(m_importDirectoryText);
}

bool CImport::FindAutoImportDirectory(const std::string& folder)
{
    if (IsAutoImportFolder(folder)) return true;
    if (!m_silent) CDlgOrvMessage(m_pMainWindow).DoModal(MSG_AUTO_IMPORT_DIR_MISSING, kWarningContinue);
    if (m_pAppContext && m_pAppContext->pMainFrame) m_pAppContext->pMainFrame->EnableAutoImport(false);
    return false;
}

void CImport::BuildFileList(const std::string& folder, const std::string& extension, const std::string& lastTime,
                            int& count)
{
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::vector<autoImportFileInfo> found;
    std::vector<std::pair<unsigned long, unsigned long>> visited;
    ListFolder(folder, lower, found, visited);

    std::vector<bool> known;
    long error = 0;
    std::vector<std::string> unreadable;
    UpdateLedger(
        [&](AutoImportLedger& ledger) {
            // Owners' files that proved their end and that no mark needs go.
            ClaimOwner::RemoveEnded([&ledger](const std::string& token) { return ledger.NamesOwner(token); });
            known.clear();
            error = ledger.LoadError();
            unreadable = ledger.Unreadable();
            if (!ledger.Kept() || !ledger.KnowsFiles() || !unreadable.empty()) {
                // The first run that records the files (an import by hand
                // may have made the record, of patients' data only), or a
                // record that cannot be read whole (never "every file is
                // new"): what the kept time passed was taken before.
                // A text that cannot be read but still ends with a file's path
                // names a file gone through: it counts as taken too, whatever
                // its time (the kept time is of the file imported last, which
                // need not be the latest).
                const auto_import_time::Stamp after = auto_import_time::Parse(lastTime);
                const auto named = [&unreadable](const std::string& path) {
                    return std::any_of(unreadable.begin(), unreadable.end(), [&path](const std::string& text) {
                        return text.size() > path.size() &&
                               text.compare(text.size() - path.size(), path.size(), path) == 0 &&
                               text[text.size() - path.size() - 1] == ' ';
                    });
                };
                for (const autoImportFileInfo& file : found)
                    if (file.time <= after || named(file.path))
                        ledger.Take(file.path, file.seen, false, file_digest::OfCompoundFile(file.path));
                // A text that still holds a digest may name a patient's data:
                // they count as settled, so that nothing it names comes back.
                // What names no digest names no patient; the files it may
                // have come with count as taken by the rule above.
                for (const std::string& data : ledger.NamedDigests())
                    ledger.SettlePatient(data, AutoImportLedger::kPassed);
                ledger.DropUnreadable();
                ledger.Touch();
            }
            // Data the database does not note as merged any longer (a restore
            // put it back to a time before) are offered again, in the files
            // listed now that brought them too.
            const std::set<std::string> forgotten = ForgetUnnoted(ledger);
            // The files a listing did not show (a share or stick away for a
            // run, a file moved aside) are looked at whenever they turn up;
            // those of an earlier start that forgot data too.
            std::set<std::string> looked;
            for (const autoImportFileInfo& file : found) {
                std::string digest;
                const AutoImportLedger::Bytes* bytes = ledger.Find(
                    file.path, file.seen, [&file] { return file_digest::OfCompoundFile(file.path); }, digest);
                if (bytes && !digest.empty() && (!forgotten.empty() || ledger.LookAgain(digest)) &&
                    ledger.Reopen(digest, patient_digest::OfFile(file.path)))
                    looked.insert(digest);
                known.push_back(bytes && bytes->Done());
            }
            if (!forgotten.empty()) ledger.LookAgainAtAllBut(looked);
            // A record that cannot be written is found before any file is offered.
            if (std::find(known.begin(), known.end(), false) != known.end()) ledger.Touch();
        },
        true);
    TellUnreadableRecord(error, unreadable, lastTime);

    for (std::size_t i = 0; i < found.size(); ++i) {
        if (known[i]) continue;
        const autoImportFileInfo& file = found[i];
        // Before the first later file: files of one time keep the order found.
        const auto later = std::find_if(m_fileList.begin(), m_fileList.end(),
                                        [&file](const autoImportFileInfo& listed) { return listed.time > file.time; });
        m_fileList.insert(later, file);
        ++count;
    }
}

void CImport::ListFolder(const std::string& folder, const std::string& extension,
                         std::vector<autoImportFileInfo>& found,
                         std::vector<std::pair<unsigned long, unsigned long>>& visited)
{
    // The watched folder itself may be a link the user chose; nothing below it is followed.
    struct stat self {};
    const int rc = visited.empty() ? ::stat(folder.c_str(), &self) : ::lstat(folder.c_str(), &self);
    if (rc != 0 || !S_ISDIR(self.st_mode)) return; // a subfolder made a link since it was listed
    // Each folder once, however mounts lead back to it.
    const std::pair<unsigned long, unsigned long> id{static_cast<unsigned long>(self.st_dev),
                                                     static_cast<unsigned long>(self.st_ino)};
    if (std::find(visited.begin(), visited.end(), id) != visited.end()) return;
    visited.push_back(id);

    std::vector<std::string> names;
    if (const std::error_code error = auto_import_listing::Names(folder, names)) {
        // Told, naming the folder; what it showed before it failed is left to a run that lists it whole.
        const std::string text = COrvMessageText::ExpandInserts(String(IDS_FOLDER_UNREADABLE), {folder, error.message()});
        WriteErrorLog("Automatic Import", text.c_str());
        m_passedOver.push_back(text);
        return;
    }
    const std::string ending = "." + extension;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            // A link may lead anywhere (a file elsewhere, "/"): only what lies in the folder is taken.
            WriteErrorLog("Automatic Import", ("A link in the watched folder is passed over: " + path).c_str());
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            ListFolder(path, extension, found, visited);
            continue;
        }
        if (!S_ISREG(info.st_mode) || name.size() < ending.size()) continue;
        std::string tail = name.substr(name.size() - ending.size());
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
        if (tail != ending) continue;
        found.push_back({path, auto_import_time::FromFileTime(info.st_mtim), SeenOf(info), {}});
    }
}

void CImport::ImportListedFile(ComPtr<IOrvSnapImport>& module, const autoImportFileInfo& listed)
{
    // A file changed since the listing (still being written, or replaced by a
    // link) is left to the next run.
    const auto unchanged = [&listed] {
        struct stat now {};
        return ::lstat(listed.path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && SeenOf(now) == listed.seen;
    };
    // So is one written or changed in the last few seconds: it may still be
    // being copied in (a copy over an old file may keep the old write time
    // while it is cut and written anew; its change time is always new).
    const auto_import_time::Stamp now = auto_import_time::Now();
    if (std::llabs(now - listed.time) < kSettleMs ||
        std::llabs(now - auto_import_time::FromFileTime(listed.seen.changed)) < kSettleMs)
        return;
    // Nothing of the file is copied or digested before its header and tables
    // show a compound file: one that is none is settled as damaged first, at
    // the cost of a few reads whatever its size, so a start stopped later
    // does not look at it again.
    const int source = ::open(listed.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    int read = source < 0 ? errno : 0;
    struct stat opened {};
    if (source >= 0 && (::fstat(source, &opened) != 0 || SeenOf(opened) != listed.seen)) {
        ::close(source);
        return;
    }
    if (const HRESULT sound = source < 0 ? S_OK : platform::storage::CheckCompoundFile(source);
        sound == STG_E_INVALIDHEADER || sound == STG_E_DOCFILECORRUPT) {
        // Looked at while it changed: no verdict, it is taken up at a later run.
        const bool changed = ::fstat(source, &opened) != 0 || SeenOf(opened) != listed.seen;
        ::close(source);
        if (changed) return;
        bool settled = false;
        std::string found;
        UpdateLedger([&](AutoImportLedger& ledger) {
            const AutoImportLedger::Bytes* bytes = ledger.Find(listed.path, listed.seen, [] { return std::string(); }, found);
            settled = bytes && bytes->Done();
            if (!settled) ledger.Take(listed.path, listed.seen, true);
        });
        if (!settled) PassOver(IDS_PASSED_DAMAGED, listed.path, CodeText(VELIMPORTEXPORTLib::E_IMX_FORMAT));
        return;
    }
    // The file is read once: the patients are identified and merged from
    // these bytes, whatever is done to the file meanwhile. The copy is taken
    // from the descriptor just looked at.
    platform::sys::FileSnapshot snapshot;
    if (source >= 0) {
        read = snapshot.TakeFrom(source);
        ::close(source);
    }
    if (read == EAGAIN) {
        // Held open for writing by another program (or written all the
        // while): passed by without a word, as a file still being copied in
        // is; the error log says why it has not come in.
        WriteErrorLog("Automatic Import",
                      ("A file in use by another program is left for the next start: " + listed.path).c_str());
        return;
    }
    if (read != 0 && source >= 0) {
        // The copy could not be made (a full disk, an I/O error, a stick
        // pulled midway, after which the file is gone or changed): nothing of
        // the file is known by its bytes, so nothing of it is imported or
        // recorded; told whatever became of it, and taken again by a later run.
        PassOver(IDS_PASSED_UNREADABLE, listed.path, std::generic_category().message(read));
        return;
    }
    if (read == 0 ? SeenOf(snapshot.Status()) != listed.seen : !unchanged()) {
        // Changed since the listing, or gone before it could be opened: left
        // to a later run, which reads it as it is then; the log says why a
        // file that could not be opened has not come in.
        if (read != 0)
            WriteErrorLog("Automatic Import", ("A file that could not be opened (" +
                                               std::generic_category().message(read) +
                                               ") is taken up when it is back: " + listed.path)
                                                  .c_str());
        return;
    }
    // A file that cannot be opened is opened by the filter itself, which tells why.
    const std::string bytesAt = read == 0 ? snapshot.Path() : listed.path;
    autoImportFileInfo file = listed;
    std::string digest = read == 0 ? file_digest::OfDescriptor(snapshot.Descriptor()) : std::string();
    std::string found;
    // As kept now: another import may have taken the file since the listing.
    std::optional<AutoImportLedger::Bytes> known;
    UpdateLedger([&](AutoImportLedger& ledger) {
        const AutoImportLedger::Bytes* bytes = ledger.Find(file.path, file.seen, [&digest] { return digest; }, found);
        known = bytes ? std::optional(*bytes) : std::nullopt;
    });
    if (digest.empty()) digest = found;
    // The same bytes were taken earlier in this run (a second link to one
    // file), or by another import since the listing.
    if (known && known->Done()) return;
    m_patientStates = known ? known->patients : std::vector<std::string>{};
    m_digest = digest;
    // Read before the filter holds the bytes locked.
    m_patientDigests = read == 0 ? patient_digest::OfFile(bytesAt) : std::vector<std::string>{};
    m_settledInFile.clear();
    m_settledBeforeInFile = {};
    const std::size_t failuresBefore = m_newFailures.size(), linesBefore = m_passedOver.size();
    HRESULT failure = S_OK;
    try {
        ImportPatients(module.Get(), file.path, bytesAt);
    } catch (const ComError& error) {
        failure = error.Code();
        Log(failure, "_com_error in CImport::AutoImport");
    }
    module->Close();
    if (failure != S_OK) {
        // A file that changed since it was read (still being copied in) is
        // read again whole by a later run: this verdict says nothing of it.
        if (!unchanged()) {
            m_newFailures.resize(failuresBefore);
            m_passedOver.resize(linesBefore);
            std::erase_if(m_endedMerges, [linesBefore](const auto& told) { return told.second.line >= linesBefore; });
            WriteErrorLog("Automatic Import",
                          ("A file changed while it was read is taken up again later: " + file.path).c_str());
            return;
        }
        // A damaged file (or one too large to read) is told once: it is taken again only as a new copy.
        const bool damaged = failure == VELIMPORTEXPORTLib::E_IMX_FORMAT;
        if (damaged) TakeFile(file, digest, {file.seen.size, true, {}});
        PassOver(damaged ? IDS_PASSED_DAMAGED : IDS_PASSED_UNREADABLE, file.path, CodeText(failure));
        return;
    }
    // A run the user asked for tells why patients of the file brought
    // nothing: the clinic imported them by hand, or their data came in
    // another file; a line of each for the file, however many they are.
    if (m_settledBeforeInFile.byHand > 0)
        PassOver(IDS_IMPORTED_BY_HAND_BEFORE, file.path, std::to_string(m_settledBeforeInFile.byHand));
    if (m_settledBeforeInFile.elsewhere > 0)
        PassOver(IDS_SETTLED_BEFORE, file.path, std::to_string(m_settledBeforeInFile.elsewhere));
    if (m_settledBeforeInFile.noted > 0)
        PassOver(IDS_NOTED_BEFORE, file.path, std::to_string(m_settledBeforeInFile.noted));
    // What was merged are the bytes read, whatever the file holds now: other
    // bytes at its path are new bytes for the next run.
    TakeFile(file, digest, {file.seen.size, false, m_patientStates});
}

void CImport::TakeFile(const autoImportFileInfo& file, const std::string& digest, AutoImportLedger::Bytes bytes)
{
    UpdateLedger([&](AutoImportLedger& ledger) { ledger.Record(file.path, file.seen, digest, bytes); });
}

void CImport::UpdateLedger(const std::function<void(AutoImportLedger&)>& change, bool remake)
{
    const long error = m_ledger.Update(change, remake);
    if (error != ERROR_SUCCESS) {
        m_recordFailure = error;
        // A lock another import holds past the wait is named by its file.
        m_recordWhere = error == static_cast<long>(ERROR_LOCK_VIOLATION)
                            ? m_ledger.FailedAt() + " (its lock, held by another import)"
                            : m_ledger.FailedAt();
        WriteErrorLog("Automatic Import",
                      (std::string("The record of imported files cannot be written (") + SystemReason(error) +
                       "): " + m_recordWhere)
                          .c_str());
        throw ExImport(E_GEN_VALUE_SET_FAILED);
    }
}

std::string CImport::OwnerToken()
{
    DWORD ownerless = ERROR_SUCCESS;
    const std::string owner = m_owner.Token(ownerless);
    if (ownerless != ERROR_SUCCESS) {
        // A mark no one can tell from an ended import's is not made.
        m_recordFailure = static_cast<long>(ownerless);
        m_recordWhere = ClaimOwner::Folder();
        WriteErrorLog(m_automatic ? "Automatic Import" : "Import",
                      ("The mark of this import cannot be made (" + SystemReason(ownerless) + "): " + m_recordWhere)
                          .c_str());
        throw ExImport(E_GEN_VALUE_SET_FAILED);
    }
    return owner;
}

bool CImport::ClaimPatient(std::int16_t number, const _S_PATIENT_IDENT& ident)
{
    if (!m_automatic) return ClaimDataByHand(number, ident);
    if (number < 1 || static_cast<std::size_t>(number) > m_patientStates.size()) return true;
    // Bytes not known by their digest (a file the filter read itself) have
    // no line of their own in the record to mark: known at their path once done.
    if (m_digest.empty()) return true;
    bool claimed = false;
    std::string state;
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    const std::string owner = OwnerToken();
    const std::string data = DataOf(number);
    for (int round = 0; round < 2; ++round) {
        UpdateLedger([&](AutoImportLedger& ledger) {
            // Its data may have come in from another file meanwhile.
            if (const char settled = SettledElsewhere(ledger, index)) {
                state = std::string(1, settled);
                return;
            }
            // Her data, wherever they are, are claimed with her.
            claimed = ledger.Claim(m_digest, m_listedFile.seen.size, m_patientStates.size(),
                                   static_cast<std::size_t>(number), state, owner,
                                   m_settledInFile.count(data) ? std::string() : data);
        });
        if (claimed || !AutoImportLedger::IsClaim(state) || state.size() == 1) break;
        // Another import claims her data (from this file or another): left
        // to it while it runs, resolved when it ended; then claimed anew.
        if (!ClaimElsewhere(number, state.substr(1))) return false;
        state = m_patientStates[index];
    }
    if (claimed || !AutoImportLedger::IsClaim(state)) m_patientStates[index] = state;
    // Named as the import that took her data: the clinic by hand, or another automatic import.
    const bool byHand = !data.empty() && m_ledger.FindPatient(data) == AutoImportLedger::kTaken &&
                        m_ledger.ClaimedByHand(data);
    if (!claimed)
        PassOver(byHand ? IDS_TAKEN_BY_HAND_MEANWHILE : IDS_PASSED_TAKEN_MEANWHILE, m_importPath,
                 std::to_string(number));
    return claimed;
}

bool CImport::ClaimDataByHand(std::int16_t number, const _S_PATIENT_IDENT& ident)
{
    // Data not known by their digest (a file that could not be copied) are
    // merged unclaimed, as they are merged without their note.
    const std::string data = DataOf(number);
    if (data.empty() || m_claimedByHand.count(data)) return true;
    const std::string owner = OwnerToken();
    for (int round = 0; round < 2; ++round) {
        bool claimed = false;
        std::string other;
        UpdateLedger([&](AutoImportLedger& ledger) { claimed = ledger.ClaimData(data, owner, other); });
        if (claimed) {
            m_claimedByHand.insert(data);
            return true;
        }
        // Merged now, they would go in twice: what the clinic deletes after
        // either merge comes back with the other.
        if (ClaimOwner::Running(other)) break;
        // The import that claimed them ended. Its claim named her data, so
        // the database tells whether they went in: in, they are settled;
        // not in, its claim is given back. Then they are claimed anew.
        bool merged = false;
        if (const HRESULT read = DataMerged(data, merged); FAILED(read)) throw ExImport(read);
        UpdateLedger([&](AutoImportLedger& ledger) {
            if (merged)
                ledger.SettlePatient(data, AutoImportLedger::kTaken);
            else
                ledger.ReleaseData(data, other);
        });
    }
    // Left to the import taking her data; the summary says why.
    FailPatient(number, &ident, String(IDS_DATA_BEING_TAKEN), S_OK);
    return false;
}

std::string CImport::DataOf(std::int16_t number) const
{
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    return number >= 1 && index < m_patientDigests.size() ? m_patientDigests[index] : std::string();
}

HRESULT CImport::ReadNotes(const char* context, const std::function<void(IImportTransaction&)>& read) const
{
    try {
        if (!m_notes) {
            ComPtr<IMetaPatient> patient;
            CheckHr(patient.CreateInstance(CLSID_CoMetaPatient), "the patient object could not be made");
            CheckHr(OleRun(patient.Get()), "the patient object does not run");
            ComPtr<IImportTransaction> imports;
            CheckHr(patient.As(imports), "the patient object has no IImportTransaction");
            m_notes = std::move(imports);
        }
        read(*m_notes.Get());
        return S_OK;
    } catch (const ComError& error) {
        Log(error.Code(), (std::string("_com_error in ") + context).c_str());
        return error.Code();
    }
}

HRESULT CImport::DataMerged(const std::string& data, bool& merged) const
{
    merged = false;
    return ReadNotes("CImport::DataMerged", [&](IImportTransaction& imports) {
        std::int32_t found = 0;
        CheckHr(imports.IsDataImported(Bstr(data).Get(), &found), "the imported data could not be read");
        merged = found != 0;
    });
}

std::set<std::string> CImport::ForgetUnnoted(AutoImportLedger& ledger) const
{
    // The notes' version; unless the record's data taken were last all
    // found among the notes of that version (a copy of the database from
    // another time holds another), one read of the notes: their version
    // again, and the data the record took, a batch a query, each by the
    // notes' key. No start reads every note, and the holder of the database
    // is asked about once or twice, however many data the record took. A
    // version that cannot be read is none; notes that cannot be read
    // (logged) forget nothing, and are asked about again at the next start.
    std::string version;
    const HRESULT versioned = ReadNotes("CImport::ForgetUnnoted", [&version](IImportTransaction& imports) {
        Bstr text;
        CheckHr(imports.GetImportedDataVersion(text.GetAddress()), "the imported data's version could not be read");
        version = text.ToUtf8();
    });
    if (SUCCEEDED(versioned) && !version.empty() && version == ledger.NotesChecked()) return {};
    std::set<std::string> unnoted;
    bool begun = false;
    const HRESULT read = ReadNotes("CImport::ForgetUnnoted", [&](IImportTransaction& imports) {
        Bstr text;
        CheckHr(imports.BeginNotesRead(text.GetAddress()), "the imported data's version could not be read");
        begun = true;
        version = text.ToUtf8();
        if (!version.empty() && version == ledger.NotesChecked()) return;
        std::string batch;
        std::vector<const std::string*> asked;
        const auto ask = [&] {
            Bstr answer;
            CheckHr(imports.AreDataImported(Bstr(batch).Get(), answer.GetAddress()),
                    "the imported data could not be read");
            const std::string noted = answer.ToUtf8();
            if (noted.size() != asked.size()) CheckHr(E_UNEXPECTED, "the imported data were not all told");
            for (std::size_t i = 0; i < asked.size(); ++i)
                if (noted[i] != '1') unnoted.insert(*asked[i]);
            batch.clear();
            asked.clear();
        };
        ledger.ForEachTaken([&](const std::string& data) {
            batch += data + ' ';
            asked.push_back(&data);
            if (asked.size() == IImportTransaction::kNotesAskedAtOnce) ask();
        });
        if (!asked.empty()) ask();
    });
    if (begun) {
        // Ended whatever came of the read: logged when that fails, forgetting nothing then.
        const HRESULT ended = ReadNotes("CImport::ForgetUnnoted", [](IImportTransaction& imports) {
            CheckHr(imports.EndNotesRead(), "the read of the imported data could not be ended");
        });
        if (FAILED(ended) && SUCCEEDED(read)) return {};
    }
    if (FAILED(read)) return {};
    if (!version.empty() && version == ledger.NotesChecked()) return {};
    std::set<std::string> forgotten = ledger.Forget(unnoted);
    if (!version.empty()) ledger.SetNotesChecked(version);
    return forgotten;
}

bool CImport::NotedInDatabase(std::int16_t number)
{
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    const std::string data = DataOf(number);
    if (data.empty() || m_settledInFile.count(data)) return false;
    bool merged = false;
    if (const HRESULT read = DataMerged(data, merged); FAILED(read)) {
        // Offered unasked, her data might go in twice: she fails for this
        // run (told, and asked about at its end) and is tried again later.
        FailPatient(number, nullptr, ReasonText(read), read);
        return true;
    }
    if (!merged) return false;
    m_patientStates[index] = std::string(1, AutoImportLedger::kTaken);
    UpdateLedger([&](AutoImportLedger& ledger) {
        ledger.SettlePatient(data, AutoImportLedger::kTaken);
        ledger.SetPatient(m_digest, static_cast<std::size_t>(number), m_patientStates[index]);
    });
    WriteErrorLog("Automatic Import", ("Patient " + std::to_string(number) +
                                       " of the file holds data the database notes as imported and is not taken "
                                       "again [" +
                                       m_importPath + "]")
                                          .c_str());
    if (!m_silent) ++m_settledBeforeInFile.noted;
    return true;
}

bool CImport::ClaimElsewhere(std::int16_t number, const std::string& owner)
{
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    const std::string data = DataOf(number);
    // Her data's claim says which kind of import holds it (a mark in a file
    // is an automatic import's).
    const bool byHand = !data.empty() && !owner.empty() && m_ledger.DataClaim(data) == owner &&
                        m_ledger.ClaimedByHand(data);
    if (ClaimOwner::Running(owner)) {
        // Another import that still runs is taking her: left to it for this
        // run, neither offered nor settled here.
        PassOver(byHand ? IDS_LEFT_TO_RUNNING_IMPORT_BY_HAND : IDS_LEFT_TO_RUNNING_IMPORT, m_importPath,
                 std::to_string(number));
        return false;
    }
    // The import that was taking her ended before it was done. Whether her
    // data went in is noted in the database with them: in, she is settled in
    // every file that holds them; not in, the claim is given back and she is
    // offered again. Without her data's digest, or without a claim that
    // named them, no one can tell: passed over with her data, and told so.
    bool merged = false;
    bool known = !data.empty() && SUCCEEDED(DataMerged(data, merged));
    // A missing note proves that her data did not go in only where that
    // import's claim named them: a mark without it (written by an earlier
    // version, before the database noted merged data) proves nothing.
    if (known && !merged && (owner.empty() || m_ledger.DataClaim(data) != owner)) known = false;
    std::string& state = m_patientStates[index];
    const std::string now(1, !known ? AutoImportLedger::kPassed : merged ? AutoImportLedger::kTaken
                                                                          : AutoImportLedger::kOpen);
    UpdateLedger([&](AutoImportLedger& ledger) {
        if (known && merged) ledger.SettlePatient(data, AutoImportLedger::kTaken);
        if (known && !merged) ledger.ReleaseData(data, owner);
        // Passed over with her data wherever they come (unless another
        // import claims them now): another file of them would bring back
        // what the clinic may have deleted since.
        if (!known && (ledger.DataClaim(data).empty() || ledger.DataClaim(data) == owner))
            ledger.SettlePatient(data, AutoImportLedger::kPassed);
        // Its mark in this file, if that import made one here.
        ledger.Release(m_digest, static_cast<std::size_t>(number), now, owner);
        if (known && merged) ledger.SetPatient(m_digest, static_cast<std::size_t>(number), now);
    });
    if (AutoImportLedger::IsClaim(state) || now[0] != AutoImportLedger::kOpen) state = now;
    if (!known) {
        PassOver(IDS_PASSED_BEING_TAKEN, m_importPath, std::to_string(number));
        return false;
    }
    if (merged) {
        if (!NameInEndedMerge(data, number)) {
            const std::uint32_t text = byHand ? IDS_TAKEN_BY_ENDED_IMPORT_BY_HAND : IDS_TAKEN_BY_ENDED_IMPORT;
            PassOver(text, m_importPath, std::to_string(number));
            m_endedMerges[data] = {m_passedOver.size() - 1, FileNameOf(m_importPath), number, text};
        }
        return false;
    }
    WriteErrorLog("Automatic Import", ("Patient " + std::to_string(number) +
                                       " of the file was being imported by an import that ended before her data "
                                       "went in: she is offered again [" +
                                       m_importPath + "]")
                                          .c_str());
    return true;
}

bool CImport::NameInEndedMerge(const std::string& data, std::int16_t number)
{
    const auto found = m_endedMerges.find(data);
    if (data.empty() || found == m_endedMerges.end() || found->second.number != number) return false;
    EndedMerge& told = found->second;
    const std::string name = FileNameOf(m_importPath);
    if ((", " + told.names + ", ").find(", " + name + ", ") == std::string::npos) {
        told.names += ", " + name;
        m_passedOver[told.line] =
            COrvMessageText::ExpandInserts(String(told.text), {told.names, std::to_string(number)});
        WriteErrorLog("Automatic Import", (m_passedOver[told.line] + " [" + m_importPath + "]").c_str());
    }
    return true;
}

void CImport::TellUnreadableRecord(long error, const std::vector<std::string>& texts, const std::string& lastTime)
{
    if (error == 0 && texts.empty()) return;
    for (const std::string& text : texts)
        WriteErrorLog("Automatic Import", (std::string("A text of the record of imported files could not be read "
                                                       "and is left out: ") +
                                           text)
                                              .c_str());
    const std::string cause = error != 0 ? std::string("it cannot be read (") +
                                              SystemReason(error) + ")"
                                        : std::to_string(texts.size()) + " of its entries were changed or damaged";
    // Nothing of what stood at its name is lost: a folder there was moved aside.
    const std::string what = m_ledger.SetAside().empty()
                                 ? cause
                                 : cause + "; a folder stood at its name and was moved to " + m_ledger.SetAside();
    WriteErrorLog("Automatic Import", ("The record of imported files could not be read whole: " + what +
                                       "; the files not later than the time of the file imported last count as "
                                       "taken.")
                                          .c_str());
    const std::string until = lastTime.empty() ? "none" : lastTime;
    CDlgOrvMessage(m_pMainWindow)
        .DoModal(MSG_AUTO_IMPORT_RECORD_UNREADABLE, kWarningContinue, {what, AutoImportLedger::Where(), until});
}

void CImport::AskAboutFailedPatients()
{
    if (m_newFailures.empty()) return;
    // A patient whose data came in meanwhile, through another file of the
    // run or another import, is in: taken in her file too, not asked about.
    std::vector<FailedPatient> cameIn;
    UpdateLedger([&](AutoImportLedger& ledger) {
        cameIn.clear();
        for (const FailedPatient& failed : m_newFailures)
            if (!failed.data.empty() && ledger.FindPatient(failed.data) == AutoImportLedger::kTaken) {
                ledger.SetPatient(failed.digest, static_cast<std::size_t>(failed.number),
                                  std::string(1, AutoImportLedger::kTaken));
                cameIn.push_back(failed);
            }
    });
    for (const FailedPatient& failed : cameIn) {
        WriteErrorLog("Automatic Import",
                      ("Not asked about, as the patient's data came in since through another file: " + LineOf(failed))
                          .c_str());
        std::erase_if(m_newFailures, [&failed](const FailedPatient& other) {
            return other.digest == failed.digest && other.number == failed.number;
        });
    }
    if (m_newFailures.empty()) return;
    std::string lines;
    for (const FailedPatient& failed : m_newFailures) lines += (lines.empty() ? "" : "\n") + LineOf(failed);
    const int answer = CDlgOrvMessage(m_pMainWindow)
                           .DoModal(MSG_AUTO_IMPORT_PATIENTS_FAILED,
                                    CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_YES |
                                        CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_DEFAULT_NO,
                                    {lines});
    const std::vector<FailedPatient> failures = std::move(m_newFailures);
    m_newFailures.clear();
    // No: tried again, and asked about again, at the next run.
    const bool passOver = answer == CDlgOrvMessage::kYes;
    UpdateLedger([&](AutoImportLedger& ledger) {
        for (const FailedPatient& failed : failures) {
            if (passOver) ledger.SettlePatient(failed.data, AutoImportLedger::kPassed);
            ledger.SetPatient(failed.digest, static_cast<std::size_t>(failed.number),
                              passOver ? std::string(1, AutoImportLedger::kPassed) : failed.state);
        }
    });
    if (passOver)
        for (const FailedPatient& failed : failures)
            WriteErrorLog("Automatic Import", ("Passed over for good: " + LineOf(failed)).c_str());
}

std::string CImport::LineOf(const FailedPatient& failed) const
{
    std::string names;
    for (const std::string& name : failed.names) names += (names.empty() ? "" : ", ") + name;
    return COrvMessageText::ExpandInserts(String(IDS_PASSED_PATIENT), {names, failed.text});
}

std::string CImport::CodeText(HRESULT code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return hex;
}

std::string CImport::ReasonText(HRESULT code) const
{
    std::string text;
    if (m_pAppContext && m_pAppContext->hErrorModule)
        if (const auto found = m_pAppContext->hErrorModule->FindMessage(static_cast<std::uint32_t>(code))) text = *found;
    // A message shown with a title of its own gives its text only.
    if (const std::size_t title = text.find('\n'); title != std::string::npos)
        text.erase(0, title + 1);
    // One clause of a line: the message's closing stop and line breaks go.
    while (!text.empty() && (text.back() == '.' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text.empty() ? CodeText(code) : text + " (" + CodeText(code) + ")";
}

// "Ann Able": the file patient's first and last name as far as it has them.
std::string CImport::NameOf(const _S_PATIENT_IDENT* ident)
{
    if (!ident) return {};
    const std::string first = platform::com::BstrToUtf8(ident->pszFirstName);
    const std::string last = platform::com::BstrToUtf8(ident->pszLastName);
    return first + (first.empty() || last.empty() ? "" : " ") + last;
}

void CImport::TellPassedOverSettings(IOrvSnapImport* module, std::int16_t number, const _S_PATIENT_IDENT& ident)
{
    // Only filters that take settings into a new patient pass any over.
    ComPtr<VELIMPORTEXPORTLib::IImportPassedOver> passed;
    if (!module || FAILED(module->QueryInterface(VELIMPORTEXPORTLib::IImportPassedOver::Iid,
                                                 reinterpret_cast<void**>(&passed))))
        return;
    BSTR text = nullptr;
    const HRESULT hr = passed->GetImportPassedOver(&text);
    const std::string lines = SUCCEEDED(hr) ? Take(text) : std::string();
    if (FAILED(hr)) Log(hr, "GetImportPassedOver in CImport::ImportPatient");
    for (std::size_t from = 0; from < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', from), lines.size());
        const std::string line =
            COrvMessageText::ExpandInserts(String(IDS_SETTING_PASSED_OVER),
                                           {std::to_string(number), NameOf(&ident), lines.substr(from, end - from)});
        from = end + 1;
        WriteErrorLog("Import", (line + " [" + m_importPath + "]").c_str());
        if (m_automatic)
            m_settingsPassedOver.push_back(
                COrvMessageText::ExpandInserts(String(IDS_PASSED_PATIENT), {FileNameOf(m_importPath), line}));
        else
            m_settingsPassedOver.push_back(line);
    }
}

void CImport::FailPatient(std::int16_t number, const _S_PATIENT_IDENT* ident, const std::string& reason,
                          HRESULT code)
{
    const std::string name = NameOf(ident);
    const std::string text =
        name.empty() ? COrvMessageText::ExpandInserts(String(IDS_PATIENT_FAILED), {std::to_string(number), reason})
                     : COrvMessageText::ExpandInserts(String(IDS_NAMED_PATIENT_FAILED),
                                                      {std::to_string(number), name, reason});
    WriteErrorLog("Import", (text + " [" + m_importPath + "]").c_str());
    m_failedPatients.push_back(text);
    if (!m_automatic || number < 1 || static_cast<std::size_t>(number) > m_patientStates.size()) return;
    if (code == VELIMPORTEXPORTLib::E_IMX_FORMAT) {
        // Damaged data (or too much to read) stay so in these bytes: told once, as a damaged file is.
        SetPatientState(number, AutoImportLedger::kDamaged);
        PassOver(IDS_PASSED_DAMAGED_PATIENT, m_importPath, text);
        return;
    }
    // Asked about at each run until it is passed over or comes in: No to the
    // question does not mean "never ask again".
    std::string failed = AutoImportLedger::kFailed + file_digest::OfBytes(text).substr(0, 8);
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    FailedPatient patient{m_digest, number, {FileNameOf(m_importPath)}, text, std::move(failed),
                          index < m_patientDigests.size() ? m_patientDigests[index] : std::string()};
    WriteErrorLog("Automatic Import", (LineOf(patient) + " [" + m_importPath + "]").c_str());
    m_newFailures.push_back(std::move(patient));
}

void CImport::SetPatientState(std::int16_t number, char state)
{
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    if (number < 1 || index >= m_patientStates.size()) return;
    m_patientStates[index] = std::string(1, state);
    if (!m_automatic) {
        // By hand only merged data are settled (a patient skipped by hand
        // is offered again), at the end of the file; the note in the
        // database went in with them.
        if (const std::string data = DataOf(number); state == AutoImportLedger::kTaken && !data.empty())
            m_mergedByHand.insert(data);
        return;
    }
    // Known by its data from now on, in every file: settled as it is merged,
    // not when its file is done.
    DWORD ignored = ERROR_SUCCESS;
    const std::string owner = m_owner.Token(ignored);
    UpdateLedger([&](AutoImportLedger& ledger) {
        // Its mark, made before its data went in, is on the disk already.
        if (state == AutoImportLedger::kTaken) ledger.FlushLater();
        if (index < m_patientDigests.size()) {
            ledger.SettlePatient(m_patientDigests[index], state);
            m_settledInFile.insert(m_patientDigests[index]);
        }
        ledger.SetPatient(m_digest, static_cast<std::size_t>(number), std::string(1, state), owner);
    });
}

void CImport::ClaimFileByHand()
{
    m_claimedByHand.clear();
    m_mergedByHand.clear();
    if (std::all_of(m_patientDigests.begin(), m_patientDigests.end(), [](const std::string& data) { return data.empty(); }))
        return;
    const std::string owner = OwnerToken();
    std::set<std::string> claimed;
    long error = ERROR_SUCCESS;
    // A record missing or emptied is made anew, as a start makes it: the
    // clinic's import does not wait for the automatic import's bookkeeping.
    UpdateLedger(
        [&](AutoImportLedger& ledger) {
            claimed.clear();
            error = ledger.LoadError();
            if (error != ERROR_SUCCESS) ledger.DropUnreadable();
            std::string other;
            for (const std::string& data : m_patientDigests)
                if (!data.empty() && !ledger.FindPatient(data) && ledger.ClaimData(data, owner, other))
                    claimed.insert(data);
        },
        true);
    m_claimedByHand = std::move(claimed);
    if (error == ERROR_SUCCESS) return;
    // Told as a start tells it: the next start counts the files up to the
    // time of the file imported last as taken.
    std::string folder, lastTime;
    try {
        ReadAutoImportSettings(folder, lastTime);
    } catch (const ExImport&) {
        lastTime.clear(); // told as "none"
    }
    TellUnreadableRecord(error, {}, lastTime);
}

void CImport::SettleClaimsByHand()
{
    if (m_claimedByHand.empty() && m_mergedByHand.empty()) return;
    DWORD ignored = ERROR_SUCCESS;
    const std::string owner = m_owner.Token(ignored);
    try {
        UpdateLedger([&](AutoImportLedger& ledger) {
            for (const std::string& data : m_mergedByHand) ledger.SettlePatient(data, AutoImportLedger::kTaken);
            for (const std::string& data : m_claimedByHand)
                if (!m_mergedByHand.count(data)) ledger.ReleaseData(data, owner);
        });
        m_claimedByHand.clear();
        m_mergedByHand.clear();
    } catch (const ExImport&) {
        // Logged. Her data are in with their note, and her claim stays: once
        // this program ends, an import meeting it learns from the note that
        // they went in; so the owner's file stays as the proof of its end.
        m_recordFailure = 0;
        m_claimLeft = true;
    }
}

bool CImport::SettledBefore(std::int16_t number)
{
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    // Data an ended import merged, told in this run: this file holds them too.
    if (index < m_patientDigests.size()) NameInEndedMerge(m_patientDigests[index], number);
    if (IsSettled(m_patientStates[index])) return true;
    // Its data came before in another file: merged again, they would bring
    // back what the clinic deleted since.
    if (index < m_patientDigests.size())
        if (const char state = SettledElsewhere(m_ledger, index)) {
            m_patientStates[index] = std::string(1, state);
            WriteErrorLog("Automatic Import", ("Patient " + std::to_string(number) +
                                               " of the file holds data settled before and is not taken again [" +
                                               m_importPath + "]").c_str());
            if (!m_silent) {
                if (state == AutoImportLedger::kTaken && m_ledger.ClaimedByHand(m_patientDigests[index]))
                    ++m_settledBeforeInFile.byHand;
                else
                    ++m_settledBeforeInFile.elsewhere;
            }
            return true;
        }
    // Tried in this run already under another name of these bytes: one line names both.
    for (FailedPatient& failed : m_newFailures)
        if (!m_digest.empty() && failed.digest == m_digest && failed.number == number) {
            const std::string name = FileNameOf(m_importPath);
            if (std::find(failed.names.begin(), failed.names.end(), name) == failed.names.end())
                failed.names.push_back(name);
            return true;
        }
    // The database notes her data as merged, whatever this record says:
    // merged again they would bring back what the clinic deleted since.
    return NotedInDatabase(number);
}

char CImport::SettledElsewhere(const AutoImportLedger& ledger, std::size_t index) const
{
    if (index >= m_patientDigests.size() || m_settledInFile.count(m_patientDigests[index])) return 0;
    return ledger.FindPatient(m_patientDigests[index]);
}

void CImport::ReleasePatient(std::int16_t number)
{
    // By hand her claim is given back with the file's settles (SettleClaimsByHand).
    if (!m_automatic) return;
    if (number < 1 || static_cast<std::size_t>(number) > m_patientStates.size()) return;
    std::string& state = m_patientStates[static_cast<std::size_t>(number) - 1];
    if (AutoImportLedger::IsClaim(state)) state = AutoImportLedger::kOpen;
    DWORD ignored = ERROR_SUCCESS;
    const std::string owner = m_owner.Token(ignored);
    const std::string data = DataOf(number);
    UpdateLedger([&](AutoImportLedger& ledger) {
        if (!data.empty()) ledger.ReleaseData(data, owner);
        ledger.Release(m_digest, static_cast<std::size_t>(number), state, owner);
    });
}

void CImport::PassOver(std::uint32_t line, const std::string& path, const std::string& what)
{
    const std::string text = COrvMessageText::ExpandInserts(String(line), {FileNameOf(path), what});
    WriteErrorLog("Automatic Import", (text + " [" + path + "]").c_str());
    m_passedOver.push_back(text);
}

bool CImport::SelectListedFile(ComPtr<IOrvSnapImport>& module, std::string& path)
{
    try {
        if (m_fileList.empty()) return false;
        const autoImportFileInfo file = m_fileList.front();
        m_fileList.pop_front();
        path = file.path;
        m_listedFile = file;
        m_fileTimeText = auto_import_time::Format(file.time);
        // The watched extension as the satellite gives it.
        const auto chosen = m_importers.find(String(IDS_EXTENSION));
        if (chosen == m_importers.end()) throw ExImport(E_IMX_NO_IMPORT_MODULE);
        module = chosen->second.filter;
        return true;
    } catch (const ExImport& error) {
        Log(error.GetCode(), "ExImport in CImport::SelectImportFile");
        throw;
    }
}

void CImport::WriteLastImportTime(const std::string& text)
{
    if (!m_pAppContext || m_timeUnwritten != S_OK) return;
    COrvRegistry& registry = m_pAppContext->registry;
    try {
        CRegistryKeyGuard key(registry.OpenSubKey(registry.GetKey(0), COrvRegistry::s_names[REG_AUTO_IMPORT], false));
        registry.SetValue(key, COrvRegistry::s_names[REG_LAST_AUTO_IMPORT_DATE], text);
        m_lastTimeText = text;
    } catch (const ExRegistry& error) {
        // The patient's readings are in, and the record keeps its file from
        // being taken again: a warning, told once at the run's end.
        m_timeUnwritten = error.GetCode();
        WriteErrorLog("Automatic Import",
                      ("The time of the file imported last cannot be written (" + ReasonText(m_timeUnwritten) +
                       "): it is not written again in this run; the patients imported are in.")
                          .c_str());
    }
}

void CImport::TellUnwrittenTime()
{
    if (m_timeUnwritten == S_OK || m_timeTold) return;
    m_timeTold = true;
    CDlgOrvMessage(m_pMainWindow)
        .DoModal(MSG_AUTO_IMPORT_TIME_UNWRITTEN, kWarningContinue, {ReasonText(m_timeUnwritten)});
}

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
        // The patients are identified and merged from one copy of the file,
        // so that the digest noted with each patient's data is of the data
        // merged. A file that cannot be copied is read by the filter
        // itself, which tells why it cannot be opened; its patients' data
        // go in without the note.
        platform::sys::FileSnapshot snapshot;
        if (const int copied = snapshot.Take(path); copied != 0) {
            WriteErrorLog("Import", ("The file could not be copied (" + std::generic_category().message(copied) +
                                     "): its patients are imported without the note of their data [" + path + "]")
                                        .c_str());
            m_patientDigests.clear();
        } else {
            m_patientDigests = patient_digest::OfFile(snapshot.Path());
        }
        ClaimFileByHand();
        const bool complete = ImportPatients(module.Get(), path, snapshot.IsTaken() ? snapshot.Path() : std::string());
        module->Close();
        SettleClaimsByHand();
        // Each of its claims was settled or given back, unless a settle could not be written.
        if (!m_claimLeft) m_owner.NoMarkLeft();
        ShowSummary(path, !complete);
    } catch (const ComError& error) {
        if (module) module->Close();
        Log(error.Code(), "_com_error in CImport::Import");
        SettleClaimsByHand();
        if (error.Code() == VELIMPORTEXPORTLib::E_IMX_FORMAT) {
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_IMPORT_FORMAT_ERROR, kErrorContinueHelp);
            ShowSummary(path, true);
        } else if (error.Code() == VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED) {
            // Another program holds it open for writing (or it cannot be
            // opened): the cause is told; once closed it imports.
            CDlgOrvMessage(m_pMainWindow)
                .DoModal(static_cast<std::uint32_t>(VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED), kErrorContinue);
        } else {
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_IMPORT_FAILED, kErrorContinue);
        }
        throw ExImport(error.Code());
    } catch (const ExImport& error) {
        if (module) module->Close();
        Log(error.GetCode(), "ExImport in CImport::Import");
        const long unwritable = m_recordFailure;
        const std::string where = m_recordWhere;
        SettleClaimsByHand();
        // The automatic import's record, which keeps it from merging her
        // data again, cannot be written: the cause and its place are told.
        if (unwritable != 0)
            CDlgOrvMessage(m_pMainWindow)
                .DoModal(MSG_IMPORT_RECORD_UNWRITABLE, kErrorContinue, {where, SystemReason(unwritable)});
        else
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_IMPORT_FAILED, kErrorContinue);
        throw;
    }
}

void CImport::ShowSummary(const std::string& path, bool incomplete)
{
    CDlgImportSummary summary(m_pAppContext, m_pMainWindow);
    summary.SetSummary(FileNameOf(path), incomplete, m_patientsInFile, m_imported, m_patientsInFile - m_imported);
    summary.SetNotImported(m_skipped, m_failedPatients);
    summary.SetSettingsPassedOver(m_settingsPassedOver);
    summary.DoModal();
}

bool CImport::ImportPatients(IOrvSnapImport* module, const std::string& path, const std::string& bytesAt)
{
    m_importFolder = FolderOfPath(path);
    m_importPath = path;
    m_patientsInFile = 0;
    m_skipped = 0;
    m_failedPatients.clear();
    if (!m_automatic) m_settingsPassedOver.clear();
    // The name as the file system holds it, even where it is not UTF-8.
    CheckHr(module->Open(Bstr(platform::sys::FileNameToUtf16(bytesAt.empty() ? path : bytesAt)).Get()),
            "the file could not be opened");
    CheckHr(module->GetNumPatients(&m_patientsInFile), "the file's patients could not be counted");
    // The automatic import offers only the patients not settled by an earlier run.
    m_patientStates.resize(static_cast<std::size_t>(std::max<std::int16_t>(m_patientsInFile, 0)),
                           {AutoImportLedger::kOpen});
    for (std::int16_t number = 1; number <= m_patientsInFile; ++number) {
        const std::size_t index = static_cast<std::size_t>(number) - 1;
        if (m_automatic) {
            // Her mark in this file, or a claim on her data made from any file.
            const std::string& state = m_patientStates[index];
            const bool marked = AutoImportLedger::IsClaim(state);
            const std::string owner =
                marked ? state.substr(1) : index < m_patientDigests.size() ? m_ledger.DataClaim(m_patientDigests[index])
                                                                           : std::string();
            if ((marked || !owner.empty()) && !ClaimElsewhere(number, owner)) continue;
        }
        if (m_automatic && SettledBefore(number)) continue;
        if (!ImportPatient(module, number)) return false;
    }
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

        path = dialog.GetNativePathName();
        StoreChosenFolder(m_pAppContext, *m_pSysConfig.Get(), &VELORVIADATALib::ISysConfig::PutImportDirectory, path,
                          "PutImportDirectory");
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
    if (!m_storedPatients) m_storedPatients = std::make_unique<CStoredPatientList>(m_pAppContext->lcid);
    if (count >= 1 || import_identity::IsComplete(ident)) {
        CDlgPatientMismatch dialog(m_pAppContext, m_pMainWindow);
        dialog.SetImportIdent(ident);
        dialog.SetCandidates(count >= 1 ? matches.begin() : nullptr, count);
        dialog.SetStoredPatients(m_storedPatients.get());
        const int result = dialog.DoModal();
        target = dialog.GetSelectedPatient();
        return result;
    }
    CDlgSelectPatient dialog(m_pAppContext, m_pMainWindow);
    dialog.SetImportIdent(ident);
    dialog.SetImportFolder(m_importFolder);
    dialog.SetStoredPatients(m_storedPatients.get());
    const int result = dialog.DoModal();
    target = dialog.GetSelectedPatient();
    return result;
}

bool CImport::ImportPatient(IOrvSnapImport* module, std::int16_t number)
{
    CPatientIdentHolder ident;
    if (const HRESULT hr = module->GetPatientIdent(number, &ident.Get()); FAILED(hr)) {
        // That patient fails and is told; the others are imported.
        Log(hr, "_com_error in CImport::ImportPatient");
        FailPatient(number, nullptr, COrvMessageText::ExpandInserts(String(IDS_UNREADABLE_PATIENT), {CodeText(hr)}),
                    hr);
        return true;
    }
    bool claimed = false; // marked as being taken, its data not yet in
    // What the database met while this patient went in: the cause told.
    const platform::db::FailureWatch watch;
    try {
        std::uint32_t target = CDlgImportTarget::kNone;
        int result = kCancel;
        {
            Matches matches;
            FindMatchingPatients(ident.Get(), matches);
            result = ChooseTarget(ident.Get(), matches, target);
        }
        const bool intoChosen = result == kIntoChosen && target != CDlgImportTarget::kNone;
        const bool intoNew = !intoChosen && result == kIntoNew && import_identity::IsComplete(ident.Get());
        // Marked as being taken before its data go in, so that no import takes it twice.
        if ((intoChosen || intoNew) && !ClaimPatient(number, ident.Get())) return true;
        claimed = intoChosen || intoNew;
        std::uint32_t into = 0;
        if (intoChosen)
            into = DoImport(target, module, number);
        else if (intoNew)
            into = DoImport(0, module, number);
        else if (result == kIntoNew) {
            // No patient is made for an identity without a full name.
            FailPatient(number, &ident.Get(), String(IDS_NO_NEW_WITHOUT_NAME), S_OK);
            return true;
        } else if (result == kSkip) {
            ++m_skipped;
            SetPatientState(number, AutoImportLedger::kPassed);
            return true;
        } else {
            return false; // Cancel: the rest of the file is not imported
        }
        if (m_storedPatients) m_storedPatients->Stored(into);
        TellPassedOverSettings(module, number, ident.Get());
        ++m_imported;
        claimed = false;
        SetPatientState(number, AutoImportLedger::kTaken);
        if (m_automatic) WriteLastImportTime(m_fileTimeText);
        if (m_automatic && m_silent) m_lastImported = into;
        return true;
    } catch (const ExImport& error) {
        Log(error.GetCode(), "ExImport in CImport::ImportPatient");
        if (m_recordFailure != 0) throw; // the record cannot be kept: nothing more is imported
        // By hand the summary names the cause the database met; the
        // automatic import keeps its lines as they were.
        const DWORD cause = m_automatic ? 0 : watch.cause();
        FailPatient(number, &ident.Get(), cause ? not_stored::Words(cause) : ReasonText(error.GetCode()),
                    error.GetCode());
        if (claimed) ReleasePatient(number);
        // The automatic import tells its failures at the run's end and goes on with the next patient.
        if (m_automatic) return true;
        if (error.GetCode() == VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED && !cause)
            CDlgOrvMessage(m_pMainWindow).DoModal(MSG_WRITE_FAILED, kErrorContinue);
        else
            not_stored::Tell(m_pMainWindow, not_stored::What::Import, cause);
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
            m_pDocument->Import(module, number, DataOf(number));
            return target;
        }
        CDocPatient document(m_pAppContext);
        document.SetAutoDelete(false);
        if (target != 0) document.OpenDocument(target);
        document.Import(module, number, DataOf(number));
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
