// Every record layout of the exchange file against bytes written out by hand
// from the file's offsets: edge values (texts of exactly n-1 characters,
// longer texts cut, Windows-1252 characters, -1 defaults, empty dates), the
// unpacked record, and a record cut short.
#include "GoldenBytes.h"
#include "VelKjfFormat/FormatError.h"
#include "VelKjfFormat/RecordCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace VelKjfFormat {
namespace {

using testing::Golden;
using testing::H;
using testing::Placed;

const std::string kMinusOne = H("ff ff ff ff");
const std::string kMinusOne16 = H("ff ff");
// Numbers are little-endian in the file, so -1.0F, which is 0xBF800000, starts with its zero
// bytes.
const std::string kMinusOneF = H("00 00 80 bf");
const std::string kMueller = H("4d fc 6c 6c 65 72"); // "Müller"

// One layout with its record type hidden behind functions, so that cases for different record
// types fit into one parameter list.
struct LayoutCase {
    const char* name;
    std::size_t size; // the record's size in the file
    // The codec's own R::kSize, kept beside the hand-written size so that a test can compare the
    // two.
    std::size_t recordSize;
    std::vector<std::uint8_t> golden;
    std::function<std::vector<std::uint8_t>()> pack;
    // Unpacks bytes and tells whether the result is the expected record.
    std::function<bool(std::span<const std::uint8_t>)> unpacksBack;
};

// GoogleTest finds this overload by argument type and shows the case's name where it would
// otherwise dump the object's raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// fill sets the record's fields; cut turns a copy of it into what reading the
// packed bytes gives back (texts cut, characters outside the code page).
template <class R>
LayoutCase Case(const char* name, std::size_t size, std::function<void(R&)> fill, std::function<void(R&)> cut,
                std::vector<Placed> golden)
{
    // Fields that fill leaves alone keep the record's defaults. This is why some golden bytes hold
    // -1 for fields that their case never sets.
    R record;
    fill(record);
    R back = record;
    // Without a cut function the record is expected to come back exactly as it was filled.
    if (cut)
        cut(back);
    // The lambdas hold copies of the records because the tests call them after this function has
    // returned. The golden bytes are built from the hand-written size, so a wrong kSize cannot
    // slip into them.
    return {name,
            size,
            R::kSize,
            Golden(size, golden),
            [record] { return Pack(record); },
            [back](std::span<const std::uint8_t> bytes) { return Unpack<R>(bytes) == back; }};
}

// An offset that a case does not list must be zero in the packed record, whether it is an empty
// text, a zero number or a gap before an aligned field. A text field of n bytes holds n - 1
// characters and a zero, so the distance between two neighbouring texts gives their limit.
std::vector<LayoutCase> Cases()
{
    std::vector<LayoutCase> cases;
    // The text starts at 16 and takes 128 characters and a zero, up to 145; three zero bytes then
    // bring the record to 148.
    cases.push_back(Case<tagCODINGENTRY>(
        "CodingEntry", 148,
        [](auto& r) {
            r.m_dwCID = 1000001;
            r.m_dwPCID = 163;
            r.m_wLevel = 2;
            // Two different bytes show the byte order: 0x0102 must appear as 02 01.
            r.m_wPosition = 0x0102;
            r.m_dwFlags = 0x80000001;
            r.m_szText = std::string(128, 'K') + "XYZ";
        },
        [](auto& r) { r.m_szText = std::string(128, 'K'); },
        {{0, H("41 42 0f 00")},
         {4, H("a3 00 00 00")},
         {8, H("02 00")},
         {10, H("02 01")},
         {12, H("01 00 00 80")},
         {16, std::string(128, 'K')}}));

    // Array elements follow each other without gaps: the three units start at 137, 146 and 155,
    // nine bytes apart, and the eight texts of m_szQual start at 267, thirteen bytes apart. Those
    // end at 371, so one zero byte precedes the number at 372.
    cases.push_back(Case<tagUNITRANGEENTRY>(
        "UnitRangeEntry", 376,
        [](auto& r) {
            r.m_dwMID = 1002;
            r.m_bQualKz = 1;
            r.m_szMeasText = "Private Ketones";
            // "12345678" fills its nine-byte field to the last character before the zero.
            r.m_szUnit = {"mmol/L", "12345678", "mg/dL"};
            // The euro sign takes three bytes in UTF-8 but only the byte 80 in the file, at 164 +
            // 2 * 9 = 182.
            r.m_szFormat = {"99.9", "", "\u20ac"};
            r.m_fFactor = {1.0F, 18.0F, 0.5F};
            r.m_sDefault = 1;
            r.m_fSPMax = {2.0F, -1.0F};
            r.m_sDefaultSP = -1;
            r.m_sHB = 0x0304;
            r.m_szMethod = "M\u00fcller";
            r.m_szQual = {"None", "Negative", "Trace", "Small", "Moderate", "Large", "", ""};
            r.m_bNewEntry = -1;
        },
        nullptr,
        {{0, H("ea 03 00 00")},
         {4, H("01 00 00 00")},
         {8, "Private Ketones"},
         {137, "mmol/L"},
         {146, "12345678"},
         {155, "mg/dL"},
         {164, "99.9"},
         {182, H("80")},
         {192, H("00 00 80 3f 00 00 90 41 00 00 00 3f")},
         {204, H("01 00")},
         {208, kMinusOneF + kMinusOneF},
         {216, H("00 00 00 40") + kMinusOneF},
         {224, kMinusOne16},
         {228, kMinusOneF + kMinusOneF + kMinusOneF + kMinusOneF},
         {244, H("04 03")},
         {246, kMueller},
         {267, "None"},
         {280, "Negative"},
         {293, "Trace"},
         {306, "Small"},
         {319, "Moderate"},
         {332, "Large"},
         {372, kMinusOne}}));

    // The texts at 4 and 21 end at 30, and the next number waits for the multiple of four at 32.
    // The same happens after the two names, where 122 becomes 124.
    cases.push_back(Case<tagPATIENTDATA1>(
        "PatientData1", 524,
        [](auto& r) {
            r.m_lID = -1;
            r.m_szPID = "ABCDEFGHIJKLMNOP";
            r.m_szDOB = "19650321";
            r.m_lGPID = 32;
            r.m_szLastName = "M\u00fcller";
            // These are 41 characters for a field of 40. The cut counts characters, so the last
            // one kept is the accented letter as the single byte e9, not half of its UTF-8 form.
            r.m_szFirstName = std::string(39, 'F') + "\u00e9x";
            r.m_lGender = 2;
            r.m_lDiabType = 1;
            r.m_sSinceYear = 1990;
            r.m_fLow = 4.0F;
            r.m_fHigh = 10.0F;
            r.m_fHypo = 3.5F;
            r.m_szIndigestible = "N\u00fcsse \u20ac5";
            // The Greek letter is not in Windows-1252, so the file holds a question mark and the
            // original cannot be restored.
            r.m_szAllergy = "\u03a9";
            r.m_szSocialSeqNo = std::string(40, '9');
            r.m_lGroup = 7;
            r.m_szReport = "Standard";
        },
        [](auto& r) {
            r.m_szFirstName = std::string(39, 'F') + "\u00e9";
            r.m_szAllergy = "?";
        },
        {{0, kMinusOne},
         {4, "ABCDEFGHIJKLMNOP"},
         {21, "19650321"},
         {32, H("20 00 00 00")},
         {36, kMinusOne},
         {40, kMueller},
         {81, std::string(39, 'F') + H("e9")},
         {124, H("02 00 00 00")},
         {132, H("01 00 00 00")},
         {136, H("c6 07") + kMinusOne16},
         {150, kMinusOne16 + kMinusOne16},
         {156, H("00 00 80 40 00 00 20 41 00 00 60 40")},
         {184, H("4e fc 73 73 65 20 80 35")},
         {313, "?"},
         {442, std::string(40, '9')},
         {484, H("07 00 00 00")},
         {488, "Standard"}}));

    // This record consists of texts alone, so nothing is aligned and the odd size of 535 stands:
    // the last field starts at 414 and takes 120 characters and a zero.
    cases.push_back(Case<tagPATIENTDATA2>(
        "PatientData2", 535,
        [](auto& r) {
            r.m_szTitle = "Dr.";
            r.m_szStreet1 = "Hauptstra\u00dfe 5";
            // Nine characters from 95 and their zero end at 105, exactly where the city begins.
            r.m_szPostal = "123456789";
            r.m_szCity = "K\u00f6ln";
            r.m_szCountry = "Deutschland";
            r.m_szTelephone = std::string(25, '1');
            r.m_szMobile = "0170 1234567";
            r.m_szEmail = "a@b.de";
            r.m_szSOSName = "Zo\u00eb";
            r.m_szSOSAddress = std::string(120, 'a') + "bc";
        },
        [](auto& r) { r.m_szSOSAddress = std::string(120, 'a'); },
        {{0, "Dr."},
         {13, H("48 61 75 70 74 73 74 72 61 df 65 20 35")},
         {95, "123456789"},
         {105, H("4b f6 6c 6e")},
         {187, "Deutschland"},
         {228, std::string(25, '1')},
         {280, "0170 1234567"},
         {306, "a@b.de"},
         {347, H("5a 6f eb")},
         {414, std::string(120, 'a')}}));

    // Numbers and texts alternate here. The meter names start at 193, 224 and 255, 31 bytes apart,
    // and end at 286, where the 16-bit parameters follow without a gap.
    cases.push_back(Case<tagPATIENTDATA3>(
        "PatientData3", 488,
        [](auto& r) {
            r.m_lDID1 = 3;
            r.m_szPPID1 = "P-1";
            r.m_szDType1 = "Glucometer";
            r.m_szPType1 = "Pump \u20ac";
            r.m_szMeterName1 = std::string(30, 'M');
            r.m_szMeterName3 = "Drei";
            // 286 is 0x011E and is stored as 1e 01; that it equals its own offset is a coincidence
            // of the test value.
            r.m_sParameter1 = 286;
            r.m_sParameter2 = -1;
            r.m_szParameterEvent1 = "3001,3002";
            r.m_szParameterEvent2 = std::string(60, 'e');
            r.m_lMeterFeatures1 = 0x10;
            // The largest signed 32-bit value, placed in the last four bytes, shows that the
            // record ends at 488.
            r.m_lMeterFeatures3 = 0x7FFFFFFF;
        },
        nullptr,
        {{0, H("03 00 00 00") + kMinusOne + kMinusOne},
         {12, "P-1"},
         {29, "Glucometer"},
         {152, H("50 75 6d 70 20 80")},
         {193, std::string(30, 'M')},
         {255, "Drei"},
         {286, H("1e 01") + kMinusOne16},
         {292, "3001,3002"},
         {353, std::string(60, 'e')},
         {476, H("10 00 00 00")},
         {484, H("ff ff ff 7f")}}));

    // Eight texts of 41 bytes make up the 328 bytes, so field i starts at 41 * i: the third at 82
    // and the last at 287.
    cases.push_back(Case<tagPATIENTDATA4>(
        "PatientData4", 328,
        [](auto& r) {
            r.m_szPrivIncName = "Allianz";
            // Exactly 40 characters fit uncut, while the 41 characters of m_szStaIncGroupId below
            // lose one.
            r.m_szPrivIncPlanType = std::string(40, 'p');
            r.m_szPrivIncGroupId = "G1";
            r.m_szStaIncName = "AOK S\u00fcd";
            r.m_szStaIncGroupId = std::string(41, 'g');
        },
        [](auto& r) { r.m_szStaIncGroupId = std::string(40, 'g'); },
        {{0, "Allianz"},
         {82, std::string(40, 'p')},
         {123, "G1"},
         {164, H("41 4f 4b 20 53 fc 64")},
         {287, std::string(40, 'g')}}));

    // A 16-bit flag is followed by sixteen texts of seven bytes, 2 + 16 * 7 = 114. The texts begin
    // at the even offset 2 and need no alignment.
    cases.push_back(Case<tagPATIENTDATA5>(
        "PatientData5", 114,
        [](auto& r) {
            r.m_sMealFlag = 1;
            r.m_szBBFrom = "060000";
            r.m_szBBTo = "085959";
            r.m_szABFrom = "090000";
            // As the eighth text, m_szALTo starts at 2 + 7 * 7 = 51; its seventh character is cut
            // so that it does not run into the next field.
            r.m_szALTo = "1234567";
            r.m_szNightFrom = "230000";
            r.m_szNightTo = "055959";
        },
        [](auto& r) { r.m_szALTo = "123456"; },
        {{0, H("01 00")},
         {2, "060000"},
         {9, "085959"},
         {16, "090000"},
         {51, "123456"},
         {100, "230000"},
         {107, "055959"}}));

    // The leading 01 is a default, since fill does not set the field at offset 0. The many -1
    // values are defaults too, so this case fails if one of them changes.
    cases.push_back(Case<tagPATIENTDATA6>(
        "PatientData6", 160,
        [](auto& r) {
            r.m_fWeight = 72.5F;
            // Sits at 14 between two untouched 16-bit defaults of -1, so a shift by a single field
            // would show.
            r.m_sSomeAid = 2;
            r.m_fHbA1c = 7.0F;
            r.m_fBPSystolic = 120.0F;
            r.m_szPubertyState = "Tanner II";
            r.m_sFreqSMBG = 4;
        },
        nullptr,
        {{0, H("01 00 00 00 00 00 91 42") + kMinusOneF},
         {12, kMinusOne16 + H("02 00") + kMinusOne16},
         {20, kMinusOneF + H("00 00 e0 40")},
         {28, kMinusOneF + kMinusOneF + kMinusOneF + kMinusOneF + kMinusOneF},
         {48, H("00 00 f0 42") + kMinusOneF + kMinusOneF},
         {60, kMinusOne16},
         {64, kMinusOneF},
         {68, kMinusOne16},
         {70, "Tanner II"},
         {152, H("04 00") + kMinusOne16 + kMinusOne16}}));

    // The ID at offset 0 is left at its default of -1. Date and time take 9 and 7 bytes from 4, so
    // they end at 20, already a multiple of four.
    cases.push_back(Case<tagLOGBOOKENTRYX>(
        "LogbookEntry", 88,
        [](auto& r) {
            r.m_szDate = "20261214";
            r.m_szTime = "235959";
            r.m_fBG = 100.0F;
            r.m_sRange = 3;
            r.m_sHypo = 1;
            r.m_fInsulin = {4.0F, 0.0F, 12.5F};
            // Insulin types and events are stored as file codes; packing does not translate them.
            // 2001 is 0x07D1 and appears as d1 07 00 00.
            r.m_lInsType = {2001, 0, 2024};
            r.m_sMT = 2;
            r.m_sBE = 5;
            r.m_sSportIntensity = 3;
            r.m_sSportDuration = 45;
            r.m_lEvent = {3009, 3047, 0, 3062};
            r.m_lFlags = 0x84;
        },
        nullptr,
        {{0, kMinusOne},
         {4, "20261214"},
         {13, "235959"},
         {20, H("00 00 c8 42 03 00")},
         {28, H("01 00")},
         {32, H("00 00 80 40 00 00 00 00 00 00 48 41")},
         {44, H("d1 07 00 00 00 00 00 00 e8 07 00 00")},
         {56, H("02 00 05 00")},
         {64, H("03 00 2d 00")},
         {68, H("c1 0b 00 00 e7 0b 00 00 00 00 00 00 f6 0b 00 00")},
         {84, H("84 00 00 00")}}));

    // Date and time stay empty here, so the bytes between the number at 4 and the value at 24 are
    // zero.
    cases.push_back(Case<tagMEASENTRY>(
        "MeasurementEntry", 68,
        [](auto& r) {
            r.m_lID = 5;
            r.m_dwMID = 1000002;
            r.m_fValue = 7.0F;
            r.m_sRange = 1;
            r.m_sControl = 2;
            r.m_sMT = 1;
            r.m_sBE = -1;
            // The events start at 36 with four bytes each, so the third one lands at 44.
            r.m_lEvent = {0, 0, 3001, 0};
            r.m_lFlags = 4;
            // The field is a plain 32-bit number in the record; the comment's text travels in a
            // block of its own after the record.
            r.m_pszComment = 1;
            r.m_sCountFlag = -2;
        },
        nullptr,
        {{0, H("05 00 00 00 42 42 0f 00")},
         {24, H("00 00 e0 40 01 00 02 00 01 00") + kMinusOne16},
         {44, H("b9 0b 00 00")},
         {52, kMinusOne + H("04 00 00 00 01 00 00 00 fe ff")}}));

    // The date ends at 13 and one zero byte aligns the 16-bit fields at 14. These end at 20, where
    // the arrays of three 32-bit numbers begin.
    cases.push_back(Case<tagTHERAPYENTRY>(
        "TherapyEntry", 76,
        [](auto& r) {
            r.m_szDate = "20260101";
            r.m_sKindOfTherapy = 3;
            r.m_sSMBG = 1;
            r.m_sSMPlus = -1;
            r.m_lIns = {1, 2, 3};
            r.m_lInsType = {2022, 2023, 0};
            r.m_pszInsDesc = {1, 0, 0};
            // The value in the last element is packed unchanged, lowest byte first, at 56 + 2 * 4
            // = 64.
            r.m_pszInjection = {0, 0, 0x12345678};
            r.m_lUID = 68;
            r.m_pszComment = 1;
        },
        nullptr,
        {{0, kMinusOne},
         {4, "20260101"},
         {14, H("03 00 01 00") + kMinusOne16},
         {20, H("01 00 00 00 02 00 00 00 03 00 00 00")},
         {32, H("e6 07 00 00 e7 07 00 00")},
         {44, H("01 00 00 00")},
         {64, H("78 56 34 12 44 00 00 00 01 00 00 00")}}));

    // Most of this record is arrays, so the cases set first, last and inner elements to pin down
    // both the start and the step of each one.
    cases.push_back(Case<tagTHERAPYPLANENTRY>(
        "TherapyPlanEntry", 1044,
        [](auto& r) {
            r.m_lID = 1;
            r.m_szDate = "20261214";
            r.m_fDiet = {1.0F, 0, 0, 0, 0, 0, 0, 2.0F};
            r.m_szDietUnit = "BE";
            r.m_fInsulin[0][0] = 4.0F;
            // Rows of eight floats follow each other from 64: element [1][7] is number 15 and lies
            // at 64 + 15 * 4 = 124, directly before [2][0] at 128.
            r.m_fInsulin[1][7] = 12.5F;
            r.m_fInsulin[2][0] = 0.5F;
            r.m_sSMBG = 2;
            r.m_sKetones = -1;
            r.m_szCorrectionInjMeal[0] = "Fr\u00fchst\u00fcck";
            // The texts of this array are 21 bytes apart from 164, so the sixth starts at 164 + 5
            // * 21 = 269.
            r.m_szCorrectionInjMeal[5] = std::string(20, 'x');
            r.m_szCorrectionIns[1] = "2 IE";
            r.m_szCorrectionAddKH[2] = "+1 BE";
            // The 41-byte sport texts start at 542. The tail has to be cut, or it would run into
            // the second text at 583.
            r.m_szSport[0] = std::string(40, 's') + "tail";
            r.m_szSport[5] = "Laufen";
            r.m_szHint[3] = "\u20ac sparen";
            r.m_szHint[5] = "last";
            r.m_pszComment = 0;
        },
        [](auto& r) { r.m_szSport[0] = std::string(40, 's'); },
        {{0, H("01 00 00 00")},
         {4, "20261214"},
         {16, H("00 00 80 3f")},
         {44, H("00 00 00 40")},
         {48, "BE"},
         {64, H("00 00 80 40")},
         {124, H("00 00 48 41 00 00 00 3f")},
         {160, H("02 00") + kMinusOne16},
         {164, H("46 72 fc 68 73 74 fc 63 6b")},
         {269, std::string(20, 'x')},
         {311, "2 IE"},
         {458, "+1 BE"},
         {542, std::string(40, 's')},
         {747, "Laufen"},
         {911, H("80 20 73 70 61 72 65 6e")},
         {993, "last"},
         {1036, kMinusOne}}));

    // The text takes the last 256 bytes, 255 characters and a zero, so a text cut one character
    // too late would run past the record.
    cases.push_back(Case<tagNOTE>(
        "Note", 276,
        [](auto& r) {
            r.m_lID = 0x0A0B0C0D;
            r.m_szDate = "20261214";
            r.m_szTime = "120000";
            r.m_szText = std::string(255, 'n') + "more";
        },
        [](auto& r) { r.m_szText = std::string(255, 'n'); },
        {{0, H("0d 0c 0b 0a")}, {4, "20261214"}, {13, "120000"}, {20, std::string(255, 'n')}}));

    // The nine bytes of the date leave a gap of three before the 32-bit number at 12.
    cases.push_back(Case<tagVISIT>(
        "Visit", 16,
        [](auto& r) {
            r.m_szDate = "20260315";
            r.m_lUID = 42;
        },
        nullptr, {{0, "20260315"}, {12, H("2a 00 00 00")}}));

    // The item count and the last number are packed as they stand in the record. Only the entry
    // writer replaces the count with the real number of items.
    cases.push_back(Case<tagCOMPLIC>(
        "Complication", 40,
        [](auto& r) {
            r.m_lID = 9;
            r.m_szDate = "20250101";
            r.m_lEID = -1;
            r.m_dwRCID = 0x00ABCDEF;
            r.m_lUID = 3;
            r.m_pszComment = 1;
            r.m_nDataCount = 2;
            r.m_pComplicData = 0x11111111;
        },
        nullptr,
        {{0, H("09 00 00 00")},
         {4, "20250101"},
         {16, kMinusOne + H("ef cd ab 00 03 00 00 00 01 00 00 00 02 00 00 00 11 11 11 11")}}));

    // The 16-bit type -3 is fd ff, and the two bytes after it must be zero: they are a gap, not an
    // extension of the sign.
    cases.push_back(Case<tagCOMPLICDATA>(
        "ComplicationItem", 12,
        [](auto& r) {
            r.m_sType = -3;
            r.m_dwCID = 0x01020304;
            r.m_dwSide = 0xFFFFFFFF;
        },
        nullptr, {{0, H("fd ff 00 00 04 03 02 01 ff ff ff ff")}}));

    // Most fields stay at their defaults, so this case mainly checks that the rest of the 40 bytes
    // is zero. The value 16 is stored at offset 16, again by coincidence.
    cases.push_back(Case<tagMEDICATN>(
        "Medication", 40,
        [](auto& r) {
            r.m_lID = 1;
            r.m_lEID = 16;
            r.m_dwTCID = 0x80000000;
            r.m_lUID = -1;
        },
        nullptr, {{0, H("01 00 00 00")}, {16, H("10 00 00 00 00 00 00 80") + kMinusOne}}));

    // The eight doses run from 4 to 36, with the last one at 4 + 7 * 4 = 32. The unit takes
    // thirteen bytes up to 49, and three zeros complete the record.
    cases.push_back(Case<tagMEDIDATA>(
        "MedicationItem", 52,
        [](auto& r) {
            r.m_dwMCID = 7;
            r.m_fDose = {0.5F, 0, 0, 0, 0, 0, 0, -1.0F};
            r.m_szUnit = std::string(12, 'u') + "v";
        },
        [](auto& r) { r.m_szUnit = std::string(12, 'u'); },
        {{0, H("07 00 00 00 00 00 00 3f")}, {32, kMinusOneF}, {36, std::string(12, 'u')}}));

    // Two dates of nine bytes each follow one another at 4 and 13 without alignment; the number
    // after them moves from 22 to 24.
    cases.push_back(Case<tagEDUCATN>(
        "Education", 44,
        [](auto& r) {
            r.m_lID = 2;
            r.m_szDate = "20260201";
            r.m_szStartDate = "20260101";
            r.m_dwEduType = 0xDEADBEEF;
            r.m_pszDuration = 1;
            r.m_pszOrganizer = 1;
            r.m_lUID = -1;
        },
        nullptr,
        {{0, H("02 00 00 00")},
         {4, "20260201"},
         {13, "20260101"},
         {24, H("ef be ad de 01 00 00 00 01 00 00 00") + kMinusOne}}));

    // Seven 16-bit numbers from 36 end at 50, so two zero bytes come before the float at 52. The
    // date at 56 ends at 65 and leaves three more before 68.
    cases.push_back(Case<tagQOL>(
        "QualityOfLife", 88,
        [](auto& r) {
            r.m_lID = 3;
            r.m_szDate = "20261231";
            r.m_dwActivity = 1;
            r.m_dwDaily = 2;
            r.m_dwHealth = 3;
            r.m_dwOutlook = 4;
            r.m_dwSupport = 5;
            r.m_sHypoMonth = 6;
            r.m_sHypoYear = -1;
            r.m_sHospRel = 8;
            r.m_sHospUnRel = 9;
            r.m_sSickRel = 10;
            r.m_sSickUnRel = 11;
            r.m_sCigarettes = 20;
            r.m_fAlcohol = 2.5F;
            r.m_szPregnancyDate = "20270704";
            r.m_dwEvent = 0x11;
            r.m_dwMother = 0x22;
            r.m_dwChild = 0x33;
            r.m_lUID = 80;
            r.m_pszComment = 1;
        },
        nullptr,
        {{0, H("03 00 00 00")},
         {4, "20261231"},
         {16, H("01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00")},
         {36, H("06 00 ff ff 08 00 09 00 0a 00 0b 00 14 00")},
         {52, H("00 00 20 40")},
         {56, "20270704"},
         {68, H("11 00 00 00 22 00 00 00 33 00 00 00 50 00 00 00 01 00 00 00")}}));

    // The sixteen characters at 24 and their zero end at 41, and the next number starts at 44.
    cases.push_back(Case<tagBASALRATEENTRY>(
        "BasalRateEntry", 164,
        [](auto& r) {
            r.m_lID = 4;
            r.m_szDate = "20261214";
            r.m_szTime = "000000";
            r.m_bSoll = 1;
            r.m_szPPID = std::string(16, 'P');
            r.m_dwInsType = 2022;
            r.m_sNumBasalRate = 2;
            r.m_fBDDdefined = 24.0F;
            r.m_fBDDactual = -1.0F;
            // The 24 floats start at 60, so the last one is at 60 + 23 * 4 = 152, and the number
            // after them at 156.
            r.m_fBHD[0] = 1.0F;
            r.m_fBHD[23] = 0.5F;
            r.m_lUID = -1;
        },
        nullptr,
        {{0, H("04 00 00 00")},
         {4, "20261214"},
         {13, "000000"},
         {20, H("01 00 00 00")},
         {24, std::string(16, 'P')},
         {44, H("e6 07 00 00 02 00 00 00 00 00 c0 41") + kMinusOneF + H("00 00 80 3f")},
         {152, H("00 00 00 3f") + kMinusOne}}));
    return cases;
}

class RecordLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordLayoutTest, PacksToTheHandWrittenBytes)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.recordSize, c.size);
    // Compares the whole vector, so stray bytes in gaps or after the end of a text are caught as
    // well.
    EXPECT_EQ(c.pack(), c.golden);
}

TEST_P(RecordLayoutTest, UnpacksTheHandWrittenBytesToTheRecord)
{
    const auto& c = GetParam();
    // Compares fields through the record's own operator==, with the cut copy as the expected
    // value.
    EXPECT_TRUE(c.unpacksBack(c.golden));
}

TEST_P(RecordLayoutTest, RecordCutShortIsAFormatError)
{
    const auto& c = GetParam();
    // One missing byte is the smallest shortage there is, and for many layouts it is only a
    // filling zero; the size has to be checked all the same.
    std::span<const std::uint8_t> cut(c.golden.data(), c.golden.size() - 1);
    try {
        c.unpacksBack(cut);
        // Reached only when unpacking did not throw; the result of the comparison does not matter
        // here.
        FAIL() << "a record one byte short was read";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.Code(), E_IMX_FORMAT);
    }
}

// The case name becomes part of the test name, so each must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllLayouts, RecordLayoutTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfFormat
