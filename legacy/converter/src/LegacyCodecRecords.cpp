/*
 * Converts records between the legacy object model and the exchange-file codec, field by field in
 * both directions. A ToCodec or FromCodec overload calls To or From, which creates the target
 * record and passes it with the source to the Fields overload for that record type. Fields applies
 * the given operation to each listed pair, and the operation's own overloads pick the conversion
 * from the two field types. A record with text pointers leaves FromCodec without its texts;
 * TaskText makes the copies to attach, and Utf8Text reads such a text back.
 */
#include "LegacyCodecRecords.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstring>
#include <string_view>
#include <new>
#include <type_traits>

#include "VelKjfFormat/AnsiText.h"
#include "platform/com/Activation.h"

namespace VelKjfConv {
namespace {

// Legacy field → codec field.
struct ToCodecOp {
    template <std::size_t N>
    void operator()(const char (&l)[N], std::string& c) const
    {
        // strnlen stops at N, so an array filled to its last byte without a terminator is still
        // read within its bounds. Bytes behind the first zero are not taken over.
        c = KF::AnsiToUtf8(std::string_view(l, strnlen(l, N)));
    }
    // A text pointer: the file says only whether there is a text.
    void operator()(char* const& l, KF::Marker& c) const { c = l != nullptr ? 1 : 0; }
    // Numbers are cast without a range check, so the codec field must be able to hold the legacy
    // values. The constraint keeps pointers out: a char* can match only the marker overload, so an
    // address cannot end up stored as a number.
    template <class T, class U>
    requires std::is_arithmetic_v<T>
    void operator()(const T& l, U& c) const { c = static_cast<U>(l); }
    // Both sides share N, so arrays of different length do not compile. Each element goes through
    // the overloads again, which lets an array hold numbers, texts or further arrays.
    template <class T, std::size_t N, class U>
    void operator()(const T (&l)[N], std::array<U, N>& c) const
    {
        for (std::size_t i = 0; i < N; ++i) (*this)(l[i], c[i]);
    }
};

// Codec field → legacy field.
struct FromCodecOp {
    template <std::size_t N>
    void operator()(char (&l)[N], const std::string& c) const
    {
        // One byte is held back for the terminator: a 10-byte array takes at most 9 bytes of text,
        // and a longer text is cut.
        const std::string ansi = KF::Utf8ToAnsi(c, N - 1);
        // Clearing the whole array first supplies the terminator and the padding: "abc" in a
        // 10-byte array is followed by seven zeros.
        std::memset(l, 0, N);
        // The min keeps the copy inside the array whatever length the conversion returns.
        std::memcpy(l, ansi.data(), std::min(ansi.size(), N - 1));
    }
    // The marker is not looked at, as no address can be made from it. Whether a text belongs here
    // must be read from the codec record, because the legacy pointer is null either way.
    void operator()(char*& l, const KF::Marker&) const { l = nullptr; }
    // Here T is the target type, so a codec value too large for the legacy field is not reported
    // but changed by the cast.
    template <class T, class U>
    requires std::is_arithmetic_v<T>
    void operator()(T& l, const U& c) const { l = static_cast<T>(c); }
    template <class T, std::size_t N, class U>
    void operator()(T (&l)[N], const std::array<U, N>& c) const
    {
        for (std::size_t i = 0; i < N; ++i) (*this)(l[i], c[i]);
    }
};

// Compares the type without its const, so one Fields overload serves both directions: To passes a
// const legacy record, From a writable one. The match is otherwise exact, so a record can never
// fall into the list of another type.
template <class L, class T>
concept Is = std::same_as<std::remove_const_t<L>, T>;

// One such overload per record type is the single list of its fields. The order of the pairs does
// not matter, since each call writes only its own target, but completeness does: a field left out
// compiles and is then silently dropped in both directions.
template <class F, Is<JX::tagCODINGENTRY> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_dwCID, c.m_dwCID), f(l.m_dwPCID, c.m_dwPCID), f(l.m_wLevel, c.m_wLevel);
    f(l.m_wPosition, c.m_wPosition), f(l.m_dwFlags, c.m_dwFlags), f(l.m_szText, c.m_szText);
}

