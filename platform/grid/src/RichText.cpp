/*
 * Parses a subset of RTF into lines of styled runs, a font table, a colour table and one
 * alignment. A single forward pass splits the source into braces, control words and characters.
 * Braces push and pop a group state, control words change the top state, and its destination
 * decides whether a character becomes text, table data or nothing. Font and colour entries gather
 * in reader fields until a separator or the end of a group stores them, so one reader serves one
 * parse.
 */
#include "platform/grid/RichText.h"

#include <cctype>
#include <cstdlib>

namespace platform::grid {

namespace {

constexpr std::size_t kMaxDepth = 256;       // deeper groups share the state of this depth
constexpr std::size_t kMaxWordLength = 32;   // letters of a control word
constexpr std::size_t kMaxDigits = 10;       // digits of a parameter
constexpr int kMinHalfPoints = 2, kMaxHalfPoints = 288; // 1 to 144 points

enum class Destination { Text, FontTable, ColorTable, Skip };

struct State {
    RichTextRun look;
    CellAlign align = CellAlign::Left;
    Destination destination = Destination::Text;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Reads the source once, left to right, keeping a stack of group states.
class RichTextReader {
public:
    explicit RichTextReader(std::string_view source) : in_(source) {}

    RichText Read()
    {
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
            case '{': Open(); break;
            case '}': Close(); break;
            case '\\': Control(); break;
            case '\r':
            case '\n': break; // line breaks of the source are not text
            default: Char(c); break;
            }
        }
        // Stores a colour that has neither semicolon nor closing brace when the source ends.
        EndColor();
        return std::move(out_);
    }

private:
    State& Top() { return stack_.back(); }

    void Open()
    {
        // The base state takes one place, so 255 open groups reach the limit. Deeper ones are only
        // counted, and Close uses up that count first; otherwise their closing braces would end
        // outer groups.
        if (stack_.size() >= kMaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(Top());
    }

    void Close()
    {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        // Entries are stored before the pop, while the top state still tells which table the group
        // belongs to. A group marked Skip inside a font entry leaves that entry open.
        if (Top().destination == Destination::FontTable) EndFont();
        if (Top().destination == Destination::ColorTable) EndColor();
        // A closing brace with no group open is left out.
        if (stack_.size() > 1) stack_.pop_back();
    }

    void Control()
    {
        if (pos_ >= in_.size()) return; // a lone backslash at the end
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < kMaxWordLength) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        // Overlong words: the rest of the letters belong to it and are dropped.
        while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        std::size_t digits = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            // Further digits are consumed but not added, so at most 9,999,999,999 is held and
            // param cannot overflow.
            if (digits++ < kMaxDigits) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
            hasParam = true;
        }
        if (digits > kMaxDigits) param = -1; // too long to mean anything
        if (negative) param = -param;
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_; // the delimiter belongs to the word
        Word(word, hasParam, param);
    }

