#pragma once
// Type library VELDBACCESSLib 1.0 {4150B483-6A2C-11D5-9FAF-00E029102EFB}:
// the database access broker. It opens the one database under its lock file
// and hands out the two database connections against the access key.
// The connections come as IUnknown; ask them for platform::db::IDbConnection
// (platform/db/DbInterfaces.h).
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/sys/WinTypes.h"

namespace VELDBACCESSLib {

inline constexpr GUID LIBID_VELDBACCESSLib = ::platform::com::MakeGuid("{4150B483-6A2C-11D5-9FAF-00E029102EFB}");
inline constexpr CLSID CLSID_CoDatabaseAccess = ::platform::com::MakeGuid("{4150B493-6A2C-11D5-9FAF-00E029102EFB}");
inline constexpr const char* kProgId = "VelDBAccess.CoDatabaseAccess";
inline constexpr const char* kProgIdVersioned = "VelDBAccess.CoDatabaseAccess.1";

// Which of the two connections.
enum _E_DB_CONN_CURSOR_LOCN : int {
    CLIENT_SIDE_CURSOR = 0,
    SERVER_SIDE_CURSOR = 1,
    UNKNOWN_CURSOR_LOCN = 2, // never accepted
};

struct IAccess : IUnknown {
    BEACON_INTERFACE_ID("{4150B492-6A2C-11D5-9FAF-00E029102EFB}")
    // Opens the database once per process; the new access key comes back in *pdwAccessKey.
    virtual HRESULT Open(DWORD* pdwAccessKey) = 0;
    virtual HRESULT Close(DWORD dwAccessKey) = 0;

protected:
    ~IAccess() = default;
};

struct IConnections : IUnknown {
    BEACON_INTERFACE_ID("{31A7B001-6A31-11D5-9FAF-00E029102EFB}")
    // Lends the broker's connection (no reference added: the caller takes its own).
    virtual HRESULT GetConnection(DWORD dwAccessKey, _E_DB_CONN_CURSOR_LOCN eCursorLocn,
                                  IUnknown** p_ConnectionPtr) = 0;

protected:
    ~IConnections() = default;
};

struct IDatabase : IUnknown {
    BEACON_INTERFACE_ID("{4677FDB1-6BC0-11D5-9FB2-00E029102EFB}")
    // The database file's path from the registry, as a new BSTR the caller frees.
    virtual HRESULT GetDatabasePath(DWORD dwAccessKey, BSTR* pPath) = 0;

protected:
    ~IDatabase() = default;
};

// The hold on the database kept across a replacement of its file (a restore,
// its revert): between CloseKeepingHold and the next Open no other program,
// on this workstation or another, can take the database, and that Open opens
// it under the same hold without claiming it anew.
struct IHold : IUnknown {
    BEACON_INTERFACE_ID("{4150B4A1-6A2C-11D5-9FAF-00E029102EFB}")
    // Closes both connections and ends the key; the database stays held.
    virtual HRESULT CloseKeepingHold(DWORD dwAccessKey) = 0;
    // With the database closed: takes the hold when none is kept, or tells
    // whether the kept one is still this program's; with it open, tells
    // whether its hold is still this program's. S_OK while held;
    // E_DBA_DATABASE_ACCESS_DENIED when another holds it or the kept hold
    // was lost (its record removed or replaced), or the lock file's code.
    virtual HRESULT Hold() = 0;
    // With the database closed: lets go of the hold kept; nothing otherwise.
    virtual HRESULT LetGo() = 0;

protected:
    ~IHold() = default;
};

// What the program hands the backup and restore object: its key variable and
// the call that re-initialises its data stores after a restore.
struct _S_DB_RESTORE_APP_INFO {
    DWORD* pdwDBAccessKey;
    HRESULT (*pfnReinitialize)();
};

struct IBkupRstorInit : IUnknown {
    BEACON_INTERFACE_ID("{F0170FB0-7AD9-11D5-9FC1-00E029102EFB}")
    virtual HRESULT Initialize(_S_DB_RESTORE_APP_INFO* pAppInfo) = 0;

protected:
    ~IBkupRstorInit() = default;
};

} // namespace VELDBACCESSLib

// Result codes of the broker. 0x8FEA0008 is a failure like the others (compare whole codes).
inline constexpr HRESULT E_ADO_COULD_NOT_CONNECT = MakeHResult(0xCFEA0001u);
inline constexpr HRESULT E_ADO_BEGIN_TRAN_ERROR = MakeHResult(0xCFEA0002u);
inline constexpr HRESULT E_ADO_COMMIT_TRAN_ERROR = MakeHResult(0xCFEA0003u);
inline constexpr HRESULT E_ADO_ROLLBACK_TRAN_ERROR = MakeHResult(0xCFEA0004u);
inline constexpr HRESULT E_ADO_UNKNOWN_ERR = MakeHResult(0xCFEA0005u);
inline constexpr HRESULT E_DBA_INVALID_ARG = MakeHResult(0xCFEA0006u);
inline constexpr HRESULT E_DBA_REGISTRY_ERR = MakeHResult(0xCFEA0007u);
inline constexpr HRESULT E_DBA_DATABASE_ACCESS_DENIED = MakeHResult(0x8FEA0008u);
inline constexpr HRESULT E_DBA_PROGRAM_ERR = MakeHResult(0xCFEA0009u);
inline constexpr HRESULT E_DBA_LOCK_FILE_MISSING = MakeHResult(0xCFEA000Au);
inline constexpr HRESULT E_DBA_DATA_FILE_MISSING = MakeHResult(0xCFEA000Bu);
// Logged under the name E_DBA_DATA_FILE_MISSING.
inline constexpr HRESULT E_DBA_DATA_FILE_WRITE_PROTECTED = MakeHResult(0xCFEA000Cu);
