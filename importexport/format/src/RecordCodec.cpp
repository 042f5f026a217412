// The layout of every record of the exchange file: each field at its file
// offset and size. Offsets not named here are alignment and stay zero.
#include "VelKjfFormat/RecordCodec.h"

#include "FieldIo.h"
#include "VelKjfFormat/FormatError.h"

#include <algorithm>
#include <concepts>
#include <string>
#include <type_traits>

namespace VelKjfFormat {
namespace {

// The fields of record type R; Rec is R for reading and const R for writing.
#define KJF_FIELDS(R)                                                         \
    template <class F, class Rec>                                             \
        requires std::same_as<std::remove_const_t<Rec>, R>                    \
    void Fields(F& f, Rec& r)

KJF_FIELDS(tagCODINGENTRY)
{
    f.Num(0, r.m_dwCID);
    f.Num(4, r.m_dwPCID);
    f.Num(8, r.m_wLevel);
    f.Num(10, r.m_wPosition);
    f.Num(12, r.m_dwFlags);
    f.Text(16, 129, r.m_szText);
}

KJF_FIELDS(tagUNITRANGEENTRY)
{
    f.Num(0, r.m_dwMID);
    f.Num(4, r.m_bQualKz);
    f.Text(8, 129, r.m_szMeasText);
    f.Texts(137, 9, r.m_szUnit);
    f.Texts(164, 9, r.m_szFormat);
    f.Nums(192, r.m_fFactor);
    f.Num(204, r.m_sDefault);
    f.Nums(208, r.m_fSPMin);
    f.Nums(216, r.m_fSPMax);
    f.Num(224, r.m_sDefaultSP);
    f.Nums(228, r.m_fTRMin);
    f.Nums(236, r.m_fTRMax);
    f.Num(244, r.m_sHB);
    f.Text(246, 21, r.m_szMethod);
    f.Texts(267, 13, r.m_szQual);
    f.Num(372, r.m_bNewEntry);
}

KJF_FIELDS(tagPATIENTDATA1)
{
    f.Num(0, r.m_lID);
    f.Text(4, 17, r.m_szPID);
    f.Text(21, 9, r.m_szDOB);
    f.Num(32, r.m_lGPID);
    f.Num(36, r.m_lHPID);
    f.Text(40, 41, r.m_szLastName);
    f.Text(81, 41, r.m_szFirstName);
    f.Num(124, r.m_lGender);
    f.Num(128, r.m_lEthnic);
    f.Num(132, r.m_lDiabType);
    f.Num(136, r.m_sSinceYear);
    f.Num(138, r.m_sFirstInsulin);
    f.Text(140, 9, r.m_szTransplantation);
    f.Num(150, r.m_sDietSinceYear);
    f.Num(152, r.m_sOralSinceYear);
    f.Num(156, r.m_fLow);
    f.Num(160, r.m_fHigh);
    f.Num(164, r.m_fHypo);
    f.Text(168, 9, r.m_szDOD);
    f.Num(180, r.m_lCauseOfDeath);
    f.Text(184, 129, r.m_szIndigestible);
    f.Text(313, 129, r.m_szAllergy);
    f.Text(442, 41, r.m_szSocialSeqNo);
    f.Num(484, r.m_lGroup);
    f.Text(488, 33, r.m_szReport);
}

KJF_FIELDS(tagPATIENTDATA2)
{
    f.Text(0, 13, r.m_szTitle);
    f.Text(13, 41, r.m_szStreet1);
    f.Text(54, 41, r.m_szStreet2);
    f.Text(95, 10, r.m_szPostal);
    f.Text(105, 41, r.m_szCity);
    f.Text(146, 41, r.m_szState);
    f.Text(187, 41, r.m_szCountry);
    f.Text(228, 26, r.m_szTelephone);
    f.Text(254, 26, r.m_szTelefax);
    f.Text(280, 26, r.m_szMobile);
    f.Text(306, 41, r.m_szEmail);
    f.Text(347, 41, r.m_szSOSName);
    f.Text(388, 26, r.m_szSOSTelephone);
    f.Text(414, 121, r.m_szSOSAddress);
}

KJF_FIELDS(tagPATIENTDATA3)
{
    f.Num(0, r.m_lDID1);
    f.Num(4, r.m_lDID2);
    f.Num(8, r.m_lDID3);
    f.Text(12, 17, r.m_szPPID1);
    f.Text(29, 41, r.m_szDType1);
    f.Text(70, 41, r.m_szDType2);
    f.Text(111, 41, r.m_szDType3);
    f.Text(152, 41, r.m_szPType1);
    f.Text(193, 31, r.m_szMeterName1);
    f.Text(224, 31, r.m_szMeterName2);
    f.Text(255, 31, r.m_szMeterName3);
    f.Num(286, r.m_sParameter1);
    f.Num(288, r.m_sParameter2);
    f.Num(290, r.m_sParameter3);
    f.Text(292, 61, r.m_szParameterEvent1);
    f.Text(353, 61, r.m_szParameterEvent2);
    f.Text(414, 61, r.m_szParameterEvent3);
    f.Num(476, r.m_lMeterFeatures1);
    f.Num(480, r.m_lMeterFeatures2);
    f.Num(484, r.m_lMeterFeatures3);
}

KJF_FIELDS(tagPATIENTDATA4)
{
    f.Text(0, 41, r.m_szPrivIncName);
    f.Text(41, 41, r.m_szPrivIncPatID);
    f.Text(82, 41, r.m_szPrivIncPlanType);
    f.Text(123, 41, r.m_szPrivIncGroupId);
    f.Text(164, 41, r.m_szStaIncName);
    f.Text(205, 41, r.m_szStaIncPatID);
    f.Text(246, 41, r.m_szStaIncPlanType);
    f.Text(287, 41, r.m_szStaIncGroupId);
}

KJF_FIELDS(tagPATIENTDATA5)
{
    f.Num(0, r.m_sMealFlag);
    f.Text(2, 7, r.m_szBBFrom);
    f.Text(9, 7, r.m_szBBTo);
    f.Text(16, 7, r.m_szABFrom);
    f.Text(23, 7, r.m_szABTo);
    f.Text(30, 7, r.m_szBLFrom);
    f.Text(37, 7, r.m_szBLTo);
    f.Text(44, 7, r.m_szALFrom);
    f.Text(51, 7, r.m_szALTo);
    f.Text(58, 7, r.m_szBDFrom);
    f.Text(65, 7, r.m_szBDTo);
    f.Text(72, 7, r.m_szADFrom);
    f.Text(79, 7, r.m_szADTo);
    f.Text(86, 7, r.m_szSleepFrom);
    f.Text(93, 7, r.m_szSleepTo);
    f.Text(100, 7, r.m_szNightFrom);
    f.Text(107, 7, r.m_szNightTo);
}

KJF_FIELDS(tagPATIENTDATA6)
{
    f.Num(0, r.m_bKindOfPerson);
    f.Num(4, r.m_fWeight);
    f.Num(8, r.m_fHeight);
    f.Num(12, r.m_sHeavyHypoQuad);
    f.Num(14, r.m_sSomeAid);
    f.Num(16, r.m_sUnconsciousness);
    f.Num(20, r.m_fHbA1);
    f.Num(24, r.m_fHbA1c);
    f.Num(28, r.m_fCholesterol);
    f.Num(32, r.m_fHDL);
    f.Num(36, r.m_fLDL);
    f.Num(40, r.m_fTriglyceride);
    f.Num(44, r.m_fBPDiastolic);
    f.Num(48, r.m_fBPSystolic);
    f.Num(52, r.m_fBG1);
    f.Num(56, r.m_fCreatinin);
    f.Num(60, r.m_sFreqSMWeek);
    f.Num(64, r.m_fMicroAlbuminurie);
    f.Num(68, r.m_sBodyExamination);
    f.Text(70, 41, r.m_szPubertyState);
    f.Text(111, 41, r.m_szInjectionLocation);
    f.Num(152, r.m_sFreqSMBG);
    f.Num(154, r.m_sNotAtSchoolDays);
    f.Num(156, r.m_sHospitalDays);
}

KJF_FIELDS(tagLOGBOOKENTRYX)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Text(13, 7, r.m_szTime);
    f.Num(20, r.m_fBG);
    f.Num(24, r.m_sRange);
    f.Num(26, r.m_sControl);
    f.Num(28, r.m_sHypo);
    f.Nums(32, r.m_fInsulin);
    f.Nums(44, r.m_lInsType);
    f.Num(56, r.m_sMT);
    f.Num(58, r.m_sBE);
    f.Num(60, r.m_lSportKind);
    f.Num(64, r.m_sSportIntensity);
    f.Num(66, r.m_sSportDuration);
    f.Nums(68, r.m_lEvent);
    f.Num(84, r.m_lFlags);
}

KJF_FIELDS(tagMEASENTRY)
{
    f.Num(0, r.m_lID);
    f.Num(4, r.m_dwMID);
    f.Text(8, 9, r.m_szDate);
    f.Text(17, 7, r.m_szTime);
    f.Num(24, r.m_fValue);
    f.Num(28, r.m_sRange);
    f.Num(30, r.m_sControl);
    f.Num(32, r.m_sMT);
    f.Num(34, r.m_sBE);
    f.Nums(36, r.m_lEvent);
    f.Num(52, r.m_lUID);
    f.Num(56, r.m_lFlags);
    f.Num(60, r.m_pszComment);
    f.Num(64, r.m_sCountFlag);
}

KJF_FIELDS(tagTHERAPYENTRY)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Num(14, r.m_sKindOfTherapy);
    f.Num(16, r.m_sSMBG);
    f.Num(18, r.m_sSMPlus);
    f.Nums(20, r.m_lIns);
    f.Nums(32, r.m_lInsType);
    f.Nums(44, r.m_pszInsDesc);
    f.Nums(56, r.m_pszInjection);
    f.Num(68, r.m_lUID);
    f.Num(72, r.m_pszComment);
}

