/*
 * Holds the exchange file's records in memory, between the code that fills or reads them and the
 * codec that turns them into bytes. The codec takes a record type as its template parameter and
 * sizes its buffer by R::kSize, which has nothing to do with sizeof because texts are std::string
 * here. Texts announced by a Marker are not in the struct but in blocks that follow the record.
 * Equality is defaulted and covers each field, markers included. A field added or resized must be
 * matched in the codec and in kSize.
 */
#pragma once
// The exchange file's fixed-size records as this system holds them in memory.
// Texts are UTF-8 here and Windows-1252 in the file; fields of pointer type are
// the 4-byte markers the file carries (non-zero: the entry has that text).
// kSize is each record's size in the file; RecordCodec.h packs them field by
// field, never as a whole struct.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace VelKjfFormat {

using Marker = std::uint32_t; // a pointer field of the file

// Root stream "Coding".
struct tagCODINGENTRY {
    static constexpr std::size_t kSize = 148;
    // For a measurement parameter this is the same code as its m_dwMID, such as 1001 for blood
    // glucose.
    std::uint32_t m_dwCID = 0;
    // The m_dwCID of the parent entry; measurement parameters carry 163
    // (kCidMeasurementParameters).
    std::uint32_t m_dwPCID = 0;
    std::uint16_t m_wLevel = 0;
    std::uint16_t m_wPosition = 0;
    std::uint32_t m_dwFlags = 0;
    // The file's field has a fixed width: PutAnsiText cuts a longer text and writes '?' for
    // characters Windows-1252 lacks. A text therefore comes back equal only when it fits and the
    // code page has its characters.
    std::string m_szText;
    bool operator==(const tagCODINGENTRY&) const = default;
};

// Root stream "Units".
struct tagUNITRANGEENTRY {
    static constexpr std::size_t kSize = 376;
    std::uint32_t m_dwMID = 0;
    // Held as a 32-bit integer and not a bool, so values such as 1 and 2 stay distinct and compare
    // unequal.
    std::int32_t m_bQualKz = 0;
    std::string m_szMeasText;
    std::array<std::string, 3> m_szUnit;
    std::array<std::string, 3> m_szFormat;
    // The braces zero the elements; without them the floats of a default-built record would be
    // indeterminate.
    std::array<float, 3> m_fFactor{};
    std::int16_t m_sDefault = 0;
    // Both elements need their own -1.0F, since a single value in the braces would leave the
    // second at 0.
    std::array<float, 2> m_fSPMin{-1.0F, -1.0F};
    std::array<float, 2> m_fSPMax{-1.0F, -1.0F};
    std::int16_t m_sDefaultSP = 0;
    std::array<float, 2> m_fTRMin{-1.0F, -1.0F};
    std::array<float, 2> m_fTRMax{-1.0F, -1.0F};
    std::int16_t m_sHB = 0;
    std::string m_szMethod;
    std::array<std::string, 8> m_szQual;
    std::int32_t m_bNewEntry = 0;
    bool operator==(const tagUNITRANGEENTRY&) const = default;
};

// "Patient" stream, records 1 to 6 (each scrambled on its own in the file).
struct tagPATIENTDATA1 {
    // The six patient records have separate sizes, 524, 535, 488, 328, 114 and 160 bytes, together
    // 2149 when packed.
    static constexpr std::size_t kSize = 524;
    std::int32_t m_lID = -1;
    std::string m_szPID;
    std::string m_szDOB;
    std::int32_t m_lGPID = -1;
    std::int32_t m_lHPID = -1;
    std::string m_szLastName;
    std::string m_szFirstName;
    std::int32_t m_lGender = 0;
    std::int32_t m_lEthnic = 0;
    std::int32_t m_lDiabType = 0;
    std::int16_t m_sSinceYear = -1;
    std::int16_t m_sFirstInsulin = -1;
    std::string m_szTransplantation;
    std::int16_t m_sDietSinceYear = -1;
    std::int16_t m_sOralSinceYear = -1;
    float m_fLow = 0.0F;
    float m_fHigh = 0.0F;
    float m_fHypo = 0.0F;
    std::string m_szDOD;
    std::int32_t m_lCauseOfDeath = 0;
    std::string m_szIndigestible;
    std::string m_szAllergy;
    std::string m_szSocialSeqNo;
    std::int32_t m_lGroup = 0;
    std::string m_szReport;
    bool operator==(const tagPATIENTDATA1&) const = default;
};

