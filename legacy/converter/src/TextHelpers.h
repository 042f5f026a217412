#pragma once
// Text helpers of the converter: inserts placed into message texts and the
// tokenizer of the text-file reader.
#include <string>
#include <string_view>
#include <vector>

namespace VelKjfConv {

// The text without leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

// Replaces, for each insert in order, the first "%s", "%3d", "%ld" or "%d"
// still in the text (whichever stands first) by the insert; widths are not
// applied. Inserts beyond the placeholders are dropped.
std::string FormatText(std::string_view text, const std::vector<std::string>& inserts);

// A database error's message naming the table it is about: the message,
// a blank and the table's file name in square brackets ("... [LOGBOOK.DB]").
std::string TableMessage(const std::string& message, const std::string& tableFile);

// A cursor over one line. The line's end character is '\n'.
struct TokenCursor {
    std::string_view rest;
};

// The token from the cursor to the next separator, trimmed of blanks; the
// cursor moves past the separator, except for the separator 'X' after a
// non-empty token (it stops on it). Without the separator the token runs to
// the line's end character; false when that is missing too.
bool NextToken(TokenCursor& cursor, char separator, std::string& token);

// The text as one line of the run's log: each control character (a line
// break in a file name, say) is written as "\xNN", so that no text read
// from the input folder can start a log line of its own.
std::string OneLogLine(std::string_view text);

} // namespace VelKjfConv
