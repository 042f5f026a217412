#pragma once
// The list items of the set-up texts (text messages, event slots): a first
// byte giving the number of entries, then the entries, each ended by CR.
// Both directions are held to the host's 2048-byte text buffer.

#include <string>
#include <string_view>
#include <vector>

namespace beacon::tessera {

inline constexpr size_t kHostTextBytes = 2048; // the host's buffer, its zero included

// The entries of a caller's list text. A text of 2048 bytes or more, more
// entries than maxEntries, or fewer lines than its count is 5/104, before
// anything is sent. An unterminated last line counts as a line.
std::vector<std::string> SplitListText(std::string_view text, size_t maxEntries);

// A meter reply as a list entry: a TAB in front when it holds none; "0" and
// four TABs for an empty reply (no entry).
std::string ListEntry(const std::string& reply);

// The list text of the entries: their count, then each ended by CR. A text
// the host's buffer cannot hold is a range error (1/8), never cut.
std::string ListText(const std::vector<std::string>& entries);

// A caller's value the meter cannot take: 5/104, before anything is sent.
[[noreturn]] void InvalidParameter();

// A value sent as one command holds no control byte: a CR would end the
// command and start another. 5/104 otherwise.
void RequirePlainValue(std::string_view value);

} // namespace beacon::tessera
