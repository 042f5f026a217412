// The patient document on the real patient store: its title, opening, making,
// editing and closing patients, saving before the views hear of a change,
// identity, export and import (with the overlap question), and the commands'
// retries, parents and error log.
#include "ImportFilterDouble.h"
#include "OperationDoubles.h"
#include "ProgramContextFixture.h"
#include "VelBeaconBundle.h"

#include "app/meter/ExClearMeter.h"
#include "app/meter/ExDownload.h"
#include "app/meter/ExSetup.h"
#include "app/patient/ExExport.h"
#include "app/patient/ExImport.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CommandGuard.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/sys/OleDate.h"

#include <QDialog>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VELMETAPATIENTLib;
using doc_testing::ImportFilter;
using doc_testing::Operations;
using platform::com::Bstr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

// Codes a test closes a dialog with: kYes and kNo answer a question, kContinue ends a message that
// offers no choice.
constexpr int kYes = 4, kNo = 5, kContinue = 3;
// The failure code that the meter, exchange and most escape cases share. ExpectLogged looks for it
// in the log as 0x8fea0010.
constexpr HRESULT kMeterFailure = MakeHResult(0x8FEA0010u);

// A view that records each hint it gets, with what the store held then.
class RecordingView : public platform::ui::CView {
public:
    // The constructor and destructor keep a count over all instances, so a test can tell that
    // views owned elsewhere were destroyed without holding pointers to them.
    RecordingView() { ++alive; }
    ~RecordingView() override { --alive; }
    static inline int alive = 0;
    std::function<void(platform::ui::LPARAM hint)> onUpdate;
    void OnDraw(platform::gdi::CDC*) override {}
    // Passes the hint straight on while the notification is still running, so a callback can query
    // the store as it stands at that moment. Without a callback the hint is dropped.
    void OnUpdate(CView*, platform::ui::LPARAM hint, void*) override
    {
        if (onUpdate) onUpdate(hint);
    }
};

// A document that tells when it is gone.
class WatchedDocument : public CDocPatient {
public:
    // The flag belongs to the caller and must outlive the document, because the destructor writes
    // through the pointer.
    WatchedDocument(S_APP_CONTEXT* context, bool* gone) : CDocPatient(context), gone_(gone) {}
    ~WatchedDocument() override { *gone_ = true; }

private:
    bool* gone_;
};

// An import filter whose Import names the patient it is given.
class NamingImport : public ImportFilter {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<NamingImport, VELIMPORTEXPORTLib::IOrvSnapImport>();
    }
    // Gets the patient as a plain IUnknown and has to ask it for IPatient first; a refusal is
    // returned as the import's own result. Nothing is saved here, so a stored patient in the test
    // comes from the document's side of the import.
    HRESULT Import(std::int32_t, IUnknown* patient) override
    {
        ComPtr<IPatient> personal;
        if (HRESULT hr = patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()); FAILED(hr))
            return hr;
        // These strings own the text that info only points to, so they must live until
        // PutPatientInfo returns.
        Bstr first("Ida"), last("Imported");
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        return personal->PutPatientInfo(&info);
    }
};

// Base of the tests here: a program context with the system store, the resource bundle and one
// document with no patient open. Tests prepare patients through separate store objects and then
// have the document open them by identifier.
class DocPatient : public shell_testing::ProgramContextFixture {
protected:
    void SetUp() override
    {
        ProgramContextFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // here before the store and the resources are used.
        if (HasFatalFailure()) return;
        RegisterSystemStore();
        bundle = shell_testing::LoadVelBeaconBundle();
        ASSERT_TRUE(bundle);
        // The context only borrows the bundle, which the fixture keeps alive for the whole test.
        context.hResources = bundle.get();
        // The scripted operations are reached through a global accessor and outlive a single test.
        // Resetting them keeps unused steps and recorded calls of one test out of the next.
        Operations() = {};
        document = std::make_unique<CDocPatient>(&context);
        // The fixture's unique_ptr owns this document. With auto-delete on, CloseDocument would
        // delete it as well and the pointer would free it a second time.
        document->SetAutoDelete(false);
    }

