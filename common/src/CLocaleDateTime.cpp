// Date and time texts by locale pictures.
#include "VelUtilities/CLocaleDateTime.h"

#include "VelUtilities/CEnumText.h"
#include "platform/locale/Locale.h"
#include "platform/sys/Utf.h"

#include <charconv>
#include <vector>

namespace {

using platform::locale::LocaleItem;

// Letters outside this set become literal text in Tokenize. A letter added here without its own
// case in Expand would vanish from the output, because the default case there appends nothing.
constexpr std::string_view kPictureLetters = "hHmstdMyg";

// One piece of a picture: a run of one picture letter, or literal text.
struct PictureToken {
    char letter = 0;      // 0 for literal text
    int count = 0;        // length of the letter run
    // A view and not a copy, so the picture given to Tokenize must outlive its tokens.
    // RemoveSeconds joins these pieces, and since they still hold their quotes, the shortened
    // picture can be split again.
    std::string_view raw; // the picture text it came from
    std::string literal;  // literal text with its quotes resolved
};

// Splits a picture into letter runs and literal text. Text in single quotes is
// literal ('' stands for one quote), so names such as the Spanish "de" between
// quotes are never read as picture letters.
std::vector<PictureToken> Tokenize(std::string_view picture)
{
    std::vector<PictureToken> tokens;
    std::size_t i = 0;
    while (i < picture.size()) {
        const std::size_t start = i;
        const char c = picture[i];
        if (kPictureLetters.find(c) != std::string_view::npos) {
            while (i < picture.size() && picture[i] == c) ++i;
            tokens.push_back({c, static_cast<int>(i - start), picture.substr(start, i - start), {}});
            continue;
        }
        std::string literal;
        // Stops at the first picture letter outside quotes, while quoted letters are eaten by the
        // inner loop. The picture d 'de' M thus gives three tokens: d, the literal " de " with its
        // blanks, and M.
        while (i < picture.size() && kPictureLetters.find(picture[i]) == std::string_view::npos) {
            if (picture[i] != '\'') {
                literal += picture[i++];
                continue;
            }
            ++i; // opening quote
            // A quote that is never closed takes the rest of the picture as literal text.
            while (i < picture.size()) {
                if (picture[i] == '\'') {
                    // The doubled quote has to be tested before the closing one, or 'o''clock'
                    // would end after the o instead of giving o'clock.
                    if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                        literal += '\'';
                        i += 2;
                        continue;
                    }
                    ++i; // closing quote
                    break;
                }
                literal += picture[i++];
            }
        }
        tokens.push_back({0, 0, picture.substr(start, i - start), std::move(literal)});
    }
    return tokens;
}

// Pads with zeros but never cuts digits: 5 with two digits gives 05, while 2024 with two digits
// stays 2024. Callers that want a two-digit year must therefore take the remainder by 100 first.
std::string Number(int value, int minDigits)
{
    // A 32-bit int needs at most 11 characters with its sign, so the conversion cannot run out of
    // room and its error code is not looked at.
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, end);
    if (static_cast<int>(text.size()) < minDigits)
        text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
    return text;
}

// A number field of a picture: one letter without leading zero, more with two digits.
std::string PictureNumber(int value, int count) { return Number(value, count >= 2 ? 2 : 1); }

// Asks the locale on the first request and answers from the slot afterwards; an empty answer is
// kept too. The returned reference points into the slot and holds until the slot is reset.
const std::string& Read(std::optional<std::string>& slot, unsigned long lcid, LocaleItem item)
{
    if (!slot) slot = platform::locale::GetLocaleInfo(static_cast<platform::locale::LCID>(lcid), item);
    return *slot;
}

} // namespace

CLocaleDateTime::CLocaleDateTime(unsigned long pictureLocale, unsigned long nameLocale)
    : pictureLocale_(pictureLocale), nameLocale_(nameLocale)
{}

// Takes over the two locale ids but not the cached texts, which the copy reads for itself when
// they are first needed.
CLocaleDateTime::CLocaleDateTime(const CLocaleDateTime& other)
    : pictureLocale_(other.pictureLocale_), nameLocale_(other.nameLocale_)
{}

CLocaleDateTime& CLocaleDateTime::operator=(const CLocaleDateTime& other)
{
    // Assigning an object to itself would otherwise throw away a cache that still fits its
    // locales.
    if (this != &other) {
        pictureLocale_ = other.pictureLocale_;
        nameLocale_ = other.nameLocale_;
        ClearCache();
    }
    return *this;
}

CLocaleDateTime::~CLocaleDateTime() = default;

// Each cached text has to be reset here, since a forgotten slot would go on showing the former
// locale's text. References handed out earlier by DayName, MonthName or Picture end with this
// call.
void CLocaleDateTime::ClearCache()
{
    for (auto* names : {&dayNames_, &dayAbbrevNames_}) names->fill(std::nullopt);
    for (auto* names : {&monthNames_, &monthAbbrevNames_}) names->fill(std::nullopt);
    for (Slot* slot : {&longDate_, &shortDate_, &timeFormat_, &timeNoSeconds_, &amMarker_, &pmMarker_}) slot->reset();
}