// Holds nothing but texts, which need no alignment, so its size can be odd.
struct tagPATIENTDATA2 {
    static constexpr std::size_t kSize = 535;
    std::string m_szTitle;
    std::string m_szStreet1;
    std::string m_szStreet2;
    std::string m_szPostal;
    std::string m_szCity;
    std::string m_szState;
    std::string m_szCountry;
    std::string m_szTelephone;
    std::string m_szTelefax;
    std::string m_szMobile;
    std::string m_szEmail;
    std::string m_szSOSName;
    std::string m_szSOSTelephone;
    std::string m_szSOSAddress;
    bool operator==(const tagPATIENTDATA2&) const = default;
};

// Three devices as numbered fields instead of arrays, so code for device n has to pick the names
// itself. m_szPPID1 and m_szPType1 exist for the first device only.
struct tagPATIENTDATA3 {
    static constexpr std::size_t kSize = 488;
    std::int32_t m_lDID1 = -1;
    std::int32_t m_lDID2 = -1;
    std::int32_t m_lDID3 = -1;
    std::string m_szPPID1;
    std::string m_szDType1;
    std::string m_szDType2;
    std::string m_szDType3;
    std::string m_szPType1;
    std::string m_szMeterName1;
    std::string m_szMeterName2;
    std::string m_szMeterName3;
    std::int16_t m_sParameter1 = 0;
    std::int16_t m_sParameter2 = 0;
    std::int16_t m_sParameter3 = 0;
    std::string m_szParameterEvent1;
    std::string m_szParameterEvent2;
    std::string m_szParameterEvent3;
    std::int32_t m_lMeterFeatures1 = 0;
    std::int32_t m_lMeterFeatures2 = 0;
    std::int32_t m_lMeterFeatures3 = 0;
    bool operator==(const tagPATIENTDATA3&) const = default;
};

struct tagPATIENTDATA4 {
    static constexpr std::size_t kSize = 328;
    std::string m_szPrivIncName;
    std::string m_szPrivIncPatID;
    std::string m_szPrivIncPlanType;
    std::string m_szPrivIncGroupId;
    std::string m_szStaIncName;
    std::string m_szStaIncPatID;
    std::string m_szStaIncPlanType;
    std::string m_szStaIncGroupId;
    bool operator==(const tagPATIENTDATA4&) const = default;
};

// Meal times: the eight From/To pairs are the time blocks 1 to 8 in order.
struct tagPATIENTDATA5 {
    // 2 bytes for the flag and 16 time texts of 7 bytes (HHMMSS and the terminator): 2 + 112 =
    // 114.
    static constexpr std::size_t kSize = 114;
    std::int16_t m_sMealFlag = 0;
    // TimeBlockFrom and TimeBlockTo reach these pairs by block number: block 3 is the third pair,
    // m_szBLFrom and m_szBLTo.
    std::string m_szBBFrom, m_szBBTo;
    std::string m_szABFrom, m_szABTo;
    std::string m_szBLFrom, m_szBLTo;
    std::string m_szALFrom, m_szALTo;
    std::string m_szBDFrom, m_szBDTo;
    std::string m_szADFrom, m_szADTo;
    std::string m_szSleepFrom, m_szSleepTo;
    std::string m_szNightFrom, m_szNightTo;
    bool operator==(const tagPATIENTDATA5&) const = default;
};