    // Stores a patient with these names; its identifier.
    std::uint32_t StoreNamed(const char* first, const char* middle, const char* last)
    {
        auto patient = NewPatient<IMetaPatient>();
        ComPtr<IPatient> personal;
        // Every failure here yields 0, which is why callers check the result with ASSERT_NE(id,
        // 0u) before they go on.
        if (patient->OpenNew() != S_OK || patient.As(personal) != S_OK) return 0;
        PutNames(personal.Get(), first, middle, last);
        if (patient->Save() != S_OK) return 0;
        // The identifier is read back after the save, from the same patient object, and not
        // assumed.
        CPatientInfoHolder info;
        return personal->GetPatientInfo(&info.Get()) == S_OK ? info.Get().orvyPatientID : 0;
    }
    // Puts a record that is zero except for the three names. To change one field of a stored
    // patient and keep the rest, read the record first, as the identity test does.
    static HRESULT PutNames(IPatient* personal, const char* first, const char* middle, const char* last)
    {
        Bstr firstName(first), middleInitial(middle), lastName(last);
        _S_PATIENT_INFO info{};
        info.pszFirstName = firstName.Get();
        info.pszMiddleInitial = middleInitial.Get();
        info.pszLastName = lastName.Get();
        return personal->PutPatientInfo(&info);
    }
    // An editor step that names the patient and accepts.
    static doc_testing::Step Accepting(const char* last)
    {
        // The step runs later, inside the document's call, and captures only the pointer. The text
        // must still exist then, as a string literal does.
        return [last](IMetaPatient* patient) -> BOOL {
            ComPtr<IPatient> personal;
            // EXPECT is used because ASSERT expands to a plain return, which does not compile in a
            // lambda that returns BOOL.
            EXPECT_EQ(patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()), S_OK);
            EXPECT_EQ(PutNames(personal.Get(), "Nia", "", last), S_OK);
            return TRUE;
        };
    }
    // The error log's lines, each without its date and time.
    std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        std::istringstream log(ErrorLog());
        for (std::string line; std::getline(log, line);) {
            // Finds the first tab and then the second, and keeps what follows. For
            // "d\tt\t0x8fea0010" the tabs are at 1 and 3, so the result starts at 4 with the code.
            // A line with fewer than two tabs is kept whole, so it shows up in the failure
            // message.
            std::size_t at = line.find('\t');
            at = at == std::string::npos ? at : line.find('\t', at + 1);
            lines.push_back(at == std::string::npos ? line : line.substr(at + 1));
        }
        return lines;
    }
    // Every log line, in order, starts with its code and ends with its context.
    void ExpectLogged(const std::vector<std::pair<HRESULT, std::string>>& expected)
    {
        const std::vector<std::string> lines = LogLines();
        // The counts must agree before the loop indexes both lists. This also makes an extra log
        // line fail the test, not just a missing one.
        ASSERT_EQ(lines.size(), expected.size()) << ErrorLog();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Room for "0x", eight digits, the tab and the terminating null: 12 of the 16
            // characters.
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08x\t", static_cast<unsigned>(expected[i].first));
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test.
            EXPECT_EQ(lines[i].rfind(hex, 0), 0u) << lines[i];
            const std::string tail = "[" + expected[i].second + "]";
            // The length is checked first because the sizes are unsigned: subtracting a longer
            // tail would wrap to a huge position and compare would throw.
            EXPECT_TRUE(lines[i].size() >= tail.size() &&
                        lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0)
                << lines[i];
        }
    }
    // Asks the database and not the document's patient object, so the answer shows what has really
    // been saved.
    std::string StoredLastName(std::uint32_t id)
    {
        return Scalar("SELECT LastName FROM PATIENT WHERE InternalPatientID = " + std::to_string(id));
    }

    // Declared before the document so that it is destroyed after it; the context the document
    // works with points at this bundle.
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    std::unique_ptr<CDocPatient> document;
};

// The names to store and the title the document should build from them.
struct TitleCase {
    const char* first;
    const char* middle;
    const char* last;
    const char* title;
};

class DocPatientTitle : public DocPatient, public ::testing::WithParamInterface<TitleCase> {};

// Covers the title in its three states: before a patient is open, derived from the open patient,
// and set by hand, which then replaces the derived one.
TEST_P(DocPatientTitle, NamesTheOpenPatient)
{
    EXPECT_EQ(document->GetTitle(), "No Patient");
    const std::uint32_t id = StoreNamed(GetParam().first, GetParam().middle, GetParam().last);
    ASSERT_NE(id, 0u);

    document->OpenDocument(id);

    EXPECT_EQ(document->GetTitle(), GetParam().title);
    document->SetTitle("Given");
    EXPECT_EQ(document->GetTitle(), "Given");
}

// An empty middle initial leaves a single space, "F L"; an initial gets a point, "F M. L".
INSTANTIATE_TEST_SUITE_P(Names, DocPatientTitle,
                         ::testing::Values(TitleCase{"F", "", "L", "F L"}, TitleCase{"F", "M", "L", "F M. L"}));

// Switching patients must leave nothing of the first behind: title, identity, modified flag and
// change bits all have to belong to the second.
TEST_F(DocPatient, OpeningAPatientReplacesTheOpenOne)
{
    const std::uint32_t first = StoreNamed("Ann", "", "One"), second = StoreNamed("Bob", "", "Two");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_FALSE(document->GetMetaPatient());

    document->OpenDocument(first);
    // Set on purpose, so that the unmodified state checked below can only come from opening the
    // second patient.
    document->SetModifiedFlag(true);
    document->OpenDocument(second);

    EXPECT_EQ(document->GetTitle(), "Bob Two");
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->IsOpenPatient(second));
    EXPECT_FALSE(document->IsOpenPatient(first));
    ASSERT_TRUE(document->GetMetaPatient());
    EXPECT_EQ(LatestChanges(document->GetMetaPatient().Get()), 0u);
}

// The patient made by an accepted new-patient editor is stored and is the
// open one from then on, also when another patient was open before.
TEST_F(DocPatient, AnAcceptedNewPatientIsStoredAndOpen)
{
    const std::uint32_t before = StoreNamed("Ann", "", "Before");
    ASSERT_NE(before, 0u);
    document->OpenDocument(before);
    // The scripted editor puts the name "Nia New" into the patient it is handed and returns TRUE,
    // which stands for the user accepting.
    Operations().Push("Edit", Accepting("New"));

    EXPECT_EQ(document->NewDocument(), TRUE);

    EXPECT_EQ(Operations().calls, std::vector<std::string>{"Edit"});
    EXPECT_EQ(document->GetTitle(), "Nia New");
    const std::string made = Scalar("SELECT InternalPatientID FROM PATIENT WHERE LastName = 'New'");
    // Scalar returns text. An empty result means no such row, and std::stoul would throw on it, so
    // this is an ASSERT.
    ASSERT_NE(made, "");
    EXPECT_TRUE(document->IsOpenPatient(static_cast<std::uint32_t>(std::stoul(made))));
    EXPECT_FALSE(document->IsOpenPatient(before));
}

TEST_F(DocPatient, ACancelledNewPatientLeavesNoneOpenAndStoresNothing)
{
    // A picture of the store from before the command; comparing it afterwards shows that a
    // cancelled patient leaves no row behind.
    const std::string stored = Stored();
    Operations().Push("Edit", [](IMetaPatient*) -> BOOL { return FALSE; });

    EXPECT_EQ(document->NewDocument(), FALSE);

    EXPECT_FALSE(document->GetMetaPatient());
    EXPECT_EQ(document->GetTitle(), "No Patient");
    EXPECT_EQ(Stored(), stored);
}

