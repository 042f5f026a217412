#pragma once
// The statistics controls hosted as the graph reports host them: the
// fixture patient's installation (the real system store, so the real
// measurement object) with its registry and error log, an offscreen
// container, and a site per control carrying the reports' own ambients
// (fore colour 56 and back colour 40 of the scheme, the scheme's
// statistics font). The controls come from the module's code linked into
// the test program, whose satellite bundles are named after the program.
#include "reports/statistics/src/CoStatsColumn.h"
#include "reports/statistics/src/CoStatsStandard.h"

#include "VelReport/CReportCommon.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/com/ComObject.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace stats_testing {

using platform::com::ComPtr;
using platform::com::ComObject;

inline constexpr int kForeSchemeColour = 56;
inline constexpr int kBackSchemeColour = 40;

// One patient installation (the fixture patient with a year's diary) for
// the whole program: made once, on first use.
inline beacon::testing::FixturePatient& Installation()
{
    static beacon::testing::FixturePatient patient(beacon::testing::FixturePatient::Diary::Year);
    return patient;
}

// What the error log gained since the mark.
class LogWatch {
public:
    LogWatch() : before_(Installation().Installation().ErrorLog().size()) {}
    std::string Added() const { return Installation().Installation().ErrorLog().substr(before_); }
    // The added lines, each as "<code>\t<message>" (the time stamps left out).
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const std::string added = Added();
        std::size_t start = 0;
        while (start < added.size()) {
            std::size_t end = added.find('\n', start);
            if (end == std::string::npos) end = added.size();
            const std::string line = added.substr(start, end - start);
            // month/day/year TAB time TAB code TAB message
            std::size_t tab = line.find('\t');
            tab = tab == std::string::npos ? tab : line.find('\t', tab + 1);
            lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
            start = end + 1;
        }
        return lines;
    }

    // The added lines as "<code> <context>": the code field and the context
    // LogError writes in brackets after the code's text.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        for (const std::string& line : Lines()) {
            const std::size_t tab = line.find('\t');
            const std::size_t open = line.rfind(" [");
            if (tab == std::string::npos || open == std::string::npos || line.back() != ']') {
                entries.push_back(line);
                continue;
            }
            entries.push_back(line.substr(0, tab) + " " + line.substr(open + 2, line.size() - open - 3));
        }
        return entries;
    }

private:
    std::size_t before_;
};

inline std::string Code(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hr));
    return text;
}
// A log entry as LogWatch::Entries gives it.
inline std::string Entry(HRESULT hr, const std::string& context) { return Code(hr) + " " + context; }

struct WidgetApplicationFirst {
    WidgetApplicationFirst()
    {
        beacon_testing::EnsureWidgetApplication();
        Installation();
    }
};

// Hosts control class C in a site of an offscreen container.
template <class C>
class Hosted : private WidgetApplicationFirst {
public:
    explicit Hosted(QSize size = QSize(640, 90), bool reportAmbients = true)
    {
        container.resize(size.width() + 20, size.height() + 20);
        site = new platform::ui::ControlSite(&container, 1);
        site->setGeometry(0, 0, size.width(), size.height());
        if (reportAmbients) {
            site->SetSiteAmbient(platform::ui::DISPID_AMBIENT_FORECOLOR,
                                 platform::com::Variant(static_cast<LONG>(COrvScheme::GetPalRGBColor(
                                     static_cast<COrvScheme::E_COLOR>(kForeSchemeColour)))));
            site->SetSiteAmbient(platform::ui::DISPID_AMBIENT_BACKCOLOR,
                                 platform::com::Variant(static_cast<LONG>(COrvScheme::GetPalRGBColor(
                                     static_cast<COrvScheme::E_COLOR>(kBackSchemeColour)))));
            CReportCommon model;
            ComPtr<IFontDisp> font = model.GetStatsFont();
            site->SetSiteAmbient(platform::ui::DISPID_AMBIENT_FONT,
                                 platform::com::Variant(static_cast<IDispatch*>(font.Get())));
        }
        ComObject<C>* raw = nullptr;
        if (ComObject<C>::Create(&raw) != S_OK) throw std::runtime_error("the control was not made");
        control.Attach(raw);
        if (site->Attach(static_cast<IDispatch*>(static_cast<platform::ui::COleControl*>(raw))) != S_OK)
            throw std::runtime_error("the control was not hosted");
        container.show();
    }
    ~Hosted()
    {
        site->Destroy();
    }

    QWidget* Window() const { return control->Widget(); }
    // The window as it paints itself.
    QImage Grab() const { return Window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget container;
    platform::ui::ControlSite* site = nullptr; // owned by the container
    ComPtr<ComObject<C>> control;
};

// The texts of a table's cells, row by row.
inline std::vector<std::vector<std::string>> Texts(const CStatsTable& table)
{
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(table.Rows()));
    for (int r = 0; r < table.Rows(); ++r)
        for (int c = 0; c < table.Columns(); ++c) rows[static_cast<std::size_t>(r)].push_back(table.Cell(r, c).text);
    return rows;
}

} // namespace stats_testing
