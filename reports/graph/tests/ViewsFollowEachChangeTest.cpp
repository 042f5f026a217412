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
#include "DocumentViewsFixture.h"
#include "ImportFilterDouble.h"

#include "VelImportExport/VelImportExport.h"
#include "platform/com/ComObject.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"

#include <map>
#include <ostream>
#include <string>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
using doc_testing::Operations;

namespace {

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

class ViewsFollowEachChange : public DocumentViews, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        DocumentViews::SetUp();
        if (HasFatalFailure()) return;
        screen = MakeScreen(GetParam().view, screenInfo);
        // Readings are typed where the diary shows them (in the logbook for the diary's own case).
        other = MakeScreen(GetParam().view.clsid == CLSID_DiaryData ? View{"Logbook", CLSID_CoReportLogbook}
                                                                    : View{"Diary", CLSID_DiaryData},
                           otherInfo);
    }
    // A view of `shown` (the view's screen when none), active, after its first update.
    CViewOnScreen* Open(CScreen* shown = nullptr) { return OpenView(shown ? shown : screen.get()); }

    // Runs `step` the `run`th time, as the program routes it, with `changed` the
    // active view (the one whose report tells of a reading it changed).
    void Take(Step step, int run, CViewOnScreen& changed)
    {
        switch (step) {
        case Step::Download:
            Operations().Push("Download",
                              [run](IMetaPatient* p) { return DownloadReading(p, Reading(301 + 3 * run, 321)); });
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
        case Step::Typed: TypeReading(changed, Reading(421 + 3 * run, 222)); break;
        case Step::Edited: ChangeReading(changed, std::uint32_t(run), 345); break;
        case Step::Deleted: ChangeReading(changed, std::uint32_t(run), std::nullopt); break;
        case Step::Settings:
            // High targets far apart: readings of every view's range lie between them.
            Operations().Push("EditExisting",
                              [run](IMetaPatient* p) { return PutTargets(p, run % 2 ? 180.0 : 120.0, 70, 50); });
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

    S_SCREEN_INF screenInfo{}, otherInfo{};
    std::unique_ptr<CScreen> screen, other;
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