// The views learn of a change only after the patient is saved, and get the
// store's change bits with the units flag.
TEST_F(DocPatient, UpdatingTheViewsSavesFirst)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Old");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    RecordingView view;
    // The document is given a plain pointer to a view on the stack, so the view must be removed
    // again before the test returns; the document outlives it.
    document->AddView(&view);
    std::vector<std::string> seen;
    view.onUpdate = [&](platform::ui::LPARAM hint) {
        // The hint travels as an integer that carries the address of the report structure. It is
        // read here, during the call, and turned into text so that nothing points at it later.
        const auto* report = reinterpret_cast<const VELGRIDREPORTSLib::_S_REPORT_HINT*>(hint);
        // The last name is queried in the middle of the notification. Had the views been told
        // before the save, this would record "Old" and not "New".
        seen.push_back(StoredLastName(id) + "|" + std::to_string(report->displayUnitsChanged) + "|" +
                       (report->metaPatientChanges ? "changed" : "unchanged"));
    };
    ComPtr<IPatient> personal;
    ASSERT_EQ(document->GetMetaPatient().As(personal), S_OK);
    ASSERT_EQ(PutNames(personal.Get(), "Ann", "", "New"), S_OK);

    document->UpdateAllViews(nullptr, TRUE);
    document->UpdateAllViews(nullptr, FALSE);

    // The first call passes TRUE with a pending name change, giving "New|1|changed". Nothing is
    // put between the calls, so the second gives "New|0|unchanged": the change bits are reported
    // once.
    EXPECT_EQ(seen, (std::vector<std::string>{"New|1|changed", "New|0|unchanged"}));
    document->RemoveView(&view);
}

TEST_F(DocPatient, UpdatingWithoutAPatientIsRefusedAndLogged)
{
    try {
        document->UpdateAllViews(nullptr, FALSE);
        // Reached only if the call returned normally, which is the failure here; without it the
        // test would pass when nothing is thrown.
        ADD_FAILURE() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Code(), E_POINTER);
    }
    ExpectLogged({{E_POINTER, "_com_error in CDocPatient::UpdateAllViews"}});
}

// An import into an empty document makes and stores a new patient, which is
// then the open one.
TEST_F(DocPatient, ImportIntoAnEmptyDocumentMakesAPatient)
{
    ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport> filter;
    ASSERT_EQ(platform::com::CreateComInstance<NamingImport>(nullptr, VELIMPORTEXPORTLib::IOrvSnapImport::Iid,
                                                             filter.ReleaseAndGetVoidAddress()),
              S_OK);

    document->Import(filter.Get(), 1);

    const std::string made = Scalar("SELECT InternalPatientID FROM PATIENT WHERE LastName = 'Imported'");
    ASSERT_NE(made, "");
    EXPECT_TRUE(document->IsOpenPatient(static_cast<std::uint32_t>(std::stoul(made))));
    EXPECT_EQ(document->GetTitle(), "No Patient"); // the import does not rename the document
    EXPECT_EQ(ErrorLog(), "");
}

// Uses its own document, allocated with new and left on automatic deletion, unlike the fixture's
// one.
TEST_F(DocPatient, ClosingDestroysTheViewsAndTheAutoDeleteDocument)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Lee");
    ASSERT_NE(id, 0u);
    bool gone = false;
    // No owner is kept, because CloseDocument deletes the document. The pointer must not be used
    // after that call, so the checks go through the flag, the frame and the view count.
    auto* closing = new WatchedDocument(&context, &gone);
    closing->OpenDocument(id);
    platform::ui::CFrameWnd frame;
    frame.CreateView(std::make_unique<RecordingView>(), closing);
    frame.CreateView(std::make_unique<RecordingView>(), closing);
    // Makes sure both views are attached to the document; otherwise the checks after closing could
    // pass with nothing to destroy.
    ASSERT_EQ(closing->GetViews().size(), 2u);

    closing->CloseDocument();

    EXPECT_TRUE(gone);
    EXPECT_EQ(frame.GetActiveView(), nullptr);
    EXPECT_EQ(RecordingView::alive, 0);
}

// The document can still be asked for its title after closing because SetUp turned its automatic
// deletion off.
TEST_F(DocPatient, AClosedDocumentShowsNoPatient)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Lee");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);

    document->CloseDocument();

    EXPECT_EQ(document->GetTitle(), "No Patient");
}

// Each meter command: a failing run is logged with the command's context and
// asked about; Yes runs it again, and a run that succeeds saves the patient.
struct MeterCase {
    const char* name;
    UINT command;
    // Serves both as the key the scripted step is pushed under and as the name expected in the
    // recorded calls.
    const char* run;
    // Throws the exception of this case. A callable is needed because each command has its own
    // exception type, which a table of values could not hold.
    std::function<void()> fail;
    const char* context;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name; without it, it
// would dump the raw bytes of the structure.
void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class DocPatientMeter : public DocPatient, public ::testing::WithParamInterface<MeterCase> {};

// Two steps are queued under one name: the first throws, the second changes the patient and
// succeeds. One Yes is enough, since there is one failure to ask about.
TEST_P(DocPatientMeter, AFailureIsLoggedAndYesTriesAgain)
{
    const MeterCase& c = GetParam();
    const std::uint32_t id = StoreNamed("Ann", "", "Meter");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    Operations().Push(c.run, [&](IMetaPatient*) -> BOOL {
        c.fail();
        // Not reached, since fail throws; the lambda's declared result needs a return.
        return FALSE;
    });
    Operations().Push(c.run, [&](IMetaPatient* patient) -> BOOL {
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()), S_OK);
        // Changes only the open patient in memory. Finding "Downloaded" in the database at the end
        // therefore shows that the command saved it.
        EXPECT_EQ(PutNames(personal.Get(), "Ann", "", "Downloaded"), S_OK);
        return TRUE;
    });
    answers->Push(platform::ui::ModalAnswers::EndWith(kYes));

    EXPECT_TRUE(document->RunCommand(c.command));

    // The trace is: run, failure logged, Yes, run again, success. Two calls but a single log line.
    EXPECT_EQ(Operations().calls, (std::vector<std::string>{c.run, c.run}));
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Meter Communication")});
    ExpectLogged({{kMeterFailure, c.context}});
    EXPECT_EQ(StoredLastName(id), "Downloaded");
}

