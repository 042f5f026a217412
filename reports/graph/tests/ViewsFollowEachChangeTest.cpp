// Every report view of the open patient shows what a step just changed,
// without being opened again: each view hosted by the program's on-screen
// report view on the patient document of the fixture installation, and each
// step taken by the route the program takes (the download and
// patient-information commands, the import into the open patient, a report's
// change notice after a typed, edited or deleted reading, the display units'
// update), while the view is the active one or while another view is and the
// view is then shown again. What the view shows then, its window's pixels
// (with its statistics), equals what a view opened after the step shows, and
// differs from what it showed before.
#include "GraphFixture.h"
#include "ImportFilterDouble.h"
#include "OperationDoubles.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/screens/CScreen.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CViewOnScreen.h"
#include "VelGridReports/VelGridReports.h"
#include "VelImportExport/VelImportExport.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/Locale.h"
#include "platform/com/ComObject.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "platform/ui/CFrameWnd.h"

#include <QApplication>
#include <QImage>

#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
using doc_testing::Operations;

namespace {

// The day before the fixed today: in every view's range.
constexpr DATE kYesterday = beacon::testing::FixturePatient::kFirstDay + 363;
constexpr int kReportControlId = 103;

// A reading of yesterday at `minute`, each step's readings in an hour of their own.
_S_DIARY_DATA Reading(int minute, double bg)
{
    _S_DIARY_DATA r{};
    r.dtDateTime = kYesterday + minute / 1440.0;
    r.bGValue = bg;
    r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    return r;
}

template <class I>
ComPtr<I> Query(IUnknown* object)
{
    ComPtr<I> itf;
    EXPECT_EQ(object->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress()), S_OK);
    return itf;
}

// An import file of one patient bringing one reading.
class OneReadingImport : public doc_testing::ImportFilter {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<OneReadingImport, VELIMPORTEXPORTLib::IOrvSnapImport>();
    }
    HRESULT Import(std::int32_t, IUnknown* patient) override
    {
        return Query<IImportData>(patient)->PutImportBGMeas(&reading);
    }
    _S_DIARY_DATA reading{};
};

enum class Step { Download, Import, Typed, Edited, Deleted, Settings, Units };

struct View {
    const char* name;
    CLSID clsid;
};

// Where the view is while the step runs: the active one, or behind another
// view and shown again after the step.
enum class Route { Active, Behind };

struct Case {
    Step step;
    View view;
    Route route;
};

const char* StepName(Step step)
{
    switch (step) {
    case Step::Download: return "DownloadStored";
    case Step::Import: return "Import";
    case Step::Typed: return "TypedReading";
    case Step::Edited: return "EditedReading";
    case Step::Deleted: return "DeletedReading";
    case Step::Settings: return "PatientTargets";
    case Step::Units: return "DisplayUnits";
    }
    return "";
}
std::string CaseName(const Case& c)
{
    return std::string(StepName(c.step)) + "_" + c.view.name + (c.route == Route::Active ? "_Active" : "_Behind");
}
void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

