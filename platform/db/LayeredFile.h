/*
 * Forwards each I/O call SQLite makes on a layer's file to the file stored right behind it, and
 * hands the result code back unchanged. The layer starts from the table Methods() returns and puts
 * its own functions in place of some entries; such a function can still call the forwarder here to
 * reach the file below. Nothing is kept here: the way down is worked out from the file's address
 * on each call.
 */
#pragma once
// A file layer put over the database engine's own (a VFS shim): each file of
// the layer is a struct `File` of its own, whose first member is the
// engine's sqlite3_file, followed in memory by the file of the layer below.
// Methods() passes every call down; a layer replaces the methods it watches.
#include <sqlite3.h>

namespace platform::db {

// A template because the distance to the file below is sizeof(File), so each layer needs its own
// set of functions.
template <class File>
struct LayeredFile {
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    // Adding 1 steps over one whole File: with a File of 24 bytes, the file below starts at byte
    // 24. The layer must therefore ask the engine for sizeof(File) plus the size the VFS below
    // needs.
    static sqlite3_file* Below(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(Of(f) + 1); }

    // Closes only the file below; members of File that own something need a Close of the layer's
    // own.
    static int Close(sqlite3_file* f) { return Below(f)->pMethods->xClose(Below(f)); }
    static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
    {
        return Below(f)->pMethods->xRead(Below(f), buffer, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
    {
        return Below(f)->pMethods->xWrite(Below(f), buffer, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Below(f)->pMethods->xTruncate(Below(f), size); }
    static int Sync(sqlite3_file* f, int flags) { return Below(f)->pMethods->xSync(Below(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Below(f)->pMethods->xFileSize(Below(f), size); }
    static int Lock(sqlite3_file* f, int level) { return Below(f)->pMethods->xLock(Below(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Below(f)->pMethods->xUnlock(Below(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out)
    {
        return Below(f)->pMethods->xCheckReservedLock(Below(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg)
    {
        return Below(f)->pMethods->xFileControl(Below(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Below(f)->pMethods->xSectorSize(Below(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return Below(f)->pMethods->xDeviceCharacteristics(Below(f)); }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
    {
        return Below(f)->pMethods->xShmMap(Below(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        return Below(f)->pMethods->xShmLock(Below(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Below(f)->pMethods->xShmBarrier(Below(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Below(f)->pMethods->xShmUnmap(Below(f), deleteFlag); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
    {
        return Below(f)->pMethods->xFetch(Below(f), offset, amount, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
    {
        return Below(f)->pMethods->xUnfetch(Below(f), offset, page);
    }

    // Returned by value, so a layer can change its copy; the engine's files hold only a pointer to
    // the table, so that copy must outlive them.
    static sqlite3_io_methods Methods()
    {
        // Version 3 offers the engine the shared-memory and fetch calls, so the file below must
        // have them too. The entries go by position: Lock and Unlock have the same signature, and
        // swapping them would still compile.
        return sqlite3_io_methods{3,        Close,      Read,       Write,      Truncate,          Sync,
                                  FileSize, Lock,       Unlock,     CheckReservedLock,             FileControl,
                                  SectorSize, DeviceCharacteristics, ShmMap,  ShmLock,           ShmBarrier,
                                  ShmUnmap, Fetch,      Unfetch};
    }
};

} // namespace platform::db
