// The graph reports hosted by the program's own on-screen report view, on
// the fixture patient: the order in which the view makes the report
// control contract's calls (each report seen through a recording window
// onto the real control), the view answering the locale and the palette as
// 32-bit numbers, the view's commands, help, scroll keys and printing, and
// what the report shows at each step: nothing before the view's first
// update, its chart and statistics after the activation, a new chart for a
// patient change, and no window after the unload.
#include "GraphFixture.h"
#include "PdfPrintAnswer.h"
#include "RecordingReport.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/screens/CDbScreen.h"
#include "app/shell/screens/CScreen.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CViewOnScreen.h"
#include "reports/statistics/src/CoStatsStandard.h"

#include "VelUtilities/Locale.h"
#include "platform/com/ComError.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/help/HelpRecorder.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace graph_testing;
using namespace shell_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
using Calls = std::vector<std::string>;

namespace {

// The document whose open patient is the fixture's.
class FixtureDocument : public CDocPatient {
public:
    using CDocPatient::CDocPatient;
    IMetaPatientPtr GetMetaPatient() override { return IMetaPatientPtr(Installation().Patient()); }
};

// The view, writing down how it answers the report's locale and palette.
class AnsweringView : public CViewOnScreen {
public:
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        const bool answered = CViewOnScreen::AmbientProperty(id, value);
        if (id == platform::ui::DISPID_AMBIENT_LOCALEID || id == platform::ui::DISPID_AMBIENT_PALETTE) {
            const auto& answer = static_cast<const platform::com::Variant&>(*value);
            std::string text = "ambient " + std::to_string(id);
            if (!answered)
                text += " unanswered";
            else if (answer.vt != VT_I4)
                text += " type " + std::to_string(answer.vt);
            else if (id == platform::ui::DISPID_AMBIENT_PALETTE && m_pContext &&
                     static_cast<std::uint32_t>(answer.lVal) == platform::ui::HandleNumber(m_pContext->hPalette))
                text += " the application palette";
            else
                text += " " + std::to_string(answer.lVal);
            Record(text);
        }
        return answered;
    }
};

// The application palette, kept until every view went.
struct AppPalette {
    AppPalette()
        : handle(platform::gdi::CreatePalette(
              platform::gdi::LOGPALETTE{0x300, {platform::gdi::PALETTEENTRY{1, 2, 3, 0}}}))
    {
    }
    ~AppPalette() { platform::gdi::DeleteObject(handle); }
    platform::gdi::HPALETTE handle;
};

// The recording screen stands for every report under one class, so the
// stored report its views make in the shared installation goes with each
// test once its views stored their settings and went: the next test's view
// starts from its own report's defaults, not from the settings of another.
class StoredScreenGoes {
public:
    StoredScreenGoes(const S_APP_CONTEXT& context, const std::unique_ptr<CScreen>& screen)
        : context_(context), screen_(screen)
    {
    }
    ~StoredScreenGoes()
    {
        if (!screen_ || screen_->nSequence < 1) return;
        try {
            CDbScreen(&context_).DeleteReport(*screen_);
        } catch (const platform::com::ComError& error) {
            ADD_FAILURE() << "the screen's stored report stays: " << std::hex << error.Code();
        }
    }
    StoredScreenGoes(const StoredScreenGoes&) = delete;
    StoredScreenGoes& operator=(const StoredScreenGoes&) = delete;

private:
    const S_APP_CONTEXT& context_;
    const std::unique_ptr<CScreen>& screen_;
};

class GraphReportInView : public GraphFixture {
protected:
    static void SetUpTestSuite() { platform::com::RegisterBuiltinClass(kRecordingReportClsid, RecordingReport::Create); }

    void SetUp() override
    {
        GraphFixture::SetUp();
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        context.hPalette = palette.handle;
        document = std::make_unique<FixtureDocument>(&context);
        document->SetAutoDelete(false);
        frame.resize(820, 660);
        frame.show();
        std::strncpy(info.szClsid, kRecordingReportClsidText, sizeof(info.szClsid) - 1);
        info.nCmdId = 32900;
        info.nNameId = 1002;
        info.eGroup = VELORVIADATALib::RPTGRP_STANDARD;
        info.nSequence = -1;
        info.bSavable = true;
        screen = std::make_unique<CScreen>(&context, &info);
        screen->SetName("Graph");
        Recorded() = RecordedReport{};
    }