// Yes then No gives run, question, run, question, end. The second failure must be logged like the
// first, and No must stop a third run.
TEST_P(DocPatientMeter, NoEndsTheCommand)
{
    const MeterCase& c = GetParam();
    const std::uint32_t id = StoreNamed("Ann", "", "Meter");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    for (int i = 0; i < 2; ++i)
        Operations().Push(c.run, [&](IMetaPatient*) -> BOOL {
            c.fail();
            return FALSE;
        });
    answers->Push(platform::ui::ModalAnswers::EndWith(kYes));
    answers->Push(platform::ui::ModalAnswers::EndWith(kNo));

    EXPECT_TRUE(document->RunCommand(c.command));

    EXPECT_EQ(Operations().calls, (std::vector<std::string>{c.run, c.run}));
    EXPECT_EQ(answers->Titles().size(), 2u);
    // Both prepared answers were used, so the command did ask after each failure.
    EXPECT_EQ(answers->Waiting(), 0u);
    ExpectLogged({{kMeterFailure, c.context}, {kMeterFailure, c.context}});
}

// The context begins with the name of the exception type. AddMeter has no exception class of its
// own in this table and fails with a COM error, hence "_com_error" in its context.
INSTANTIATE_TEST_SUITE_P(
    Commands, DocPatientMeter,
    ::testing::Values(
        MeterCase{"Download", ID_DOWNLOAD_METER, "Download", [] { throw ExDownload(kMeterFailure); },
                  "ExDownload in CDocPatient::OnDownloadMeterData"},
        MeterCase{"SetUp", ID_SET_UP_METER, "SetUp", [] { throw ExSetup(kMeterFailure); },
                  "ExSetup in CDocPatient::OnSetUpMeter"},
        MeterCase{"AddMeter", ID_ADD_METER, "AddMeter",
                  [] { platform::com::ThrowComError(kMeterFailure, "add meter failed"); },
                  "_com_error in CDocPatient::OnAddMeter"},
        MeterCase{"Clear", ID_CLEAR_METER_MEMORY, "Clear", [] { throw ExClearMeter(kMeterFailure); },
                  "ExClearMeter in CDocPatient::OnClearMeterMemory"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit has to be noticed before the add operation starts: the user gets one message, no
// operation is called and nothing counts as an error in the log.
TEST_F(DocPatient, APatientWithThreeMetersOnlyHearsOfTheLimit)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Meters");
    ASSERT_NE(id, 0u);
    {
        // A separate patient object in its own scope adds the meters and is released before the
        // document opens the same patient from the store.
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        ComPtr<IPatientMeters> meters;
        ASSERT_EQ(patient.As(meters), S_OK);
        for (const char* name : {"1", "2", "3"}) {
            // Gives each meter its own serial number: "1001", "1002" and "1003".
            Bstr meterName(name), model("AC01"), serial(std::string("100") + name);
            // Filled by position: name, model, serial. The structure only borrows the strings,
            // which live to the end of the loop body.
            _S_METER_INFO info{meterName.Get(), model.Get(), serial.Get()};
            ASSERT_EQ(meters->AddMeter(&info), S_OK) << name;
        }
        ASSERT_EQ(patient->Save(), S_OK);
    }
    document->OpenDocument(id);
    answers->Push(platform::ui::ModalAnswers::EndWith(kContinue));

    EXPECT_TRUE(document->RunCommand(ID_ADD_METER));

    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Add Meter")});
    EXPECT_TRUE(Operations().calls.empty());
    EXPECT_EQ(ErrorLog(), "");
}

// An import filter that brings one reading 40 seconds after the stored one,
// the same but for its event: imported and stored data overlap.
class OverlappingImport : public ImportFilter {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<OverlappingImport, VELIMPORTEXPORTLib::IOrvSnapImport>();
    }
    HRESULT Import(std::int32_t, IUnknown* patient) override
    {
        // Checked before anything else, so a failing import has handed over no data at all.
        if (failure != S_OK) return failure;
        ComPtr<IImportData> imported;
        if (HRESULT hr = patient->QueryInterface(IImportData::Iid, imported.ReleaseAndGetVoidAddress()); FAILED(hr))
            return hr;
        // 10:00:40 with 120.3 and event 1, against the stored 10:00:00 with 120 and event 0. The
        // small differences in time and value do not make it a separate reading: the overlap test
        // ends with one row in either case.
        _S_DIARY_DATA reading = Reading(40, 120.3, 1);
        if (HRESULT hr = imported->PutImportBGMeas(&reading); FAILED(hr)) return hr;
        if (!refusedToo) return S_OK;
        // An entry marked as not to be stored, the next minute.
        _S_DIARY_DATA refused = Reading(100, 140);
        // Second 100 is 10:01:40, so this entry lies outside the minute of the other two and is
        // left out because of its flag, not because it overlaps.
        refused.dwMeterFlags = 0x40;
        return imported->PutImportBGMeas(&refused);
    }

    // A reading on 14 March 2024 at 10:00 plus `second`.
    static _S_DIARY_DATA Reading(long second, double bg, int event = 0)
    {
        _S_DIARY_DATA r{};
        // An OLE date counts days, so seconds are divided by the 86400 of a day; 40 seconds add
        // about 0.000463.
        r.dtDateTime = platform::sys::MakeDate(2024, 3, 14, 10, 0, 0) + static_cast<double>(second) / 86400.0;
        r.bGValue = bg;
        r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
        // The first event slot is the one the tests read back as EventA.
        r.eEvents[0] = static_cast<VELORVIADATALib::_E_EVENT>(event);
        return r;
    }

    // Both switches are set by the test after the filter is created and before the import runs. As
    // they stand, the filter brings the one overlapping reading and succeeds.
    HRESULT failure = S_OK;
    bool refusedToo = false;
};

// An export filter that keeps what it is given.
class RecordingExport : public platform::com::ComObjectRoot, public VELIMPORTEXPORTLib::IOrvSnapExport {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<RecordingExport, VELIMPORTEXPORTLib::IOrvSnapExport>();
    }
    HRESULT Export(BSTR path, _E_DATE_RANGE range, DATE start, DATE end, IUnknown* patient) override
    {
        // Copied into a string of its own, since the BSTR belongs to the caller and is gone after
        // the call.
        fileName = platform::com::BstrToUtf8(path);
        dateRange = range;
        startDate = start;
        endDate = end;
        // Keeps the IUnknown of the patient because COM guarantees the same IUnknown pointer for
        // one object, whichever interface it was passed through. That makes the later comparison
        // with the open patient valid.
        if (patient) patient->QueryInterface(IUnknown::Iid, identity.ReleaseAndGetVoidAddress());
        return S_OK;
    }
    HRESULT GetExportFilterDescr(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetExportFilterFileExt(BSTR*) override { return E_NOTIMPL; }

    // The starting values differ from what the export test passes, so an Export that never ran is
    // noticed; an empty fileName is also how the refusal test sees that the filter was left alone.
    std::string fileName;
    _E_DATE_RANGE dateRange = VELORVIADATALib::DATERANGE_NONE;
    DATE startDate = 0, endDate = 0;
    ComPtr<IUnknown> identity;
};

// The document's tests with a main window, the parent of its questions.
class DocPatientWithMainWindow : public DocPatient {
protected:
    void SetUp() override
    {
        DocPatient::SetUp();
        if (HasFatalFailure()) return;
        // Made here, once the widget application exists.
        app = std::make_unique<platform::ui::CWinApp>();
        mainWindow = std::make_unique<QWidget>();
        // The application only gets a plain pointer; the fixture keeps ownership of the window.
        app->SetMainWnd(mainWindow.get());
    }
    // An answer that notes the question's parent window and ends it with `code`.
    platform::ui::ModalAnswers::Answer NotingParent(int code)
    {
        // Notes the parent while the dialog is still open, then closes it; the code given to done
        // is what the dialog's exec returns to the asking code.
        return [this, code](QDialog& dialog) {
            parents.push_back(dialog.parentWidget());
            dialog.done(code);
        };
    }

    std::unique_ptr<platform::ui::CWinApp> app;
    std::unique_ptr<QWidget> mainWindow;
    // Gets one entry per question answered this way, so comparing it with a one-element list
    // checks the parent and also that there was just one question.
    std::vector<QWidget*> parents;
};

// A stored patient with one reading at 10:00, opened in the document.
class DocPatientOverlap : public DocPatientWithMainWindow,
                          public ::testing::WithParamInterface<std::pair<int, const char*>> {
protected:
    void SetUp() override
    {
        DocPatientWithMainWindow::SetUp();
        if (HasFatalFailure()) return;
        id = StoreNamed("Ann", "", "Overlap");
        ASSERT_NE(id, 0u);
        // Brings in the first reading the way an import does: put it, merge it, save the patient.
        // The patient has no readings yet, so the merge has nothing to overlap with and needs no
        // decision.
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        ComPtr<IImportData> imported;
        ASSERT_EQ(patient.As(imported), S_OK);
        _S_DIARY_DATA reading = OverlappingImport::Reading(0, 120);
        ASSERT_EQ(imported->PutImportBGMeas(&reading), S_OK);
        ASSERT_EQ(imported->MergeImportedData(MERGE_UNKNOWN), S_OK);
        ASSERT_EQ(patient->Save(), S_OK);
        // group_concat joins the values of all rows, so "0" means exactly one reading, without an
        // event. If this did not hold, the results below would prove nothing.
        ASSERT_EQ(Scalar("SELECT group_concat(EventA) FROM DIARY_DATA"), "0");
        // Opened only after the save, so that the document reads a patient that already holds the
        // reading.
        document->OpenDocument(id);
        ASSERT_EQ(platform::com::CreateComInstance<OverlappingImport>(nullptr, VELIMPORTEXPORTLib::IOrvSnapImport::Iid,
                                                                      filter.ReleaseAndGetVoidAddress()),
                  S_OK);
    }

    std::uint32_t id = 0;
    ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport> filter;
};

// The overlap is asked about once, over the main window: Yes stores the
// imported reading's event, No keeps the stored one.
TEST_P(DocPatientOverlap, TheAnswerChoosesWhichDataStays)
{
    answers->Push(NotingParent(GetParam().first));

    document->Import(filter.Get(), 0);

    EXPECT_EQ(parents, std::vector<QWidget*>{mainWindow.get()});
    EXPECT_EQ(answers->Waiting(), 0u);
    // Expects "1" for Yes and "0" for No. Had the merge kept both readings, two values joined by a
    // comma would appear and either case would fail.
    EXPECT_EQ(Scalar("SELECT group_concat(EventA) FROM DIARY_DATA"), GetParam().second);
    EXPECT_EQ(ErrorLog(), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, DocPatientOverlap,
                         ::testing::Values(std::pair<int, const char*>{kYes, "1"},
                                           std::pair<int, const char*>{kNo, "0"}),
                         [](const auto& info) { return std::string(info.param.first == kYes ? "Yes" : "No"); });

// A record the merge cannot store does not fail the import: the others are
// imported and the user is told, once, that some were left out.
TEST_F(DocPatientWithMainWindow, AnImportWithARecordLeftOutStoresTheOthersAndSaysSo)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Partly");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport> filter;
    ASSERT_EQ(platform::com::CreateComInstance<OverlappingImport>(nullptr, VELIMPORTEXPORTLib::IOrvSnapImport::Iid,
                                                                  filter.ReleaseAndGetVoidAddress()),
              S_OK);
    // The cast is valid because the filter was created above as this very class.
    static_cast<OverlappingImport*>(filter.Get())->refusedToo = true;
    answers->Push(NotingParent(kContinue));

    document->Import(filter.Get(), 0);

    EXPECT_EQ(parents, std::vector<QWidget*>{mainWindow.get()});
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Import")});
    // The query below reads the database, so whatever is pending in the open patient is saved
    // first.
    ASSERT_EQ(document->GetMetaPatient()->Save(), S_OK);
    // The reading brought in as 120.3 reads back as 120.0. The entry with 140 is absent, otherwise
    // a second value would follow after a comma.
    EXPECT_EQ(Scalar("SELECT group_concat(BgValue) FROM DIARY_DATA"), "120.0");
}

// Runs on a document without a patient, so it also checks that a failed import does not leave a
// new, empty patient in the store.
TEST_F(DocPatient, AFailingImportIsRaisedAndLoggedWithoutAQuestion)
{
    ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport> filter;
    // A second, plain pointer to the object the filter pointer owns, used only to set its failure;
    // it is valid as long as the filter is.
    OverlappingImport* failing = nullptr;
    ASSERT_EQ(platform::com::CreateComInstance<OverlappingImport>(nullptr, VELIMPORTEXPORTLib::IOrvSnapImport::Iid,
                                                                  filter.ReleaseAndGetVoidAddress()),
              S_OK);
    failing = static_cast<OverlappingImport*>(filter.Get());
    failing->failure = E_FAIL;
    const std::string stored = Stored();

    try {
        document->Import(filter.Get(), 0);
        ADD_FAILURE() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Code(), E_FAIL);
    }

    EXPECT_TRUE(answers->Titles().empty());
    EXPECT_EQ(Stored(), stored);
    ExpectLogged({{E_FAIL, "_com_error in CDocPatient::Import"}});
}

