#pragma once
// The collation of texts that compare without regard to case: ICU's root
// rules (never the user's locale, so an order stored in an index stays
// valid wherever the database is opened) at secondary strength. Case is
// ignored ("MÜLLER" = "Müller"), accents are not ("Müller" < "Muller" is
// decided by the accent), and letters sort with their base letter ("Özil"
// between "Otto" and "Zimmer"). Canonically equivalent spellings (a
// precomposed "ü" and "u" with a combining diaeresis) are equal.
//
// Texts that are not valid UTF-8 never reach ICU: they sort after every
// valid text and among themselves by their bytes, so the order stays total.
//
// Safe to call from any thread: each thread uses a collator of its own.
#include <string>
#include <string_view>

namespace platform::text {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int CollateNoCase(std::string_view a, std::string_view b);

// The order of a language for texts shown in sorted lists: ICU's rules for
// `locale` (an ICU locale name such as "de_DE" or "sv_SE"; "" or an unknown
// name gives the root rules), so that "Özil" sorts among the O names in
// German and after "Zimmer" in Swedish. Case and width are folded first as
// `foldFlags` (FoldFlags of CaseFold.h) say; every other difference counts,
// lower case before upper case where case is not folded. Negative, zero or
// positive; invalid UTF-8 as for CollateNoCase.
int CollateInLocale(std::string_view locale, std::string_view a, std::string_view b, unsigned foldFlags);

// The version of the order CollateNoCase gives: ICU's version of its root
// collator (which an ICU release changes when it changes the order) after a
// revision of our own rules. An index built in one version's order may be
// out of order in another. Empty when the collator cannot be opened.
std::string CollationVersion();

// Whether this thread's collator can be opened (ICU's data is present);
// CollateNoCase ends the process with a message when it cannot.
bool CollationAvailable();

} // namespace platform::text
