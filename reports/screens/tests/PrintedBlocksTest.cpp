// The printed reports' blocks and pages on the fixture patient, drawn into a
// 600 dpi printer page of A4: every block is as high as its drawing, the
// report has the blocks its patient calls for, and pagination keeps blocks
// whole.
#include "reports/screens/src/printed/CReportCommonBlockList.h"
#include "reports/screens/src/printed/CRptPrintedMeterSetup.h"
#include "reports/screens/src/printed/CRptPrintedPatientProfile.h"
#include "reports/screens/src/blocks/CBlockBgTargets.h"
#include "reports/screens/src/blocks/CBlockEvents.h"
#include "reports/screens/src/blocks/CBlockInsulins.h"
#include "reports/screens/src/blocks/CBlockMeterSettings.h"
#include "reports/screens/src/blocks/CBlockPump.h"
#include "reports/screens/src/blocks/CBlockRegimen.h"
#include "reports/screens/src/blocks/CBlockTimeBlocks.h"
#include "reports/screens/src/blocks/CBlockTips.h"
#include "reports/common/COrvControlModuleExt.h"

#include "VelReport/CConversions.h"
#include "VelReport/VelReport.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/print/CPrintInfo.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <typeinfo>

using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;
using beacon::testing::FixturePatient;

namespace {

// A page of A4 at 600 dpi as a printer gives it.
gdi::DeviceCaps A4At600()
{
    gdi::DeviceCaps caps;
    caps.technology = gdi::DT_RASPRINTER;
    caps.logPixelsX = caps.logPixelsY = 600;
    // A4 is 210 by 297 mm: 210 / 25.4 * 600 is about 4960 and 297 / 25.4 * 600 about 7016.
    caps.horzRes = 4960;
    caps.vertRes = 7016;
    return caps;
}

// As the first base of the fixture class, its constructor runs before the test base and the
// members, so the application exists before any image or device context is made.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class PrintedBlocks : private WidgetApplicationFirst, public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One patient serves all the tests of the suite; TearDownTestSuite deletes it.
        fixture = new FixturePatient();
        // Without a loaded satellite ModuleString would give empty names and titles.
        ASSERT_TRUE(ThisControlModule().Init(1033));
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    // Every test draws into a fresh page of its own; the image is declared before the device
    // context and so is destroyed after it.
    void SetUp() override
    {
        page = QImage(A4At600().horzRes, A4At600().vertRes, QImage::Format_RGB32);
        ASSERT_TRUE(dc.CreateForImage(page, A4At600()));
    }

    // Begins a print job of `printed` on the fixture patient.
    void Begin(CRptPrintedBlockList& printed, CReportCommonBlockList& model)
    {
        // The same order as in the control: patient and strings first, then the printed report on
        // the model, then the print job. The blocks are made and paginated when this returns, so a
        // test can read Entries directly.
        model.PutMetaPatient(platform::com::ComPtr<IUnknown>(fixture->Patient()));
        model.InitializeReport();
        printed.Initialize(&model);
        int go = 1;
        printed.PreparePrinting(&go, &info);
        printed.BeginPrinting(&dc, &info);
    }

    static FixturePatient* fixture;
    QImage page;
    gdi::CDC dc;
    platform::print::CPrintInfo info;
};

FixturePatient* PrintedBlocks::fixture = nullptr;

TEST_F(PrintedBlocks, EveryBlockIsAsHighAsItsDrawing)
{
    CReportCommonBlockList setupModel(162), profileModel(103);
    CRptPrintedMeterSetup setup;
    CRptPrintedPatientProfile profile;
    Begin(setup, setupModel);
    Begin(profile, profileModel);
    // The casts give both pointers one type, which the initialiser list needs.
    for (CRptPrintedBlockList* report : {static_cast<CRptPrintedBlockList*>(&setup), static_cast<CRptPrintedBlockList*>(&profile)}) {
        ASSERT_FALSE(report->Entries().empty());
        for (const auto& entry : report->Entries()) {
            // The top is 100 and not 0, so a Draw that returned its height instead of its end
            // position would fail.
            const gdi::CRect rect(0, 100, 4000, 7000);
            const int height = entry.block->Height(&dc);
            EXPECT_EQ(entry.block->Draw(&dc, &info, rect) - rect.top, height) << typeid(*entry.block).name();
        }
    }
    setup.EndPrinting(&dc, &info);
    profile.EndPrinting(&dc, &info);
}