TEST_F(DocPatient, ExportGivesTheFilterTheOpenPatient)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Export");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport> filter;
    ASSERT_EQ(platform::com::CreateComInstance<RecordingExport>(nullptr, VELIMPORTEXPORTLib::IOrvSnapExport::Iid,
                                                                filter.ReleaseAndGetVoidAddress()),
              S_OK);
    const auto* recording = static_cast<RecordingExport*>(filter.Get());

    // The end date has a fraction, half a day, so a conversion to whole days on the way to the
    // filter would be noticed.
    document->Export(filter.Get(), "out/ann.kjf", VELORVIADATALib::DATERANGE_RANGE, 45000.0, 45010.5);

    EXPECT_EQ(recording->fileName, "out/ann.kjf");
    EXPECT_EQ(recording->dateRange, VELORVIADATALib::DATERANGE_RANGE);
    EXPECT_EQ(recording->startDate, 45000.0);
    EXPECT_EQ(recording->endDate, 45010.5);
    ComPtr<IUnknown> open;
    ASSERT_EQ(document->GetMetaPatient()->QueryInterface(IUnknown::Iid, open.ReleaseAndGetVoidAddress()), S_OK);
    // Both sides are IUnknown pointers, so equality means the filter got the open patient object
    // itself and not a copy.
    EXPECT_EQ(recording->identity.Get(), open.Get());
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(DocPatient, ExportWithoutAPatientIsRefusedAndLogged)
{
    ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport> filter;
    ASSERT_EQ(platform::com::CreateComInstance<RecordingExport>(nullptr, VELIMPORTEXPORTLib::IOrvSnapExport::Iid,
                                                                filter.ReleaseAndGetVoidAddress()),
              S_OK);

    EXPECT_THROW(document->Export(filter.Get(), "out.kjf", VELORVIADATALib::DATERANGE_ALL, 0, 0), ComError);

    // Still empty: the refusal came before the filter was called.
    EXPECT_EQ(static_cast<RecordingExport*>(filter.Get())->fileName, "");
    ExpectLogged({{E_POINTER, "_com_error in CDocPatient::Export"}});
}

