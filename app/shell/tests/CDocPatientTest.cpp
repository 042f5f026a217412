// The patient document on the real patient store: its title, opening, making
// and closing patients, saving before the views hear of a change, importing
// into an empty document, and the meter commands' retry and error log.
#include "OperationDoubles.h"
#include "StandInFixture.h"
#include "VelBeaconBundle.h"

#include "app/meter/ExClearMeter.h"
#include "app/meter/ExDownload.h"
#include "app/meter/ExSetup.h"
#include "app/shell/CDocPatient.h"
#include "app/shell/RecordHolder.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"

#include <QDialog>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace VELMETAPATIENTLib;
using doc_testing::Operations;
using platform::com::Bstr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

constexpr int kYes = 4, kNo = 5, kContinue = 3;
constexpr HRESULT kMeterFailure = MakeHResult(0x8FEA0010u);

// A view that records each hint it gets, with what the store held then.
class RecordingView : public platform::ui::CView {
public:
    RecordingView() { ++alive; }
    ~RecordingView() override { --alive; }
    static inline int alive = 0;
    std::function<void(platform::ui::LPARAM hint)> onUpdate;
    void OnDraw(platform::gdi::CDC*) override {}
    void OnUpdate(CView*, platform::ui::LPARAM hint, void*) override
    {
        if (onUpdate) onUpdate(hint);
    }
};

// A document that tells when it is gone.
class WatchedDocument : public CDocPatient {
public:
    WatchedDocument(S_APP_CONTEXT* context, bool* gone) : CDocPatient(context), gone_(gone) {}
    ~WatchedDocument() override { *gone_ = true; }

private:
    bool* gone_;
};

// An import filter whose Import names the patient it is given.
class NamingImport : public platform::com::ComObjectRoot, public VELIMPORTEXPORTLib::IOrvSnapImport {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<NamingImport, VELIMPORTEXPORTLib::IOrvSnapImport>();
    }
    HRESULT Import(std::int32_t, IUnknown* patient) override
    {
        ComPtr<IPatient> personal;
        if (HRESULT hr = patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()); FAILED(hr))
            return hr;
        Bstr first("Ida"), last("Imported");
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        return personal->PutPatientInfo(&info);
    }
    HRESULT GetImportFilterDescr(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetImportFilterFileExt(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetNumPatients(std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetPatientIdent(std::int16_t, _S_PATIENT_IDENT*) override { return E_NOTIMPL; }
    HRESULT Open(BSTR) override { return E_NOTIMPL; }
    HRESULT Close() override { return S_OK; }
};

class DocPatient : public standin_testing::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterSystemStore();
        bundle = shell_testing::LoadVelBeaconBundle();
        ASSERT_TRUE(bundle);
        context.hResources = bundle.get();
        Operations() = {};
        document = std::make_unique<CDocPatient>(&context);
        document->SetAutoDelete(false);
    }

    // Stores a patient with these names; its identifier.
    std::uint32_t StoreNamed(const char* first, const char* middle, const char* last)
    {
        auto patient = NewPatient<IMetaPatient>();
        ComPtr<IPatient> personal;
        if (patient->OpenNew() != S_OK || patient.As(personal) != S_OK) return 0;
        PutNames(personal.Get(), first, middle, last);
        if (patient->Save() != S_OK) return 0;
        CPatientInfoHolder info;
        return personal->GetPatientInfo(&info.Get()) == S_OK ? info.Get().orvyPatientID : 0;
    }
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
        return [last](IMetaPatient* patient) -> BOOL {
            ComPtr<IPatient> personal;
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
        ASSERT_EQ(lines.size(), expected.size()) << ErrorLog();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08x\t", static_cast<unsigned>(expected[i].first));
            EXPECT_EQ(lines[i].rfind(hex, 0), 0u) << lines[i];
            const std::string tail = "[" + expected[i].second + "]";
            EXPECT_TRUE(lines[i].size() >= tail.size() &&
                        lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0)
                << lines[i];
        }
    }
    std::string StoredLastName(std::uint32_t id)
    {
        return Scalar("SELECT LastName FROM PATIENT WHERE InternalPatientID = " + std::to_string(id));
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    std::unique_ptr<CDocPatient> document;
};

struct TitleCase {
    const char* first;
    const char* middle;
    const char* last;
    const char* title;
};

class DocPatientTitle : public DocPatient, public ::testing::WithParamInterface<TitleCase> {};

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

INSTANTIATE_TEST_SUITE_P(Names, DocPatientTitle,
                         ::testing::Values(TitleCase{"F", "", "L", "F L"}, TitleCase{"F", "M", "L", "F M. L"}));