KJF_FIELDS(tagTHERAPYPLANENTRY)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Nums(16, r.m_fDiet);
    f.Text(48, 13, r.m_szDietUnit);
    for (std::size_t insulin = 0; insulin < 3; ++insulin)
        f.Nums(64 + insulin * 32, r.m_fInsulin[insulin]);
    f.Num(160, r.m_sSMBG);
    f.Num(162, r.m_sKetones);
    f.Texts(164, 21, r.m_szCorrectionInjMeal);
    f.Texts(290, 21, r.m_szCorrectionIns);
    f.Texts(416, 21, r.m_szCorrectionAddKH);
    f.Texts(542, 41, r.m_szSport);
    f.Texts(788, 41, r.m_szHint);
    f.Num(1036, r.m_lUID);
    f.Num(1040, r.m_pszComment);
}

KJF_FIELDS(tagNOTE)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Text(13, 7, r.m_szTime);
    f.Text(20, 256, r.m_szText);
}

KJF_FIELDS(tagVISIT)
{
    f.Text(0, 9, r.m_szDate);
    f.Num(12, r.m_lUID);
}

KJF_FIELDS(tagCOMPLIC)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Num(16, r.m_lEID);
    f.Num(20, r.m_dwRCID);
    f.Num(24, r.m_lUID);
    f.Num(28, r.m_pszComment);
    f.Num(32, r.m_nDataCount);
    f.Num(36, r.m_pComplicData);
}

