#pragma once
// Turns OLE automation dates into text by a small pattern language of
// %-letters, with the date and time pictures of one locale (the picture
// locale) and the day and month names of another (the name locale): dates laid
// out as the user's settings want, named in the language of the program's
// texts. Whatever it reads from the locales is cached until they change.
// Not thread-safe: one object per user.
#include "platform/sys/OleDate.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

class CLocaleDateTime {
public:
    enum E_DAY { DAY_SUNDAY = 1, DAY_MONDAY, DAY_TUESDAY, DAY_WEDNESDAY, DAY_THURSDAY, DAY_FRIDAY, DAY_SATURDAY };
    enum E_MONTH {
        MONTH_JANUARY = 1,
        MONTH_FEBRUARY,
        MONTH_MARCH,
        MONTH_APRIL,
        MONTH_MAY,
        MONTH_JUNE,
        MONTH_JULY,
        MONTH_AUGUST,
        MONTH_SEPTEMBER,
        MONTH_OCTOBER,
        MONTH_NOVEMBER,
        MONTH_DECEMBER
    };

    CLocaleDateTime(unsigned long pictureLocale, unsigned long nameLocale);
    // Copies take the two locales only and start with an empty cache.
    CLocaleDateTime(const CLocaleDateTime& other);
    CLocaleDateTime& operator=(const CLocaleDateTime& other);
    virtual ~CLocaleDateTime();

    // Copies `pattern` into the buffer with each % and the letter after it
    // replaced:
    //   %D full day name        %d abbreviated day name
    //   %M full month name      %m abbreviated month name
    //   %L long-date picture    %l short-date picture
    //   %t time picture         %g time picture without seconds
    //   %Y four-digit year      %y last two digits of the year
    //   %N month, two digits    %n month
    //   %E day, two digits      %e day
    // Any other letter gives nothing. The output is cut to the buffer (on a
    // character boundary) and always terminated; the result is the length
    // written plus one, 0 when there is no buffer at all.
    int Format(DATE date, const char* pattern, char* buffer, int size);
    // The same without a length limit.
    std::string Format(DATE date, std::string_view pattern);

    // The name in the name locale, cut to the buffer; result length plus one.
    int GetDayName(E_DAY day, char* buffer, int size);
    int GetDayAbbrevName(E_DAY day, char* buffer, int size);
    int GetMonthName(E_MONTH month, char* buffer, int size);
    int GetMonthAbbrevName(E_MONTH month, char* buffer, int size);

    // Takes both locales and empties the cache when either differs.
    void RefreshLocaleSettings(unsigned long pictureLocale, unsigned long nameLocale);

    unsigned long PictureLocale() const { return pictureLocale_; }
    unsigned long NameLocale() const { return nameLocale_; }

    // `date` laid out by a picture of the platform's letters (d M y g for the
    // date, h H m s t for the time, literal text in single quotes), names
    // from the name locale and AM/PM markers from the picture locale.
    std::string FormatPicture(DATE date, std::string_view picture);

    // A time picture with every seconds field and its separator removed
    // ("H:mm:ss" gives "H:mm", "h:mm:ss tt" gives "h:mm tt").
    static std::string RemoveSeconds(std::string_view picture);

private:
    using Slot = std::optional<std::string>;

    const std::string& DayName(int day, bool abbreviated);     // E_DAY 1..7
    const std::string& MonthName(int month, bool abbreviated); // 1..12
    std::string Marker(bool pm);                               // AM or PM marker
    const std::string& Picture(char which);                    // 'L', 'l', 't', 'g'
    std::string Expand(std::string_view picture, const SYSTEMTIME& time);
    std::string Field(char letter, const SYSTEMTIME& time);
    void ClearCache();

    unsigned long pictureLocale_;
    unsigned long nameLocale_;
    std::array<Slot, 7> dayNames_;
    std::array<Slot, 7> dayAbbrevNames_;
    std::array<Slot, 12> monthNames_;
    std::array<Slot, 12> monthAbbrevNames_;
    Slot longDate_;
    Slot shortDate_;
    Slot timeFormat_;
    Slot timeNoSeconds_;
    Slot amMarker_;
    Slot pmMarker_;
};
