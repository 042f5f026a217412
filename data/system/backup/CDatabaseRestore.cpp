#include "backup/CDatabaseRestore.h"

#include "backup/FileErrors.h"
#include "backup/RestoreFileCheck.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DatabaseFile.h"
#include "platform/sys/Files.h"
#include "presentation/CCommonMeas.h"
#include "server/ComHelpers.h"
#include "store/SystemDatabase.h"

namespace OrviaData {

namespace {

// What the program handed over: its key variable and its callback.
VELDBACCESSLib::_S_DB_RESTORE_APP_INFO& App()
{
    static VELDBACCESSLib::_S_DB_RESTORE_APP_INFO info{nullptr, nullptr};
    return info;
}

// Where the database is; E_UNEXPECTED while the program has not handed over
// its key variable and callback.
HRESULT DatabasePath(std::string& database)
{
    if (!App().pdwDBAccessKey || !App().pfnReinitialize) return E_UNEXPECTED;
    return SystemDatabase::GetDatabasePath(database);
}

// The database kept aside during and after a restore, beside the database.
std::string KeptPathFor(const std::string& database) { return platform::sys::DirectoryOf(database) + "/tempdb.mdb"; }

// The name the copy of the file to restore takes when it is free; the copy
// is made and checked before the database is touched.
std::string StagedPathFor(const std::string& database) { return database + ".restore"; }

HRESULT Broker(platform::com::ComPtr<VELDBACCESSLib::IAccess>& broker)
{
    return broker.CreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess);
}

} // namespace

void CDatabaseRestore::SetAppInfo(const VELDBACCESSLib::_S_DB_RESTORE_APP_INFO& info) { App() = info; }

CDatabaseRestore::~CDatabaseRestore()
{
    // A kept database whose restore did not complete may be the only copy
    // of the user's data: it stays.
    if (!keptPath_.empty() && restoreDone_) platform::sys::DeleteFile(keptPath_);
}

HRESULT CDatabaseRestore::CloseDatabase()
{
    platform::com::ComPtr<VELDBACCESSLib::IAccess> broker;
    HRESULT hr = Broker(broker);
    if (SUCCEEDED(hr)) hr = broker->Close(*App().pdwDBAccessKey);
    if (FAILED(hr)) return hr;
    *App().pdwDBAccessKey = 0;
    // Display units are read again from whichever database is opened next.
    CCommonMeas::Invalidate();
    return S_OK;
}

HRESULT CDatabaseRestore::OpenDatabase()
{
    platform::com::ComPtr<VELDBACCESSLib::IAccess> broker;
    HRESULT hr = Broker(broker);
    if (SUCCEEDED(hr)) hr = broker->Open(App().pdwDBAccessKey);
    if (FAILED(hr)) return hr;
    CCommonMeas::Invalidate();
    return App().pfnReinitialize();
}

void CDatabaseRestore::Reopen(const char* method)
{
    const HRESULT hr = OpenDatabase();
    if (FAILED(hr))
        WriteLogLine(HexCode(hr), std::string("Error in reopening database file in CDatabaseRestore::") + method);
}

HRESULT CDatabaseRestore::PutBackPrevious(const std::string& database, HRESULT failure)
{
    if (DWORD error = platform::db::moveDatabaseFile(keptPath_, database, true)) {
        // The previous database stays kept aside for RevertDatabase.
        ReportFileError(error, FileFunction::MoveFile,
                        "Error in restoring initial database file in CDatabaseRestore::Restore()");
        return failure;
    }
    keptPath_.clear();
    Reopen("Restore()");
    return failure;
}

HRESULT CDatabaseRestore::Restore(const std::string& source)
{
    std::string database;
    HRESULT hr = DatabasePath(database);
    if (FAILED(hr)) return hr;

    // The copy to restore, whole and checked, beside the database; until it
    // is, the database stays open and untouched.
    // Under a name of its own: a file of the user's with that name stays.
    std::string staged;
    if (DWORD error = platform::sys::CreateUniqueFile(StagedPathFor(database), staged))
        return ReportFileError(error, FileFunction::CopyFile, "Error in copying file in CDatabaseRestore::Restore()");
    // The copy takes the source's mode; the database gets a new database's
    // mode instead, so that a backup marked read-only or on read-only media
    // restores as a database the program can write.
    DWORD error = platform::sys::CopyFile(source, staged, false);
    if (!error) error = platform::sys::SetNewFileMode(staged);
    if (error) {
        platform::sys::DeleteFile(staged);
        return ReportFileError(error, FileFunction::CopyFile, "Error in copying file in CDatabaseRestore::Restore()");
    }
    hr = CheckRestoreFile(staged);
    if (SUCCEEDED(hr)) hr = UpgradeRestoreFile(staged);
    if (SUCCEEDED(hr)) hr = CloseDatabase();
    if (FAILED(hr)) {
        platform::sys::DeleteFile(staged);
        return hr;
    }

    // Keep the current database aside, then move the copy into its place;
    // each file moves with what belongs to it, or not while another program
    // holds it.
    restoreDone_ = false;
    const std::string kept = KeptPathFor(database);
    if (DWORD error = platform::db::moveDatabaseFile(database, kept, true)) {
        hr = ReportFileError(error, FileFunction::MoveFile,
                             "Error in renaming current database file in CDatabaseRestore::Restore()");
        platform::sys::DeleteFile(staged);
        Reopen("Restore()");
        return hr;
    }
    keptPath_ = kept;
    if (DWORD error = platform::db::moveDatabaseFile(staged, database, false)) {
        hr = ReportFileError(error, FileFunction::MoveFile, "Error in copying file in CDatabaseRestore::Restore()");
        platform::sys::DeleteFile(staged);
        return PutBackPrevious(database, hr);
    }

    hr = OpenDatabase();
    if (FAILED(hr)) {
        // Opened but not taken up by the program, or not opened at all.
        if (*App().pdwDBAccessKey != 0 && FAILED(CloseDatabase())) return hr;
        return PutBackPrevious(database, hr);
    }
    restoreDone_ = true;
    return hr;
}

HRESULT CDatabaseRestore::Revert()
{
    std::string database;
    HRESULT hr = DatabasePath(database);
    if (FAILED(hr)) return hr;

    if (keptPath_.empty() || !platform::sys::FileExists(keptPath_)) {
        keptPath_.clear();
        if (*App().pdwDBAccessKey == 0) return OpenDatabase();
        // Open already (a failed restore has put the previous database back).
        CCommonMeas::Invalidate();
        return App().pfnReinitialize();
    }

    const bool wasOpen = *App().pdwDBAccessKey != 0;
    if (wasOpen) {
        hr = CloseDatabase();
        if (FAILED(hr)) return hr;
    }
    if (DWORD error = platform::db::moveDatabaseFile(keptPath_, database, true)) {
        hr = ReportFileError(error, FileFunction::MoveFile,
                             "Error in restoring initial database file in CDatabaseRestore::Revert()");
        // The database that was in use stays in use.
        if (wasOpen) Reopen("Revert()");
        return hr;
    }
    keptPath_.clear();
    restoreDone_ = false;
    return OpenDatabase();
}

} // namespace OrviaData