class ViewsFollowEachChange : public GraphFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        if (HasFatalFailure()) return;
        static platform::sys::Library grid;
        if (!grid.IsLoaded()) {
            ASSERT_EQ(grid.Load(BinDir() + "/VelGridReports.so"), 0u) << grid.ErrorText();
        }
        ASSERT_EQ(grid.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        Operations() = {};
        document = std::make_unique<CDocPatient>(&context);
        document->SetAutoDelete(false);
        document->OpenDocument(Installation().PatientId());
        ASSERT_TRUE(document->GetMetaPatient());
        frame.resize(820, 660);
        frame.show();
        screen = MakeScreen(GetParam().view, screenInfo);
        // Readings are typed where the diary shows them (in the logbook for the diary's own case).
        other = MakeScreen(GetParam().view.clsid == CLSID_DiaryData ? View{"Logbook", CLSID_CoReportLogbook}
                                                                    : View{"Diary", CLSID_DiaryData},
                           otherInfo);
    }
    std::unique_ptr<CScreen> MakeScreen(const View& view, S_SCREEN_INF& info)
    {
        std::strncpy(info.szClsid, platform::com::GuidToString(view.clsid).c_str(), sizeof(info.szClsid) - 1);
        info.nCmdId = 32900;
        info.nNameId = 1002;
        info.eGroup = VELORVIADATALib::RPTGRP_STANDARD;
        info.nSequence = -1;
        auto made = std::make_unique<CScreen>(&context, &info);
        made->SetName(view.name);
        return made;
    }
    void TearDown() override
    {
        for (CViewOnScreen* view : views) frame.DestroyView(view);
        views.clear();
        GraphFixture::TearDown();
    }

    // A view of `shown` (the view's screen when none), active, after its first update.
    CViewOnScreen* Open(CScreen* shown = nullptr)
    {
        auto made = std::make_unique<CViewOnScreen>();
        made->SetContext(&context);
        made->SetScreen(shown ? shown : screen.get());
        auto* view = static_cast<CViewOnScreen*>(frame.CreateView(std::move(made), document.get()));
        view->resize(800, 640);
        view->OnInitialUpdate();
        frame.ActivateView(view);
        QApplication::processEvents();
        views.push_back(view);
        return view;
    }
    // What the view's report shows: its window, with the windows in it.
    static QImage Shown(CViewOnScreen& view)
    {
        QApplication::processEvents();
        for (QObject* child : view.children())
            if (auto* site = dynamic_cast<platform::ui::ControlSite*>(child);
                site && site->ControlId() == kReportControlId && site->ControlWidget())
            {
                // Drawn over one colour: what the report leaves unpainted stays the same.
                QImage image(site->ControlWidget()->size(), QImage::Format_ARGB32);
                image.fill(Qt::magenta);
                site->ControlWidget()->render(&image);
                return image;
            }
        ADD_FAILURE() << "the view has no report window";
        return {};
    }

    // Runs `step` the `run`th time, as the program routes it, with `changed` the
    // active view (the one whose report tells of a reading it changed).
    void Take(Step step, int run, CViewOnScreen& changed)
    {
        IMetaPatient* patient = document->GetMetaPatient().Get();
        switch (step) {
        case Step::Download:
            Operations().Push("Download", [run](IMetaPatient* p) -> BOOL {
                _S_DIARY_DATA r = Reading(301 + 3 * run, 321);
                std::int32_t exceeded = 0;
                auto meter = Query<IMeterData>(p);
                return meter->InitMeterDownload() == S_OK && meter->PutMeterBGMeas(&r, 1) == S_OK &&
                       meter->MergeMeterData(MERGE_UNKNOWN, &exceeded) == S_OK;
            });
            ASSERT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));
            ASSERT_EQ(Operations().calls, std::vector<std::string>{"Download"});
            break;
        case Step::Import: {
            ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport> filter;
            ASSERT_EQ(platform::com::CreateComInstance<OneReadingImport>(
                          nullptr, VELIMPORTEXPORTLib::IOrvSnapImport::Iid, filter.ReleaseAndGetVoidAddress()),
                      S_OK);
            static_cast<OneReadingImport*>(filter.Get())->reading = Reading(361 + 3 * run, 123);
            document->Import(filter.Get(), 0, "");
            break;
        }
        case Step::Typed: {
            _S_DIARY_DATA r = Reading(421 + 3 * run, 222);
            std::int32_t index = 0, exceeded = 0;
            ASSERT_EQ(Query<IDiaryData>(patient)->AddNewMeas(&r, &index, MERGE_UNKNOWN, &exceeded), S_OK);
            changed.OnControlChanged(kReportControlId, OrvReportDisp::MetaPatient);
            break;
        }
        case Step::Edited:
        case Step::Deleted: {
            // One of yesterday's readings, found by the store in the rows of its last query.
            auto diary = Query<IDiaryData>(patient);
            DATE start = kYesterday, end = kYesterday;
            ComPtr<IUnknown> set;
            ASSERT_EQ(diary->GetRecordset(DATERANGE_RANGE, &start, &end, set.ReleaseAndGetAddressOf()), S_OK);
            std::shared_ptr<platform::db::Recordset> rows = platform::db::recordsetOf(set.Get());
            std::uint32_t index = std::uint32_t(run);
            ASSERT_LT(long(index), rows->recordCount());
            if (step == Step::Edited) {
                rows->moveFirst();
                rows->move(long(index));
                _S_DIARY_DATA r = Reading(0, 345);
                r.dtDateTime = rows->value(rows->fieldIndex("DateTime")).toDouble();
                ASSERT_EQ(diary->UpdateRecord(index, &r), S_OK);
            } else {
                ASSERT_EQ(diary->DeleteRecords(&index, 1), S_OK);
            }
            changed.OnControlChanged(kReportControlId, OrvReportDisp::MetaPatient);
            break;
        }
        case Step::Settings:
            Operations().Push("EditExisting", [run](IMetaPatient* p) -> BOOL {
                // High targets far apart: readings of every view's range lie between them.
                _S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, run % 2 ? 180.0 : 120.0, 70, 50};
                return Query<IPersonalGoals>(p)->PutTarget(&target) == S_OK;
            });
            ASSERT_TRUE(document->RunCommand(ID_PATIENT_INFORMATION));
            break;
        case Step::Units: {
            ComPtr<IUnknown> measurement;
            ASSERT_EQ(measurement.CreateInstance(VELORVIADATALib::CLSID_CoMeasurement), S_OK);
            ASSERT_EQ(Query<ILocale>(measurement.Get())->SetLocale(context.lcid), S_OK);
            auto units = Query<VELORVIADATALib::IUnits>(measurement.Get());
            VELORVIADATALib::_S_MEAS_CATEGORY_UNIT unit{
                VELORVIADATALib::PARAM_BG, run % 2 ? VELORVIADATALib::UNIT_MGDL : VELORVIADATALib::UNIT_MMOL};
            ASSERT_EQ(units->PutDisplayUnits(&unit, 1), S_OK);
            document->UpdateAllViews(nullptr, TRUE);
            break;
        }
        }
    }

    S_APP_CONTEXT context;
    std::unique_ptr<CDocPatient> document;
    S_SCREEN_INF screenInfo{}, otherInfo{};
    std::unique_ptr<CScreen> screen, other;
    std::vector<CViewOnScreen*> views;
    platform::ui::CFrameWnd frame;
};

