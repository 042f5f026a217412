/*
 * Prints the meter's language and option settings under one heading and two subheadings. Each
 * setting is read from the patient's IMeterSetup interface and mapped to a string id, and the pen
 * prints label and value as one line. Formats with no known value print nothing and take no
 * height. Height reads the options afresh and works out the line count by its own rule, so the two
 * methods have to change together.
 */
#include "reports/screens/src/blocks/CBlockMeterSettings.h"

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;

namespace {

std::uint32_t LanguageString(_E_METER_LANGUAGE language)
{
    switch (language) {
    case MTRLANG_GERMAN: return 140;
    case MTRLANG_FRENCH: return 143;
    case MTRLANG_SPANISH: return 144;
    case MTRLANG_ITALIAN: return 142;
    case MTRLANG_DUTCH: return 146;
    case MTRLANG_SWEDISH: return 145;
    default: return 141; // English, and any other value
    }
}

// The value string of an option, 0 for none (an empty line).
std::uint32_t OnOff(std::int32_t flag) { return flag ? 165 : 166; }

} // namespace

int CBlockMeterSettings::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    auto setup = Patient<IMeterSetup>();
    Pen pen(dc, rect);
    pen.Use(Font::Heading);
    pen.Line(0, String(138));
    pen.Use(Font::SubHeading);
    pen.Line(1, String(139));
    pen.Use(Font::Text);
    _E_METER_LANGUAGE language = MTRLANG_NONE;
    platform::com::CheckHr(setup->GetMeterLanguage(&language));
    pen.Line(2, String(LanguageString(language)));
    pen.Use(Font::SubHeading);
    pen.Line(1, String(147));
    pen.Use(Font::Text);
    _S_METER_OPTIONS options{};
    platform::com::CheckHr(setup->GetMeterOptions(&options));
    // Value 0 stands for an unrecognised setting: the label is dropped as well, and the pen skips
    // the empty text without moving down.
    const auto option = [&](std::uint32_t label, std::uint32_t value) {
        pen.Line(2, value ? String(label) + String(value) : std::string());
    };
    option(148, options.eDateFmt == DATFMT_EURO ? 150 : options.eDateFmt == DATFMT_US ? 151 : 0);
    option(154, options.eTimeFmt == TIMFMT_24HR ? 152 : options.eTimeFmt == TIMFMT_12HR ? 153 : 0);
    option(155, options.eDecimalFmt == DECFMT_COMMA ? 157 : options.eDecimalFmt == DECFMT_PERIOD ? 156 : 0);
    std::string unit;
    // The abbreviation is fetched only for the two units handled here; otherwise the text stays
    // empty and the pen does not move.
    if (options.eBGUnits == UNIT_MGDL || options.eBGUnits == UNIT_MMOL) {
        BSTR abbreviation = nullptr;
        platform::com::CheckHr(Measurement<IUnits>()->GetUnitAbbr(options.eBGUnits, &abbreviation));
        unit = String(163) + Take(abbreviation);
    }
    pen.Line(2, unit);
    option(158, options.eInsulinIncmnt == INSINC_TENTH_UNIT   ? 159
                : options.eInsulinIncmnt == INSINC_HALF_UNIT  ? 160
                : options.eInsulinIncmnt == INSINC_WHOLE_UNIT ? 161
                                                              : 0);
    option(164, OnOff(options.bBacklightOn));
    option(167, OnOff(options.bBeeperOn));
    option(168, OnOff(options.bTipMsgsEnabled));
    return pen.Y();
}

int CBlockMeterSettings::Height(gdi::CDC* dc)
{
    _S_METER_OPTIONS options{};
    platform::com::CheckHr(Patient<IMeterSetup>()->GetMeterOptions(&options));
    // Six lines always count (the unit line too, even when it prints empty).
    int lines = 6;
    // Draw picks these formats by enumerator name, while here the numbers 1 and 2 count as
    // printing. Date 1, time 2 and decimal 0 give 6 + 2 = 8 text lines.
    for (int format : {int(options.eDateFmt), int(options.eTimeFmt), int(options.eDecimalFmt)})
        if (format == 1 || format == 2) ++lines;
    return FontHeight(dc, Font::Heading) + 2 * FontHeight(dc, Font::SubHeading) + lines * FontHeight(dc, Font::Text);
}
