/*
 * Reads a version stamp out of an ELF file's notes without loading the file as a program.
 * ReadVersionStamp opens the file and hands it to a StampReader, which picks the field layout for
 * the ELF class, collects note areas from the section headers or, if these yield none, the program
 * headers, and scans them until a stamp turns up. Offsets and sizes found in the file are checked
 * against its size before the bytes they point to are read. The first failure ends the search and
 * is kept as a code with a text.
 */
#include "platform/sys/VersionStamp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sys {

namespace {

// ELF numbers notes differently in its two tables: 7 as a section type, 4 as a segment type.
constexpr std::uint32_t kShtNote = 7;
constexpr std::uint32_t kPtNote = 4;

// The file opened for reading, with every read checked against its size.
class BoundedFile {
public:
    explicit BoundedFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~BoundedFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // Call it right after construction, before anything else can change errno: a failed open is
    // reported only here. Until it succeeds the size is 0, and Read refuses every non-empty range.
    DWORD Open()
    {
        if (fd_ < 0) return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return Win32ErrorFromErrno(errno);
        if (!S_ISREG(st.st_mode)) return ERROR_BAD_EXE_FORMAT;
        size_ = static_cast<std::uint64_t>(st.st_size);
        return ERROR_SUCCESS;
    }
    std::uint64_t Size() const { return size_; }
    // Whether [offset, offset + length) lies inside the file.
    bool Holds(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    bool Read(std::uint64_t offset, void* out, std::size_t length) const
    {
        if (!Holds(offset, length)) return false;
        auto* to = static_cast<char*>(out);
        while (length > 0) {
            // pread may deliver fewer bytes than asked for, so the loop goes on from where it
            // stopped; a signal's interruption is simply retried.
            ssize_t n = ::pread(fd_, to, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false; // shrunk under us or unreadable
            to += n;
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// Little-endian fields of a byte buffer; callers check the buffer's size first.
std::uint64_t Field(const unsigned char* p, std::size_t size)
{
    // Starts at the last, most significant byte: 34 12 gives 0x12, then 0x1234. Size may be at
    // most 8.
    std::uint64_t v = 0;
    for (std::size_t i = size; i-- > 0;) v = v << 8 | p[i];
    return v;
}

// Where the ELF class puts the fields this reader needs.
struct ElfLayout {
    // Sizes and offsets in bytes; the ph and sh offsets in the second line count from the start of
    // the file header, those in the last two from the start of a table entry. The initializers
    // below follow this order.
    std::size_t headerSize, addrSize;
    std::size_t phoff, phentsize, phnum, shoff, shentsize, shnum;
    std::size_t phType, phOffset, phFilesz, phAlign, phMinSize;
    std::size_t shType, shOffset, shSize, shAlign, shMinSize;
};
constexpr ElfLayout kElf32{52, 4,    0x1C, 0x2A, 0x2C, 0x20, 0x2E, 0x30, 0,
                           4,  0x10, 0x1C, 0x20, 4,    0x10, 0x14, 0x20, 0x28};
constexpr ElfLayout kElf64{64, 8,    0x20, 0x36, 0x38, 0x28, 0x3A, 0x3C, 0,
                           8,  0x20, 0x30, 0x38, 4,    0x18, 0x20, 0x30, 0x40};

// A byte range of the file that Area has found to lie inside it, with the padding its notes use, 4
// or 8.
struct NoteArea {
    std::uint64_t offset, size, align;
};

struct Failure {
    DWORD code;
    std::string why;
};

// Holds a reference to the file, which must outlive it. Read sets elf_ before any table is
// touched, and the other methods rely on that.
class StampReader {
public:
    explicit StampReader(const BoundedFile& file) : file_(file) {}

    // The stamp, or nullopt with failure() telling why.
    std::optional<VersionStamp> Read()
    {
        unsigned char ident[16];
        if (!file_.Read(0, ident, sizeof ident) || std::memcmp(ident,
                                                               "\x7f"
                                                               "ELF",
                                                               4) != 0)
            return Fail(ERROR_BAD_EXE_FORMAT, "no ELF file");
        if (ident[5] != 1) return Fail(ERROR_BAD_EXE_FORMAT, "not a little-endian ELF file");
        if (ident[4] == 1)
            elf_ = &kElf32;
        else if (ident[4] == 2)
            elf_ = &kElf64;
        else
            return Fail(ERROR_BAD_EXE_FORMAT, "unknown ELF class");
        // Room for the larger, 64-bit header; a 32-bit one fills only 52 bytes.
        unsigned char header[64];
        if (!file_.Read(0, header, elf_->headerSize)) return Fail(ERROR_BAD_EXE_FORMAT, "ELF header cut short");

        std::vector<NoteArea> areas;
        // Section headers name each note section; a file stripped of them
        // still has its note segments.
        if (!SectionNotes(header, areas)) return std::nullopt;
        // Segments usually cover the same notes as the sections, so they are consulted only when
        // no note section was listed.
        if (areas.empty() && !SegmentNotes(header, areas)) return std::nullopt;
        for (const NoteArea& area : areas) {
            std::optional<VersionStamp> stamp;
            if (!ScanNotes(area, stamp)) return std::nullopt;
            // The first stamp wins; later areas are not looked at, so damage there goes unnoticed.
            if (stamp) return stamp;
        }
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, "no version stamp");
    }

    const Failure& failure() const { return failure_; }

private:
    // Returns nullopt so that Read can record the failure and leave in one statement; Bad does the
    // same for the methods that return bool.
    std::nullopt_t Fail(DWORD code, std::string why)
    {
        failure_ = {code, std::move(why)};
        return std::nullopt;
    }
    bool Bad(DWORD code, std::string why)
    {
        Fail(code, std::move(why));
        return false;
    }

    // Reads a table of `count` entries of `entsize` bytes at `offset`, calling
    // `each` with every entry; false when the table leaves the file.
    template <class Each>
    bool Table(std::uint64_t offset, std::uint64_t entsize, std::uint64_t count, std::size_t minSize, const char* what,
               Each each)
    {
        if (count == 0) return true;
        // The order matters: the minimum size rules out an entry size of 0 before the division,
        // and the division keeps the product from overflowing. In a file of 1000 bytes, 64-byte
        // entries can number at most 15.
        if (entsize < minSize || count > file_.Size() / entsize || !file_.Holds(offset, entsize * count))
            return Bad(ERROR_BAD_EXE_FORMAT, std::string(what) + " table lies outside the file");
        // One buffer serves all entries, so `each` must not keep the pointer it gets. Entries
        // larger than the minimum are allowed, and their extra bytes ignored.
        std::vector<unsigned char> entry(static_cast<std::size_t>(entsize));
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!file_.Read(offset + i * entsize, entry.data(), entry.size()))
                return Bad(ERROR_BAD_EXE_FORMAT, std::string(what) + " table cannot be read");
            if (!each(entry.data())) return false;
        }
        return true;
    }

    bool Area(std::uint64_t offset, std::uint64_t size, std::uint64_t align, std::vector<NoteArea>& areas)
    {
        if (!file_.Holds(offset, size)) return Bad(ERROR_BAD_EXE_FORMAT, "a note lies outside the file");
        // Everything but 8, including 0 and 1, counts as 4-byte padding.
        areas.push_back({offset, size, align == 8 ? 8u : 4u});
        return true;
    }

    bool SectionNotes(const unsigned char* h, std::vector<NoteArea>& areas)
    {
        const ElfLayout& e = *elf_;
        const std::uint64_t shoff = Field(h + e.shoff, e.addrSize);
        const std::uint64_t entsize = Field(h + e.shentsize, 2);
        std::uint64_t count = Field(h + e.shnum, 2);
        // No section table is no error: the areas stay empty, and Read turns to the segments.
        if (shoff == 0) return true;
        if (count == 0) {
            // Extended numbering: the count is the first section's size.
            std::vector<unsigned char> first(static_cast<std::size_t>(entsize));
            // The size check comes first because the count is then taken from inside this entry.
            if (entsize < e.shMinSize || !file_.Read(shoff, first.data(), first.size()))
                return Bad(ERROR_BAD_EXE_FORMAT, "section table lies outside the file");
            count = Field(first.data() + e.shSize, e.addrSize);
        }
        return Table(shoff, entsize, count, e.shMinSize, "section", [&](const unsigned char* s) {
            if (Field(s + e.shType, 4) != kShtNote) return true;
            return Area(Field(s + e.shOffset, e.addrSize), Field(s + e.shSize, e.addrSize),
                        Field(s + e.shAlign, e.addrSize), areas);
        });
    }

    bool SegmentNotes(const unsigned char* h, std::vector<NoteArea>& areas)
    {
        const ElfLayout& e = *elf_;
        return Table(Field(h + e.phoff, e.addrSize), Field(h + e.phentsize, 2), Field(h + e.phnum, 2), e.phMinSize,
                     "program header", [&](const unsigned char* p) {
                         if (Field(p + e.phType, 4) != kPtNote) return true;
                         return Area(Field(p + e.phOffset, e.addrSize), Field(p + e.phFilesz, e.addrSize),
                                     Field(p + e.phAlign, e.addrSize), areas);
                     });
    }

    // Integer division drops the remainder: with align 4, 13 becomes 16 and 12 stays 12.
    static std::uint64_t AlignUp(std::uint64_t v, std::uint64_t align) { return (v + align - 1) / align * align; }

    // Walks the notes of one area; a stamp found goes to `stamp`.
    bool ScanNotes(const NoteArea& area, std::optional<VersionStamp>& stamp)
    {
        // Area has already held the size against the file's, so a forged size cannot ask for more
        // memory than the file is long.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(area.size));
        if (!file_.Read(area.offset, bytes.data(), bytes.size()))
            return Bad(ERROR_BAD_EXE_FORMAT, "a note cannot be read");
        std::uint64_t at = 0;
        while (bytes.size() - at >= 12) {
            const unsigned char* n = bytes.data() + at;
            const std::uint64_t nameSize = Field(n, 4), descSize = Field(n + 4, 4), type = Field(n + 8, 4);
            // Twelve bytes of sizes and type precede the name. Padding counts from the start of
            // the area, not of the file: at 0 with align 4, a 5-byte name ends at 17 and its
            // descriptor starts at 20; with 20 bytes of descriptor the next note starts at 40.
            const std::uint64_t descAt = AlignUp(at + 12 + nameSize, area.align);
            const std::uint64_t next = AlignUp(descAt + descSize, area.align);
            // This also covers the name, which ends at or before descAt, so the comparison below
            // stays inside the buffer.
            if (descAt + descSize > bytes.size()) return Bad(ERROR_BAD_EXE_FORMAT, "a note runs past its section");
            if (type == c_versionNoteType && nameSize == sizeof c_versionNoteOwner &&
                std::memcmp(n + 12, c_versionNoteOwner, sizeof c_versionNoteOwner) == 0)
                return Decode(bytes.data() + descAt, descSize, stamp);
            at = next;
        }
        return true;
    }

    // The descriptor holds four 4-byte version words, a 4-byte count and 4 bytes per translation,
    // so two translations make 28 bytes.
    bool Decode(const unsigned char* d, std::uint64_t size, std::optional<VersionStamp>& stamp)
    {
        if (size < 20) return Bad(ERROR_INVALID_DATA, "version stamp too short");
        const std::uint64_t count = Field(d + 16, 4);
        // Exact equality also bounds the loop below: a count larger than the data can hold never
        // reaches it.
        if (size != 20 + 4 * count) return Bad(ERROR_INVALID_DATA, "version stamp size does not match its languages");
        VersionStamp s;
        s.fileVersionMS = static_cast<std::uint32_t>(Field(d, 4));
        s.fileVersionLS = static_cast<std::uint32_t>(Field(d + 4, 4));
        s.productVersionMS = static_cast<std::uint32_t>(Field(d + 8, 4));
        s.productVersionLS = static_cast<std::uint32_t>(Field(d + 12, 4));
        for (std::uint64_t i = 0; i < count; ++i)
            s.translations.push_back({static_cast<std::uint16_t>(Field(d + 20 + 4 * i, 2)),
                                      static_cast<std::uint16_t>(Field(d + 22 + 4 * i, 2))});
        // Set only once everything is decoded; ScanNotes returning true with no stamp means that
        // the area had none.
        stamp = std::move(s);
        return true;
    }

    const BoundedFile& file_;
    const ElfLayout* elf_ = nullptr;
    Failure failure_{ERROR_SUCCESS, {}};
};

} // namespace

// Returns ERROR_SUCCESS or the reason's code. On failure `stamp` keeps its old value; `why` may be
// null, and is emptied on success.
DWORD ReadVersionStamp(const std::string& path, VersionStamp& stamp, std::string* why)
{
    BoundedFile file(path);
    if (DWORD err = file.Open()) {
        if (why) *why = path + ": " + Win32ErrorText(err);
        return err;
    }
    StampReader reader(file);
    std::optional<VersionStamp> found = reader.Read();
    if (!found) {
        if (why) *why = path + ": " + reader.failure().why;
        return reader.failure().code;
    }
    stamp = std::move(*found);
    if (why) why->clear();
    return ERROR_SUCCESS;
}

std::string FormatVersion(std::uint32_t ms, std::uint32_t ls)
{
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
           std::to_string(ls & 0xFFFF);
}

} // namespace platform::sys