// The text fields lie inside the record as arrays, so on the way back each is cut to its own
// array's size, while the factor and the limits are only cast.
template <class F, Is<JX::tagUNITRANGEENTRY> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_dwMID, c.m_dwMID), f(l.m_bQualKz, c.m_bQualKz), f(l.m_szMeasText, c.m_szMeasText);
    f(l.m_szUnit, c.m_szUnit), f(l.m_szFormat, c.m_szFormat), f(l.m_fFactor, c.m_fFactor);
    f(l.m_sDefault, c.m_sDefault), f(l.m_fSPMin, c.m_fSPMin), f(l.m_fSPMax, c.m_fSPMax);
    f(l.m_sDefaultSP, c.m_sDefaultSP), f(l.m_fTRMin, c.m_fTRMin), f(l.m_fTRMax, c.m_fTRMax);
    f(l.m_sHB, c.m_sHB), f(l.m_szMethod, c.m_szMethod), f(l.m_szQual, c.m_szQual);
    f(l.m_bNewEntry, c.m_bNewEntry);
}

template <class F, Is<JX::tagPATIENTDATA1> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szPID, c.m_szPID), f(l.m_szDOB, c.m_szDOB), f(l.m_lGPID, c.m_lGPID);
    f(l.m_lHPID, c.m_lHPID), f(l.m_szLastName, c.m_szLastName), f(l.m_szFirstName, c.m_szFirstName);
    f(l.m_lGender, c.m_lGender), f(l.m_lEthnic, c.m_lEthnic), f(l.m_lDiabType, c.m_lDiabType);
    f(l.m_sSinceYear, c.m_sSinceYear), f(l.m_sFirstInsulin, c.m_sFirstInsulin);
    f(l.m_szTransplantation, c.m_szTransplantation), f(l.m_sDietSinceYear, c.m_sDietSinceYear);
    f(l.m_sOralSinceYear, c.m_sOralSinceYear), f(l.m_fLow, c.m_fLow), f(l.m_fHigh, c.m_fHigh);
    f(l.m_fHypo, c.m_fHypo), f(l.m_szDOD, c.m_szDOD), f(l.m_lCauseOfDeath, c.m_lCauseOfDeath);
    f(l.m_szIndigestible, c.m_szIndigestible), f(l.m_szAllergy, c.m_szAllergy);
    f(l.m_szSocialSeqNo, c.m_szSocialSeqNo), f(l.m_lGroup, c.m_lGroup), f(l.m_szReport, c.m_szReport);
}

// Any character array converts to any string, so a pair with mismatched names would still compile
// and put a text into the wrong field. Keep the same member name on both sides.
template <class F, Is<JX::tagPATIENTDATA2> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_szTitle, c.m_szTitle), f(l.m_szStreet1, c.m_szStreet1), f(l.m_szStreet2, c.m_szStreet2);
    f(l.m_szPostal, c.m_szPostal), f(l.m_szCity, c.m_szCity), f(l.m_szState, c.m_szState);
    f(l.m_szCountry, c.m_szCountry), f(l.m_szTelephone, c.m_szTelephone), f(l.m_szTelefax, c.m_szTelefax);
    f(l.m_szMobile, c.m_szMobile), f(l.m_szEmail, c.m_szEmail), f(l.m_szSOSName, c.m_szSOSName);
    f(l.m_szSOSTelephone, c.m_szSOSTelephone), f(l.m_szSOSAddress, c.m_szSOSAddress);
}