TEST_F(DocPatient, OpeningAPatientReplacesTheOpenOne)
{
    const std::uint32_t first = StoreNamed("Ann", "", "One"), second = StoreNamed("Bob", "", "Two");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_FALSE(document->GetMetaPatient());

    document->OpenDocument(first);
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
    Operations().Push("Edit", Accepting("New"));

    EXPECT_EQ(document->NewDocument(), TRUE);

    EXPECT_EQ(Operations().calls, std::vector<std::string>{"Edit"});
    EXPECT_EQ(document->GetTitle(), "Nia New");
    const std::string made = Scalar("SELECT InternalPatientID FROM PATIENT WHERE LastName = 'New'");
    ASSERT_NE(made, "");
    EXPECT_TRUE(document->IsOpenPatient(static_cast<std::uint32_t>(std::stoul(made))));
    EXPECT_FALSE(document->IsOpenPatient(before));
}

TEST_F(DocPatient, ACancelledNewPatientLeavesNoneOpenAndStoresNothing)
{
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
    document->AddView(&view);
    std::vector<std::string> seen;
    view.onUpdate = [&](platform::ui::LPARAM hint) {
        const auto* report = reinterpret_cast<const VELGRIDREPORTSLib::_S_REPORT_HINT*>(hint);
        seen.push_back(StoredLastName(id) + "|" + std::to_string(report->displayUnitsChanged) + "|" +
                       (report->metaPatientChanges ? "changed" : "unchanged"));
    };
    ComPtr<IPatient> personal;
    ASSERT_EQ(document->GetMetaPatient().As(personal), S_OK);
    ASSERT_EQ(PutNames(personal.Get(), "Ann", "", "New"), S_OK);

    document->UpdateAllViews(nullptr, TRUE);
    document->UpdateAllViews(nullptr, FALSE);

    EXPECT_EQ(seen, (std::vector<std::string>{"New|1|changed", "New|0|unchanged"}));
    document->RemoveView(&view);
}

TEST_F(DocPatient, UpdatingWithoutAPatientIsRefusedAndLogged)
{
    try {
        document->UpdateAllViews(nullptr, FALSE);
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

TEST_F(DocPatient, ClosingDestroysTheViewsAndTheAutoDeleteDocument)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Lee");
    ASSERT_NE(id, 0u);
    bool gone = false;
    auto* closing = new WatchedDocument(&context, &gone);
    closing->OpenDocument(id);
    platform::ui::CFrameWnd frame;
    frame.CreateView(std::make_unique<RecordingView>(), closing);
    frame.CreateView(std::make_unique<RecordingView>(), closing);
    ASSERT_EQ(closing->GetViews().size(), 2u);

    closing->CloseDocument();

    EXPECT_TRUE(gone);
    EXPECT_EQ(frame.GetActiveView(), nullptr);
    EXPECT_EQ(RecordingView::alive, 0);
}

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
    const char* run;
    std::function<void()> fail;
    const char* context;
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class DocPatientMeter : public DocPatient, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(DocPatientMeter, AFailureIsLoggedAndYesTriesAgain)
{
    const MeterCase& c = GetParam();
    const std::uint32_t id = StoreNamed("Ann", "", "Meter");
    ASSERT_NE(id, 0u);
    document->OpenDocument(id);
    Operations().Push(c.run, [&](IMetaPatient*) -> BOOL {
        c.fail();
        return FALSE;
    });
    Operations().Push(c.run, [&](IMetaPatient* patient) -> BOOL {
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()), S_OK);
        EXPECT_EQ(PutNames(personal.Get(), "Ann", "", "Downloaded"), S_OK);
        return TRUE;
    });
    answers->Push(platform::ui::ModalAnswers::EndWith(kYes));

    EXPECT_TRUE(document->RunCommand(c.command));

    EXPECT_EQ(Operations().calls, (std::vector<std::string>{c.run, c.run}));
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Meter Communication")});
    ExpectLogged({{kMeterFailure, c.context}});
    EXPECT_EQ(StoredLastName(id), "Downloaded");
}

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
    EXPECT_EQ(answers->Waiting(), 0u);
    ExpectLogged({{kMeterFailure, c.context}, {kMeterFailure, c.context}});
}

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

TEST_F(DocPatient, APatientWithThreeMetersOnlyHearsOfTheLimit)
{
    const std::uint32_t id = StoreNamed("Ann", "", "Meters");
    ASSERT_NE(id, 0u);
    {
        auto patient = NewPatient<IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        ComPtr<IPatientMeters> meters;
        ASSERT_EQ(patient.As(meters), S_OK);
        for (const char* name : {"1", "2", "3"}) {
            Bstr meterName(name), model("AC01"), serial(std::string("100") + name);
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

} // namespace
