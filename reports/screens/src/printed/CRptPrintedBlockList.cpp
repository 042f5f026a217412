/*
 * Lays blocks out on pages and draws them page by page. Blocks are added first, Paginate then
 * gives each a page and a rectangle from its height, and PrintPageContents draws those whose page
 * is the current one. Reset empties the list, so a new print job has to add its blocks again.
 */
#include "reports/screens/src/printed/CRptPrintedBlockList.h"

#include "VelReport/CConversions.h"

namespace gdi = platform::gdi;

void CRptPrintedBlockList::CreateGDIObjects(gdi::CDC* dc)
{
    CReportPrinted::CreateGDIObjects(dc);
    for (Entry& entry : entries_) entry.block->CreateGDIObjects(dc);
}

void CRptPrintedBlockList::DeleteGDIObjects()
{
    CReportPrinted::DeleteGDIObjects();
    for (Entry& entry : entries_) entry.block->DeleteGDIObjects();
}

void CRptPrintedBlockList::Reset()
{
    CReportPrinted::Reset();
    entries_.clear();
}

void CRptPrintedBlockList::CalcPageSizes(gdi::CDC* dc)
{
    CReportPrinted::CalcPageSizes(dc);
    m_bodyRect.top += 2 * CConversions(dc).Log8thY(); // a quarter inch below the engine's body top
}

void CRptPrintedBlockList::Paginate(gdi::CDC* dc)
{
    CReportPrinted::Paginate(dc);
    const CConversions inches(dc);
    int page = 1;
    int y = m_bodyRect.top;
    for (Entry& entry : entries_) {
        const int height = entry.block->Height(dc);
        // With a body from 0 to 1000 and a gap of 10, a block of 600 leaves y at 610: a next block
        // of 390 stays, one of 391 goes to page 2.
        if (height > m_bodyRect.bottom - y) { // a block that fits exactly stays
            // A first block taller than the body moves too, leaving page 1 without blocks.
            ++page;
            y = m_bodyRect.top;
        }
        entry.page = page;
        entry.rectangle = gdi::CRect(m_bodyRect.left + inches.Indent(), y, m_bodyRect.right, y + height);
        y += height + inches.Log16thY();
    }
    m_numPages = page;
}

void CRptPrintedBlockList::PrintPageContents(gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    for (Entry& entry : entries_)
        if (entry.page == static_cast<int>(info->m_nCurPage)) entry.block->Draw(dc, info, entry.rectangle);
}

int CRptPrintedBlockList::AddBlock(std::unique_ptr<CBlock> block)
{
    entries_.push_back(Entry{std::move(block), 0, gdi::CRect()});
    return static_cast<int>(entries_.size());
}