KJF_FIELDS(tagCOMPLICDATA)
{
    f.Num(0, r.m_sType);
    f.Num(4, r.m_dwCID);
    f.Num(8, r.m_dwSide);
}

KJF_FIELDS(tagMEDICATN)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Num(16, r.m_lEID);
    f.Num(20, r.m_dwTCID);
    f.Num(24, r.m_lUID);
    f.Num(28, r.m_pszComment);
    f.Num(32, r.m_nDataCount);
    f.Num(36, r.m_pMediData);
}

KJF_FIELDS(tagMEDIDATA)
{
    f.Num(0, r.m_dwMCID);
    f.Nums(4, r.m_fDose);
    f.Text(36, 13, r.m_szUnit);
}

KJF_FIELDS(tagEDUCATN)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Text(13, 9, r.m_szStartDate);
    f.Num(24, r.m_dwEduType);
    f.Num(28, r.m_pszDuration);
    f.Num(32, r.m_pszOrganizer);
    f.Num(36, r.m_lUID);
    f.Num(40, r.m_pszComment);
}

KJF_FIELDS(tagQOL)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Num(16, r.m_dwActivity);
    f.Num(20, r.m_dwDaily);
    f.Num(24, r.m_dwHealth);
    f.Num(28, r.m_dwOutlook);
    f.Num(32, r.m_dwSupport);
    f.Num(36, r.m_sHypoMonth);
    f.Num(38, r.m_sHypoYear);
    f.Num(40, r.m_sHospRel);
    f.Num(42, r.m_sHospUnRel);
    f.Num(44, r.m_sSickRel);
    f.Num(46, r.m_sSickUnRel);
    f.Num(48, r.m_sCigarettes);
    f.Num(52, r.m_fAlcohol);
    f.Text(56, 9, r.m_szPregnancyDate);
    f.Num(68, r.m_dwEvent);
    f.Num(72, r.m_dwMother);
    f.Num(76, r.m_dwChild);
    f.Num(80, r.m_lUID);
    f.Num(84, r.m_pszComment);
}

