/*
 * Drives the patient store, the system store and the filters through their registered servers, so
 * that a test can build a patient, export it, import the file and compare the results. SetUp has
 * to finish first, because filters and stores are created by class id from the servers it
 * registers. The steps hand each other only a patient id and a file path. Helpers that write end
 * with Save, and helpers that read by id open a new object, so a comparison sees what was stored
 * and not what an earlier object still holds. Helpers that return a value record a failed call
 * with EXPECT and go on.
 */
#pragma once
// A test installation with the patient data store, the system data store and
// the filter server registered, and a stored patient with every kind of
// record, for exports and imports through the real stores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <string>
#include <vector>

#include "VelImportExport/VelImportExport.h"
#include "data/patient/tests/PatientServerFixture.h"
#include "platform/sys/OleDate.h"
#include "testing/TempDir.h"

namespace ImportExport::testing {

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::sys::MakeDate;

// The texts of the full patient, each at its store limit.
struct Texts {
    std::string id = "PID-0123456789-ABCDE"; // 20; the file keeps 16
    // The visible start has 14 characters and the filler 26, which makes 40. In UTF-8 the same
    // text takes 42 bytes, since the two accented letters need two bytes each, so counting bytes
    // and counting characters give different answers.
    std::string first = "J\u00fcrgen-Am\u00e9lie " + std::string(26, 'f');
    // The comma, the apostrophe and the double quotes are there because a comma-separated file has
    // to quote or double such characters.
    std::string last = "O'Brien, \"Sm\u00f8rrebr\u00f8d\" " + std::string(17, 'l');
    std::string middle = "Q";
    std::string addr1 = std::string(40, 'a'), addr2 = "Stra\u00dfe 5, Hinterhaus " + std::string(14, 'b');
    std::string city = "K\u00f6ln " + std::string(35, 'c'), state = std::string(40, 's');
    std::string country = std::string(40, 'k');
    // X is the tenth character, so a text cut after nine characters no longer contains it.
    std::string postal = "D-5066799X"; // 10; the file keeps 9
    std::string phone = "+49 221 1234567 ext. 9999";
};

// The whole content of a file ("" when there is none).
inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // When the file cannot be opened nothing is inserted and the result stays empty. A missing
    // file and an empty file therefore look the same to the caller.
    bytes << in.rdbuf();
    return bytes.str();
}

