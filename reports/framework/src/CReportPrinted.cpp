/*
 * Runs a print job for a report whose pages have a title, a patient header, a body and a footer.
 * BeginPrinting creates the blocks, lets them make their GDI objects, lays out the page and counts
 * the pages; PrintPage then draws into the stored rectangles, and EndPrinting drops the blocks.
 * The report owns the strings of its patient record and copies or frees them with itself. A page
 * count of -1 means that the report still has to be paginated.
 */
#include "VelReport/CReportPrinted.h"

#include "VelReport/CBlockPageFooter.h"
#include "VelReport/CBlockPageHeader.h"
#include "VelReport/CBlockTitle.h"
#include "VelReport/CConversions.h"
#include "platform/com/Bstr.h"

#include <algorithm>

using platform::gdi::CDC;
using platform::gdi::CRect;
using platform::print::CPrintInfo;
using VELMETAPATIENTLib::_S_PATIENT_INFO;

// Margins in inches, shared by all printed reports; CalcPrintableRect multiplies them by the
// device's pixels per inch.
double CReportPrinted::m_reportHorizontalMargin = 0.5;
double CReportPrinted::m_reportVerticalMargin = 0.25;

namespace {

// Copies by stored length, so embedded null characters survive; null stays null.
BSTR CopyOf(BSTR text) { return text ? ::SysAllocStringLen(text, ::SysStringLen(text)) : nullptr; }

// The record's eleven strings.
template <class F>
void ForEachString(_S_PATIENT_INFO& info, F f)
{
    // Copying and freeing both go through this list, so a string added to the record has to be
    // added here, or copies would share it and it would leak.
    for (BSTR* text : {&info.pszPatientID, &info.pszFirstName, &info.pszLastName, &info.pszMiddleInitial,
                       &info.pszAddrLine1, &info.pszAddrLine2, &info.pszCity, &info.pszStateOrProv, &info.pszCountry,
                       &info.pszPostalCode, &info.pszPhone})
        f(*text);
}

} // namespace

CReportPrinted::CReportPrinted() = default;

// The header, footer and title blocks are not copied: each is created with a pointer to its own
// report, and BeginPrinting makes new ones.
CReportPrinted::CReportPrinted(const CReportPrinted& other)
    : m_formatOrvData(other.m_formatOrvData),
      m_pReportCommon(other.m_pReportCommon),
      m_numPages(other.m_numPages),
      m_patientInfo(other.m_patientInfo),
      m_patientInfoSet(other.m_patientInfoSet),
      m_printableRect(other.m_printableRect),
      m_headerRect(other.m_headerRect),
      m_footerRect(other.m_footerRect),
      m_titleRect(other.m_titleRect),
      m_bodyRect(other.m_bodyRect),
      m_contentRect(other.m_contentRect),
      m_reportName(other.m_reportName),
      m_startDate(other.m_startDate),
      m_endDate(other.m_endDate),
      m_dateRange(other.m_dateRange)
{
    // The member copy above shares the other record's strings; each is replaced by a copy of its
    // own before either report can free it.
    ForEachString(m_patientInfo, [](BSTR& text) { text = CopyOf(text); });
}

CReportPrinted& CReportPrinted::operator=(const CReportPrinted& other)
{
    if (this == &other) return *this;
    // The copy is made before anything here is released, so an exception while copying leaves this
    // report unchanged.
    CReportPrinted copy(other);
    DeleteGDIObjects();
    Reset();
    FreePatientInfo();
    m_formatOrvData = copy.m_formatOrvData;
    m_pReportCommon = copy.m_pReportCommon;
    m_numPages = copy.m_numPages;
    // FreePatientInfo has just set this record's strings to null, so after the swap `copy` holds
    // only nulls and its destructor does not free the strings taken over.
    std::swap(m_patientInfo, copy.m_patientInfo);
    m_patientInfoSet = copy.m_patientInfoSet;
    m_printableRect = copy.m_printableRect;
    m_headerRect = copy.m_headerRect;
    m_footerRect = copy.m_footerRect;
    m_titleRect = copy.m_titleRect;
    m_bodyRect = copy.m_bodyRect;
    m_contentRect = copy.m_contentRect;
    m_reportName = copy.m_reportName;
    m_startDate = copy.m_startDate;
    m_endDate = copy.m_endDate;
    m_dateRange = copy.m_dateRange;
    return *this;
}

CReportPrinted::~CReportPrinted()
{
    // Blocks whose job did not end delete their fonts as they go.
    Reset();
    FreePatientInfo();
}

void CReportPrinted::FreePatientInfo()
{
    ForEachString(m_patientInfo, [](BSTR& text) {
        ::SysFreeString(text);
        // Null lets the record be freed again, as happens when the destructor follows an earlier
        // call.
        text = nullptr;
    });
}

void CReportPrinted::Initialize(CReportCommon* model) { m_pReportCommon = model; }

long CReportPrinted::PreparePrinting(int*, CPrintInfo*) { return 0; }

long CReportPrinted::BeginPrinting(CDC* dc, CPrintInfo* info)
{
    // The order matters: the blocks must exist before they can create their GDI objects, and the
    // page layout made in that step comes before the page count.
    CreatePrintedReport();
    CreateGDIObjects(dc);
    const int pages = GetNumPages(dc);
    // A negative count would turn into a huge unsigned page number, so it is raised to 0.
    if (info) info->SetMaxPage(static_cast<UINT>(std::max(pages, 0)));
    return 0;
}