// The devices are numbered members and not arrays, so each needs its own pair. Crossing two
// suffixes, such as m_lDID1 with m_lDID2, would compile and swap the devices without an error.
template <class F, Is<JX::tagPATIENTDATA3> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lDID1, c.m_lDID1), f(l.m_lDID2, c.m_lDID2), f(l.m_lDID3, c.m_lDID3), f(l.m_szPPID1, c.m_szPPID1);
    f(l.m_szDType1, c.m_szDType1), f(l.m_szDType2, c.m_szDType2), f(l.m_szDType3, c.m_szDType3);
    f(l.m_szPType1, c.m_szPType1), f(l.m_szMeterName1, c.m_szMeterName1);
    f(l.m_szMeterName2, c.m_szMeterName2), f(l.m_szMeterName3, c.m_szMeterName3);
    f(l.m_sParameter1, c.m_sParameter1), f(l.m_sParameter2, c.m_sParameter2);
    f(l.m_sParameter3, c.m_sParameter3), f(l.m_szParameterEvent1, c.m_szParameterEvent1);
    f(l.m_szParameterEvent2, c.m_szParameterEvent2), f(l.m_szParameterEvent3, c.m_szParameterEvent3);
    f(l.m_lMeterFeatures1, c.m_lMeterFeatures1), f(l.m_lMeterFeatures2, c.m_lMeterFeatures2);
    f(l.m_lMeterFeatures3, c.m_lMeterFeatures3);
}

template <class F, Is<JX::tagPATIENTDATA4> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_szPrivIncName, c.m_szPrivIncName), f(l.m_szPrivIncPatID, c.m_szPrivIncPatID);
    f(l.m_szPrivIncPlanType, c.m_szPrivIncPlanType), f(l.m_szPrivIncGroupId, c.m_szPrivIncGroupId);
    f(l.m_szStaIncName, c.m_szStaIncName), f(l.m_szStaIncPatID, c.m_szStaIncPatID);
    f(l.m_szStaIncPlanType, c.m_szStaIncPlanType), f(l.m_szStaIncGroupId, c.m_szStaIncGroupId);
}

// The From and To bounds pass through as they are; neither their format nor their order is checked
// here.
template <class F, Is<JX::tagPATIENTDATA5> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_sMealFlag, c.m_sMealFlag);
    f(l.m_szBBFrom, c.m_szBBFrom), f(l.m_szBBTo, c.m_szBBTo), f(l.m_szABFrom, c.m_szABFrom);
    f(l.m_szABTo, c.m_szABTo), f(l.m_szBLFrom, c.m_szBLFrom), f(l.m_szBLTo, c.m_szBLTo);
    f(l.m_szALFrom, c.m_szALFrom), f(l.m_szALTo, c.m_szALTo), f(l.m_szBDFrom, c.m_szBDFrom);
    f(l.m_szBDTo, c.m_szBDTo), f(l.m_szADFrom, c.m_szADFrom), f(l.m_szADTo, c.m_szADTo);
    f(l.m_szSleepFrom, c.m_szSleepFrom), f(l.m_szSleepTo, c.m_szSleepTo);
    f(l.m_szNightFrom, c.m_szNightFrom), f(l.m_szNightTo, c.m_szNightTo);
}

// The values are copied without any unit conversion or plausibility check, so both records must
// use the same units.
template <class F, Is<JX::tagPATIENTDATA6> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_bKindOfPerson, c.m_bKindOfPerson), f(l.m_fWeight, c.m_fWeight), f(l.m_fHeight, c.m_fHeight);
    f(l.m_sHeavyHypoQuad, c.m_sHeavyHypoQuad), f(l.m_sSomeAid, c.m_sSomeAid);
    f(l.m_sUnconsciousness, c.m_sUnconsciousness), f(l.m_fHbA1, c.m_fHbA1), f(l.m_fHbA1c, c.m_fHbA1c);
    f(l.m_fCholesterol, c.m_fCholesterol), f(l.m_fHDL, c.m_fHDL), f(l.m_fLDL, c.m_fLDL);
    f(l.m_fTriglyceride, c.m_fTriglyceride), f(l.m_fBPDiastolic, c.m_fBPDiastolic);
    f(l.m_fBPSystolic, c.m_fBPSystolic), f(l.m_fBG1, c.m_fBG1), f(l.m_fCreatinin, c.m_fCreatinin);
    f(l.m_sFreqSMWeek, c.m_sFreqSMWeek), f(l.m_fMicroAlbuminurie, c.m_fMicroAlbuminurie);
    f(l.m_sBodyExamination, c.m_sBodyExamination), f(l.m_szPubertyState, c.m_szPubertyState);
    f(l.m_szInjectionLocation, c.m_szInjectionLocation), f(l.m_sFreqSMBG, c.m_sFreqSMBG);
    f(l.m_sNotAtSchoolDays, c.m_sNotAtSchoolDays), f(l.m_sHospitalDays, c.m_sHospitalDays);
}