// Many numbers here start at -1, but not m_bKindOfPerson (1) or m_fHbA1c (0), so no single value
// marks an untouched field.
struct tagPATIENTDATA6 {
    static constexpr std::size_t kSize = 160;
    std::int32_t m_bKindOfPerson = 1;
    float m_fWeight = -1.0F;
    float m_fHeight = -1.0F;
    std::int16_t m_sHeavyHypoQuad = -1;
    std::int16_t m_sSomeAid = -1;
    std::int16_t m_sUnconsciousness = -1;
    float m_fHbA1 = -1.0F;
    float m_fHbA1c = 0.0F;
    float m_fCholesterol = -1.0F;
    float m_fHDL = -1.0F;
    float m_fLDL = -1.0F;
    float m_fTriglyceride = -1.0F;
    float m_fBPDiastolic = -1.0F;
    float m_fBPSystolic = -1.0F;
    float m_fBG1 = -1.0F;
    float m_fCreatinin = -1.0F;
    std::int16_t m_sFreqSMWeek = -1;
    float m_fMicroAlbuminurie = -1.0F;
    std::int16_t m_sBodyExamination = -1;
    std::string m_szPubertyState;
    std::string m_szInjectionLocation;
    std::int16_t m_sFreqSMBG = -1;
    std::int16_t m_sNotAtSchoolDays = -1;
    std::int16_t m_sHospitalDays = -1;
    bool operator==(const tagPATIENTDATA6&) const = default;
};

// "Logbook" stream.
struct tagLOGBOOKENTRYX {
    // Two alignment bytes are included: the fields up to m_sHypo end at 30, and m_fInsulin starts
    // at 32.
    static constexpr std::size_t kSize = 88;
    std::int32_t m_lID = -1;
    // YYYYMMDD, such as "20260315"; FromDateTimeTexts takes an empty text as no date given and
    // throws on a malformed one.
    std::string m_szDate;
    // HHMMSS; "071500" is 7 * 3600 + 15 * 60 = 26100 seconds after midnight.
    std::string m_szTime;
    float m_fBG = 0.0F;
    std::int16_t m_sRange = 0;
    std::int16_t m_sControl = 0;
    std::int16_t m_sHypo = 0;
    std::array<float, 3> m_fInsulin{};
    // Goes slot by slot with m_fInsulin: doses {4, 0, 12.5} with types {2001, 0, 2022} mean 12.5
    // of type 2022 in the third slot.
    std::array<std::int32_t, 3> m_lInsType{};
    // 0 none, 1 before and 2 after a meal; MealFromTimeBlock reduces the eight time blocks to
    // these.
    std::int16_t m_sMT = 0;
    std::int16_t m_sBE = 0;
    std::int32_t m_lSportKind = 0;
    std::int16_t m_sSportIntensity = 0;
    std::int16_t m_sSportDuration = 0;
    // Codes of the older program, with 0 in unused slots; translation also turns an event outside
    // the table into 0.
    std::array<std::int32_t, 4> m_lEvent{};
    // Bit 0x80 makes the import skip the record. FlagsOnImport keeps the low byte without 0x04, so
    // 0x107 becomes 0x03.
    std::int32_t m_lFlags = 0;
    bool operator==(const tagLOGBOOKENTRYX&) const = default;
};

// "Measurement" stream; an 81-byte comment block follows each record.
struct tagMEASENTRY {
    // The comment block is not counted, so one entry takes 68 + 81 = 149 bytes of the stream.
    static constexpr std::size_t kSize = 68;
    std::int32_t m_lID = -1;
    std::uint32_t m_dwMID = 0;
    std::string m_szDate;
    std::string m_szTime;
    float m_fValue = 0.0F;
    std::int16_t m_sRange = 0;
    std::int16_t m_sControl = 0;
    std::int16_t m_sMT = 0;
    std::int16_t m_sBE = 0;
    std::array<std::int32_t, 4> m_lEvent{};
    std::int32_t m_lUID = -1;
    std::int32_t m_lFlags = 0;
    // Only says whether there is a comment; the text itself is in the block after the record, and
    // the two have to agree.
    Marker m_pszComment = 0;
    std::int16_t m_sCountFlag = 0;
    bool operator==(const tagMEASENTRY&) const = default;
};

