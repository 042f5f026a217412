#pragma once
// The database access broker: the only component that opens the database.
// It finds the database and its lock file through the registry, checks
// them, takes the exclusive lock that keeps every other process out, opens
// the client-side and the server-side connection and issues the access key
// without which no other component gets a connection. All of its state is
// process-wide, shared by every CoDatabaseAccess of the process.
#include "VelDBAccess/VelDBAccess.h"
#include "platform/com/ComObject.h"

class CoDatabaseAccess : public platform::com::ComObjectRoot,
                         public VELDBACCESSLib::IAccess,
                         public VELDBACCESSLib::IConnections,
                         public VELDBACCESSLib::IDatabase,
                         public VELDBACCESSLib::IHold {
public:
    static constexpr CLSID Clsid = VELDBACCESSLib::CLSID_CoDatabaseAccess;
    static constexpr bool NotAggregatable = true;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoDatabaseAccess, VELDBACCESSLib::IAccess, VELDBACCESSLib::IConnections,
                                             VELDBACCESSLib::IDatabase, VELDBACCESSLib::IHold>();
    }
    static HRESULT UpdateRegistry(bool registering);

    // IAccess
    HRESULT Open(DWORD* pdwAccessKey) override;
    HRESULT Close(DWORD dwAccessKey) override;
    // IConnections
    HRESULT GetConnection(DWORD dwAccessKey, VELDBACCESSLib::_E_DB_CONN_CURSOR_LOCN eCursorLocn,
                          IUnknown** p_ConnectionPtr) override;
    // IDatabase
    HRESULT GetDatabasePath(DWORD dwAccessKey, BSTR* pPath) override;
    // IHold
    HRESULT CloseKeepingHold(DWORD dwAccessKey) override;
    HRESULT Hold() override;
    HRESULT LetGo() override;

    // Which registry value: 0 the database file ("Path"), 1 its lock file ("Lock").
    enum PathKind { kDatabasePath = 0, kLockPath = 1 };
    // Reads the value afresh (nothing is cached); E_DBA_REGISTRY_ERR when the
    // key or value cannot be read or is longer than 255 characters.
    static HRESULT GetDatabasePath(int kind, std::string& path);

private:
    // A restore of the database that a cut left half done (a power cut, a
    // killed program) is completed or undone, as its marker says, before
    // the database is looked for (platform::db::settleDatabaseReplacement). What was found and
    // done is logged. When that cannot be done the database is not opened:
    // E_DBA_DATABASE_ACCESS_DENIED while another program holds a file of
    // it, E_DBA_DATA_FILE_MISSING when neither the database nor the one
    // kept aside is there, else the failing file step's error as
    // HRESULT_FROM_WIN32 (an I/O error, a full disk, a refused access): the
    // marker stays and the next open tries again.
    // Runs under the hold only: a start refused because another holds the
    // database leaves every file of the data folder as it found it.
    static HRESULT SettleReplacement();
    static HRESULT CheckLockFile();
    static HRESULT CheckDataFile();
    static HRESULT LockDatabaseAccess();
    static HRESULT OpenDataConnection(int cursor);
    // Opens both connections under the hold and checks what they opened.
    static HRESULT OpenUnderHold();
    // Whether the hold is kept with the database closed (CloseKeepingHold, Hold).
    static bool HoldKept();
    // Whether the kept hold is still this process's; E_DBA_DATABASE_ACCESS_DENIED
    // (logged) when not, and a hold lost for good is let go.
    static HRESULT KeptHoldStillHeld();
    // Whether the opened database is one of this program's; answers
    // E_ADO_COULD_NOT_CONNECT (logged) when it is not. One of an earlier
    // schema version is brought up to date: a full disk that stops it gives
    // HRESULT_FROM_WIN32(ERROR_DISK_FULL) (logged), a compaction after it
    // that fails is logged only.
    static HRESULT CheckDatabaseContent();
    static HRESULT CloseDataConnection(int cursor);
    static HRESULT ReleaseDatabaseLock();
    // Closes both connections under the key, and lets go of the hold when
    // `letGo`; `failed` is logged when that fails.
    static HRESULT CloseWithKey(DWORD key, bool letGo, const char* failed);
    static HRESULT BuildConnectionString(int kind, std::string& text);
};