// m_lEvent is an array and is copied slot by slot, so the events keep their positions and unused
// slots stay 0.
template <class F, Is<JX::tagLOGBOOKENTRYX> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_szTime, c.m_szTime), f(l.m_fBG, c.m_fBG);
    f(l.m_sRange, c.m_sRange), f(l.m_sControl, c.m_sControl), f(l.m_sHypo, c.m_sHypo);
    f(l.m_fInsulin, c.m_fInsulin), f(l.m_lInsType, c.m_lInsType), f(l.m_sMT, c.m_sMT), f(l.m_sBE, c.m_sBE);
    f(l.m_lSportKind, c.m_lSportKind), f(l.m_sSportIntensity, c.m_sSportIntensity);
    f(l.m_sSportDuration, c.m_sSportDuration), f(l.m_lEvent, c.m_lEvent), f(l.m_lFlags, c.m_lFlags);
}

template <class F, Is<JX::tagNOTE> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_szTime, c.m_szTime), f(l.m_szText, c.m_szText);
}

template <class F, Is<JX::tagVISIT> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_szDate, c.m_szDate), f(l.m_lUID, c.m_lUID);
}

// m_pszComment is a pointer and takes the marker overloads: the codec record learns only that a
// comment exists, and the text itself has to travel separately.
template <class F, Is<JX::tagMEASENTRY> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_dwMID, c.m_dwMID), f(l.m_szDate, c.m_szDate), f(l.m_szTime, c.m_szTime);
    f(l.m_fValue, c.m_fValue), f(l.m_sRange, c.m_sRange), f(l.m_sControl, c.m_sControl), f(l.m_sMT, c.m_sMT);
    f(l.m_sBE, c.m_sBE), f(l.m_lEvent, c.m_lEvent), f(l.m_lUID, c.m_lUID), f(l.m_lFlags, c.m_lFlags);
    f(l.m_pszComment, c.m_pszComment), f(l.m_sCountFlag, c.m_sCountFlag);
}

// The item array pointer has no meaning in the file: 0 there, null here.
template <class F, Is<JX::tagCOMPLIC> L, class C>
void Fields(F& f, L& l, C& c)
{
    // m_nDataCount is copied although the item array is not. After FromCodec the count may be
    // above 0 while the array pointer is null, so the caller must attach the items before anything
    // walks them by the count.
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_lEID, c.m_lEID), f(l.m_dwRCID, c.m_dwRCID);
    f(l.m_lUID, c.m_lUID), f(l.m_pszComment, c.m_pszComment), f(l.m_nDataCount, c.m_nDataCount);
}

// One item of a tagCOMPLIC entry. Items are converted one at a time through their own ToCodec and
// FromCodec, as the entry's list does not reach them.
template <class F, Is<JX::tagCOMPLICDATA> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_sType, c.m_sType), f(l.m_dwCID, c.m_dwCID), f(l.m_dwSide, c.m_dwSide);
}

// As with tagCOMPLIC, the count comes across without the items, which are converted singly as
// tagMEDIDATA.
template <class F, Is<JX::tagMEDICATN> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_lEID, c.m_lEID), f(l.m_dwTCID, c.m_dwTCID);
    f(l.m_lUID, c.m_lUID), f(l.m_pszComment, c.m_pszComment), f(l.m_nDataCount, c.m_nDataCount);
}

template <class F, Is<JX::tagMEDIDATA> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_dwMCID, c.m_dwMCID), f(l.m_fDose, c.m_fDose), f(l.m_szUnit, c.m_szUnit);
}

