// The locale data of the ten locales the system knows by name. The values are
// those the platform reports for each locale's standard settings; pictures use
// the platform's letters (d M y for dates, h H m s t for times) with literal
// text in single quotes.
#include "platform/locale/LocaleData.h"
#include "platform/locale/Locale.h"

#include <algorithm>

namespace platform::locale {
namespace {

constexpr std::string_view kNbsp = "\u00A0";

constexpr LocaleData kLocales[] = {
    {1031,
     "de-DE",
     "DEU",
     {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
     {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
      "Dezember"},
     {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
     "dd.MM.yyyy",
     "dddd, d. MMMM yyyy",
     "HH:mm:ss",
     "",
     "",
     ".",
     ":",
     DateOrder::DayMonthYear,
     true,
     1252,
     ",",
     ".",
     ";"},

    {1033,
     "en-US",
     "ENU",
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
      "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     "M/d/yyyy",
     "dddd, MMMM dd, yyyy",
     "h:mm:ss tt",
     "AM",
     "PM",
     "/",
     ":",
     DateOrder::MonthDayYear,
     false,
     1252,
     ".",
     ",",
     ","},

    {1036,
     "fr-FR",
     "FRA",
     {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
     {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."},
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
      "décembre"},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     "dd/MM/yyyy",
     "dddd d MMMM yyyy",
     "HH:mm:ss",
     "",
     "",
     "/",
     ":",
     DateOrder::DayMonthYear,
     true,
     1252,
     ",",
     kNbsp,
     ";"},

    {1040,
     "it-IT",
     "ITA",
     {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"},
     {"lun", "mar", "mer", "gio", "ven", "sab", "dom"},
     {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
      "novembre", "dicembre"},
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     "dd/MM/yyyy",
     "dddd d MMMM yyyy",
     "H.mm.ss",
     "",
     "",
     "/",
     ".",
     DateOrder::DayMonthYear,
     true,
     1252,
     ",",
     ".",
     ";"},

    {1041,
     "ja-JP",
     "JPN",
     {"月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"},
     {"月", "火", "水", "木", "金", "土", "日"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
     "yyyy/MM/dd",
     "yyyy'年'M'月'd'日'",
     "H:mm:ss",
     "午前",
     "午後",
     "/",
     ":",
     DateOrder::YearMonthDay,
     true,
     932,
     ".",
     ",",
     ","},

    {1043,
     "nl-NL",
     "NLD",
     {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag", "zondag"},
     {"ma", "di", "wo", "do", "vr", "za", "zo"},
     {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september", "oktober", "november",
      "december"},
     {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     "d-M-yyyy",
     "dddd d MMMM yyyy",
     "H:mm:ss",
     "",
     "",
     "-",
     ":",
     DateOrder::DayMonthYear,
     true,
     1252,
     ",",
     ".",
     ";"},

    {1045,
     "pl-PL",
     "PLK",
     {"poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota", "niedziela"},
     {"Pn", "Wt", "Śr", "Cz", "Pt", "So", "N"},
     {"styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec", "lipiec", "sierpień", "wrzesień", "październik",
      "listopad", "grudzień"},
     {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"},
     "yyyy-MM-dd",
     "d MMMM yyyy",
     "HH:mm:ss",
     "",
     "",
     "-",
     ":",
     DateOrder::YearMonthDay,
     true,
     1250,
     ",",
     kNbsp,
     ";"},

    {1053,
     "sv-SE",
     "SVE",
     {"måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag", "söndag"},
     {"må", "ti", "on", "to", "fr", "lö", "sö"},
     {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september", "oktober", "november",
      "december"},
     {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     "yyyy-MM-dd",
     "'den 'd MMMM yyyy",
     "HH:mm:ss",
     "",
     "",
     "-",
     ":",
     DateOrder::YearMonthDay,
     true,
     1252,
     ",",
     kNbsp,
     ";"},

    {2057,
     "en-GB",
     "ENG",
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
      "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     "dd/MM/yyyy",
     "dd MMMM yyyy",
     "HH:mm:ss",
     "AM",
     "PM",
     "/",
     ":",
     DateOrder::DayMonthYear,
     true,
     1252,
     ".",
     ",",
     ","},

    {3082,
     "es-ES",
     "ESN",
     {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"},
     {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"},
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
      "diciembre"},
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"},
     "dd/MM/yyyy",
     "dddd, dd' de 'MMMM' de 'yyyy",
     "H:mm:ss",
     "",
     "",
     "/",
     ":",
     DateOrder::DayMonthYear,
     true,
     1252,
     ",",
     ".",
     ";"},
};

const LocaleData* Lookup(LCID lcid)
{
    auto it =
        std::find_if(std::begin(kLocales), std::end(kLocales), [lcid](const LocaleData& d) { return d.lcid == lcid; });
    return it == std::end(kLocales) ? nullptr : &*it;
}

} // namespace

const LocaleData* FindLocale(LCID lcid)
{
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) lcid = UserDefaultLocale();
    return Lookup(lcid);
}

const char* LanguageCode(LCID lcid)
{
    // Only the exact identifiers of the table have their own code; every other
    // value, the default-locale identifiers included, is ENU.
    const LocaleData* d = Lookup(lcid);
    return d ? d->languageCode.data() : "ENU"; // the table's codes are literals, so zero-terminated
}

std::array<LCID, 10> KnownLocales()
{
    std::array<LCID, 10> ids{};
    std::transform(std::begin(kLocales), std::end(kLocales), ids.begin(), [](const LocaleData& d) { return d.lcid; });
    return ids;
}

} // namespace platform::locale