class ExchangeFixture : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        Register(systemServer, "VelOrviaData.so");
        Register(filterServer, "VelImportExport.so");
        // The class can be created by its class id only after Register has run for its server.
        systemStore = Create<VELORVIADATALib::IOrvDataInit>(VELORVIADATALib::CLSID_CoOrviaData);
        ASSERT_TRUE(systemStore);
        ASSERT_EQ(systemStore->Initialize(key), S_OK);
    }

    // Loads a server from the binary folder and lets it register its own classes. Callers pass a
    // member of the fixture, so the library object lives as long as the test. An ASSERT here
    // leaves only this function, and SetUp continues with its next line.
    void Register(platform::sys::Library& library, const char* file)
    {
        ASSERT_EQ(library.Load(BinDir() + "/" + file), ERROR_SUCCESS) << library.ErrorText();
        auto registerServer = library.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // A filter object with the US English texts.
    template <class I>
    ComPtr<I> Filter(REFCLSID clsid)
    {
        auto filter = Create<I>(clsid);
        // The language is set at once because a fresh filter has no satellite and answers its text
        // calls with E_UNEXPECTED. The locale interface belongs to the same object, so the setting
        // stays after this pointer is released.
        ComPtr<VELIMPORTEXPORTLib::ILocale> locale;
        EXPECT_EQ(filter.As(locale), S_OK);
        EXPECT_EQ(locale->SetLocale(1033), S_OK);
        return filter;
    }

    // A stored patient opened in a new object, asked for I.
    template <class I>
    ComPtr<I> OpenPatient(std::uint32_t id)
    {
        auto patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(patient->Open(id), S_OK);
        // The second interface holds its own reference, so the object stays alive when `patient`
        // goes out of scope on return.
        ComPtr<I> out;
        EXPECT_EQ(patient.As(out), S_OK);
        return out;
    }

    // Returns the export's result unchecked, so that a test can also expect a failure. Both dates
    // are passed as 0.0 whatever the range is.
    HRESULT ExportKjf(std::uint32_t id, const std::string& path,
                      VELIMPORTEXPORTLib::_E_DATE_RANGE range = VELORVIADATALib::DATERANGE_ALL)
    {
        auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
        auto patient = OpenPatient<IUnknown>(id);
        Bstr file(path);
        return exporter->Export(file.Get(), range, 0.0, 0.0, patient.Get());
    }

    // The exchange-file filter with `path` open.
    ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport> Opened(const std::string& path)
    {
        auto importer = Filter<VELIMPORTEXPORTLib::IOrvSnapImport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
        Bstr name(path);
        // A failed Open is recorded as a test failure, but the filter is returned all the same.
        EXPECT_EQ(importer->Open(name.Get()), S_OK);
        return importer;
    }

    // Imports patient `number` of `path` into a new patient the way the
    // program does (store it, merge the staged readings, store again); its id.
    std::uint32_t ImportIntoNewPatient(const std::string& path, std::int32_t number = 1)
    {
        // One patient object serves the whole import. The other pointers are further interfaces of
        // it, so the import, the merge and both saves work on the same state.
        auto created = NewPatient<IMetaPatient>();
        EXPECT_EQ(created->OpenNew(), S_OK);
        ComPtr<IImportData> staging;
        EXPECT_EQ(created.As(staging), S_OK);
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(created.As(unknown), S_OK);
        // The importer is a temporary, so its reference is dropped at the end of this statement,
        // and the merge and the saves run without it.
        EXPECT_EQ(Opened(path)->Import(number, unknown.Get()), S_OK) << "patient " << number;
        EXPECT_EQ(created->Save(), S_OK);
        // The readings from the file are only staged until this call, and the Save after it is the
        // one that stores them.
        EXPECT_EQ(staging->MergeImportedData(MERGE_UNKNOWN), S_OK);
        EXPECT_EQ(created->Save(), S_OK);
        ComPtr<IPatient> personal;
        EXPECT_EQ(created.As(personal), S_OK);
        return Info(personal.Get()).orvyPatientID;
    }

    // The stored readings of a patient, oldest first.
    std::vector<_S_DIARY_DATA> StoredReadings(std::uint32_t id)
    {
        auto exportData = OpenPatient<IExportData>(id);
        DATE start = 0, end = 0;
        _S_DIARY_DATA* diary = nullptr;
        std::int32_t count = 0;
        EXPECT_EQ(exportData->GetExportDiaryData(VELORVIADATALib::DATERANGE_ALL, &start, &end, &diary, &count), S_OK);
        // A null array gives an empty vector whatever count says. The entries are copied here
        // because the array is freed on the next line.
        std::vector<_S_DIARY_DATA> out(diary, diary + (diary ? count : 0));
        CoTaskMemFree(diary);
        return out;
    }

    // Adds readings to a stored patient and saves it.
    void AddReadings(std::uint32_t id, const std::vector<_S_DIARY_DATA>& diary,
                     const std::vector<_S_PARAM_DATA>& params = {})
    {
        // The ASSERTs leave the helper at the first call that fails, so Save is reached only when
        // each reading was accepted. The calling test itself goes on after such a failure.
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        ComPtr<IDiaryData> diaryData;
        ComPtr<IParameterData> paramData;
        ASSERT_EQ(patient.As(diaryData), S_OK);
        ASSERT_EQ(patient.As(paramData), S_OK);
        std::int32_t index = 0, full = 0;
        // Each entry is copied in the loop because AddNewMeas takes a pointer to a record it may
        // change, while the lists are const.
        for (_S_DIARY_DATA e : diary) ASSERT_EQ(diaryData->AddNewMeas(&e, &index, MERGE_UNKNOWN, &full), S_OK);
        for (_S_PARAM_DATA r : params) ASSERT_EQ(paramData->AddNewMeas(&r, &index, MERGE_UNKNOWN, &full), S_OK);
        ASSERT_EQ(patient->Save(), S_OK);
    }

    // All members not named here stay zero, that is no insulin, carbohydrates, exercise or events.
    // FullReading starts from this record and fills in the rest.
    static _S_DIARY_DATA Reading(DATE when, double bg)
    {
        _S_DIARY_DATA r{};
        r.dtDateTime = when;
        r.bGValue = bg;
        r.eMealTag = VELORVIADATALib::TMBLK_BEFORE_BFAST;
        return r;
    }
    static _S_PARAM_DATA Parameter(DATE when, VELORVIADATALib::_E_MEAS_PARAM category, double value)
    {
        _S_PARAM_DATA r{};
        r.dtDateTime = when;
        r.eMeasCategory = category;
        r.dValue = value;
        r.eMeterRange = static_cast<_E_METER_RANGE>(0);
        return r;
    }

    // A patient record read from the store, with its texts in UTF-8.
    struct PatientTexts {
        std::uint32_t orvyPatientID = 0;
        DATE born = 0;
        std::vector<std::string> texts; // id, first, last, middle, addr1, addr2, city, state, country, postal, phone
    };
    // The strings in the record belong to the caller, so each is converted and then freed at once.
    // The list in the loop fixes the order of `texts`, and tests that pick an entry by index
    // depend on it.
    static PatientTexts Info(IPatient* personal)
    {
        _S_PATIENT_INFO info{};
        PatientTexts out;
        EXPECT_EQ(personal->GetPatientInfo(&info), S_OK);
        out.orvyPatientID = info.orvyPatientID;
        out.born = info.dtDateOfBirth;
        for (BSTR text : {info.pszPatientID, info.pszFirstName, info.pszLastName, info.pszMiddleInitial,
                          info.pszAddrLine1, info.pszAddrLine2, info.pszCity, info.pszStateOrProv, info.pszCountry,
                          info.pszPostalCode, info.pszPhone}) {
            out.texts.push_back(platform::com::BstrToUtf8(text));
            SysFreeString(text);
        }
        return out;
    }

    // The settings an import may take into a new patient, each as a text:
    // "bg", "hba1c" (targets), "blocks" (meal times), "insulins", "regimen".
    using Settings = std::map<std::string, std::string>;
    // QueryInterface writes into the smart pointer, which then owns the reference. Used as a
    // temporary, as in SettingsOf, it keeps the interface alive until the end of the full
    // expression.
    template <class I>
    static ComPtr<I> As(IUnknown* patient)
    {
        ComPtr<I> out;
        EXPECT_EQ(patient->QueryInterface(I::Iid, reinterpret_cast<void**>(&out)), S_OK);
        return out;
    }
    // Turns the settings into short texts, so that two patients can be compared with one map
    // comparison and a difference is readable in the test output.
    static Settings SettingsOf(IUnknown* patient)
    {
        Settings out;
        // The default stream format keeps six significant digits and drops trailing zeros, so
        // 180.0 becomes "180" and 7.5 stays "7.5". A start time of 5.5 / 24 days times 1440 prints
        // as 330 even if the product is off in its last bits.
        const auto number = [](double v) {
            std::ostringstream text;
            text << v;
            return text.str();
        };
        for (auto [name, param] :
             {std::pair{"bg", VELORVIADATALib::PARAM_BG}, std::pair{"hba1c", VELORVIADATALib::PARAM_HBA1C}}) {
            _S_TARGET_INFO target{param, 0, 0, 0};
            // Any result other than S_OK is written as "none" and does not fail the test. Targets
            // of 180, 70 and 55 give "180/70/55".
            out[name] =
                As<IPersonalGoals>(patient)->GetTarget(&target) == S_OK
                    ? number(target.dHighLevel) + "/" + number(target.dLowLevel) + "/" + number(target.dHypoLevel)
                    : "none";
        }
        _S_TIME_BLOCK* blocks = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(As<ITimeBlocks>(patient)->GetTimeBlocks(&blocks, &count), S_OK);
        // Each block is written as its number and its start in minutes after midnight, so block 2
        // at 07:45 gives "2@465 ". Without blocks the key is not created at all; "regimen" below
        // behaves the same way.
        for (int k = 0; k < count; ++k)
            out["blocks"] += number(blocks[k].eTimeBlk) + "@" + number(blocks[k].dtStartTime * 1440) + " ";
        CoTaskMemFree(blocks);
        std::int32_t uses = 0;
        _S_PATIENT_INSULIN* held = nullptr;
        EXPECT_EQ(As<IPatientInsulins>(patient)->GetInsulinsInfo(&uses, &held, &count), S_OK);
        out["insulins"] = number(uses) + ":";
        for (int k = 0; k < count; ++k) {
            out["insulins"] += " " + number(held[k].eInsulin);
            // The abbreviation is a separate string, so it must be freed before the array that
            // holds its pointer.
            SysFreeString(held[k].pszInsAbbr);
        }
        CoTaskMemFree(held);
        _S_REGIMEN* regimen = nullptr;
        EXPECT_EQ(As<IRegimen>(patient)->GetAllRegimenDefaults(&regimen, &count), S_OK);
        // One group of three doses for each entry. Entry 7 of FullPatient's plan reads
        // "10.5,4,12.5 ".
        for (int k = 0; k < count; ++k)
            out["regimen"] += number(regimen[k].dIns1Dose) + "," + number(regimen[k].dIns2Dose) + "," +
                              number(regimen[k].dIns3Dose) + " ";
        CoTaskMemFree(regimen);
        return out;
    }
    // The pointer returned by OpenPatient lives until the end of this expression, so the raw
    // pointer stays valid throughout SettingsOf.
    Settings StoredSettings(std::uint32_t id) { return SettingsOf(OpenPatient<IUnknown>(id).Get()); }

    // Stores a patient with every profile field filled; its id.
    std::uint32_t FullPatient(const Texts& t = Texts())
    {
        auto patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(patient->OpenNew(), S_OK);
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient.As(personal), S_OK);
        // These objects own the strings. The record below only borrows their pointers, so they
        // must outlive the PutPatientInfo call.
        Bstr id(t.id), first(t.first), last(t.last), middle(t.middle), a1(t.addr1), a2(t.addr2), city(t.city),
            state(t.state), country(t.country), postal(t.postal), phone(t.phone);
        // The members are set by position. Since the texts share one type, swapping two of them
        // would still compile and fill the wrong fields.
        _S_PATIENT_INFO info{0,          id.Get(), first.Get(), last.Get(),  middle.Get(),  MakeDate(1970, 5, 17),
                             a1.Get(),   a2.Get(), city.Get(),  state.Get(), country.Get(), postal.Get(),
                             phone.Get()};
        EXPECT_EQ(personal->PutPatientInfo(&info), S_OK);
        ComPtr<IPersonalGoals> goals;
        EXPECT_EQ(patient.As(goals), S_OK);
        _S_TARGET_INFO bg{VELORVIADATALib::PARAM_BG, 180.0, 70.0, 55.0};
        _S_TARGET_INFO hba1c{VELORVIADATALib::PARAM_HBA1C, 7.5, 0.0, 0.0};
        EXPECT_EQ(goals->PutTarget(&bg), S_OK);
        EXPECT_EQ(goals->PutTarget(&hba1c), S_OK);
        ComPtr<ITimeBlocks> blocks;
        EXPECT_EQ(patient.As(blocks), S_OK);
        _S_TIME_BLOCK times[8];
        // Block numbers run from 1 to 8, and a start is a fraction of a day. The last one is 5.5 +
        // 2.25 * 7 = 21.25 hours, that is 21:15.
        for (int k = 0; k < 8; ++k)
            times[k] = {static_cast<_E_TIME_BLOCK>(k + 1), (5.5 + 2.25 * k) / 24.0}; // 05:30, 07:45, ...
        EXPECT_EQ(blocks->PutTimeBlocks(times, 8), S_OK);
        ComPtr<IPatientInsulins> insulins;
        EXPECT_EQ(patient.As(insulins), S_OK);
        Bstr r("R"), n("N"), u("U3");
        _S_PATIENT_INSULIN insulinSlots[3] = {{1, VELORVIADATALib::INSULIN_REGULAR, r.Get()},
                                              {2, VELORVIADATALib::INSULIN_NPH, n.Get()},
                                              {3, VELORVIADATALib::INSULIN_UNK_THREE, u.Get()}};
        EXPECT_EQ(insulins->PutInsulinsInfo(1, insulinSlots, 3), S_OK);
        ComPtr<IRegimen> regimen;
        EXPECT_EQ(patient.As(regimen), S_OK);
        _S_REGIMEN plan[8]{};
        // The doses differ by block so that a mix-up shows. The first block has no dose at all,
        // odd k adds 4.0 of the second insulin, and only the last block has a third dose.
        for (int k = 0; k < 8; ++k) {
            plan[k].eTimeBlock = static_cast<_E_TIME_BLOCK>(k + 1);
            plan[k].dIns1Dose = 1.5 * k;
            plan[k].dIns2Dose = k % 2 ? 4.0 : 0.0;
            plan[k].dIns3Dose = k == 7 ? 12.5 : 0.0;
        }
        EXPECT_EQ(regimen->PutAllRegimenDefaults(plan, 8), S_OK);
        EXPECT_EQ(patient->Save(), S_OK);
        return Info(personal.Get()).orvyPatientID;
    }

    // The result of `call` run in a child process whose files cannot grow
    // past `limitBytes`, as on a full disk; the limit binds nobody else.
    static HRESULT WithFileSizeLimit(rlim_t limitBytes, const std::function<HRESULT()>& call)
    {
        // The result travels through a pipe because an exit status keeps only eight bits, too few
        // for an HRESULT.
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        // The child works on a copy of the memory. Variables that `call` changes and test failures
        // it records do not reach the parent, while its changes to files do.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            ::signal(SIGXFSZ, SIG_IGN); // past the limit a write fails with EFBIG
            // The limit applies to regular files and not to pipes, so the result can still be sent
            // when file writes fail.
            const rlimit limit{limitBytes, limitBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const HRESULT hr = call();
            // After this the child leaves through _exit, which runs no destructors or exit
            // handlers and keeps it from continuing with the rest of the test.
            const ssize_t ignored = ::write(fds[1], &hr, sizeof hr);
            (void)ignored;
            ::_exit(0);
        }
        ::close(fds[1]);
        HRESULT hr = S_OK;
        // The parent has closed its own write end, so a child that dies without answering ends
        // this read with 0 bytes instead of blocking it, and the check fails.
        EXPECT_EQ(::read(fds[0], &hr, sizeof hr), static_cast<ssize_t>(sizeof hr));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return hr;
    }