// Duration, organizer and comment are three separate text pointers, each with its own marker. One
// can be present while another is missing, so the caller has to test each marker by itself.
template <class F, Is<JX::tagEDUCATN> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_szStartDate, c.m_szStartDate);
    f(l.m_dwEduType, c.m_dwEduType), f(l.m_pszDuration, c.m_pszDuration);
    f(l.m_pszOrganizer, c.m_pszOrganizer), f(l.m_lUID, c.m_lUID), f(l.m_pszComment, c.m_pszComment);
}

template <class F, Is<JX::tagQOL> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_dwActivity, c.m_dwActivity);
    f(l.m_dwDaily, c.m_dwDaily), f(l.m_dwHealth, c.m_dwHealth), f(l.m_dwOutlook, c.m_dwOutlook);
    f(l.m_dwSupport, c.m_dwSupport), f(l.m_sHypoMonth, c.m_sHypoMonth), f(l.m_sHypoYear, c.m_sHypoYear);
    f(l.m_sHospRel, c.m_sHospRel), f(l.m_sHospUnRel, c.m_sHospUnRel), f(l.m_sSickRel, c.m_sSickRel);
    f(l.m_sSickUnRel, c.m_sSickUnRel), f(l.m_sCigarettes, c.m_sCigarettes), f(l.m_fAlcohol, c.m_fAlcohol);
    f(l.m_szPregnancyDate, c.m_szPregnancyDate), f(l.m_dwEvent, c.m_dwEvent), f(l.m_dwMother, c.m_dwMother);
    f(l.m_dwChild, c.m_dwChild), f(l.m_lUID, c.m_lUID), f(l.m_pszComment, c.m_pszComment);
}

// Three text pointers here as well: m_pszInsDesc, m_pszInjection and m_pszComment all come back
// null from FromCodec.
template <class F, Is<JX::tagTHERAPYENTRY> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_sKindOfTherapy, c.m_sKindOfTherapy);
    f(l.m_sSMBG, c.m_sSMBG), f(l.m_sSMPlus, c.m_sSMPlus), f(l.m_lIns, c.m_lIns), f(l.m_lInsType, c.m_lInsType);
    f(l.m_pszInsDesc, c.m_pszInsDesc), f(l.m_pszInjection, c.m_pszInjection), f(l.m_lUID, c.m_lUID);
    f(l.m_pszComment, c.m_pszComment);
}

// The correction, sport and hint texts are arrays and are cut to fit on the way back; only
// m_pszComment is a pointer and depends on the caller.
template <class F, Is<JX::tagTHERAPYPLANENTRY> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_fDiet, c.m_fDiet), f(l.m_szDietUnit, c.m_szDietUnit);
    f(l.m_fInsulin, c.m_fInsulin), f(l.m_sSMBG, c.m_sSMBG), f(l.m_sKetones, c.m_sKetones);
    f(l.m_szCorrectionInjMeal, c.m_szCorrectionInjMeal), f(l.m_szCorrectionIns, c.m_szCorrectionIns);
    f(l.m_szCorrectionAddKH, c.m_szCorrectionAddKH), f(l.m_szSport, c.m_szSport), f(l.m_szHint, c.m_szHint);
    f(l.m_lUID, c.m_lUID), f(l.m_pszComment, c.m_pszComment);
}

// m_sNumBasalRate is copied as a plain number; no rates are listed in this record to compare it
// with.
template <class F, Is<JX::tagBASALRATEENTRY> L, class C>
void Fields(F& f, L& l, C& c)
{
    f(l.m_lID, c.m_lID), f(l.m_szDate, c.m_szDate), f(l.m_szTime, c.m_szTime), f(l.m_bSoll, c.m_bSoll);
    f(l.m_szPPID, c.m_szPPID), f(l.m_dwInsType, c.m_dwInsType), f(l.m_sNumBasalRate, c.m_sNumBasalRate);
    f(l.m_fBDDdefined, c.m_fBDDdefined), f(l.m_fBDDactual, c.m_fBDDactual), f(l.m_fBHD, c.m_fBHD);
    f(l.m_lUID, c.m_lUID), f(l.m_pszComment, c.m_pszComment);
}

