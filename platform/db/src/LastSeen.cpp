#include "platform/db/src/LastSeen.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace platform::db::detail {

namespace {

struct View {
    unsigned char header[LastSeen::kHeaderSize] = {};
    std::bitset<LastSeen::kHeaderSize> known;
    sqlite3_int64 size = -1; // not measured yet
    bool whole() const { return known.all() && size >= 0; }
    bool is(const unsigned char* other, sqlite3_int64 otherSize) const
    {
        return whole() && size == otherSize && std::memcmp(header, other, LastSeen::kHeaderSize) == 0;
    }
};

struct Seen {
    View now;
    View before; // before the first write of a transaction not ended yet
    bool writing = false;
    int handles = 0;
    bool proven = false; // a handle opened anew proved it continues a file seen before
};

using Key = std::tuple<std::string, dev_t, ino_t>;
Key keyOf(const std::string& path, LastSeen::Identity file) { return {path, file.device, file.inode}; }

std::mutex seenMutex;
std::map<Key, Seen>& seen()
{
    static auto* map = new std::map<Key, Seen>;
    return *map;
}

// The file's entry while a handle is open on it, else null; under seenMutex.
Seen* entry(const std::string& path, LastSeen::Identity file)
{
    const auto it = seen().find(keyOf(path, file));
    return it == seen().end() ? nullptr : &it->second;
}

// A write or cut begins a transaction's changes unless one is under way.
void writes(Seen& s)
{
    if (s.writing) return;
    s.before = s.now;
    s.writing = true;
}

// Whether a file whose header and size are `header` and `size` continues
// what `last` saw: as it saw it last, or before the first write of a
// transaction not ended (its journal put back since).
bool continues(const Seen& last, const unsigned char* header, sqlite3_int64 size)
{
    return last.now.is(header, size) || (last.writing && last.before.is(header, size));
}

// `target`, a file that continues `last` with that header and size, is
// proven the same database from then on.
void prove(Seen& target, const Seen& last, const unsigned char* header, sqlite3_int64 size)
{
    const bool writing = last.writing && last.now.is(header, size);
    if (writing) target.before = last.before;
    target.writing = writing;
    std::memcpy(target.now.header, header, LastSeen::kHeaderSize);
    target.now.known.set();
    target.now.size = size;
    target.proven = true;
}

void leave(const std::string& path, LastSeen::Identity file)
{
    const auto it = seen().find(keyOf(path, file));
    if (it != seen().end() && --it->second.handles <= 0) seen().erase(it);
}

// The part of the header that `amount` bytes at `offset` cover, taken from `buffer`.
void overlay(View& s, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (offset >= LastSeen::kHeaderSize || amount <= 0) return;
    const auto from = static_cast<int>(offset);
    const int to = std::min<sqlite3_int64>(offset + amount, LastSeen::kHeaderSize);
    std::memcpy(s.header + from, buffer, static_cast<std::size_t>(to - from));
    for (int i = from; i < to; ++i) s.known.set(static_cast<std::size_t>(i));
}

} // namespace

void LastSeen::opened(const std::string& path, Identity file)
{
    std::lock_guard lock(seenMutex);
    ++seen()[keyOf(path, file)].handles;
}

void LastSeen::closed(const std::string& path, Identity file)
{
    std::lock_guard lock(seenMutex);
    leave(path, file);
}

void LastSeen::read(const std::string& path, Identity file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (offset >= kHeaderSize) return;
    std::lock_guard lock(seenMutex);
    if (Seen* s = entry(path, file)) overlay(s->now, buffer, amount, offset);
}

void LastSeen::wrote(const std::string& path, Identity file, const void* buffer, int amount, sqlite3_int64 offset)
{
    std::lock_guard lock(seenMutex);
    Seen* s = entry(path, file);
    if (!s) return;
    writes(*s);
    overlay(s->now, buffer, amount, offset);
    if (s->now.size >= 0) s->now.size = std::max(s->now.size, offset + amount);
}

void LastSeen::cut(const std::string& path, Identity file, sqlite3_int64 size)
{
    std::lock_guard lock(seenMutex);
    Seen* s = entry(path, file);
    if (!s) return;
    writes(*s);
    s->now.size = size;
}

void LastSeen::measured(const std::string& path, Identity file, sqlite3_int64 size)
{
    std::lock_guard lock(seenMutex);
    if (Seen* s = entry(path, file)) s->now.size = size;
}

void LastSeen::ended(const std::string& path)
{
    std::lock_guard lock(seenMutex);
    for (auto it = seen().lower_bound({path, 0, 0}); it != seen().end() && std::get<0>(it->first) == path; ++it)
        it->second.writing = false;
}

bool LastSeen::movedOnto(const std::string& path, Identity was, Identity now, const unsigned char* header,
                         sqlite3_int64 size)
{
    std::lock_guard lock(seenMutex);
    Seen* onto = entry(path, now);
    const Seen* last = onto && onto->proven ? onto : entry(path, was);
    if (!last || !continues(*last, header, size)) return false;
    prove(seen()[keyOf(path, now)], *last, header, size);
    ++entry(path, now)->handles;
    leave(path, was);
    return true;
}

bool LastSeen::continuesOnOpen(const std::string& path, Identity file, const unsigned char* header,
                               sqlite3_int64 size)
{
    std::lock_guard lock(seenMutex);
    Seen* own = entry(path, file);
    if (!own || own->proven) return true;
    const Seen* continued = nullptr;
    bool others = false;
    for (auto it = seen().lower_bound({path, 0, 0}); it != seen().end() && std::get<0>(it->first) == path; ++it) {
        if (&it->second == own) continue;
        others = true;
        if (!continued && continues(it->second, header, size)) continued = &it->second;
    }
    if (!others) return true;
    if (!continued) return false;
    prove(*own, *continued, header, size);
    return true;
}

} // namespace platform::db::detail
