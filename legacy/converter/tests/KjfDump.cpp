/*
 * Turns an exchange file into plain text, one labelled line per group of fields, so that two files
 * can be compared as strings. The dump opens the file with the reader, takes the patient count and
 * then appends each patient in file order to one stream. Floats go through one formatter and
 * arrays through one joiner, so equal values always print alike. Logbook, measurements and visits
 * are written entry by entry, while the remaining optional parts are only noted when present, so a
 * change inside one of those leaves the text as it was.
 */
#include "KjfDump.h"

#include <charconv>
#include <sstream>

#include "VelKjfFile/KjfFileReader.h"

namespace VelKjfConv::testing {

namespace {

// to_chars without a precision gives the shortest text that reads back as the same float, whatever
// the locale: 6.0f becomes "6" and 0.1f becomes "0.1". That text fits well within 32 characters,
// so ec is not looked at. No terminator is written, hence the string is built from the range up to
// end.
std::string Number(float value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

template <class T>
std::string Joined(const T& values) {
    std::string out;
    for (const auto& v : values) {
        // An empty result marks the first value, which works because every number prints at least
        // one character: 1.5, 0, 2 gives "1.5/0/2".
        if (!out.empty()) out += "/";
        // v is a const reference, and the type test is false for references, so decay_t has to
        // strip it first. Otherwise floats would fall to to_string and print as "1.500000".
        if constexpr (std::is_floating_point_v<std::decay_t<decltype(v)>>) out += Number(v);
        else out += std::to_string(v);
    }
    return out;
}

template <class Stream, class Print>
void Dump(std::ostringstream& out, const char* name, const Stream& stream, Print print) {
    // A missing stream and an empty one stay distinguishable: "logbook absent" against "logbook
    // 0".
    if (!stream) {
        out << "  " << name << " absent\n";
        return;
    }
    out << "  " << name << " " << stream->size() << "\n";
    for (const auto& entry : *stream) print(entry);
}

} // namespace

std::string DumpExchangeFile(const std::string& path) {
    VelKjfFile::KjfFileReader reader;
    reader.Open(path);
    std::ostringstream out;
    const int count = reader.PatientCount();
    out << "patients " << count << "\n";
    // Patients are numbered from 1, so the count itself is the last valid number.
    for (int n = 1; n <= count; ++n) {
        const VelKjfFile::KjfPatient p = reader.ReadPatient(n);
        const auto& d1 = p.patient.data1;
        const auto& d2 = p.patient.data2;
        const auto& d3 = p.patient.data3;
        const auto& d5 = p.patient.data5;
        const auto& d6 = p.patient.data6;
        out << "patient " << n << "\n"
            << "  id " << d1.m_lID << " pid \"" << d1.m_szPID << "\" last \"" << d1.m_szLastName << "\" first \""
            << d1.m_szFirstName << "\" born " << d1.m_szDOB << "\n"
            << "  hypo " << Number(d1.m_fHypo) << " low " << Number(d1.m_fLow) << " high " << Number(d1.m_fHigh)
            << " gender " << d1.m_lGender << " ethnic " << d1.m_lEthnic << " type " << d1.m_lDiabType << " since "
            << d1.m_sSinceYear << " insulin since " << d1.m_sFirstInsulin << " diet " << d1.m_sDietSinceYear
            << " oral " << d1.m_sOralSinceYear << "\n"
            << "  title \"" << d2.m_szTitle << "\" street \"" << d2.m_szStreet1 << "\" \"" << d2.m_szStreet2
            << "\" postal \"" << d2.m_szPostal << "\" city \"" << d2.m_szCity << "\" country \"" << d2.m_szCountry
            << "\" phone \"" << d2.m_szTelephone << "\"\n"
            << "  meters " << d3.m_lDID1 << "/" << d3.m_lDID2 << "/" << d3.m_lDID3 << "\n"
            << "  blocks " << d5.m_sMealFlag << " " << d5.m_szBBFrom << "-" << d5.m_szBBTo << " " << d5.m_szABFrom
            << "-" << d5.m_szABTo << " " << d5.m_szBLFrom << "-" << d5.m_szBLTo << " " << d5.m_szALFrom << "-"
            << d5.m_szALTo << " " << d5.m_szBDFrom << "-" << d5.m_szBDTo << " " << d5.m_szADFrom << "-" << d5.m_szADTo
            << " " << d5.m_szSleepFrom << "-" << d5.m_szSleepTo << " " << d5.m_szNightFrom << "-" << d5.m_szNightTo
            << "\n"
            << "  person " << d6.m_bKindOfPerson << " hba1c " << Number(d6.m_fHbA1c) << " weight "
            << Number(d6.m_fWeight) << "\n";
        Dump(out, "logbook", p.logbook, [&](const VelKjfFormat::tagLOGBOOKENTRYX& e) {
            out << "    " << e.m_lID << " " << e.m_szDate << " " << e.m_szTime << " bg " << Number(e.m_fBG) << " range "
                << e.m_sRange << " control " << e.m_sControl << " hypo " << e.m_sHypo << " insulin "
                << Joined(e.m_fInsulin) << " types " << Joined(e.m_lInsType) << " meal " << e.m_sMT << " grams "
                << e.m_sBE << " sport " << e.m_lSportKind << "/" << e.m_sSportIntensity << "/" << e.m_sSportDuration
                << " events " << Joined(e.m_lEvent) << " flags " << e.m_lFlags << "\n";
        });
        Dump(out, "measurements", p.measurements, [&](const VelKjfFormat::MeasurementEntry& m) {
            out << "    " << m.record.m_lID << " " << m.record.m_dwMID << " " << m.record.m_szDate << " "
                << m.record.m_szTime << " " << Number(m.record.m_fValue) << " \"" << m.comment << "\"\n";
        });
        Dump(out, "visits", p.visits, [&](const VelKjfFormat::tagVISIT& v) {
            out << "    " << v.m_szDate << " " << v.m_lUID << "\n";
        });
        // Unlike the streams above, an absent part gets no line here. The first element names
        // std::pair to give the list its type, which the bare braces after it rely on.
        for (const auto& [name, present] :
             {std::pair{"therapy", p.therapies.has_value()}, {"plans", p.therapyPlans.has_value()},
              {"notes", p.notes.has_value()}, {"basal", p.basalRates.has_value()},
              {"education", p.educations.has_value()}, {"medication", p.medications.has_value()},
              {"complication", p.complications.has_value()}, {"quality", p.qualityOfLife.has_value()}})
            if (present) out << "  " << name << " present\n";
    }
    return out.str();
}

} // namespace VelKjfConv::testing