// What the caller claims about the patient and whether it should be recognised; each case that
// must not match differs from the stored patient in a single detail.
struct IdentCase {
    const char* name;
    const char* first;
    const char* middle;
    const char* last;
    // The day in May 1980; the stored patient has 2.
    int birthDay;
    BOOL match;
};

void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.name; }

class DocPatientIdentity : public DocPatient, public ::testing::WithParamInterface<IdentCase> {};

// The open patient is Ann M. Lee, born 2 May 1980.
TEST_P(DocPatientIdentity, MatchesOnlyTheOpenPatient)
{
    const IdentCase& c = GetParam();
    const std::uint32_t id = StoreNamed("Ann", "M", "Lee");
    ASSERT_NE(id, 0u);
    {
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        ComPtr<IPatient> personal;
        ASSERT_EQ(patient.As(personal), S_OK);
        // The stored record is read first and only the birth date is changed, so that the names
        // put by StoreNamed survive the write.
        CPatientInfoHolder info;
        ASSERT_EQ(personal->GetPatientInfo(&info.Get()), S_OK);
        info.Get().dtDateOfBirth = platform::sys::MakeDate(1980, 5, 2);
        ASSERT_EQ(personal->PutPatientInfo(&info.Get()), S_OK);
        ASSERT_EQ(patient->Save(), S_OK);
    }
    document->OpenDocument(id);
    Bstr first(c.first), middle(c.middle), last(c.last);
    // Filled by position, and the order is first, last, middle, birth date, which differs from the
    // order of the fields in IdentCase.
    _S_PATIENT_IDENT ident{first.Get(), last.Get(), middle.Get(), platform::sys::MakeDate(1980, 5, c.birthDay)};

    EXPECT_EQ(document->IsThisYou(&ident), c.match);
    EXPECT_EQ(ErrorLog(), "");
}