template <class C, class L>
C To(const L& legacy)
{
    // There are no braces here, so a field missing from the list keeps only what the codec type's
    // own default initialisation gives it.
    C codec;
    const ToCodecOp op;
    Fields(op, legacy, codec);
    return codec;
}

template <class L, class C>
L From(const C& codec)
{
    // The braces zero the legacy record, which is what leaves pointers that Fields does not list,
    // such as the item arrays, null.
    L legacy{};
    const FromCodecOp op;
    Fields(op, legacy, codec);
    return legacy;
}

} // namespace

// clang-format off
KF::tagCODINGENTRY ToCodec(const JX::tagCODINGENTRY& r) { return To<KF::tagCODINGENTRY>(r); }
// The target type cannot be deduced from the argument, so each overload names it. A new record
// type needs its Fields list, a line here, a line among the FromCodec overloads and both
// declarations in the header.
KF::tagUNITRANGEENTRY ToCodec(const JX::tagUNITRANGEENTRY& r) { return To<KF::tagUNITRANGEENTRY>(r); }
KF::tagPATIENTDATA1 ToCodec(const JX::tagPATIENTDATA1& r) { return To<KF::tagPATIENTDATA1>(r); }
KF::tagPATIENTDATA2 ToCodec(const JX::tagPATIENTDATA2& r) { return To<KF::tagPATIENTDATA2>(r); }
KF::tagPATIENTDATA3 ToCodec(const JX::tagPATIENTDATA3& r) { return To<KF::tagPATIENTDATA3>(r); }
KF::tagPATIENTDATA4 ToCodec(const JX::tagPATIENTDATA4& r) { return To<KF::tagPATIENTDATA4>(r); }
KF::tagPATIENTDATA5 ToCodec(const JX::tagPATIENTDATA5& r) { return To<KF::tagPATIENTDATA5>(r); }
KF::tagPATIENTDATA6 ToCodec(const JX::tagPATIENTDATA6& r) { return To<KF::tagPATIENTDATA6>(r); }
KF::tagLOGBOOKENTRYX ToCodec(const JX::tagLOGBOOKENTRYX& r) { return To<KF::tagLOGBOOKENTRYX>(r); }
KF::tagNOTE ToCodec(const JX::tagNOTE& r) { return To<KF::tagNOTE>(r); }
KF::tagVISIT ToCodec(const JX::tagVISIT& r) { return To<KF::tagVISIT>(r); }
KF::tagMEASENTRY ToCodec(const JX::tagMEASENTRY& r) { return To<KF::tagMEASENTRY>(r); }
KF::tagCOMPLIC ToCodec(const JX::tagCOMPLIC& r) { return To<KF::tagCOMPLIC>(r); }
KF::tagCOMPLICDATA ToCodec(const JX::tagCOMPLICDATA& r) { return To<KF::tagCOMPLICDATA>(r); }
KF::tagMEDICATN ToCodec(const JX::tagMEDICATN& r) { return To<KF::tagMEDICATN>(r); }
KF::tagMEDIDATA ToCodec(const JX::tagMEDIDATA& r) { return To<KF::tagMEDIDATA>(r); }
KF::tagEDUCATN ToCodec(const JX::tagEDUCATN& r) { return To<KF::tagEDUCATN>(r); }
KF::tagQOL ToCodec(const JX::tagQOL& r) { return To<KF::tagQOL>(r); }
KF::tagTHERAPYENTRY ToCodec(const JX::tagTHERAPYENTRY& r) { return To<KF::tagTHERAPYENTRY>(r); }
KF::tagTHERAPYPLANENTRY ToCodec(const JX::tagTHERAPYPLANENTRY& r) { return To<KF::tagTHERAPYPLANENTRY>(r); }
KF::tagBASALRATEENTRY ToCodec(const JX::tagBASALRATEENTRY& r) { return To<KF::tagBASALRATEENTRY>(r); }