    // A view of the recording screen standing for report `real`, after its initial update.
    CViewOnScreen* MakeView(REFCLSID real)
    {
        Recorded().real = real;
        auto made = std::make_unique<AnsweringView>();
        made->SetContext(&context);
        made->SetScreen(screen.get());
        auto* view = static_cast<CViewOnScreen*>(frame.CreateView(std::move(made), document.get()));
        view->resize(800, 640);
        view->OnInitialUpdate();
        QApplication::processEvents();
        return view;
    }
    // The site of the view's report control; null when it has none.
    static platform::ui::ControlSite* ReportSite(CViewOnScreen& view)
    {
        for (QObject* child : view.children())
            if (auto* site = dynamic_cast<platform::ui::ControlSite*>(child); site && site->ControlId() == 103)
                return site;
        return nullptr;
    }
    static const CoStatsStandard* StandardTable(const platform::ui::ControlSite& report)
    {
        // The site answering IStatsStandard: the one-page summary's scroll bar is a site too.
        for (platform::ui::ControlSite* site : Tables(report))
            if (const auto* table = Control<CoStatsStandard, VELSTATISTICSLib::IStatsStandard>(site)) return table;
        return nullptr;
    }
    // The calls written down since the last look.
    static Calls Taken()
    {
        Calls calls = std::move(Recorded().log);
        Recorded().log.clear();
        return calls;
    }

    AppPalette palette;
    S_APP_CONTEXT context;
    std::unique_ptr<FixtureDocument> document;
    S_SCREEN_INF info{};
    std::unique_ptr<CScreen> screen;
    StoredScreenGoes storedScreen{context, screen}; // after the frame's views
    platform::ui::CFrameWnd frame;
};

// Loading: the control asks for the locale and the palette while its window
// is made, the view takes the report's interfaces, gives it the patient,
// reads and puts back its stored settings with its name (reading its own
// settings first, to go back to them should it refuse the stored ones), and
// advises its report events (the control's site advised its own before the
// window).
// Activating sends the first update, a patient change its hint; unloading
// unadvises, stores the settings, closes the window and lets the control go.
TEST_F(GraphReportInView, TheViewCallsTheReportInTheContractsOrder)
{
    CViewOnScreen* view = MakeView(CLSID_CoTrendReport);
    EXPECT_EQ(Taken(), (Calls{"Advise IOrvReportEvents", "create window", "ambient -705 1033",
                              "ambient -726 the application palette", "QueryInterface IOrvReport",
                              "QueryInterface IOrvReportPrinted", "MetaPatient patient",
                              "QueryInterface IOrvReportOnScreen", "QueryInterface IOrvReportSettings", "GetDateRange",
                              "get ShownMeasLevel", "get Compare", "get DateRangeSubset", "QueryInterface IOrvReport",
                              "Name Graph", "QueryInterface IOrvReportSettings", "GetDateRange",
                              "get ShownMeasLevel", "get Compare", "get DateRangeSubset",
                              "QueryInterface IOrvReportSettings", "PutDateRange 4",
                              "put ShownMeasLevel 0", "put Compare 0", "put DateRangeSubset 0",
                              "Advise IOrvReportEvents"}));
    platform::ui::ControlSite* report = ReportSite(*view);
    ASSERT_TRUE(report && report->ControlWidget());
    // The first build ran before the patient came: nothing is shown yet.
    EXPECT_EQ(ChartSet(*report), nullptr);

    frame.ActivateView(view);
    EXPECT_EQ(Taken(), Calls{"Update 0/0"});
    const CChartSet* first = ChartSet(*report);
    ASSERT_NE(first, nullptr);
    // The past 14 days of the fixture, eight readings a day.
    const CoStatsStandard* table = StandardTable(*report);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->StandardTable().Cell(0, 9).text, "112");

    _S_REPORT_HINT changed{0, 0x8};
    document->CDocument::UpdateAllViews(nullptr, reinterpret_cast<platform::ui::LPARAM>(&changed));
    EXPECT_EQ(Taken(), Calls{"Update 0/8"});
    EXPECT_NE(ChartSet(*report), first);

    view->UnloadScreen();
    EXPECT_EQ(Taken(), (Calls{"Unadvise IOrvReportEvents", "QueryInterface IOrvReportSettings", "GetDateRange",
                              "get ShownMeasLevel", "get Compare", "get DateRangeSubset", "Unadvise IOrvReportEvents",
                              "close window", "released"}));
    EXPECT_EQ(ReportSite(*view), nullptr);
}