public:
    // A reading with every field set.
    static _S_DIARY_DATA FullReading(DATE when, int n)
    {
        // The values follow from n, so neighbouring readings differ and a test can rebuild the one
        // it expects. For n = 7 the glucose value is 67.5, the meal tag 8, the carbohydrates 19,
        // the exercise 3 and its minutes 22. n must not be negative, because % would then give
        // negative remainders.
        _S_DIARY_DATA r = Reading(when, 60.0 + n % 300 + 0.5);
        r.eMealTag = static_cast<_E_TIME_BLOCK>(1 + n % 8);
        // The four types follow each other and wrap within 1 to 15. For n = 13 they are 14, 15, 1
        // and 2, with doses 6.5, 7, 7.5 and 8.
        for (int k = 0; k < 4; ++k) r.insDoses[k] = {static_cast<_E_INSULIN>(1 + (n + k) % 15), 0.5 * (k + 1) + n % 7};
        r.dCarbValue = 12 + n % 90;
        r.eExercise = static_cast<_E_EXERCISE>(n % 4);
        // The minutes are 0 exactly when the exercise above is 0, so the two fields agree.
        r.nExerMinutes = static_cast<std::int16_t>(n % 4 ? 15 + n % 100 : 0);
        r.eEvents[0] = VELORVIADATALib::EVNT_FEEL_HYPO;
        r.eEvents[1] = static_cast<_E_EVENT>(n % 2 ? 12 : 0);
        r.eControl = static_cast<_E_CONTROL>(n % 3 == 0 ? 1 : 0);
        r.eMeterRange = static_cast<_E_METER_RANGE>(0);
        return r;
    }

protected:
    // Members are destroyed in reverse order, so systemStore gives up its reference while both
    // library objects still exist. Keep the libraries declared first.
    platform::sys::Library systemServer, filterServer;
    ComPtr<VELORVIADATALib::IOrvDataInit> systemStore;
    beacon::testing::TempDir dir;
};

} // namespace ImportExport::testing
