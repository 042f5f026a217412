/*
 * Decides whether a PDF file is whole by walking it backwards from its end. Check finds the end
 * marker, then the last "startxref", then the table that it points to, and compares each used
 * entry of the table with the object at its offset. Scanner does the reading; it moves only over
 * what it has accepted, and each offset is bounded before it becomes a scanner position.
 */
#include "PdfFileCheck.h"

#include <QFile>

#include <cctype>
#include <cstdint>
#include <string_view>

namespace platform::print::detail {
namespace {

// A reader over the file's bytes that fails softly at the end.
class Scanner {
public:
    Scanner(std::string_view text, std::size_t at) : text_(text), at_(at) {}

    std::size_t At() const { return at_; }
    void SkipSpace()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // A word that does not match leaves the position alone, so the caller can try to read
    // something else there.
    bool Take(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    // An unsigned decimal number of at most 18 digits.
    bool Number(std::uint64_t& value)
    {
        // Eighteen digits stay below 10^18, which a 64-bit value holds, so no input can overflow
        // it.
        const std::size_t begin = at_;
        value = 0;
        while (at_ < text_.size() && at_ - begin < 18 && std::isdigit(static_cast<unsigned char>(text_[at_])))
            value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
        return at_ > begin;
    }
    bool Char(char& c)
    {
        if (at_ >= text_.size()) return false;
        c = text_[at_++];
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_;
};

// Whether object `number` of generation `generation` begins at `offset`.
bool ObjectAt(std::string_view pdf, std::uint64_t offset, std::uint64_t number, std::uint64_t generation)
{
    Scanner s(pdf, static_cast<std::size_t>(offset));
    std::uint64_t n = 0, g = 0;
    // The number is read whole, so object 1 is not mistaken for "12 0 obj".
    if (!s.Number(n) || n != number) return false;
    s.SkipSpace();
    if (!s.Number(g) || g != generation) return false;
    s.SkipSpace();
    return s.Take("obj");
}

bool Check(std::string_view pdf, std::string& why)
{
    if (!pdf.starts_with("%PDF-")) {
        why = "it does not begin as a PDF file";
        return false;
    }
    // White space after the end marker is allowed, such as a final line break.
    std::size_t end = pdf.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(pdf[end - 1]))) --end;
    if (!pdf.substr(0, end).ends_with("%%EOF")) {
        why = "it ends before its end marker";
        return false;
    }
    // Searched from the end, so the last one counts; 9 is the length of "startxref".
    const std::size_t startxref = pdf.rfind("startxref", end);
    Scanner tail(pdf, startxref == std::string_view::npos ? end : startxref + 9);
    std::uint64_t xref = 0;
    tail.SkipSpace();
    // The table has to lie before the keyword that names it. This also rejects an offset past the
    // end of the file before a scanner is placed there.
    if (startxref == std::string_view::npos || !tail.Number(xref) || xref >= startxref) {
        why = "its trailer names no cross-reference table";
        return false;
    }
    Scanner table(pdf, static_cast<std::size_t>(xref));
    if (!table.Take("xref")) {
        why = "its cross-reference table is not where the trailer says";
        return false;
    }
    // Subsections "first count" of 20-byte entries "offset generation n|f", up to the trailer.
    for (table.SkipSpace(); !table.Take("trailer"); table.SkipSpace()) {
        // "0 3" announces entries for objects 0, 1 and 2. At the end of the text no number can be
        // read, so a table without a trailer ends the loop here.
        std::uint64_t first = 0, count = 0;
        if (!table.Number(first) || (table.SkipSpace(), !table.Number(count))) {
            why = "its cross-reference table is broken";
            return false;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t offset = 0, generation = 0;
            char kind = 0;
            table.SkipSpace();
            const bool read = table.Number(offset) && (table.SkipSpace(), table.Number(generation)) &&
                              (table.SkipSpace(), table.Char(kind)) && (kind == 'n' || kind == 'f');
            // The count comes from the file itself; passing the keyword ends the loop however
            // large the count is.
            if (!read || table.At() > startxref) {
                why = "its cross-reference table is broken";
                return false;
            }
            // An object number reserved but never written stands at offset 0.
            if (kind == 'n' && offset != 0 && (offset >= xref || !ObjectAt(pdf, offset, first + i, generation))) {
                // With first 4 and i 2, a used entry must lead to "6 <generation> obj" at its
                // offset. Objects are expected before the table, and an offset at or past it is
                // refused without being read.
                why = "object " + std::to_string(first + i) + " is not where its table says: a part is missing";
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool IsCompletePdf(const QString& path, std::string& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = "it could not be read back";
        return false;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        why = "it is empty";
        return false;
    }
    const uchar* bytes = file.map(0, size);
    if (!bytes) {
        why = "it could not be read back";
        return false;
    }
    // The view points into the mapped bytes, so the mapping has to last until Check returns; the
    // reason in `why` is a string of its own.
    const bool whole =
        Check(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)), why);
    file.unmap(const_cast<uchar*>(bytes));
    return whole;
}

} // namespace platform::print::detail
