/*
 * Gives each of 16 scheme fonts its face, character set and point size, parsed from a
 * tab-separated description. Get asks the string source on first use and keeps the parsed entry
 * for later calls.
 */
#include "VelUtilities/CSchemeFontCache.h"

#include "VelUtilities/CEnumText.h"

#include <charconv>
#include <vector>

namespace {

// String ids of the descriptions, by font.
constexpr std::uint32_t kStringIds[16] = {341, 346, 347, 345, 342, 348, 343, 344,
                                          349, 351, 350, 352, 353, 354, 355, 356};
// The description buffer holds 36 characters, the terminator included.
constexpr int kMaxDescriptionChars = 35;

} // namespace

CSchemeFontCache::CSchemeFontCache(StringSource source) : source_(std::move(source)) {}

std::uint32_t CSchemeFontCache::StringId(int font) { return font >= 0 && font < 16 ? kStringIds[font] : 0; }

CSchemeFontCache::Entry CSchemeFontCache::Parse(const std::string& description)
{
    // The cut comes before the split, so an overlong face name can shorten or push out the fields
    // behind it.
    const std::string text = CutToChars(description, kMaxDescriptionChars);
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t tab = text.find('\t', pos);
        const std::size_t end = tab == std::string::npos ? text.size() : tab;
        fields.push_back(text.substr(pos, end - pos));
        // A run of tabs counts as one separator: "Arial", two tabs and "0" give two fields. A tab
        // at the very start still gives an empty face.
        pos = text.find_first_not_of('\t', end);
        if (pos == std::string::npos) break;
    }
    Entry entry;
    if (!fields.empty()) entry.face = fields[0];
    if (fields.size() > 1) {
        int charSet = 0;
        // Text that is not a number leaves the 0 set above, so a bad field does not spoil the
        // entry.
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), charSet);
        entry.charSet = static_cast<std::uint8_t>(charSet);
    }
    if (fields.size() > 2) {
        double points = 0.0;
        std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), points);
        entry.points = points;
    }
    return entry;
}

const CSchemeFontCache::Entry& CSchemeFontCache::Get(int font)
{
    static const Entry kEmpty;
    if (font < 0 || font >= 16) return kEmpty;
    Entry& entry = entries_[font];
    // An empty face marks an entry as not loaded. A font whose text was missing or had no face is
    // therefore looked up again on the next call.
    if (entry.face.empty() && source_) {
        if (const auto text = source_(kStringIds[font]); text && !text->empty()) entry = Parse(*text);
    }
    return entry;
}
