#pragma once
// A band of a printed page (title, patient header, footer, or a derived
// report's own) that knows its height and draws itself in a rectangle. A
// block belongs to one printed report; without one it draws nothing and is
// 0 high. Fonts live from CreateGDIObjects to DeleteGDIObjects, within one
// print job.
#include "platform/gdi/CDC.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/print/CPrintInfo.h"

#include <string>
#include <vector>

class CReportPrinted;

class CBlock {
public:
    explicit CBlock(CReportPrinted* report) : m_pReport(report) {}
    // Virtual: the report owns its blocks through this base.
    virtual ~CBlock() = default;

    virtual void CreateGDIObjects(platform::gdi::CDC* dc) {}
    virtual void DeleteGDIObjects() {}
    // Draws in `rect`; returns the y below what was drawn.
    virtual int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) = 0;
    virtual int Height(platform::gdi::CDC* dc) = 0;

    CReportPrinted* GetReport() const { return m_pReport; }

protected:
    // One line of text from `at`, as wide and high as its extent; returns
    // the y below it.
    static int DrawLine(platform::gdi::CDC* dc, const platform::gdi::CPoint& at, const std::string& text);
    // One line centred in `width` from `at`; returns the y below it.
    static int DrawLineCentered(platform::gdi::CDC* dc, const platform::gdi::CPoint& at, const std::string& text,
                                int width);
    // The widest of the texts in the selected font; 0 for none.
    static int WidestStringWidth(platform::gdi::CDC* dc, const std::vector<std::string>& texts);
    // String `id` of the resource module (the report library's by default),
    // at most 200 characters; empty when missing.
    static std::string GetResource(short id, const platform::locale::SatelliteBundle* module = nullptr);

    CReportPrinted* m_pReport;
};
