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
#include <string_view>

namespace platform::text {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int CollateNoCase(std::string_view a, std::string_view b);

// Whether this thread's collator can be opened (ICU's data is present);
// CollateNoCase ends the process with a message when it cannot.
bool CollationAvailable();

} // namespace platform::text
