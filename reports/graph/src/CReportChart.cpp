/*
 * Lays out and paints the one page of a printed chart report from two lists of placed blocks,
 * charts and statistics tables. CreatePrintedReport fills the lists, CreateGDIObjects makes the
 * fonts and the pen for the device, Paginate gives the blocks their rectangles and
 * PrintPageContents draws them there, so a job has to take these steps in that order. Without a
 * chart set no blocks are made and only the base's bands remain.
 */
#include "reports/graph/src/CReportChart.h"

#include "reports/graph/src/CBlockChart.h"
#include "reports/graph/src/CBlockStandardStats.h"

#include "VelReport/CBlockTitleWithRange.h"
#include "VelReport/CChartSet.h"
#include "VelReport/CConversions.h"
#include "VelReport/CReportCommon.h"

namespace gdi = platform::gdi;

namespace {

constexpr COLORREF kPaletteBlack = 0x02000000;

} // namespace

CReportChart::CReportChart() : m_statsFont(COrvScheme::FNT_SCREEN_TEXT, 700) {}

CReportChart::~CReportChart()
{
    // The blocks go before the base's bands, as at the end of a job.
    m_chartBlocks.clear();
    m_statsBlocks.clear();
}

void CReportChart::CreatePrintedReport()
{
    CReportPrinted::CreatePrintedReport();
    CChartSet* set = GetChartSet();
    if (!set) return;
    for (int i = 0; i < set->GetNumCharts(); ++i) m_chartBlocks.push_back({std::make_unique<CBlockChart>(this, i), {}});
    m_statsBlocks.push_back({std::make_unique<CBlockStandardStats>(this, m_standardStats.Get()), {}});
}

void CReportChart::AddStatsBlockOnTop(std::unique_ptr<CBlockStats> block)
{
    // The list runs from the top of the page down, so the front is the highest table; Paginate
    // relies on this order.
    m_statsBlocks.insert(m_statsBlocks.begin(), {std::move(block), {}});
}

void CReportChart::CreateGDIObjects(gdi::CDC* dc)
{
    CReportPrinted::CreateGDIObjects(dc);
    m_statsFont.Create(dc);
    // A pen left from an earlier call is freed before the new one is made, as its width depends on
    // this device.
    m_linePen.DeleteObject();
    m_linePen.CreatePen(gdi::PS_SOLID, CConversions(dc).Log32ndX(), kPaletteBlack);
    for (auto& placed : m_chartBlocks) placed.block->CreateGDIObjects(dc);
    for (auto& placed : m_statsBlocks) placed.block->CreateGDIObjects(dc);
}

void CReportChart::DeleteGDIObjects()
{
    for (auto& placed : m_statsBlocks) placed.block->DeleteGDIObjects();
    for (auto& placed : m_chartBlocks) placed.block->DeleteGDIObjects();
    m_statsFont.Delete();
    m_linePen.DeleteObject();
    CReportPrinted::DeleteGDIObjects();
}

void CReportChart::Reset()
{
    CReportPrinted::Reset();
    m_chartBlocks.clear();
    m_statsBlocks.clear();
}

CBlock* CReportChart::CreateTitle() { return new CBlockTitleWithRange(this); }

void CReportChart::Paginate(gdi::CDC* dc)
{
    CReportPrinted::Paginate(dc);
    CChartSet* set = GetChartSet();
    if (!set) return;
    const CConversions units(dc);
    const gdi::CRect& body = m_bodyRect;
    int y = body.bottom;
    // Walks from the last table up, with y as the next table's bottom. With a body bottom of 1000
    // and an eighth of an inch of 75 units, a last table 300 high takes 700 to 1000 and the one
    // above it ends at 550.
    for (auto it = m_statsBlocks.rbegin(); it != m_statsBlocks.rend(); ++it) {
        const int height = it->block->Height(dc);
        it->rectangle = gdi::CRect(body.left, y - height, body.right, y);
        y -= height + 2 * units.Log8thY();
    }
    const int s = units.Log16thY();
    const int chartBottom = m_statsBlocks.empty() ? body.bottom : m_statsBlocks.front().rectangle.top - s;
    m_chartArea = gdi::CRect(body.left, body.top + s, body.right, chartBottom);
    for (std::size_t i = 0; i < m_chartBlocks.size(); ++i)
        m_chartBlocks[i].rectangle = set->CalcPosition(m_chartArea, static_cast<int>(i));
    m_numPages = 1;
}

void CReportChart::PrintPageContents(gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    for (auto& placed : m_chartBlocks) placed.block->Draw(dc, info, placed.rectangle);
    for (auto& placed : m_statsBlocks) placed.block->Draw(dc, info, placed.rectangle);
}

VELMETAPATIENTLib::_S_PATIENT_INFO* CReportChart::GetPatientInfo()
{
    // With no patient in the model this returns null before the base is asked; patient information
    // already set skips the check.
    if (!m_patientInfoSet && m_pReportCommon && !m_pReportCommon->GetMetaPatient()) return nullptr;
    return CReportPrinted::GetPatientInfo();
}

void CReportChart::DrawLine(gdi::CDC* dc, gdi::POINT from, gdi::POINT to) const
{
    if (!dc) return;
    // The previous pen goes back after drawing, since a pen must not be deleted while a device
    // context still has it selected.
    const gdi::HPEN previous = dc->SelectObject(static_cast<gdi::HPEN>(m_linePen));
    dc->MoveTo(from);
    dc->LineTo(to);
    dc->SelectObject(previous);
}
