#include "platform/db/src/GuardedFiles.h"

#include <atomic>
#include <mutex>

#include "platform/db/LayeredFile.h"

namespace platform::db::detail {

namespace {

// The file control by which a handle's guard reaches its main database file
// through whatever layers lie above this one.
constexpr int kGuardControl = 0x42454143; // "BEAC"

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs guarded{};
sqlite3_io_methods methods{};

// A main database file, followed in memory by the layer below's file.
struct File {
    sqlite3_file base;
    std::atomic<FileGuard*> guard;
};

using Layer = LayeredFile<File>;

// The shared lock begins every transaction, before its first read and its
// look for a hot journal.
int Lock(sqlite3_file* f, int level)
{
    FileGuard* guard = Layer::Of(f)->guard.load();
    if (level == SQLITE_LOCK_SHARED && guard && !guard->mayTouch()) return GuardedFiles::kRefused;
    return Layer::Lock(f, level);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    if (op != kGuardControl) return Layer::FileControl(f, op, arg);
    Layer::Of(f)->guard = static_cast<FileGuard*>(arg);
    return SQLITE_OK;
}

int Open(sqlite3_vfs*, const char* path, sqlite3_file* f, int flags, int* outFlags)
{
    // Journals and other files are the layer below's own.
    if (!(flags & SQLITE_OPEN_MAIN_DB)) return underlying->xOpen(underlying, path, f, flags, outFlags);
    File* file = Layer::Of(f);
    new (&file->guard) std::atomic<FileGuard*>(nullptr);
    const int rc = underlying->xOpen(underlying, path, Layer::Below(f), flags, outFlags);
    // The engine closes a file whose methods are set, even after a failed open.
    file->base.pMethods = Layer::Below(f)->pMethods ? &methods : nullptr;
    return rc;
}

} // namespace

void GuardedFiles::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        underlying = sqlite3_vfs_find(nullptr);
        methods = Layer::Methods();
        methods.xLock = Lock;
        methods.xFileControl = FileControl;
        // Everything else (names, time, randomness, libraries) as the layer below does it.
        guarded = *underlying;
        guarded.pNext = nullptr;
        guarded.zName = "beacon-guarded-files";
        guarded.szOsFile = static_cast<int>(sizeof(File)) + underlying->szOsFile;
        guarded.xOpen = Open;
        sqlite3_vfs_register(&guarded, 1);
    });
}

void GuardedFiles::guard(sqlite3* db, FileGuard* guard)
{
    sqlite3_file_control(db, "main", kGuardControl, guard);
}

} // namespace platform::db::detail
