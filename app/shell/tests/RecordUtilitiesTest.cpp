// The record utilities: which members each one touches, that every string a
// free function should release is released, and the self-assignment guard.
#include "app/shell/views/RecordHolder.h"
#include "app/shell/views/RecordUtilities.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <functional>
#include <malloc.h>
#include <string>

using platform::com::AllocBstr;
using platform::com::BstrToUtf8;

namespace {

// Bytes the allocator has handed out and not got back.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// A string large enough that losing it shows in HeapInUse.
BSTR Text(const std::string& tag) { return AllocBstr(tag + std::string(4000, '.')); }

// Gives each of the eleven strings its own allocation. The caller owns them and must free the
// record or put it in a holder.
_S_PATIENT_INFO FilledPatient(std::uint32_t id, const std::string& tag)
{
    _S_PATIENT_INFO p{};
    p.orvyPatientID = id;
    // The date follows the id: id 5 gives 25005.0, so records with different ids differ in both.
    p.dtDateOfBirth = 25000.0 + id;
    for (BSTR* s : {&p.pszPatientID, &p.pszFirstName, &p.pszLastName, &p.pszMiddleInitial, &p.pszAddrLine1,
                    &p.pszAddrLine2, &p.pszCity, &p.pszStateOrProv, &p.pszCountry, &p.pszPostalCode, &p.pszPhone})
        *s = Text(tag);
    return p;
}

} // namespace

TEST(RecordUtilities, FreeFunctionsReleaseEveryStringOfTheirRecord)
{
    // Each row builds and releases its records on its own, so a difference in the heap points to
    // one free function or holder.
    const struct {
        const char* what;
        std::function<void()> fillAndFree; // allocates a record's strings and frees them again
    } cases[] = {
        {"patient",
         [] {
             auto p = FilledPatient(1, "p");
             FreePatientInfo(p);
         }},
        {"ident",
         [] {
             _S_PATIENT_IDENT r{Text("f"), Text("l"), Text("m"), 0};
             FreePatientIdent(r);
         }},
        {"meter",
         [] {
             _S_METER_INFO r{Text("n"), Text("m"), Text("s")};
             ClearMeterInfo(r);
         }},
        {"insulin",
         [] {
             _S_PATIENT_INSULIN r{1, {}, Text("i")};
             FreePatientInsulin(r);
         }},
        {"carb",
         [] {
             _S_CARB_INFO r{{}, {}, Text("n"), Text("a"), 1.0};
             FreeCarbInfo(r);
         }},
        {"event texts",
         [] {
             _S_EVENT_TEXTS r{VELMETERLib::EVNT_ACTIVE, Text("1"), Text("2"), Text("3"), Text("4")};
             FreeEventTexts(r);
         }},
        {"physician",
         [] {
             _S_PHYSICIAN_INFO r{7,         Text("1"), Text("2"), Text("3"),  Text("4"),  Text("5"), Text("6"),
                                 Text("7"), Text("8"), Text("9"), Text("10"), Text("11"), Text("12")};
             FreePhysicianInfo(r);
         }},
        {"report",
         [] {
             _S_REPORT_INFO r{{}, 1, Text("g"), Text("n"), Text("v"), Text("s")};
             FreeReportInfo(r);
         }},
        {"report mini",
         [] {
             _S_REPORT_INFO_MINI r{1, Text("g")};
             FreeReportInfoMini(r);
         }},
        {"patient holder",
         [] {
             // No free call here: the holder's destructor must release the strings when the lambda
             // ends.
             CPatientInfoHolder h;
             h.Get() = FilledPatient(2, "h");
         }},
        {"report array",
         [] {
             // Filled as a call with out-parameters would fill it: the array in task memory, then
             // its count. At the end the holder must free the three strings and the array itself.
             CRecordArrayHolder<_S_REPORT_INFO_MINI, FreeReportInfoMini> minis;
             *minis.Receive() = static_cast<_S_REPORT_INFO_MINI*>(CoTaskMemAlloc(3 * sizeof(_S_REPORT_INFO_MINI)));
             *minis.ReceiveCount() = 3;
             // The memory is raw until this loop, so every element up to the count must be written
             // before the holder releases them.
             for (std::int16_t i = 0; i < 3; ++i) minis[i] = {i, Text("g")};
         }},
    };
    for (const auto& c : cases) {
        c.fillAndFree(); // once, so that the allocator holds its pools already
        const std::size_t before = HeapInUse();
        c.fillAndFree();
        // The match must be exact; a single lost string would leave more than 4000 bytes in use.
        EXPECT_EQ(HeapInUse(), before) << c.what;
    }
}

TEST(RecordUtilities, RecordsWithNullStringsFreeHarmlessly)
{
    _S_PATIENT_INFO patient{};
    _S_PATIENT_IDENT ident{};
    _S_METER_INFO meter{};
    _S_PHYSICIAN_INFO physician{};
    _S_REPORT_INFO report{};
    _S_EVENT_TEXTS events{};
    FreePatientInfo(patient);
    FreePatientIdent(ident);
    ClearMeterInfo(meter);
    FreePhysicianInfo(physician);
    FreeReportInfo(report);
    FreeEventTexts(events);
    // Never given an array, so its destructor has no records to free.
    CRecordArrayHolder<_S_REPORT_INFO_MINI, FreeReportInfoMini> none;
    EXPECT_EQ(none.Count(), 0);
}