// "Therapy" stream; a 567-byte text block (seven 81-byte texts) follows.
struct tagTHERAPYENTRY {
    // With its text block an entry takes 76 + 567 = 643 bytes.
    static constexpr std::size_t kSize = 76;
    std::int32_t m_lID = -1;
    std::string m_szDate;
    std::int16_t m_sKindOfTherapy = 0;
    std::int16_t m_sSMBG = 0;
    std::int16_t m_sSMPlus = 0;
    std::array<std::int32_t, 3> m_lIns{};
    std::array<std::int32_t, 3> m_lInsType{};
    // These three markers, the three of m_pszInjection and m_pszComment make seven, one for each
    // text in the block.
    std::array<Marker, 3> m_pszInsDesc{};
    std::array<Marker, 3> m_pszInjection{};
    std::int32_t m_lUID = -1;
    Marker m_pszComment = 0;
    bool operator==(const tagTHERAPYENTRY&) const = default;
};

// "Therapyplan" stream; an 81-byte comment block follows.
struct tagTHERAPYPLANENTRY {
    // With its comment block an entry takes 1044 + 81 = 1125 bytes.
    static constexpr std::size_t kSize = 1044;
    std::int32_t m_lID = -1;
    std::string m_szDate;
    std::array<float, 8> m_fDiet{};
    std::string m_szDietUnit;
    // Insulin by insulin: the eight time-block doses of each of three insulins.
    std::array<std::array<float, 8>, 3> m_fInsulin{};
    std::int16_t m_sSMBG = 0;
    std::int16_t m_sKetones = 0;
    std::array<std::string, 6> m_szCorrectionInjMeal;
    std::array<std::string, 6> m_szCorrectionIns;
    std::array<std::string, 6> m_szCorrectionAddKH;
    std::array<std::string, 6> m_szSport;
    std::array<std::string, 6> m_szHint;
    std::int32_t m_lUID = -1;
    Marker m_pszComment = 0;
    bool operator==(const tagTHERAPYPLANENTRY&) const = default;
};

// "Note" stream.
struct tagNOTE {
    static constexpr std::size_t kSize = 276;
    // Starts at 0, whereas logbook, measurement and therapy records start at -1; a test for an
    // unset ID cannot be shared between them.
    std::int32_t m_lID = 0;
    std::string m_szDate;
    std::string m_szTime;
    std::string m_szText;
    bool operator==(const tagNOTE&) const = default;
};

// "Visits" stream.
struct tagVISIT {
    // 9 bytes of date, 3 of alignment and 4 for m_lUID.
    static constexpr std::size_t kSize = 16;
    std::string m_szDate;
    std::int32_t m_lUID = 0;
    bool operator==(const tagVISIT&) const = default;
};

// "Complication" stream: the record, its comment block, then m_nDataCount items.
struct tagCOMPLIC {
    static constexpr std::size_t kSize = 40;
    std::int32_t m_lID = 0;
    std::string m_szDate;
    std::int32_t m_lEID = 0;
    std::uint32_t m_dwRCID = 0;
    std::int32_t m_lUID = 0;
    Marker m_pszComment = 0;
    // Must equal the number of tagCOMPLICDATA items that follow, or the next entry would be looked
    // for at the wrong place; 3 items take 36 bytes.
    std::int32_t m_nDataCount = 0;
    Marker m_pComplicData = 0; // no meaning in the file
    // Compares m_pComplicData too, so entries that differ only in that meaningless field are
    // unequal.
    bool operator==(const tagCOMPLIC&) const = default;
};

// m_sType is followed by 2 alignment bytes, which bring 10 bytes of fields to 12.
struct tagCOMPLICDATA {
    static constexpr std::size_t kSize = 12;
    std::int16_t m_sType = 0;
    std::uint32_t m_dwCID = 0;
    std::uint32_t m_dwSide = 0;
    bool operator==(const tagCOMPLICDATA&) const = default;
};

// "Medication" stream: the record, its comment block, then m_nDataCount items.
struct tagMEDICATN {
    static constexpr std::size_t kSize = 40;
    std::int32_t m_lID = 0;
    std::string m_szDate;
    std::int32_t m_lEID = 0;
    std::uint32_t m_dwTCID = 0;
    std::int32_t m_lUID = 0;
    Marker m_pszComment = 0;
    // Must match the tagMEDIDATA items that follow, at 52 bytes each: 2 items take 104 bytes.
    std::int32_t m_nDataCount = 0;
    Marker m_pMediData = 0; // no meaning in the file
    bool operator==(const tagMEDICATN&) const = default;
};

struct tagMEDIDATA {
    static constexpr std::size_t kSize = 52;
    std::uint32_t m_dwMCID = 0;
    std::array<float, 8> m_fDose{};
    std::string m_szUnit;
    bool operator==(const tagMEDIDATA&) const = default;
};

// "Education" stream: duration (21), organizer (81) and comment (81) blocks follow.
struct tagEDUCATN {
    // With its three text blocks an entry takes 44 + 21 + 81 + 81 = 227 bytes.
    static constexpr std::size_t kSize = 44;
    std::int32_t m_lID = 0;
    std::string m_szDate;
    std::string m_szStartDate;
    std::uint32_t m_dwEduType = 0;
    Marker m_pszDuration = 0;
    Marker m_pszOrganizer = 0;
    std::int32_t m_lUID = 0;
    Marker m_pszComment = 0;
    bool operator==(const tagEDUCATN&) const = default;
};

// "Quality of Life" stream; an 81-byte comment block follows.
struct tagQOL {
    // Includes alignment after m_szDate, after the seven 16-bit counts and after
    // m_szPregnancyDate; the comment block brings an entry to 169 bytes.
    static constexpr std::size_t kSize = 88;
    std::int32_t m_lID = 0;
    std::string m_szDate;
    std::uint32_t m_dwActivity = 0;
    std::uint32_t m_dwDaily = 0;
    std::uint32_t m_dwHealth = 0;
    std::uint32_t m_dwOutlook = 0;
    std::uint32_t m_dwSupport = 0;
    std::int16_t m_sHypoMonth = 0;
    std::int16_t m_sHypoYear = 0;
    std::int16_t m_sHospRel = 0;
    std::int16_t m_sHospUnRel = 0;
    std::int16_t m_sSickRel = 0;
    std::int16_t m_sSickUnRel = 0;
    std::int16_t m_sCigarettes = 0;
    float m_fAlcohol = 0.0F;
    std::string m_szPregnancyDate;
    std::uint32_t m_dwEvent = 0;
    std::uint32_t m_dwMother = 0;
    std::uint32_t m_dwChild = 0;
    std::int32_t m_lUID = 0;
    Marker m_pszComment = 0;
    bool operator==(const tagQOL&) const = default;
};

// "Basalrate" stream; an 81-byte comment block follows.
struct tagBASALRATEENTRY {
    // With its comment block an entry takes 164 + 81 = 245 bytes.
    static constexpr std::size_t kSize = 164;
    std::int32_t m_lID = 0;
    std::string m_szDate;
    std::string m_szTime;
    std::int32_t m_bSoll = 0;
    std::string m_szPPID;
    std::uint32_t m_dwInsType = 0;
    std::int16_t m_sNumBasalRate = 0;
    float m_fBDDdefined = 0.0F;
    float m_fBDDactual = 0.0F;
    // Takes 96 of the record's 164 bytes; the braces start the 24 values at 0.
    std::array<float, 24> m_fBHD{};
    std::int32_t m_lUID = 0;
    Marker m_pszComment = 0;
    bool operator==(const tagBASALRATEENTRY&) const = default;
};

} // namespace VelKjfFormat
