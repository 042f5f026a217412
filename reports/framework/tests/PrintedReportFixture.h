#pragma once
// What the printed report tests share: the report library speaking US English,
// a patient object that answers only its personal data, a report derived from
// the base with a body of a chosen number of pages (and, on request, blocks
// that record their fonts), and a view that hands the print cycle to it.
#include "VelReport/CBlockPageFooter.h"
#include "VelReport/CBlockPageHeader.h"
#include "VelReport/CBlockTitle.h"
#include "VelReport/CBlockTitleWithRange.h"
#include "VelReport/CReportCommon.h"
#include "VelReport/CReportPrinted.h"
#include "VelReport/VelReport.h"
#include "platform/com/ComObject.h"
#include "platform/ui/CView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

namespace printedtest {

using platform::gdi::CDC;
using platform::gdi::CRect;
using platform::gdi::HFONT;
using platform::print::CPrintInfo;
using VELMETAPATIENTLib::_S_PATIENT_INFO;

class UsEnglish : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(VelReport::SetLocale(1033), 0); }
};

// A patient whose personal data is a fixed record; it has no meter data.
class FakePatient : public platform::com::ComObjectRoot, public VELMETAPATIENTLib::IPatient {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<FakePatient, VELMETAPATIENTLib::IPatient>();
    }
    std::string first = "Anna", middle, last = "Berg", id = "B-1024";
    DATE birth = platform::sys::MakeDate(1961, 4, 23);
    HRESULT answer = S_OK;

    HRESULT GetPatientInfo(_S_PATIENT_INFO* info) override
    {
        if (FAILED(answer)) return answer;
        *info = {};
        info->pszFirstName = platform::com::AllocBstr(first);
        info->pszMiddleInitial = platform::com::AllocBstr(middle);
        info->pszLastName = platform::com::AllocBstr(last);
        info->pszPatientID = platform::com::AllocBstr(id);
        info->dtDateOfBirth = birth;
        return S_OK;
    }
    HRESULT IsNewPatient(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT IsThisYou(VELMETAPATIENTLib::_S_PATIENT_IDENT*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutPatientInfo(_S_PATIENT_INFO*) override { return E_NOTIMPL; }
    HRESULT Validate(_S_PATIENT_INFO*, VELMETAPATIENTLib::_S_PATIENT_INFO_VALIDATION*) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_PATIENT_INFO_CRITERIA*) override { return E_NOTIMPL; }
};

// What one job's blocks did with their fonts.
struct FontRecord {
    int created = 0;
    std::set<HFONT> used;
};

// A block of the library that records the font it makes and draws with.
template <class Block>
class Spy : public Block {
public:
    Spy(CReportPrinted* report, FontRecord& record) : Block(report), record_(record) {}
    void CreateGDIObjects(CDC* dc) override
    {
        Block::CreateGDIObjects(dc);
        ++record_.created;
    }
    int Draw(CDC* dc, CPrintInfo* info, const CRect& rect) override
    {
        record_.used.insert(Font());
        return Block::Draw(dc, info, rect);
    }

private:
    HFONT Font() const
    {
        if constexpr (std::is_base_of_v<CBlockTitle, Block>)
            return this->m_titleFont.Handle();
        else
            return this->m_font.Handle();
    }
    FontRecord& record_;
};

// A block of a fixed height that draws nothing.
class FixedBlock : public CBlock {
public:
    FixedBlock(CReportPrinted* report, int height) : CBlock(report), height_(height) {}
    int Draw(CDC*, CPrintInfo*, const CRect& rect) override { return rect.top + height_; }
    int Height(CDC*) override { return height_; }

private:
    int height_;
};

// A report of `pages` pages whose body prints "Body <page>" at the top left
// of the content rectangle.
class TestReport : public CReportPrinted {
public:
    int pages = 1;
    int paginations = 0;
    FontRecord* fonts = nullptr; // blocks that record their fonts
    int fixedTitle = -1;         // >= 0: a title block of this height (0: none)
    int fixedHeader = -1;
    bool rangeTitle = false; // the title shows the report's date range

    explicit TestReport(std::string name = "Daily Summary") { m_reportName = std::move(name); }

    void Paginate(CDC*) override
    {
        ++paginations;
        m_numPages = pages;
    }
    void PrintPageContents(CDC* dc, CPrintInfo* info) override
    {
        dc->TextOut(m_contentRect.left, m_contentRect.top, "Body " + std::to_string(info->m_nCurPage));
    }
    CBlock* CreateTitle() override
    {
        if (fixedTitle >= 0) return fixedTitle ? new FixedBlock(this, fixedTitle) : nullptr;
        if (rangeTitle) return new CBlockTitleWithRange(this);
        return fonts ? new Spy<CBlockTitle>(this, *fonts) : CReportPrinted::CreateTitle();
    }
    CBlock* CreateHeader() override
    {
        if (fixedHeader >= 0) return fixedHeader ? new FixedBlock(this, fixedHeader) : nullptr;
        return fonts ? new Spy<CBlockPageHeader>(this, *fonts) : CReportPrinted::CreateHeader();
    }
    CBlock* CreateFooter() override { return fonts ? new Spy<CBlockPageFooter>(this, *fonts) : CReportPrinted::CreateFooter(); }

    void SetRange(DATE start, DATE end)
    {
        m_dateRange = VELGRIDREPORTSLib::DATERANGE_RANGE;
        m_startDate = start;
        m_endDate = end;
    }
    const CRect& Printable() const { return m_printableRect; }
    const CRect& Title() const { return m_titleRect; }
    const CRect& Header() const { return m_headerRect; }
    const CRect& Footer() const { return m_footerRect; }
    const CRect& Body() const { return m_bodyRect; }
    const CRect& Content() const { return m_contentRect; }
    int NumPages() const { return m_numPages; }
    bool HasBlocks() const { return m_pTitle || m_pHeader || m_pFooter; }
    CBlock* HeaderBlock() const { return m_pHeader.get(); }
    CBlock* TitleBlock() const { return m_pTitle.get(); }
    CBlock* FooterBlock() const { return m_pFooter.get(); }
};

// A view that hands each step of the print cycle to a printed report.
class ReportView : public platform::ui::CView {
public:
    explicit ReportView(CReportPrinted& report) : report_(report) {}
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override { report_.BeginPrinting(dc, info); }
    void OnPrint(CDC* dc, CPrintInfo* info) override { report_.PrintPage(dc, info); }
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override { report_.EndPrinting(dc, info); }
    void OnDraw(CDC*) override {}

private:
    CReportPrinted& report_;
};

} // namespace printedtest
