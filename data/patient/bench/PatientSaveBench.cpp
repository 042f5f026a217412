// Saving a patient as the practice grows: a new patient with the fixture
// patient's whole profile, and a change of an existing patient's settings
// (targets, a meter's name, events, insulins, pump profiles), each saved
// through the patient object into a database that holds 0, 1,000 or 4,000
// other patients, each with the fixture patient's profile and 20 readings
// (written straight into the tables). The cost of a save should not grow
// with the others: the ratio of the time at 4,000 to the time at 0 is the
// measure. The counter "peak_MiB" is the most the process's resident
// memory rose above what it held before a save; "record_reads" how many
// times a save read the record of the database's hold (Beacon.lock.holder),
// each save coming more than a moment after the step before it, as the
// clinic's saves do: on a share each read is a round trip.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHold.h"
#include "testing/FixturePatient.h"
#include "testing/OtherPatients.h"
#include "testing/bench/PeakMemory.h"

namespace {

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using platform::com::ComPtr;

constexpr int c_readingsEach = 20;

[[noreturn]] void Fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

class Practice {
public:
    Practice() : fixture_(beacon::testing::FixturePatient::Diary::None)
    {
        database_ = platform::db::Connection::create();
        database_->open(fixture_.Installation().DatabasePath());
        const std::string id = std::to_string(fixture_.PatientId());
        // Her readings, the pattern of every other patient's.
        database_->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           std::to_string(c_readingsEach) +
                           ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag) "
                           "SELECT " +
                           id + ", 45292.0 + i / 8.0, i % 7 + 1, 80 + i * 7, i % 4 + 1 FROM n");
    }

    IMetaPatient* Patient() { return fixture_.Patient(); }
    const beacon::testing::FixturePatient& Fixture() const { return fixture_; }

    // Makes the database hold `others` other patients besides her.
    void HoldOthers(int others)
    {
        if (others == others_) return;
        beacon::testing::HoldOtherPatients(*database_, fixture_.PatientId(), others, c_readingsEach);
        others_ = others;
    }

    // Removes the patients saved after the others, so that each run finds the same rows.
    void DropNewPatients() { beacon::testing::DropPatientsBeside(*database_, fixture_.PatientId(), others_); }

private:
    beacon::testing::FixturePatient fixture_;
    std::shared_ptr<platform::db::Connection> database_;
    int others_ = 0;
};

Practice& ThePractice()
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    // Kept to the end of the process: its stores must not go after the libraries they live in.
    static Practice* practice = new Practice;
    return *practice;
}

template <class I>
ComPtr<I> As(IUnknown* object)
{
    ComPtr<I> itf;
    if (object->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress()) != S_OK) Fail("an interface is missing");
    return itf;
}

// The hold's moments pass between saves without waiting for them.
std::atomic<int> momentsPassed{0};
std::chrono::steady_clock::time_point MovedClock()
{
    return std::chrono::steady_clock::now() + momentsPassed.load() * platform::db::DatabaseHold::kMoment;
}

