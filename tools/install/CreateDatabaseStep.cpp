// Creates the database and its lock file where the registry's Database
// values point, when they do not exist yet, and brings an existing database
// up to the program's schema. Existing files are never replaced.
#include "InstallStep.h"

#include <filesystem>

#include "data/common/DatabaseSchema.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"

namespace {

constexpr const char* kDatabaseKey = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Database";

// The engine's journal of a lock file whose making was cut (a power cut, a
// killed installer) stays beside it: the engine rolls it back and removes it
// at the first read. Held by a program that runs, the lock file and its
// journal are that program's and are left alone.
void SettleLockJournal(InstallContext& context, const std::string& lockPath)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(lockPath + "-journal", ec))) return;
    try {
        auto lock = platform::db::Connection::create();
        lock->setMode(platform::db::ConnectMode::ShareExclusive);
        lock->open(lockPath);
        lock->execute("SELECT count(*) FROM sqlite_master");
    } catch (const platform::db::DbError& e) {
        context.Note("the journal beside " + lockPath + " is left for the engine: " + e.what());
    }
}

bool CreateDatabase(InstallContext& context)
{
    std::string databasePath, lockPath;
    for (auto [name, value] : {std::pair{"Path", &databasePath}, std::pair{"Lock", &lockPath}}) {
        if (LONG err = platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kDatabaseKey, name, *value))
            return context.Fail(std::string("cannot read the database's ") + name + ": " +
                                platform::sys::Win32ErrorText(err));
    }
    try {
        for (const std::string& path : {databasePath, lockPath}) {
            const std::string folder = platform::sys::DirectoryOf(path);
            if (DWORD err = folder.empty() ? 0 : platform::sys::CreateDirectories(folder))
                return context.Fail("cannot create " + folder + ": " + platform::sys::Win32ErrorText(err));
        }
        // Any database file serves as the lock file; an empty one is enough.
        if (!std::filesystem::exists(lockPath))
            platform::db::createDatabase(lockPath);
        else
            SettleLockJournal(context, lockPath);
        if (!std::filesystem::exists(databasePath)) {
            DatabaseSchema::createDatabase(databasePath);
            context.Note("created " + databasePath);
        } else {
            auto connection = platform::db::Connection::create();
            connection->open(databasePath);
            DatabaseSchema::upgrade(*connection);
        }
        return true;
    } catch (const platform::db::DbError& e) {
        return context.Fail("database " + databasePath + ": " + e.what());
    }
}

} // namespace

BEACON_INSTALL_STEP(300, "database", CreateDatabase)
