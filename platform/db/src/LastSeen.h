#pragma once
// What this process last saw of each main database file it has open: the
// file's header (its first 100 bytes: change counter, page count, schema
// cookie and the rest) and its size, as its handles read, wrote, cut and
// measured them, kept by the file's name and the file that name gave
// (device and inode). A handle whose share's client dropped it, opened anew
// where the name now gives another file (the share mounted anew: new
// numbers), goes on only where that file proves to be the database the
// process held by what it holds: its header and size as the process last
// saw them, or, while a transaction that wrote it has not ended (its
// journal not removed), as they were before its first write (the journal
// put back by another program since). Each commit changes the header, so
// a copy from another time, a restore or another workstation's database is
// not taken. Thread-safe.
#include <sqlite3.h>
#include <sys/types.h>

#include <string>

namespace platform::db::detail {

class LastSeen {
public:
    static constexpr int kHeaderSize = 100;
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // A handle on `path`, which gave `file`, opened or closed.
    static void opened(const std::string& path, Identity file);
    static void closed(const std::string& path, Identity file);
    // What a call on such a handle that succeeded showed of the file.
    static void read(const std::string& path, Identity file, const void* buffer, int amount, sqlite3_int64 offset);
    static void wrote(const std::string& path, Identity file, const void* buffer, int amount, sqlite3_int64 offset);
    static void cut(const std::string& path, Identity file, sqlite3_int64 size);
    static void measured(const std::string& path, Identity file, sqlite3_int64 size);
    // The journal of the main file `path` was removed: the transaction
    // that wrote it ended (committed or rolled back).
    static void ended(const std::string& path);

    // A handle on `was`, opened anew by `path` on the file `now` (another),
    // whose header and size are `header` and `size`: whether that file
    // continues what the process last saw, of `now` where a handle already
    // proved it so, else of `was`. Where it does the handle counts as on
    // `now` from then on.
    static bool movedOnto(const std::string& path, Identity was, Identity now, const unsigned char* header,
                          sqlite3_int64 size);
    // A handle opened by `path` on `file`, whose header and size are
    // `header` and `size`, before its first transaction: whether it is on
    // the database the process has open by that name. Yes where no other
    // file of that name is open here, or `file` was proven so; else where
    // it continues what the process last saw of one of them (as movedOnto),
    // which proves `file` so.
    static bool continuesOnOpen(const std::string& path, Identity file, const unsigned char* header,
                                sqlite3_int64 size);
};

} // namespace platform::db::detail