TEST(RecordUtilities, FreeLeavesPointersClearNullsThem)
{
    // Cleared strings are null, so the record can be filled or cleared again without a double
    // free.
    _S_METER_INFO meter{Text("n"), Text("m"), Text("s")};
    ClearMeterInfo(meter);
    EXPECT_EQ(meter.pszMeterName, nullptr);
    EXPECT_EQ(meter.pszModel, nullptr);
    EXPECT_EQ(meter.pszSerialNo, nullptr);

    _S_REPORT_INFO report{VELORVIADATALib::RPTGRP_CUSTOM, 4, Text("g"), nullptr, nullptr, nullptr};
    const BSTR guid = report.pszRptGUID;
    FreeReportInfo(report);
    EXPECT_EQ(report.pszRptGUID, guid); // freed, not nulled: the caller drops the record
    EXPECT_EQ(report.nSequence, 4);

    _S_METER_INFO fresh;
    // These point at no string, so InitMeterInfo may only overwrite them; it must not try to free
    // them first.
    fresh.pszMeterName = fresh.pszModel = fresh.pszSerialNo = reinterpret_cast<BSTR>(&fresh);
    InitMeterInfo(fresh);
    EXPECT_EQ(fresh.pszMeterName, nullptr);
    EXPECT_EQ(fresh.pszSerialNo, nullptr);
}

TEST(RecordUtilities, ZeroFillClearsEveryByte)
{
    _S_PATIENT_INFO patient;
    _S_PHYSICIAN_INFO physician;
    _S_REPORT_INFO report;
    _S_CARB_INFO carb;
    _S_PATIENT_IDENT ident;
    // Reads raw bytes, so padding between fields is checked as well, which comparing fields would
    // miss.
    auto allZero = [](const auto& record) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        for (std::size_t i = 0; i < sizeof record; ++i)
            if (bytes[i]) return false;
        return true;
    };
    // A non-zero pattern in every byte makes any byte that the fill skips visible.
    std::memset(&patient, 0xAB, sizeof patient);
    std::memset(&physician, 0xAB, sizeof physician);
    std::memset(&report, 0xAB, sizeof report);
    std::memset(&carb, 0xAB, sizeof carb);
    std::memset(&ident, 0xAB, sizeof ident);
    // allZero runs over the size of the record, not the number in the function's name: with 8-byte
    // pointers the patient's eleven strings alone take 88 bytes, more than 64, and must all be
    // cleared.
    ZeroFillStruct64(patient);
    ZeroFillStruct52(physician);
    ZeroFillStruct24(report);
    ZeroFillStruct24(carb);
    ZeroFillStruct24(ident);
    EXPECT_TRUE(allZero(patient));
    EXPECT_TRUE(allZero(physician));
    EXPECT_TRUE(allZero(report));
    EXPECT_TRUE(allZero(carb));
    EXPECT_TRUE(allZero(ident));
}

TEST(RecordUtilities, AssignAndCopyMakeIndependentCopies)
{
    CPatientInfoHolder source, target, copy;
    source.Get() = FilledPatient(5, "source");
    SysFreeString(source->pszPhone);
    source->pszPhone = nullptr; // a null source string gives null
    // Gives the assignment old strings to replace, with another id and other texts to tell them
    // by.
    target.Get() = FilledPatient(9, "target");

    AssignPatientInfo(target.Get(), source.Get());
    std::memset(&copy.Get(), 0xAB, sizeof copy.Get()); // copying does not free what the target held
    CopyPatientInfo(copy.Get(), source.Get());
    for (_S_PATIENT_INFO* r : {&target.Get(), &copy.Get()}) {
        EXPECT_EQ(r->orvyPatientID, 5u);
        EXPECT_EQ(r->dtDateOfBirth, source->dtDateOfBirth);
        // Equal text at a different address: with a shared string, two holders would free it
        // twice.
        EXPECT_NE(r->pszCity, source->pszCity);
        EXPECT_EQ(BstrToUtf8(r->pszCity), BstrToUtf8(source->pszCity));
        EXPECT_EQ(r->pszPhone, nullptr);
        EXPECT_TRUE(SamePatientId(*r, source.Get()));
    }
    _S_PATIENT_INFO other = FilledPatient(6, "x");
    EXPECT_FALSE(SamePatientId(other, source.Get()));
    FreePatientInfo(other);
}

// Assigning a record to itself freed each string before copying it.
TEST(RecordUtilities, AssigningARecordToItselfLeavesItUnchanged)
{
    CPatientInfoHolder patient;
    patient.Get() = FilledPatient(3, "self");
    const std::string first = BstrToUtf8(patient->pszFirstName);
    // The same text at a new address would fail the check below: the record must keep its very
    // strings.
    const BSTR firstPointer = patient->pszFirstName;
    AssignPatientInfo(patient.Get(), patient.Get());
    EXPECT_EQ(patient->pszFirstName, firstPointer);
    EXPECT_EQ(BstrToUtf8(patient->pszFirstName), first);
    // Only the text is compared after this call, so a new string with the same content would pass.
    CopyPatientInfo(patient.Get(), patient.Get());
    EXPECT_EQ(BstrToUtf8(patient->pszFirstName), first);
    EXPECT_EQ(patient->orvyPatientID, 3u);
}

TEST(RecordUtilities, CheckResultRaisesOnlyFailures)
{
    EXPECT_NO_THROW(CheckResult(S_OK));
    // S_FALSE is 1, and an HRESULT of zero or above is a success.
    EXPECT_NO_THROW(CheckResult(S_FALSE));
    // The last code has its top bit set, so the cast makes it negative, which marks a failure.
    for (HRESULT failure : {E_FAIL, E_POINTER, static_cast<HRESULT>(0xCF1F0005u)}) {
        try {
            CheckResult(failure);
            // Reached only when CheckResult returns; ADD_FAILURE does not end the test, so the
            // remaining codes are still tried.
            ADD_FAILURE() << "no error";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.Code(), failure);
        }
    }
}
