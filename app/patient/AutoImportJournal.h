#pragma once
// The automatic import's record as bytes on disk: a journal of texts, one a
// line after a head line, read by what was appended since the last read,
// appended to by whole lines, and written anew whole (AutoImportLedger.h
// gives the texts and when each is done).
//
// Generation: the head names the journal's generation, 32 hex digits drawn
// at random each time the journal is written anew. A reader reads only what
// was appended since its last read when the journal is the file it read
// (device and inode) and its head names the generation it read: a journal
// written anew may be given the inode of one removed before, and a larger
// size. Anything else is read whole. A journal of the older form, whose head
// names no generation, is read whole each time, and written anew (with one)
// at its next write.
//
// Whole lines: a line counts only when its end was written. A last line
// without end is an append that did not end (a full disk, a writer killed
// midway): it is not read, and the next append, made under the record's
// lock like every write, cuts it away first, so that no later line ends it.
#include <cstdint>
#include <string>
#include <vector>

class AutoImportJournal {
public:
    // The head's first words (alone in the older form).
    static constexpr const char* kHead = "Beacon automatic import record 1";

    struct Found {
        bool missing = false; // there is no journal
        bool whole = false;   // read from its start: what was read before is void
        std::vector<std::string> texts; // the whole lines read, the head aside
    };
    // Reads the journal at `path`: what was appended since, or all of it.
    // ERROR_SUCCESS, or why it cannot be read (a link or no file,
    // emptied, ...), when nothing of it is known afterwards.
    long Read(const std::string& path, Found& found);
    // Appends `texts` to the journal as read last, first cutting away a line
    // left without end; flushed to disk unless `flushLater`.
    long Append(const std::string& path, const std::vector<std::string>& texts, bool flushLater);
    // Writes the journal anew whole, under a new generation.
    long WriteAnew(const std::string& path, const std::vector<std::string>& texts);
    // The next read reads the journal whole.
    void Forget() { read_ = {}; }
    // Read before, in a form that takes appends.
    bool Appendable() const { return read_.open && !read_.head.empty(); }
    // The lines the journal holds, its head with them.
    std::size_t Lines() const { return read_.lines; }
    // Removes the temporary files that writers of `targets` (files beside the
    // journal written anew only under the record's lock, the journal among
    // them) left when they ended midway. Called under that lock, which no
    // writer between its temporary file and the rename lets go.
    static void RemoveLeftovers(const std::vector<std::string>& targets);

private:
    struct State {
        unsigned long device = 0, inode = 0;
        std::uint64_t size = 0; // read up to here: the end of the last whole line
        std::size_t lines = 0;
        std::string head;       // naming a generation; "" for the older form
        bool open = false;      // read at all
    } read_;

    long ReadOpen(int fd, const State& before, Found& found);
};
