/*
 * Turns backup and restore requests into calls on the database classes and gives the file dialogs
 * their filter texts. Backup is a static call that leaves nothing in this object, while restore
 * and revert share its restore_ member. Initialize belongs at program start, because it also
 * clears away what interrupted runs left. The dialog texts need a language, so SetLocale has to
 * come before the two filter methods.
 */
#include "server/CoBackupRestore.h"

#include "VelUtilities/Registration.h"
#include "backup/CDatabaseBackup.h"
#include "server/ComHelpers.h"

namespace OrviaData {

namespace {

// Satellite texts of the file dialogs, each loaded into 200 characters.
constexpr std::uint32_t c_backupExtension = 297;
constexpr std::uint32_t c_backupDescription = 298;
constexpr std::uint32_t c_restoreExtension = 263;
constexpr std::uint32_t c_restoreDescription = 264;
constexpr std::size_t c_textChars = 200;

} // namespace

HRESULT CoBackupRestore::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 263, registering);
}

CoBackupRestore::CoBackupRestore()
    : locale_({nullptr, "Resources exception error in CoBackupRestore::SetLocale()", S_OK})
{}

HRESULT CoBackupRestore::SetLocale(std::uint32_t locale)
{
    return MethodShell("CoBackupRestore::SetLocale()", [&] { return locale_.SetLocale(locale); });
}

HRESULT CoBackupRestore::Initialize(_S_DB_RESTORE_APP_INFO* pAppInfo)
{
    if (!pAppInfo) return E_POINTER;
    // The application data is kept at class level, so it also serves restores made through other
    // objects of this class. It is set before the clean-up that follows.
    CDatabaseRestore::SetAppInfo(*pAppInfo);
    // The program starts: what backups and restores cut off left goes.
    CDatabaseBackup::RemoveLeftByCutBackups();
    CDatabaseRestore::RemoveKeptOfEndedRestores();
    return S_OK;
}

HRESULT CoBackupRestore::BackupDatabase(BSTR pszBackupDirectory)
{
    // The path is converted inside the shell, so an exception from the conversion is held back
    // like one from the backup itself.
    return MethodShell("CDatabaseBackup::Backup()",
                       [&] { return CDatabaseBackup::Backup(platform::com::BstrToUtf8(pszBackupDirectory)); });
}

HRESULT CoBackupRestore::RestoreDatabase(BSTR pszRestoreFileFrom)
{
    return MethodShell("CDatabaseRestore::Restore()",
                       [&] { return restore_.Restore(platform::com::BstrToUtf8(pszRestoreFileFrom)); });
}

HRESULT CoBackupRestore::RevertDatabase()
{
    return MethodShell("CDatabaseRestore::Revert()", [&] { return restore_.Revert(); });
}

HRESULT CoBackupRestore::GetBackupFilterFileInfo(BSTR* ppszFileExt, BSTR* ppszFileDescription)
{
    return FilterFileInfo(c_backupExtension, c_backupDescription, ppszFileExt, ppszFileDescription);
}

HRESULT CoBackupRestore::GetRestoreFilterFileInfo(BSTR* pszFileExt, BSTR* pszFileDescription)
{
    return FilterFileInfo(c_restoreExtension, c_restoreDescription, pszFileExt, pszFileDescription);
}

HRESULT CoBackupRestore::FilterFileInfo(std::uint32_t extensionId, std::uint32_t descriptionId, BSTR* extension,
                                        BSTR* description)
{
    if (!extension || !description) return E_POINTER;
    // Without a language the texts are missing.
    const TextLookup texts = locale_.Texts();
    // The extension is handled before the description: for a backup, text 297 goes to the first
    // output and 298 to the second. An empty text counts as a missing one and ends the call with
    // E_UNEXPECTED.
    for (auto [id, out] : {std::pair{extensionId, extension}, std::pair{descriptionId, description}}) {
        *out = nullptr;
        const std::optional<std::string> text = LoadText(texts, id, c_textChars);
        if (!text || text->empty()) return E_UNEXPECTED;
        *out = platform::com::AllocBstr(*text);
        if (!*out) return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace OrviaData