// A missing middle initial is accepted although the stored patient has "M", while a different one,
// "X", is not. A one-letter difference in the last name or one day in the birth date is enough to
// refuse.
INSTANTIATE_TEST_SUITE_P(Idents, DocPatientIdentity,
                         ::testing::Values(IdentCase{"Same", "Ann", "M", "Lee", 2, TRUE},
                                           IdentCase{"NoMiddleInitial", "Ann", "", "Lee", 2, TRUE},
                                           IdentCase{"OtherMiddleInitial", "Ann", "X", "Lee", 2, FALSE},
                                           IdentCase{"OtherBirthday", "Ann", "M", "Lee", 3, FALSE},
                                           IdentCase{"OtherLastName", "Ann", "M", "Lea", 2, FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no patient open, the question is an error and not a plain FALSE, so callers must be ready
// for the exception.
TEST_F(DocPatient, IsThisYouWithoutAPatientIsRefusedAndLogged)
{
    Bstr first("Ann"), last("Lee");
    _S_PATIENT_IDENT ident{first.Get(), last.Get(), nullptr, platform::sys::MakeDate(1980, 5, 2)};
    try {
        document->IsThisYou(&ident);
        ADD_FAILURE() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Code(), E_POINTER);
    }
    ExpectLogged({{E_POINTER, "_com_error in CDocPatient::IsThisYou"}});
}

// Editing the open patient, directly and through the patient-information
// command: accepted stores and renames, cancelled changes nothing.
struct EditCase {
    const char* name;
    // Whether the edit runs through RunCommand or by a direct call of EditDocument; the outcome
    // checked is the same for both.
    bool throughCommand;
    bool accept;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class DocPatientEdit : public DocPatient, public ::testing::WithParamInterface<EditCase> {};

TEST_P(DocPatientEdit, StoresOnlyWhatIsAccepted)
{
    const EditCase& c = GetParam();
    const std::uint32_t id = StoreNamed("Ann", "", "Old");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    // Set beforehand so the two outcomes differ: an accepted edit clears the flag, a cancelled one
    // leaves it as it was.
    document->SetModifiedFlag(true);
    RecordingView view;
    document->AddView(&view);
    int updates = 0;
    view.onUpdate = [&](platform::ui::LPARAM) { ++updates; };
    Operations().Push("EditExisting", [&](IMetaPatient* patient) -> BOOL {
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()), S_OK);
        // The name is changed even when the step then cancels. The checks for "Old" thus show that
        // the document drops what the editor already put into the patient.
        EXPECT_EQ(PutNames(personal.Get(), "Ann", "", "Edited"), S_OK);
        return c.accept ? TRUE : FALSE;
    });

    if (c.throughCommand) {
        // TRUE for a cancelled edit as well: the result says that the command was handled, not
        // that anything was changed.
        EXPECT_TRUE(document->RunCommand(ID_PATIENT_INFORMATION));
    } else {
        EXPECT_EQ(document->EditDocument(), c.accept ? TRUE : FALSE);
    }

    EXPECT_EQ(Operations().calls, std::vector<std::string>{"EditExisting"});
    EXPECT_EQ(StoredLastName(id), c.accept ? "Edited" : "Old");
    EXPECT_EQ(document->GetTitle(), c.accept ? "Ann Edited" : "Ann Old");
    EXPECT_EQ(document->IsModified(), !c.accept);
    // Checks only that the views were told or not; the number of notifications is left open.
    EXPECT_EQ(updates > 0, c.accept);
    EXPECT_EQ(ErrorLog(), "");
    document->RemoveView(&view);
}

INSTANTIATE_TEST_SUITE_P(Edits, DocPatientEdit,
                         ::testing::Values(EditCase{"Accepted", false, true}, EditCase{"Cancelled", false, false},
                                           EditCase{"AcceptedByCommand", true, true},
                                           EditCase{"CancelledByCommand", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A COM error in the editor is logged by the edit and by the command, which
// tells it.
TEST_F(DocPatient, PatientInformationLogsAComErrorAndTellsIt)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Lee");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    Operations().Push("EditExisting", [](IMetaPatient*) -> BOOL {
        platform::com::ThrowComError(E_FAIL, "editor failed");
        return FALSE;
    });

    // One answer for two log lines: the error is logged at both levels but shown to the user once.
    answers->Push(platform::ui::ModalAnswers::EndWith(kContinue));
    EXPECT_TRUE(document->RunCommand(ID_PATIENT_INFORMATION));

    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{CCommandGuard::MSG_UNEXPECTED_ERROR});
    // The order follows the way out of the calls: EditDocument logs the error and lets it go on,
    // then the command catches and logs it under its own context.
    ExpectLogged({{E_FAIL, "_com_error in CDocPatient::EditDocument"},
                  {E_FAIL, "_com_error in CDocPatient::OnPatientInformation"}});
}