long CReportPrinted::PrintPage(CDC* dc, CPrintInfo* info)
{
    if (m_numPages == -1) Paginate(dc);
    if (m_pTitle) m_pTitle->Draw(dc, info, m_titleRect);
    if (m_pHeader) m_pHeader->Draw(dc, info, m_headerRect);
    PrintPageContents(dc, info);
    if (m_pFooter) m_pFooter->Draw(dc, info, m_footerRect);
    return 0;
}

long CReportPrinted::EndPrinting(CDC*, CPrintInfo*)
{
    // Must come before Reset, which destroys the blocks that own these objects.
    DeleteGDIObjects();
    Reset();
    return 0;
}

int CReportPrinted::GetNumPages(CDC* dc)
{
    if (m_numPages == -1) Paginate(dc);
    return m_numPages;
}

void CReportPrinted::CreateGDIObjects(CDC* dc)
{
    CalcPrintableRect(dc, m_printableRect);
    // The blocks get their GDI objects before CalcPageSizes asks for their heights. A block may be
    // absent, as the create methods can be replaced by ones that return null.
    for (CBlock* block : {m_pHeader.get(), m_pFooter.get(), m_pTitle.get()})
        if (block) block->CreateGDIObjects(dc);
    CalcPageSizes(dc);
}

void CReportPrinted::DeleteGDIObjects()
{
    for (CBlock* block : {m_pHeader.get(), m_pFooter.get(), m_pTitle.get()})
        if (block) block->DeleteGDIObjects();
}

void CReportPrinted::Reset()
{
    m_pHeader.reset();
    m_pFooter.reset();
    m_pTitle.reset();
    m_numPages = -1;
}

CBlock* CReportPrinted::CreateHeader() { return new CBlockPageHeader(this); }

CBlock* CReportPrinted::CreateTitle() { return new CBlockTitle(this); }

CBlock* CReportPrinted::CreateFooter() { return new CBlockPageFooter(this); }

void CReportPrinted::CalcPrintableRect(CDC* dc, CRect& rect)
{
    if (!dc) return;
    using namespace platform::gdi;
    // At 600 pixels per inch the horizontal margin is 300 and the vertical one 150.
    const int hm = static_cast<int>(m_reportHorizontalMargin * dc->GetDeviceCaps(LOGPIXELSX));
    const int vm = static_cast<int>(m_reportVerticalMargin * dc->GetDeviceCaps(LOGPIXELSY));
    // Device coordinates start at the printable area, not at the paper's edge, so the unprintable
    // offset is taken off: margin 300 with offset 100 gives left 200. An offset larger than the
    // margin gives 0.
    rect.left = std::max(hm - dc->GetDeviceCaps(PHYSICALOFFSETX), 0);
    rect.top = std::max(vm - dc->GetDeviceCaps(PHYSICALOFFSETY), 0);
    // With a paper width of 5100, margin 300 and left 200, the right edge is 5100 - 600 + 200 =
    // 4700, cut to HORZRES if that is smaller.
    rect.right = std::min(dc->GetDeviceCaps(PHYSICALWIDTH) - 2 * hm + rect.left, dc->GetDeviceCaps(HORZRES));
    rect.bottom = std::min(dc->GetDeviceCaps(PHYSICALHEIGHT) - 2 * vm + rect.top, dc->GetDeviceCaps(VERTRES));
}

void CReportPrinted::CalcPageSizes(CDC* dc)
{
    const CRect& page = m_printableRect;
    // Title and patient header share the top of the page; the body starts
    // below the taller of the two.
    int topBands = page.top;
    if (m_pHeader) {
        m_headerRect = CRect(page.left, page.top, page.right, page.top + m_pHeader->Height(dc));
        // With page top 50, a header 200 high and a title 300 high, the header ends at 250 and the
        // title at 350, so the body starts at 350 plus the gap.
        topBands = std::max(topBands, m_headerRect.bottom);
    }
    if (m_pTitle) {
        m_titleRect = CRect(page.left, page.top, page.right, page.top + m_pTitle->Height(dc));
        topBands = std::max(topBands, m_titleRect.bottom);
    }
    int footerTop = page.bottom;
    if (m_pFooter) {
        m_footerRect = CRect(page.left, page.bottom - m_pFooter->Height(dc), page.right, page.bottom);
        footerTop = m_footerRect.top;
    }
    const int gap = CConversions(dc).Log16thY();
    // Without a footer the body ends one gap above the page bottom, and without top bands it
    // starts one gap below the page top.
    m_bodyRect = CRect(page.left, topBands + gap, page.right, footerTop - gap);
    m_contentRect = m_bodyRect;
}

// One page unless a derived report counts its own; an override must set m_numPages, or each page
// would paginate again.
void CReportPrinted::Paginate(CDC*) { m_numPages = 1; }

void CReportPrinted::PrintPageContents(CDC*, CPrintInfo*) {}

void CReportPrinted::SetPatientInfo(_S_PATIENT_INFO* info)
{
    if (!info) return;
    // Takes over the strings of `info`: the record is copied with its pointers, and this report
    // frees them later, so the caller must not. `info` must not be this report's own record, whose
    // strings are freed here first.
    FreePatientInfo();
    m_patientInfo = *info;
    // From now on GetPatientInfo returns this record without asking the patient.
    m_patientInfoSet = true;
}

void CReportPrinted::GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* range, DATE* start, DATE* end) const
{
    // Each output is optional; pass null for those not wanted.
    if (range) *range = m_dateRange;
    if (start) *start = m_startDate;
    if (end) *end = m_endDate;
}
