#pragma once
// The backup and restore object: copies the database file to a backup,
// restores it from one and reverts a restore. Its language is its own.
#include "CClassLocale.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComObject.h"

namespace OrviaData {

using namespace VELORVIADATALib;

class CoBackupRestore : public platform::com::ComObjectRoot,
                        public IBackup,
                        public IRestore,
                        public ILocale,
                        public IBkupRstorInit {
public:
    static constexpr CLSID Clsid = CLSID_CoBackupRestore;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoBackupRestore, IBackup, IRestore, ILocale, IBkupRstorInit>();
    }
    static HRESULT UpdateRegistry(bool registering);

    CoBackupRestore();

    // ILocale
    HRESULT SetLocale(std::uint32_t locale) override;
    // IBkupRstorInit, IBackup, IRestore: not served yet (E_NOTIMPL).
    HRESULT Initialize(_S_DB_RESTORE_APP_INFO*) override { return E_NOTIMPL; }
    HRESULT BackupDatabase(BSTR) override { return E_NOTIMPL; }
    HRESULT GetBackupFilterFileInfo(BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT RestoreDatabase(BSTR) override { return E_NOTIMPL; }
    HRESULT RevertDatabase() override { return E_NOTIMPL; }
    HRESULT GetRestoreFilterFileInfo(BSTR*, BSTR*) override { return E_NOTIMPL; }

private:
    CClassLocale locale_;
};

} // namespace OrviaData