// The import and export commands run their operation once and log its
// failure with the command's context, showing nothing themselves.
struct ExchangeCase {
    const char* name;
    UINT command;
    const char* run;
    std::function<void()> fail;
    const char* context;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class DocPatientExchange : public DocPatient, public ::testing::WithParamInterface<ExchangeCase> {};

// No patient is opened and no answer is prepared, so the command must reach its operation without
// one and must not ask anything.
TEST_P(DocPatientExchange, AFailureIsLoggedWithTheCommandsContext)
{
    const ExchangeCase& c = GetParam();
    Operations().Push(c.run, [&](IMetaPatient*) -> BOOL {
        c.fail();
        return FALSE;
    });

    EXPECT_TRUE(document->RunCommand(c.command));

    EXPECT_EQ(Operations().calls, std::vector<std::string>{c.run});
    EXPECT_TRUE(answers->Titles().empty());
    ExpectLogged({{kMeterFailure, c.context}});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DocPatientExchange,
    ::testing::Values(ExchangeCase{"Export", ID_EXPORT_PATIENT_DATA, "Export", [] { throw ExExport(kMeterFailure); },
                                   "ExExport in CDocPatient::OnExportPatientData"},
                      ExchangeCase{"Import", ID_IMPORT_PATIENT_DATA, "Import", [] { throw ExImport(kMeterFailure); },
                                   "ExImport in CDocPatient::OnImportPatientData"},
                      // The automatic import is never silent from the command.
                      ExchangeCase{"AutoImport", ID_AUTO_IMPORT, "AutoImport",
                                   [] { throw ExImport(kMeterFailure); }, "ExImport in CDocPatient::OnAutoImport"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever else a command's operation lets out (a COM error, another
// module's exception, a standard exception) stays in the command: it is
// logged with the command's context and the command's message is shown.
struct EscapeCase {
    const char* name;
    UINT command;
    const char* run;
    std::function<void()> fail;
    // Kept per case because an exception that carries no HRESULT, such as a standard one, is
    // expected in the log as E_UNEXPECTED.
    HRESULT code;
    const char* context;
    const char* title; // of the message shown
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class DocPatientEscape : public DocPatient, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(DocPatientEscape, IsLoggedWithTheCommandsContextAndShown)
{
    const EscapeCase& c = GetParam();
    const std::uint32_t id = StoreNamed("Ann", "", "Lee");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    Operations().Push(c.run, [&](IMetaPatient*) -> BOOL {
        c.fail();
        return FALSE;
    });
    answers->Push(platform::ui::ModalAnswers::EndWith(kContinue));

    // The outer check turns an escaping exception into a test failure, so the log and the message
    // are still examined.
    EXPECT_NO_THROW(EXPECT_TRUE(document->RunCommand(c.command)));

    // Just one run: for these exceptions even the meter commands show a message and do not offer a
    // retry.
    EXPECT_EQ(Operations().calls, std::vector<std::string>{c.run});
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QString::fromUtf8(c.title)});
    ExpectLogged({{c.code, c.context}});
}

const auto kComFailure = [] { platform::com::ThrowComError(kMeterFailure, "a COM call failed"); };
const auto kPortGone = [] { throw std::runtime_error("the port went away"); };

// SetUpOtherException throws the download's exception from the set-up command, where it is foreign
// and so ends in "Unexpected Error" instead of the retry question. The thrown 42 has no text of
// its own and is logged as "Unknown exception". Export and the two imports show their messages
// under their own titles.
INSTANTIATE_TEST_SUITE_P(
    Commands, DocPatientEscape,
    ::testing::Values(
        EscapeCase{"DownloadComError", ID_DOWNLOAD_METER, "Download", kComFailure, kMeterFailure,
                   "_com_error in CDocPatient::OnDownloadMeterData", "Unexpected Error"},
        EscapeCase{"DownloadStandard", ID_DOWNLOAD_METER, "Download", kPortGone, E_UNEXPECTED,
                   "the port went away in CDocPatient::OnDownloadMeterData", "Unexpected Error"},
        EscapeCase{"SetUpOtherException", ID_SET_UP_METER, "SetUp", [] { throw ExDownload(kMeterFailure); },
                   kMeterFailure, "ExDownload in CDocPatient::OnSetUpMeter", "Unexpected Error"},
        EscapeCase{"AddMeterStandard", ID_ADD_METER, "AddMeter", kPortGone, E_UNEXPECTED,
                   "the port went away in CDocPatient::OnAddMeter", "Unexpected Error"},
        EscapeCase{"ClearComError", ID_CLEAR_METER_MEMORY, "Clear", kComFailure, kMeterFailure,
                   "_com_error in CDocPatient::OnClearMeterMemory", "Unexpected Error"},
        EscapeCase{"PatientInformation", ID_PATIENT_INFORMATION, "EditExisting",
                   [] { throw ExImport(kMeterFailure); }, kMeterFailure,
                   "ExImport in CDocPatient::OnPatientInformation", "Unexpected Error"},
        EscapeCase{"Export", ID_EXPORT_PATIENT_DATA, "Export", kComFailure, kMeterFailure,
                   "_com_error in CDocPatient::OnExportPatientData", "Export"},
        EscapeCase{"Import", ID_IMPORT_PATIENT_DATA, "Import", kComFailure, kMeterFailure,
                   "_com_error in CDocPatient::OnImportPatientData", "Import"},
        EscapeCase{"AutoImport", ID_AUTO_IMPORT, "AutoImport", [] { throw 42; }, E_UNEXPECTED,
                   "Unknown exception in CDocPatient::OnAutoImport", "Import"}),
    [](const auto& info) { return std::string(info.param.name); });

// The meter commands' retry question has the main window as its parent.
TEST_F(DocPatientWithMainWindow, TheRetryQuestionIsOverTheMainWindow)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Meter");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    Operations().Push("Download", [](IMetaPatient*) -> BOOL { throw ExDownload(kMeterFailure); });
    // No ends the command after the first failure, so one scripted step is enough.
    answers->Push(NotingParent(kNo));

    EXPECT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));

    EXPECT_EQ(parents, std::vector<QWidget*>{mainWindow.get()});
}

} // namespace