// Each step's runs so far: every run changes the installation anew.
int NextRun(Step step)
{
    static std::map<Step, int> runs;
    return runs[step]++;
}

TEST_P(ViewsFollowEachChange, TheViewShowsTheStepsResultWithoutBeingOpenedAgain)
{
    const Case& c = GetParam();
    CViewOnScreen* open = Open();
    const QImage before = Shown(*open);
    ASSERT_FALSE(before.isNull());

    if (c.route == Route::Active) {
        Take(c.step, NextRun(c.step), *open);
    } else {
        Take(c.step, NextRun(c.step), *Open(other.get()));
        frame.ActivateView(open);
    }
    const QImage after = Shown(*open);

    const QImage reopened = Shown(*Open());
    EXPECT_NE(reopened, before) << "the step changes nothing the view shows";
    EXPECT_EQ(after, reopened) << "the view does not show what the step changed";
}

const View kDiary{"Diary", CLSID_DiaryData};
const View kLogbook{"Logbook", CLSID_CoReportLogbook};
const View kTrend{"Trend", CLSID_CoTrendReport};
const View kAverageWeek{"AverageWeek", CLSID_CoAverageWeekReport};
const View kAverageDay{"AverageDay", CLSID_CoAverageDayReport};
const View kTargetRange{"TargetRange", CLSID_CoTargetRangeReport};
const View kHypo{"Hypo", CLSID_CoHypoMeasurementsReport};
const View kOnePageSummary{"OnePageSummary", CLSID_CoOnePageSummaryReport};
const View kEveryView[] = {kDiary, kLogbook, kTrend, kAverageWeek, kAverageDay, kTargetRange, kHypo, kOnePageSummary};

// Every step with every view that shows what it changes: the diary shows no
// targets, so a change of them leaves it as it was.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (Step step :
         {Step::Download, Step::Import, Step::Typed, Step::Edited, Step::Deleted, Step::Settings, Step::Units})
        for (const View& view : kEveryView)
            for (Route route : {Route::Active, Route::Behind})
                if (!(step == Step::Settings && view.clsid == CLSID_DiaryData)) cases.push_back({step, view, route});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryView, ViewsFollowEachChange, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return CaseName(info.param); });

} // namespace