// Times `save` (true when it succeeded) once per iteration and keeps the
// most the process's memory rose above what it held before one.
template <class Save, class After>
void TimeSaves(benchmark::State& state, Save save, After after)
{
    platform::db::DatabaseHold::useClock(MovedClock);
    double peak = 0;
    std::uint64_t reads = 0;
    for (auto _ : state) {
        momentsPassed += 2;
        const std::uint64_t before = platform::db::DatabaseHold::recordLooks();
        bool saved = false;
        beacon::bench::TimedWithPeak(state, peak, [&] { saved = save(); });
        reads += platform::db::DatabaseHold::recordLooks() - before;
        if (!saved) {
            state.SkipWithError("the save failed");
            break;
        }
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["record_reads"] =
        benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
    platform::db::DatabaseHold::useClock(nullptr);
}

void BM_SaveNewPatient(benchmark::State& state)
{
    Practice& practice = ThePractice();
    practice.HoldOthers(static_cast<int>(state.range(0)));
    TimeSaves(
        state,
        [&] {
            ComPtr<IMetaPatient> patient;
            patient.CreateInstance(CLSID_CoMetaPatient);
            if (!patient || patient->OpenNew() != S_OK) return false;
            practice.Fixture().PutProfile(patient.Get(), "FX-NEW", "Newcomer");
            return patient->Save() == S_OK;
        },
        [&] { practice.DropNewPatients(); });
}
BENCHMARK(BM_SaveNewPatient)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Her settings changed one way or the other, in turn, so that every save writes.
bool ChangeSettings(IMetaPatient* patient, bool other)
{
    _S_TARGET_INFO target{PARAM_BG, other ? 190.0 : 180.0, 70, 50};
    platform::com::Bstr from(other ? "Kitchen meter" : "Home meter"), to(other ? "Home meter" : "Kitchen meter");
    _E_EVENT events[] = {EVNT_BEFORE_EXERCISE, other ? EVNT_ILLNESS : EVNT_STRESS};
    platform::com::Bstr abbr(other ? "Rg" : "R");
    _S_PATIENT_INSULIN insulins[] = {{1, INSULIN_REGULAR, abbr.Get()}};
    _S_BASAL_PROFILE profiles[2]{};
    for (int p = 0; p < 2; ++p) {
        profiles[p].nProfileNumber = static_cast<std::int16_t>(p + 1);
        profiles[p].dtDateTime = 45262.0 + p;
        profiles[p].eInsulin = INSULIN_REGULAR;
        profiles[p].nNumSegments = 2;
        profiles[p].basalSegments[0] = {0.0, other ? 0.9 : 0.8};
        profiles[p].basalSegments[1] = {0.25, 1.1};
    }
    return As<IPersonalGoals>(patient)->PutTarget(&target) == S_OK &&
           As<IPatientMeters>(patient)->RenameMeter(from.Get(), to.Get()) == S_OK &&
           As<IPatientEvents>(patient)->PutEvents(events, 2) == S_OK &&
           As<IPatientInsulins>(patient)->PutInsulinsInfo(1, insulins, 1) == S_OK &&
           As<IPump>(patient)->PutBasalProfiles(profiles, 2) == S_OK && patient->Save() == S_OK;
}

void BM_ChangePatientSettings(benchmark::State& state)
{
    Practice& practice = ThePractice();
    practice.HoldOthers(static_cast<int>(state.range(0)));
    static bool other = false; // the way the last save left them, in this process
    TimeSaves(
        state, [&] { return ChangeSettings(practice.Patient(), other = !other); }, [] {});
}
BENCHMARK(BM_ChangePatientSettings)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Beside the saves, the patient list's reads at the same sizes, for
// comparison: they read every stored patient by design (a count, the whole
// list, an identity looked for among all).
template <class Read>
void TimeListRead(benchmark::State& state, Read read)
{
    ThePractice().HoldOthers(static_cast<int>(state.range(0)));
    ComPtr<IAllPatients> list;
    list.CreateInstance(CLSID_CoAllPatients);
    if (!list) return state.SkipWithError("no patient list");
    for (auto _ : state)
        if (read(list.Get()) != S_OK) return state.SkipWithError("the read failed");
}

void BM_CountPatients(benchmark::State& state)
{
    TimeListRead(state, [](IAllPatients* list) {
        std::int16_t count = 0;
        return list->GetNumPatients(&count);
    });
}
BENCHMARK(BM_CountPatients)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ListAllPatients(benchmark::State& state)
{
    TimeListRead(state, [](IAllPatients* list) {
        _S_PATIENT_INFO* patients = nullptr;
        std::int16_t count = 0;
        const HRESULT hr = list->GetAllPatientsInfo(&patients, &count);
        for (std::int16_t i = 0; i < count; ++i)
            for (BSTR text :
                 {patients[i].pszPatientID, patients[i].pszFirstName, patients[i].pszLastName,
                  patients[i].pszMiddleInitial, patients[i].pszAddrLine1, patients[i].pszAddrLine2, patients[i].pszCity,
                  patients[i].pszStateOrProv, patients[i].pszCountry, patients[i].pszPostalCode, patients[i].pszPhone})
                SysFreeString(text);
        CoTaskMemFree(patients);
        return hr;
    });
}
BENCHMARK(BM_ListAllPatients)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// An import's look for a stored patient of the file patient's identity (none is).
void BM_FindPatientMatch(benchmark::State& state)
{
    TimeListRead(state, [](IAllPatients* list) {
        platform::com::Bstr first("Bench"), last("Patient 17");
        _S_PATIENT_IDENT ident{};
        ident.pszFirstName = first.Get();
        ident.pszLastName = last.Get();
        _S_PATIENT_INFO* matches = nullptr;
        std::int16_t count = 0;
        const HRESULT hr = list->FindPatientMatch(&ident, &matches, &count);
        CoTaskMemFree(matches);
        return count == 0 ? hr : E_FAIL;
    });
}
BENCHMARK(BM_FindPatientMatch)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
