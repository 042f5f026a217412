// The patient list over 2,000 stored patients on the real stores: opening it
// until its first page is painted, and a search typed three letters long
// (each letter selects the first last name at or after the text and shows
// that patient's details).
#include "app/patient/CDlgPatientList.h"

#include "app/patient/src/DialogControls.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/Locale.h"
#include "platform/com/Activation.h"
#include "platform/db/Connection.h"
#include "platform/sys/Library.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/TempBeaconDatabase.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kPatients = 2000;

std::string BinDir() { return std::getenv("BEACON_BIN_DIR"); }

// A last name from the patient's number: two to three syllables, so that
// three typed letters narrow the list down as real names do.
std::string LastName(int n)
{
    // Each third of the name is one base-12 digit of n, lowest first: 15 gives 3, 1, 0 and so
    // "Markeba". That makes 12 * 12 * 12 = 1728 different names, so patient 1728 is "Bababa" again
    // like patient 0, and the last 272 of the 2,000 share a last name with an earlier one. Their
    // first names still differ.
    static const char* syllables[] = {"Ba", "Ke", "Lo", "Mar", "Ni", "Os", "Pe", "Ro", "Sa", "Tu", "Vil", "Wen"};
    std::string name = syllables[n % 12];
    for (int part : {(n / 12) % 12, (n / 144) % 12})
        for (const char* c = syllables[part]; *c; ++c) name += char(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}

// The program's stores, control library and texts on a database of 2,000 patients.
struct Installation {
    // The order matters: the modules are loaded and registered before a store object is created,
    // and the patients are committed and the connection closed before the broker is opened on the
    // same database. A step that is checked and fails throws, so no benchmark runs on half an
    // installation.
    Installation()
    {
        beacon_testing::EnsureWidgetApplication();
        for (const char* module : {"/VelMetaPatient.so", "/VelOrviaData.so", "/PelControls.so"}) {
            auto& library = modules.emplace_back(std::make_unique<platform::sys::Library>());
            if (library->Load(BinDir() + module) != ERROR_SUCCESS) throw std::runtime_error(library->ErrorText());
            auto registerServer = library->Function<DllRegisterServerFn>("DllRegisterServer");
            if (!registerServer || registerServer() != S_OK) throw std::runtime_error(std::string("register ") + module);
        }
        auto database = platform::db::Connection::create();
        database->open(installation.DatabasePath());
        // One transaction holds all the inserts, so the set-up does not pay for a commit per
        // patient.
        database->beginTrans();
        for (int i = 0; i < kPatients; ++i)
            database->execute("INSERT INTO PATIENT (FirstName, LastName, MiddleInitial, DateOfBirth, City) "
                              "VALUES (?, ?, '', ?, 'Springfield')",
                              {platform::db::Value("Ann" + std::to_string(i)), platform::db::Value(LastName(i)),
                               platform::db::Value(20000.0 + i)});
        database->commitTrans();
        database->close();
        const DWORD key = installation.OpenBroker();
        if (key == 0) throw std::runtime_error("broker");
        if (startUp.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient) != S_OK || startUp->Initialize(key) != S_OK)
            throw std::runtime_error("patient store");
        VelUtilities::SetLocale(1033);
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        resources = platform::locale::SatelliteBundle::Load(BinDir() + "/VelBeaconENU.rcc");
        context.hResources = resources.get();
    }
    // Members are destroyed from the last to the first, so keep this order: startUp lets go of its
    // object while the library holding that object's code is still loaded, and the database
    // outlives both. The context only borrows the pointer that resources owns.
    beacon::testing::TempBeaconDatabase installation;
    std::vector<std::unique_ptr<platform::sys::Library>> modules;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatientInit> startUp;
    std::unique_ptr<platform::locale::SatelliteBundle> resources;
    S_APP_CONTEXT context;
};

// Built on the first call and then shared, so the costly set-up is done once, outside the timed
// loops, however often the benchmarks are entered.
Installation& TheInstallation()
{
    static Installation installation;
    return installation;
}

void OpenUntilTheFirstPageIsPainted(benchmark::State& state)
{
    Installation& installation = TheInstallation();
    platform::ui::ScopedModalAnswers answers;
    for (auto _ : state) {
        // DoModal does not return until the dialog ends, so the answer must be waiting before it
        // is called. It paints the list by grabbing it, then closes it. The time taken covers
        // building and destroying the dialog too.
        answers->Push([](QDialog& list) {
            benchmark::DoNotOptimize(list.grab());
            list.done(2);
        });
        CDlgPatientList list(&installation.context, nullptr);
        benchmark::DoNotOptimize(list.DoModal());
    }
    if (answers->Unanswered() != 0) state.SkipWithError("the list did not show");
}
BENCHMARK(OpenUntilTheFirstPageIsPainted)->Unit(benchmark::kMillisecond);

void TypeThreeLettersOfALastName(benchmark::State& state)
{
    Installation& installation = TheInstallation();
    platform::ui::ScopedModalAnswers answers;
    bool typed = false;
    // The timed loop runs inside the answer, while the one dialog is open, so opening the list is
    // not part of the measured time.
    answers->Push([&](QDialog& list) {
        list.activateWindow();
        // Leaving here skips the loop and keeps typed false, which is reported as an error after
        // DoModal.
        if (!QTest::qWaitForWindowActive(&list)) return list.done(2);
        platform::ui::ControlSite* search = patient_dialogs::Site(&list, CDlgPatientList::IDC_SEARCH);
        QWidget* edit = search->ControlWidget();
        edit->setFocus();
        for (auto _ : state) {
            state.PauseTiming();
            // Emptied with the clock stopped, so that each round types into an empty edit;
            // otherwise the letters would pile up to "MarMar".
            patient_dialogs::SetEditText(*search, "");
            state.ResumeTiming();
            for (QChar ch : QStringLiteral("Mar")) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
                // sendEvent returns only after the edit has handled the key, so work done in the
                // handlers falls within the measured time.
                QApplication::sendEvent(edit, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
                QApplication::sendEvent(edit, &release);
            }
        }
        // Looks at the text the last round left.
        typed = patient_dialogs::EditText(*search) == "Mar";
        list.done(2);
    });
    CDlgPatientList list(&installation.context, nullptr);
    list.DoModal();
    if (!typed) state.SkipWithError("the search edit did not take the letters");
}
BENCHMARK(TypeThreeLettersOfALastName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    beacon_testing::EnsureWidgetApplication();
    return beacon::bench::RunBenchmarks(argc, argv);
}