TEST_F(PrintedBlocks, TheMeterSetupHasItsBlocksInOrderAndAPumpBlockPerProfile)
{
    CReportCommonBlockList model(162);
    CRptPrintedMeterSetup setup;
    Begin(setup, model);
    // The pump is on: one block per stored basal profile, then the tips and
    // the eight regimen blocks.
    platform::com::ComPtr<IPump> pump;
    ASSERT_EQ(fixture->Patient()->QueryInterface(IPump::Iid, pump.ReleaseAndGetVoidAddress()), S_OK);
    _S_BASAL_PROFILE* profiles = nullptr;
    std::int16_t stored = 0;
    ASSERT_EQ(pump->GetAllBasalProfiles(&profiles, &stored), S_OK);
    CoTaskMemFree(profiles);
    // Three or more profiles make the loop that adds pump blocks from index 1 run at least twice.
    ASSERT_GE(stored, 3);
    std::vector<std::string> kinds;
    // typeid of the dereferenced block gives its actual class, not CBlock.
    for (const auto& entry : setup.Entries()) kinds.push_back(typeid(*entry.block).name());
    std::vector<std::string> expected{typeid(CBlockTimeBlocks).name(), typeid(CBlockBgTargets).name(),
                                      typeid(CBlockInsulins).name(), typeid(CBlockEvents).name(),
                                      typeid(CBlockMeterSettings).name()};
    for (int i = 0; i < stored; ++i) expected.push_back(typeid(CBlockPump).name());
    expected.push_back(typeid(CBlockTips).name());
    for (int i = 0; i < 8; ++i) expected.push_back(typeid(CBlockRegimen).name());
    EXPECT_EQ(kinds, expected);
    setup.EndPrinting(&dc, &info);
    // Ending the job resets the report and drops its blocks.
    EXPECT_TRUE(setup.Entries().empty());
}

TEST_F(PrintedBlocks, BlocksFollowEachOtherASixteenthApartAndIndented)
{
    CReportCommonBlockList model(103);
    CRptPrintedPatientProfile profile;
    Begin(profile, model);
    const CConversions inches(&dc);
    const auto& entries = profile.Entries();
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // After a page break the block starts at the body's top, so its distance from the one
        // before says nothing.
        if (entries[i].page != entries[i - 1].page) continue;
        EXPECT_EQ(entries[i].rectangle.top, entries[i - 1].rectangle.bottom + inches.Log16thY()) << i;
        EXPECT_EQ(entries[i].rectangle.left, entries[0].rectangle.left) << i;
    }
    profile.EndPrinting(&dc, &info);
}

// A block of a fixed height.
class FixedBlock : public CBlock {
public:
    // Reports a height and an end position that agree, as the layout needs, without drawing
    // anything.
    FixedBlock(CReportPrinted* report, int height) : CBlock(report), height_(height) {}
    int Draw(gdi::CDC*, platform::print::CPrintInfo*, const gdi::CRect& rect) override { return rect.top + height_; }
    int Height(gdi::CDC*) override { return height_; }

private:
    int height_;
};

// A block list of fixed heights, which also shows its body.
class FixedList : public CRptPrintedBlockList {
public:
    std::vector<int> heights;
    // Reads heights anew for each print job, so a test can change them between jobs.
    void CreatePrintedReport() override
    {
        CReportPrinted::CreatePrintedReport();
        for (int h : heights) AddBlock(std::make_unique<FixedBlock>(this, h));
    }
    gdi::CRect Body() const { return m_bodyRect; }
};

TEST_F(PrintedBlocks, ABlockThatFitsStaysOneUnitMoreStartsTheNextPageWhole)
{
    CReportCommonBlockList model(103);
    FixedList list;
    Begin(list, model); // no blocks: the body's size
    const gdi::CRect body = list.Body();
    list.EndPrinting(&dc, &info);
    const int gap = CConversions(&dc).Log16thY();
    const int room = body.bottom - body.top;
    ASSERT_GT(room, 1000); // most of an A4 page at 600 dpi
    // With a room of 6000 and a gap of 37, 100 + 37 + 5863 fills the body and stays on page 1. A
    // second block of 5864 goes to page 2, where the last block of 10 follows it.
    const struct {
        const char* what;
        std::vector<int> heights;
        std::vector<int> pages;
    } cases[] = {
        {"one block as high as the body", {room}, {1}},
        {"one block a unit higher starts page 2 unsplit", {room + 1}, {2}},
        {"two blocks that fill the body exactly", {100, room - 100 - gap}, {1, 1}},
        {"the second a unit higher moves, the next follows it", {100, room - 99 - gap, 10}, {1, 2, 2}},
    };
    for (const auto& c : cases) {
        // The list is reused: EndPrinting emptied it after the previous case, so only this case's
        // blocks are present.
        list.heights = c.heights;
        int go = 1;
        list.PreparePrinting(&go, &info);
        list.BeginPrinting(&dc, &info);
        std::vector<int> pages;
        for (const auto& entry : list.Entries()) {
            pages.push_back(entry.page);
            // pages.size() - 1 is the index of this entry, since its page was just added.
            EXPECT_EQ(entry.rectangle.Height(), c.heights[pages.size() - 1]) << c.what;
        }
        EXPECT_EQ(pages, c.pages) << c.what;
        // Page numbers never go down along the list, so the last block's page is also the page
        // count.
        EXPECT_EQ(list.GetPageCount(), c.pages.back()) << c.what;
        list.EndPrinting(&dc, &info);
    }
}

} // namespace
