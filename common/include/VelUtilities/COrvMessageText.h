#pragma once
// The title and text of a message dialog from a message table: the stored
// text with its inserts expanded, split at its first line break into title
// (before) and text (after).
//
// Inserts are a list of texts. "%1".."%99" take the insert of that number;
// a number beyond the inserts given stays as written ("%3" with one insert
// stays "%3"), so a wrong count never reads past the list. "%%" is a percent
// sign; "%0" ends the message; any other "%" stays as it is.
#include "platform/locale/MessageTable.h"

#include <cstdint>
#include <string>
#include <vector>

class COrvMessageText {
public:
    static std::string ExpandInserts(const std::string& text, const std::vector<std::string>& inserts);

    // Formats message `id` of `table` and splits it: true with title and text
    // set. A message without a line break, or one the table lacks (or no
    // table), sets neither and answers false.
    static bool GetDialogText(const platform::locale::MessageTable* table, std::uint32_t id,
                              const std::vector<std::string>& inserts, std::string& title, std::string& text);
};