void CLocaleDateTime::RefreshLocaleSettings(unsigned long pictureLocale, unsigned long nameLocale)
{
    // Unchanged ids keep the cache, so repeated calls with the same locales cost no new lookups.
    if (pictureLocale == pictureLocale_ && nameLocale == nameLocale_) return;
    pictureLocale_ = pictureLocale;
    nameLocale_ = nameLocale;
    ClearCache();
}

// Names follow the name locale while pictures follow the picture locale, so a date can have the
// layout of one and the words of the other. A day out of range gives a shared empty string, which
// keeps the returned reference valid.
const std::string& CLocaleDateTime::DayName(int day, bool abbreviated)
{
    static const std::string none;
    if (day < DAY_SUNDAY || day > DAY_SATURDAY) return none;
    // The locale numbers its days from Monday (1) to Sunday (7).
    const int localeDay = day == DAY_SUNDAY ? 7 : day - 1;
    auto& names = abbreviated ? dayAbbrevNames_ : dayNames_;
    // The slot follows the caller's numbering and the item follows the locale's: Monday is day 2,
    // is kept at index 1 and is asked for as locale day 1.
    return Read(names[static_cast<std::size_t>(day - 1)], nameLocale_,
                abbreviated ? platform::locale::AbbrevDayNameItem(localeDay)
                            : platform::locale::DayNameItem(localeDay));
}

// Months count from 1 here and in the locale, so they need no renumbering as days do, just the
// shift to a zero-based slot.
const std::string& CLocaleDateTime::MonthName(int month, bool abbreviated)
{
    static const std::string none;
    if (month < MONTH_JANUARY || month > MONTH_DECEMBER) return none;
    auto& names = abbreviated ? monthAbbrevNames_ : monthNames_;
    return Read(names[static_cast<std::size_t>(month - 1)], nameLocale_,
                abbreviated ? platform::locale::AbbrevMonthNameItem(month) : platform::locale::MonthNameItem(month));
}

std::string CLocaleDateTime::Marker(bool pm)
{
    const LocaleItem item = pm ? LocaleItem::PMDesignator : LocaleItem::AMDesignator;
    // The picture locale's own answer is cached even when empty; a borrowed marker is looked up
    // again on each call.
    const std::string& own = Read(pm ? pmMarker_ : amMarker_, pictureLocale_, item);
    // A picture locale without markers borrows those of the name locale.
    return own.empty() ? platform::locale::GetLocaleInfo(static_cast<platform::locale::LCID>(nameLocale_), item) : own;
}

// Selectors other than L, l and t end in the time without seconds, so the caller has to sort out
// foreign letters first, as Field does.
const std::string& CLocaleDateTime::Picture(char which)
{
    switch (which) {
    case 'L': return Read(longDate_, pictureLocale_, LocaleItem::LongDate);
    case 'l': return Read(shortDate_, pictureLocale_, LocaleItem::ShortDate);
    case 't': return Read(timeFormat_, pictureLocale_, LocaleItem::TimeFormat);
    default:
        // Derived from the full time picture once and then kept. The inner call takes the 't'
        // case, so the recursion goes one level deep.
        if (!timeNoSeconds_) timeNoSeconds_ = RemoveSeconds(Picture('t'));
        return *timeNoSeconds_;
    }
}

// Drops the seconds with one neighbouring separator and joins the raw text of the rest, so the
// result is again a picture. From h:mm:ss tt the second colon and ss go, the blank before tt
// stays, and h:mm tt is left.
std::string CLocaleDateTime::RemoveSeconds(std::string_view picture)
{
    std::vector<PictureToken> tokens = Tokenize(picture);
    std::vector<bool> keep(tokens.size(), true);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].letter != 's') continue;
        keep[i] = false;
        // With i > 1 there is a field before the separator. A literal at the very start is a
        // prefix and stays; for ss:mm the colon after the seconds goes instead, leaving mm.
        if (i > 1 && tokens[i - 1].letter == 0) {
            keep[i - 1] = false; // the text between the previous field and the seconds
        } else if (i + 1 < tokens.size() && tokens[i + 1].letter == 0) {
            keep[i + 1] = false; // seconds first: the text up to the next field goes with them
        }
    }
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (keep[i]) out += tokens[i].raw;
    }
    return out;
}