// Going there and back does not restore a marker by itself: marker 1 becomes a null pointer, which
// ToCodec turns into 0 unless the caller has attached the text in between.
JX::tagCODINGENTRY FromCodec(const KF::tagCODINGENTRY& r) { return From<JX::tagCODINGENTRY>(r); }
JX::tagUNITRANGEENTRY FromCodec(const KF::tagUNITRANGEENTRY& r) { return From<JX::tagUNITRANGEENTRY>(r); }
JX::tagPATIENTDATA1 FromCodec(const KF::tagPATIENTDATA1& r) { return From<JX::tagPATIENTDATA1>(r); }
JX::tagPATIENTDATA2 FromCodec(const KF::tagPATIENTDATA2& r) { return From<JX::tagPATIENTDATA2>(r); }
JX::tagPATIENTDATA3 FromCodec(const KF::tagPATIENTDATA3& r) { return From<JX::tagPATIENTDATA3>(r); }
JX::tagPATIENTDATA4 FromCodec(const KF::tagPATIENTDATA4& r) { return From<JX::tagPATIENTDATA4>(r); }
JX::tagPATIENTDATA5 FromCodec(const KF::tagPATIENTDATA5& r) { return From<JX::tagPATIENTDATA5>(r); }
JX::tagPATIENTDATA6 FromCodec(const KF::tagPATIENTDATA6& r) { return From<JX::tagPATIENTDATA6>(r); }
JX::tagLOGBOOKENTRYX FromCodec(const KF::tagLOGBOOKENTRYX& r) { return From<JX::tagLOGBOOKENTRYX>(r); }
JX::tagNOTE FromCodec(const KF::tagNOTE& r) { return From<JX::tagNOTE>(r); }
JX::tagVISIT FromCodec(const KF::tagVISIT& r) { return From<JX::tagVISIT>(r); }
JX::tagMEASENTRY FromCodec(const KF::tagMEASENTRY& r) { return From<JX::tagMEASENTRY>(r); }
JX::tagCOMPLIC FromCodec(const KF::tagCOMPLIC& r) { return From<JX::tagCOMPLIC>(r); }
JX::tagCOMPLICDATA FromCodec(const KF::tagCOMPLICDATA& r) { return From<JX::tagCOMPLICDATA>(r); }
JX::tagMEDICATN FromCodec(const KF::tagMEDICATN& r) { return From<JX::tagMEDICATN>(r); }
JX::tagMEDIDATA FromCodec(const KF::tagMEDIDATA& r) { return From<JX::tagMEDIDATA>(r); }
JX::tagEDUCATN FromCodec(const KF::tagEDUCATN& r) { return From<JX::tagEDUCATN>(r); }
JX::tagQOL FromCodec(const KF::tagQOL& r) { return From<JX::tagQOL>(r); }
JX::tagTHERAPYENTRY FromCodec(const KF::tagTHERAPYENTRY& r) { return From<JX::tagTHERAPYENTRY>(r); }
JX::tagTHERAPYPLANENTRY FromCodec(const KF::tagTHERAPYPLANENTRY& r) { return From<JX::tagTHERAPYPLANENTRY>(r); }
JX::tagBASALRATEENTRY FromCodec(const KF::tagBASALRATEENTRY& r) { return From<JX::tagBASALRATEENTRY>(r); }
// clang-format on

char* TaskText(const std::string& utf8)
{
    // The UTF-8 length is a sufficient limit, because a Windows-1252 character takes one byte and
    // a UTF-8 character at least one: "für" has 4 bytes in UTF-8 and 3 here.
    const std::string ansi = KF::Utf8ToAnsi(utf8, utf8.size());
    // The extra byte is for the terminator. An empty text therefore still gets a block of its own
    // and a non-null pointer, which ToCodec marks as 1.
    auto* copy = static_cast<char*>(::CoTaskMemAlloc(ansi.size() + 1));
    // Throwing keeps a failed allocation apart from a null pointer, which in these records means
    // that there is no text.
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, ansi.c_str(), ansi.size() + 1);
    return copy;
}

// The text must be zero-ended, as no length is given. Null and an empty text give the same result,
// so a caller that needs the difference must test the pointer first.
std::string Utf8Text(const char* text) { return text == nullptr ? std::string() : KF::AnsiToUtf8(text); }

} // namespace VelKjfConv
