#include "app/patient/DateEntryPattern.h"

#include "platform/locale/Locale.h"

std::string DateEntryPattern(const std::string& shortDatePicture)
{
    std::string picture = shortDatePicture;
    // The era and the text back to the field before it, as the date edit drops them.
    if (const std::size_t era = picture.find('g'); era != std::string::npos) {
        std::size_t before = era;
        while (before > 0 && std::string("dMy").find(picture[before - 1]) == std::string::npos) --before;
        std::size_t after = era;
        while (after < picture.size() && picture[after] == 'g') ++after;
        picture = picture.substr(0, before) + picture.substr(after);
    }
    std::string pattern;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        if (c == 'd')
            pattern += "DD";
        else if (c == 'M')
            pattern += run >= 3 ? std::string(run, 'M') : "MM";
        else if (c == 'y')
            pattern += "YYYY";
        else
            pattern.append(run, c);
        i += run;
    }
    return pattern.empty() ? "DD/MM/YYYY" : pattern;
}

std::string UserDateEntryPattern()
{
    using namespace platform::locale;
    return DateEntryPattern(GetLocaleInfo(UserDefaultLocale(), LocaleItem::ShortDate));
}