KJF_FIELDS(tagBASALRATEENTRY)
{
    f.Num(0, r.m_lID);
    f.Text(4, 9, r.m_szDate);
    f.Text(13, 7, r.m_szTime);
    f.Num(20, r.m_bSoll);
    f.Text(24, 17, r.m_szPPID);
    f.Num(44, r.m_dwInsType);
    f.Num(48, r.m_sNumBasalRate);
    f.Num(52, r.m_fBDDdefined);
    f.Num(56, r.m_fBDDactual);
    f.Nums(60, r.m_fBHD);
    f.Num(156, r.m_lUID);
    f.Num(160, r.m_pszComment);
}

#undef KJF_FIELDS

} // namespace

template <class R>
void PackInto(const R& record, std::span<std::uint8_t> out)
{
    if (out.size() < R::kSize)
        throw std::logic_error("buffer smaller than the record");
    auto bytes = out.first(R::kSize);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    FieldWriter writer(bytes);
    Fields(writer, record);
}

template <class R>
R Unpack(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < R::kSize)
        throw FormatError(E_IMX_FORMAT, "exchange file record cut short: " + std::to_string(bytes.size()) +
                                            " of " + std::to_string(R::kSize) + " bytes");
    R record;
    FieldReader reader(bytes.first(R::kSize));
    Fields(reader, record);
    return record;
}

#define KJF_INSTANTIATE(R)                                                  \
    template void PackInto<R>(const R&, std::span<std::uint8_t>);         \
    template R Unpack<R>(std::span<const std::uint8_t>);

KJF_INSTANTIATE(tagCODINGENTRY)
KJF_INSTANTIATE(tagUNITRANGEENTRY)
KJF_INSTANTIATE(tagPATIENTDATA1)
KJF_INSTANTIATE(tagPATIENTDATA2)
KJF_INSTANTIATE(tagPATIENTDATA3)
KJF_INSTANTIATE(tagPATIENTDATA4)
KJF_INSTANTIATE(tagPATIENTDATA5)
KJF_INSTANTIATE(tagPATIENTDATA6)
KJF_INSTANTIATE(tagLOGBOOKENTRYX)
KJF_INSTANTIATE(tagMEASENTRY)
KJF_INSTANTIATE(tagTHERAPYENTRY)
KJF_INSTANTIATE(tagTHERAPYPLANENTRY)
KJF_INSTANTIATE(tagNOTE)
KJF_INSTANTIATE(tagVISIT)
KJF_INSTANTIATE(tagCOMPLIC)
KJF_INSTANTIATE(tagCOMPLICDATA)
KJF_INSTANTIATE(tagMEDICATN)
KJF_INSTANTIATE(tagMEDIDATA)
KJF_INSTANTIATE(tagEDUCATN)
KJF_INSTANTIATE(tagQOL)
KJF_INSTANTIATE(tagBASALRATEENTRY)

#undef KJF_INSTANTIATE

} // namespace VelKjfFormat