    void Symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': Char(c); break;
        case '~': Char(' '); break;
        // The mark holds for the current group and is copied into groups opened inside it; the
        // closing brace brings the outer destination back.
        case '*': Top().destination = Destination::Skip; break;
        case '\'': {
            // Two hex digits give one byte: \'41 is 4 * 16 + 1 = 65, the letter A. It goes through
            // Char, so an escaped semicolon ends a table entry too.
            const int high = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
            const int low = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
            // A truncated escape is left out, with the one digit it has.
            if (high < 0) return;
            ++pos_;
            if (low < 0) return;
            ++pos_;
            Char(static_cast<char>(high * 16 + low));
            break;
        }
        default: break;
        }
    }

    void Word(std::string_view word, bool hasParam, long long param)
    {
        State& s = Top();
        // Negative numbers and those beyond the int range become -1, which the branches below
        // treat as no usable value.
        const int value = param < 0 || param > 0x7FFFFFFF ? -1 : static_cast<int>(param);
        // The table destinations are tested before the look words, so \f inside a font table
        // numbers an entry, while in text it selects a font.
        if (word == "fonttbl") {
            s.destination = Destination::FontTable;
            fontIndex_ = -1;
        } else if (word == "colortbl") {
            s.destination = Destination::ColorTable;
            red_ = green_ = blue_ = -1;
        } else if (s.destination == Destination::FontTable) {
            if (word == "f" && value >= 0) {
                EndFont();
                fontIndex_ = value;
            } else if (word == "fcharset" && fontIndex_ >= 0 && value >= 0) {
                font_.charset = value;
            }
        } else if (s.destination == Destination::ColorTable) {
            const int component = value >= 0 && value <= 255 ? value : 0;
            if (word == "red") red_ = component;
            if (word == "green") green_ = component;
            if (word == "blue") blue_ = component;
        } else if (word == "f") {
            s.look.fontIndex = hasParam ? value : -1;
        } else if (word == "fs") {
            // A size outside the range, or none at all, keeps the size in force.
            if (value >= kMinHalfPoints && value <= kMaxHalfPoints) s.look.halfPoints = value;
        } else if (word == "b") {
            s.look.bold = !hasParam || param != 0;
        } else if (word == "cf") {
            s.look.colorIndex = value > 0 ? value : 0;
        } else if (word == "plain") {
            s.look = RichTextRun{};
        } else if (word == "ql") {
            s.align = CellAlign::Left;
        } else if (word == "qc") {
            s.align = CellAlign::Center;
        } else if (word == "qr") {
            s.align = CellAlign::Right;
        } else if (word == "line" || word == "par") {
            if (s.destination == Destination::Text) out_.lines_.emplace_back();
        }
        // \rtf1, \ansi and every other word change nothing.
    }

    void Char(char c)
    {
        State& s = Top();
        switch (s.destination) {
        case Destination::Skip: return;
        // Spaces ahead of a name are dropped and later ones belong to it. Characters outside a
        // numbered entry are ignored.
        case Destination::FontTable:
            if (c == ';')
                EndFont();
            else if (fontIndex_ >= 0 && !(font_.face.empty() && c == ' '))
                font_.face += c;
            return;
        case Destination::ColorTable:
            if (c == ';') EndColor(true);
            return;
        case Destination::Text: break;
        }
        // The whole text has one alignment, the one in force at the last character stored.
        out_.align_ = s.align;
        auto& line = out_.lines_.back();
        RichTextRun look = s.look;
        look.text.clear();
        // Characters of the same look extend the last run, even when a group ended between them.
        if (line.empty() || !SameLook(line.back(), look)) {
            line.push_back(std::move(look));
        }
        line.back().text += c;
    }

    static bool SameLook(const RichTextRun& a, const RichTextRun& b)
    {
        return a.bold == b.bold && a.fontIndex == b.fontIndex && a.halfPoints == b.halfPoints &&
               a.colorIndex == b.colorIndex;
    }

    void EndFont()
    {
        // The first entry stored for an index wins; a repeated one is dropped.
        if (fontIndex_ >= 0 && !out_.fonts_.count(fontIndex_)) out_.fonts_[fontIndex_] = font_;
        fontIndex_ = -1;
        font_ = RichTextFont{};
    }

    // An entry ends at ';'; a table whose last entry lacks it still gets it.
    void EndColor(bool separator = false)
    {
        const bool any = red_ >= 0 || green_ >= 0 || blue_ >= 0;
        // A bare semicolon adds an empty entry, which keeps later indexes right: in ";\red255;"
        // entry 0 has no colour and entry 1 is RGB(255, 0, 0).
        if (separator || any) {
            std::optional<COLORREF> color;
            if (any) color = gdi::RGB(std::max(0, red_), std::max(0, green_), std::max(0, blue_));
            out_.colors_.push_back(color);
        }
        red_ = green_ = blue_ = -1;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    // Close never pops this first state, so Top() is valid at all times.
    std::vector<State> stack_{State{}};
    std::size_t overflow_ = 0;
    RichText out_;
    int fontIndex_ = -1;
    RichTextFont font_;
    int red_ = -1, green_ = -1, blue_ = -1;
};

RichText RichText::Parse(std::string_view source) { return RichTextReader(source).Read(); }

std::string RichText::FaceOf(int index) const
{
    const auto it = fonts_.find(index);
    return it == fonts_.end() ? std::string() : it->second.face;
}

std::optional<COLORREF> RichText::ColorOf(int index) const
{
    // Index 0 means no colour of its own, even if the table fills that entry.
    if (index <= 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
    return colors_[static_cast<std::size_t>(index)];
}

std::string RichText::PlainText() const
{
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) text += '\n';
        for (const RichTextRun& run : lines_[i]) text += run.text;
    }
    return text;
}

// Puts a backslash before the three characters the reader treats as syntax: "a{b" becomes "a\{b".
// Line breaks pass unchanged, and Parse then drops them.
std::string EscapeRichText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

} // namespace platform::grid
