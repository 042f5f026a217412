#pragma once
// The cells and lines of the comma-separated file: text cells quoted with
// their quotes doubled, bare cells quoted only when they hold a comma, a
// quote or a line break, numbers with a decimal point whatever the process
// locale, lines of any length ending in CR LF.
#include <string>
#include <string_view>

namespace ImportExport {

class CCsvLines {
public:
    // "text" with each " doubled.
    static std::string Quoted(std::string_view text);
    // The text as it is, or Quoted when it would split the row.
    static std::string Bare(std::string_view text);
    // The number with `decimals` decimals and a point, as %1.<decimals>f would
    // give it in the C locale.
    static std::string Number(double value, int decimals);

    // Appends a line and its CR LF.
    void Line(std::string_view text);
    // Everything so far, UTF-8.
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

} // namespace ImportExport
