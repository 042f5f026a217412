#pragma once
// The backup and restore object: copies the database file to a backup,
// restores it from one and reverts a restore. Its language is its own.
#include "VelOrviaData/VelOrviaData.h"
#include "backup/CDatabaseRestore.h"
#include "locale/CClassLocale.h"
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
    // IBkupRstorInit
    HRESULT Initialize(_S_DB_RESTORE_APP_INFO* pAppInfo) override;
    // IBackup
    HRESULT BackupDatabase(BSTR pszBackupDirectory) override;
    HRESULT GetBackupFilterFileInfo(BSTR* ppszFileExt, BSTR* ppszFileDescription) override;
    // IRestore
    HRESULT RestoreDatabase(BSTR pszRestoreFileFrom) override;
    HRESULT RevertDatabase() override;
    HRESULT GetRestoreFilterFileInfo(BSTR* pszFileExt, BSTR* pszFileDescription) override;

private:
    // The extension and description texts of the file dialogs.
    HRESULT FilterFileInfo(std::uint32_t extensionId, std::uint32_t descriptionId, BSTR* extension, BSTR* description);

    CClassLocale locale_;
    CDatabaseRestore restore_;
};

} // namespace OrviaData
