#pragma once
// The printed part of a report: it lays each page out from fixed margins
// into a title band (left) and a patient header band (right) sharing the top,
// a footer line at the bottom and the body between them, makes and deletes
// the bands' fonts once per print job, counts the pages and prints the bands
// around the body a derived report draws (PrintPageContents).
//
// The host's print cycle calls PreparePrinting, BeginPrinting, PrintPage for
// each page, then EndPrinting. Outside a job the report has no blocks and no
// fonts. COM failures are thrown as platform::com::ComError to the host's
// printing method. User-interface thread only.
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/PatientInfo.h"
#include "VelReport/CBlock.h"
#include "VelUtilities/CFormatOrvData.h"
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/sys/OleDate.h"

#include <memory>
#include <string>

class CReportCommon;

class CReportPrinted {
public:
    // Margins from the paper's edges, in inches.
    static double m_reportHorizontalMargin;
    static double m_reportVerticalMargin;

    CReportPrinted();
    // A copy has no blocks and its own copy of the patient record.
    CReportPrinted(const CReportPrinted& other);
    CReportPrinted& operator=(const CReportPrinted& other);
    virtual ~CReportPrinted();

    virtual void Initialize(CReportCommon* model);

    // The print cycle; each returns 0.
    long PreparePrinting(int* continuePrinting, platform::print::CPrintInfo* info);
    // Makes the blocks and fonts and sets the job's last page.
    long BeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    // The bands and the body of the job's current page.
    long PrintPage(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);
    // Deletes the fonts and blocks and forgets the page count.
    long EndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);

    // Paginates when the count is unknown.
    int GetNumPages(platform::gdi::CDC* dc);

    // Initialises the formatter from the model's patient and makes the blocks.
    virtual void CreatePrintedReport();
    virtual void CreateGDIObjects(platform::gdi::CDC* dc);
    virtual void DeleteGDIObjects();
    // Deletes the blocks (their fonts must be gone) and forgets the page count.
    virtual void Reset();
    // The patient record: the one set, else read afresh from the model's
    // patient on each call. No model, patient or interface: E_POINTER.
    virtual VELMETAPATIENTLib::_S_PATIENT_INFO* GetPatientInfo();
    // The blocks a job makes; derived reports put their own.
    virtual CBlock* CreateHeader();
    virtual CBlock* CreateTitle();
    virtual CBlock* CreateFooter();
    // Bands and body from the printable rectangle.
    virtual void CalcPageSizes(platform::gdi::CDC* dc);
    // The area within the margins that the device can print, in device units.
    virtual void CalcPrintableRect(platform::gdi::CDC* dc, platform::gdi::CRect& rect);
    // Counts the pages: 1 in the base.
    virtual void Paginate(platform::gdi::CDC* dc);
    // Draws the body of `info`'s current page: nothing in the base.
    virtual void PrintPageContents(platform::gdi::CDC* dc, platform::print::CPrintInfo* info);

    // Takes over the record: its strings now belong to the report.
    void SetPatientInfo(VELMETAPATIENTLib::_S_PATIENT_INFO* info);
    CReportCommon* GetReportCommon() const { return m_pReportCommon; }
    CFormatOrvData* GetFormatOrvData() { return &m_formatOrvData; }
    std::string GetReportName() const { return m_reportName; }
    void GetDateRange(VELGRIDREPORTSLib::_E_DATE_RANGE* range, DATE* start, DATE* end) const;

protected:
    CFormatOrvData m_formatOrvData;
    CReportCommon* m_pReportCommon = nullptr; // not owned
    int m_numPages = -1;                      // -1 while not paginated
    VELMETAPATIENTLib::_S_PATIENT_INFO m_patientInfo{};
    bool m_patientInfoSet = false;
    std::unique_ptr<CBlock> m_pFooter;
    std::unique_ptr<CBlock> m_pHeader;
    std::unique_ptr<CBlock> m_pTitle;
    platform::gdi::CRect m_printableRect;
    platform::gdi::CRect m_headerRect;
    platform::gdi::CRect m_footerRect;
    platform::gdi::CRect m_titleRect;
    // The body between the top bands and the footer; derived reports
    // paginate and print within them.
    platform::gdi::CRect m_bodyRect;
    platform::gdi::CRect m_contentRect;
    std::string m_reportName;
    DATE m_startDate = 0;
    DATE m_endDate = 0;
    VELGRIDREPORTSLib::_E_DATE_RANGE m_dateRange = VELGRIDREPORTSLib::DATERANGE_NONE;

private:
    void FreePatientInfo();
};
