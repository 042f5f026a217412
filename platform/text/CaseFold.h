#pragma once
// Comparison of names without regard to case by Unicode's full case folding
// ("SCHLÜSSEL" = "schlüssel", "STRASSE" = "straße"), and optionally without
// regard to width (compatibility forms: "ＡＢＣ" = "ABC", "ｶﾀｶﾅ" = "カタカナ").
// The order is that of the folded texts' code points: stable and independent
// of any locale, for names kept in sorted lists.
//
// Texts that are not valid UTF-8 sort after every valid text and among
// themselves by their bytes.
#include <string>
#include <string_view>

namespace platform::text {

enum FoldFlags : unsigned {
    FoldCase = 0x1,
    FoldWidth = 0x2,
};

// Negative, zero or positive; with no flags the texts compare by code point.
int CompareFolded(std::string_view a, std::string_view b, unsigned flags = FoldCase);
inline bool EqualFolded(std::string_view a, std::string_view b) { return CompareFolded(a, b) == 0; }

// The text folded as `flags` say, as UTF-8 ("Müller" -> "müller"), for
// comparing texts or their beginnings; text that is not valid UTF-8 comes
// back unchanged.
std::string FoldedText(std::string_view text, unsigned flags = FoldCase);

} // namespace platform::text