// The view's commands: the record commands stay disabled (the report
// handles none, so it is not asked whether they are enabled), help opens
// the report's topic, and a scroll key is offered to the report, which
// takes none.
TEST_F(GraphReportInView, CommandsHelpAndScrollKeysGoThroughTheContract)
{
    CViewOnScreen* view = MakeView(CLSID_CoTrendReport);
    frame.ActivateView(view);
    Taken();
    for (UINT id : {ID_ADD_RECORD, ID_EDIT_RECORD, ID_DELETE_RECORD}) {
        platform::ui::CCmdUI state(id);
        view->OnCmdMsg(id, platform::ui::CN_UPDATE_COMMAND_UI, &state, nullptr);
        EXPECT_EQ(state.Enabled(), std::optional<bool>(false)) << id;
    }
    EXPECT_EQ(Taken(), (Calls{"CommandSupported 0", "CommandSupported 1", "CommandSupported 2"}));

    platform::help::HelpRecorder help;
    EXPECT_TRUE(view->OnHelpInfo());
    EXPECT_EQ(Taken(), Calls{"SendCommand 3"});
    ASSERT_EQ(help.Calls().size(), 1u);
    EXPECT_EQ(help.Calls()[0].context, 138087u);

    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view, &pageDown);
    EXPECT_EQ(Taken(), Calls{"CommandSupported 5"});
}

// The print command: the view prepares the job (the report sets how many
// pages), begins it, prepares the device context and prints each page, and
// ends it; the report's page reaches the PDF file.
TEST_F(GraphReportInView, PrintingGoesThroughTheContractInOrder)
{
    CViewOnScreen* view = MakeView(CLSID_CoTrendReport);
    frame.ActivateView(view);
    Taken();
    beacon::testing::TempDir folder;
    const std::string pdf = folder.File("trend.pdf");
    platform::ui::ScopedModalAnswers answers;
    answers->Push(PrintToPdf(pdf));
    EXPECT_TRUE(view->RunCommand(ID_PRINT_REPORT));
    EXPECT_EQ(Taken(), (Calls{"PreparePrinting", "BeginPrinting", "PrepareDC", "Print", "EndPrinting"}));
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
}

struct HostedCase {
    const char* name;
    CLSID clsid;
};
void PrintTo(const HostedCase& c, std::ostream* os) { *os << c.name; }

class EveryGraphReportInView : public GraphReportInView, public ::testing::WithParamInterface<HostedCase> {};

// Each report shows nothing until the view's first update, then its chart
// above its statistics.
TEST_P(EveryGraphReportInView, ShowsItsChartAndStatisticsOnceTheViewIsActivated)
{
    CViewOnScreen* view = MakeView(GetParam().clsid);
    platform::ui::ControlSite* report = ReportSite(*view);
    ASSERT_TRUE(report && report->ControlWidget());
    EXPECT_EQ(ChartSet(*report), nullptr);
    frame.ActivateView(view);
    QApplication::processEvents();
    const CChartSet* set = ChartSet(*report);
    ASSERT_NE(set, nullptr);
    const std::vector<platform::ui::ControlSite*> tables = Tables(*report);
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(set->geometry().bottom() + 1, tables.front()->geometry().top());
    const CoStatsStandard* table = StandardTable(*report);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->StandardTable().Cell(0, 9).text, "");
    EXPECT_NE(table->StandardTable().Cell(0, 9).text, "0");
}

INSTANTIATE_TEST_SUITE_P(Six, EveryGraphReportInView,
                         ::testing::Values(HostedCase{"Trend", CLSID_CoTrendReport},
                                           HostedCase{"AverageWeek", CLSID_CoAverageWeekReport},
                                           HostedCase{"AverageDay", CLSID_CoAverageDayReport},
                                           HostedCase{"TargetRange", CLSID_CoTargetRangeReport},
                                           HostedCase{"Hypo", CLSID_CoHypoMeasurementsReport},
                                           HostedCase{"OnePageSummary", CLSID_CoOnePageSummaryReport}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