std::string CLocaleDateTime::Expand(std::string_view picture, const SYSTEMTIME& time)
{
    std::string out;
    for (const PictureToken& token : Tokenize(picture)) {
        const int n = token.count;
        switch (token.letter) {
        case 0: out += token.literal; break;
        // On the twelve-hour clock hours 0 and 12 both show as 12, and hour 15 shows as 3.
        case 'h': out += PictureNumber(time.wHour % 12 == 0 ? 12 : time.wHour % 12, n); break;
        case 'H': out += PictureNumber(time.wHour, n); break;
        case 'm': out += PictureNumber(time.wMinute, n); break;
        case 's': out += PictureNumber(time.wSecond, n); break;
        case 't': {
            const std::string marker = Marker(time.wHour >= 12);
            // A single t keeps one character of the marker, a longer run the whole marker.
            out += n == 1 ? CutToChars(marker, 1) : marker;
            break;
        }
        case 'd':
        case 'M': {
            const bool day = token.letter == 'd';
            const int number = day ? time.wDay : time.wMonth;
            // For the fifth of a month d gives 5 and dd gives 05; three letters give the short
            // name and four the full one. The weekday counts from Sunday as 0, hence the + 1 for
            // DayName.
            if (n <= 2)
                out += PictureNumber(number, n);
            else if (n <= 4)
                out += day ? DayName(time.wDayOfWeek + 1, n == 3) : MonthName(number, n == 3);
            break;
        }
        case 'y':
            // The year 2024 gives 4 for y, 24 for yy and 2024 for yyyy.
            if (n == 1)
                out += Number(time.wYear % 10, 1);
            else if (n == 2)
                out += Number(time.wYear % 100, 2);
            else if (n == 4)
                out += Number(time.wYear, 4);
            break;
        default: break; // 'g': the era is not shown
        }
    }
    return out;
}

// Turns the letter after a percent sign into its text. L, l, t and g go through a locale picture,
// the others have a fixed form: in March, N gives 03 and n gives 3. An unknown letter gives an
// empty text.
std::string CLocaleDateTime::Field(char letter, const SYSTEMTIME& time)
{
    switch (letter) {
    case 'D': return DayName(time.wDayOfWeek + 1, false);
    case 'd': return DayName(time.wDayOfWeek + 1, true);
    case 'M': return MonthName(time.wMonth, false);
    case 'm': return MonthName(time.wMonth, true);
    case 'L':
    case 'l':
    case 't':
    case 'g': return Expand(Picture(letter), time);
    case 'Y': return Number(time.wYear, 4);
    case 'y': return Number(time.wYear % 100, 2);
    case 'N': return Number(time.wMonth, 2);
    case 'n': return Number(time.wMonth, 1);
    case 'E': return Number(time.wDay, 2);
    case 'e': return Number(time.wDay, 1);
    default: return {};
    }
}

std::string CLocaleDateTime::Format(DATE date, std::string_view pattern)
{
    SYSTEMTIME time{};
    // Converted once for the whole pattern. If this fails, the literal text of the pattern still
    // comes out, just without its fields.
    const bool valid = VariantTimeToSystemTime(date, &time) != FALSE;
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        // A lone percent sign at the end of the pattern is dropped.
        if (++i == pattern.size()) break;
        // A date outside the calendar's range gives empty fields.
        if (valid) out += Field(pattern[i], time);
        // A letter outside the table may be a multi-byte character: skip all of it.
        while (i + 1 < pattern.size() && platform::sys::IsUtf8ContinuationByte(pattern[i + 1])) ++i;
    }
    return out;
}

// Works on a picture from the caller instead of the locale's. A date that cannot be converted
// gives an empty text here, without the literal parts that Format would keep.
std::string CLocaleDateTime::FormatPicture(DATE date, std::string_view picture)
{
    SYSTEMTIME time{};
    return VariantTimeToSystemTime(date, &time) ? Expand(picture, time) : std::string{};
}

int CLocaleDateTime::Format(DATE date, const char* pattern, char* buffer, int size)
{
    // Leaves before making a text that would have nowhere to go. The null test on the pattern
    // below is needed because a string_view must not be built from a null pointer.
    if (!buffer || size <= 0) return 0;
    return CopyTextToBuffer(pattern ? Format(date, std::string_view(pattern)) : std::string{}, buffer, size) + 1;
}

// A day out of range is no error here: DayName answers with its empty string, and that is what
// gets copied. The other three name getters work the same way.
int CLocaleDateTime::GetDayName(E_DAY day, char* buffer, int size)
{
    return buffer && size > 0 ? CopyTextToBuffer(DayName(day, false), buffer, size) + 1 : 0;
}

int CLocaleDateTime::GetDayAbbrevName(E_DAY day, char* buffer, int size)
{
    return buffer && size > 0 ? CopyTextToBuffer(DayName(day, true), buffer, size) + 1 : 0;
}

int CLocaleDateTime::GetMonthName(E_MONTH month, char* buffer, int size)
{
    return buffer && size > 0 ? CopyTextToBuffer(MonthName(month, false), buffer, size) + 1 : 0;
}

int CLocaleDateTime::GetMonthAbbrevName(E_MONTH month, char* buffer, int size)
{
    return buffer && size > 0 ? CopyTextToBuffer(MonthName(month, true), buffer, size) + 1 : 0;
}
