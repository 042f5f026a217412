/*
 * Lets a test drive a window that hosts property pages without real pages or reports. A TestReport
 * hands out class identifiers, the component runtime turns those into TestPage objects through
 * CreateTestPage, and each page looks up its answers by number in the shared SheetWorld. Pages and
 * reports append to the same log there, so a test scripts World() first, runs the window and then
 * compares lines. RegisterTestPages() has to run before the first page is created.
 */
#pragma once
// Test doubles for the report settings and legend windows: property pages
// created by class identifier through the component runtime, and report
// controls that name them. Both answer as scripted and write every call into
// one shared log ("page 1: Activate 500,500,620,580"), so a test sees the
// order of the calls across pages and reports.
#include "VelGridReports/VelGridReports.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sheet_testing {

// The page classes the doubles serve, numbered 0 to 2.
inline constexpr std::array<CLSID, 3> kPageClasses = {
    "{5A1E0C01-4B3D-4E51-9C7A-2F4D6E8A0B01}"_guid,
    "{5A1E0C01-4B3D-4E51-9C7A-2F4D6E8A0B02}"_guid,
    "{5A1E0C01-4B3D-4E51-9C7A-2F4D6E8A0B03}"_guid,
};

// What a page of one class answers.
struct PageScript {
    platform::gdi::SIZE size{120, 80};
    // Only the width is tested, so a size with cx 0 counts as unset whatever its cy.
    platform::gdi::SIZE sizeAfterApply{0, 0}; // not 0: the size GetPageInfo gives once applied
    HRESULT applyResult = S_OK;
    HRESULT activateResult = S_OK;
};

// Declared ahead because SheetWorld lists the live pages by pointer.
class TestPage;

// The doubles' shared state; Reset() before each test.
struct SheetWorld {
    std::vector<std::string> log;
    std::array<PageScript, kPageClasses.size()> scripts{};
    std::array<int, kPageClasses.size()> created{};
    // Plain pointers without a reference: Init adds a page and FinalRelease removes it, so the
    // list never keeps a page alive.
    std::vector<TestPage*> live; // pages not yet released

    // Also empties live and the scripts. Pages should be released before this, as one released
    // later writes its "released" line into the next test's log.
    void Reset() { *this = SheetWorld(); }
    // The log's lines that begin with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        // Matches at the start of a line only and keeps the log's order; "page 1: " picks the
        // calls of one page.
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
};

// A static local of an inline function is one object for the whole program, so all source files of
// a test share the log.
inline SheetWorld& World()
{
    static SheetWorld world;
    return world;
}

// Writes the four edges, not a width and height: "500,500,620,580" is a 120 by 80 rectangle at
// 500,500.
inline std::string Text(const platform::gdi::RECT* r)
{
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
           std::to_string(r->bottom);
}

// A page that puts one plain widget into the window it is activated in.
class TestPage : public platform::com::ComObjectRoot, public IPropertyPage {
public:
    static constexpr bool NotAggregatable = true;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<TestPage, IPropertyPage>();
    }

    // Must come before any other call, since the number selects the script and labels the log
    // lines. The created count is not lowered on release, so it tells how often a class was
    // instantiated.
    void Init(int number)
    {
        number_ = number;
        ++World().created[std::size_t(number)];
        World().live.push_back(this);
        Log("created");
    }
    void FinalRelease()
    {
        Log("released");
        std::erase(World().live, this);
    }

    HRESULT SetPageSite(IPropertyPageSite* site) override
    {
        Log(site ? "SetPageSite site" : "SetPageSite null");
        // The page holds a reference to its site until SetPageSite(nullptr) or the page's end, so
        // Site() shows whether the window has detached it.
        site_ = site;
        return S_OK;
    }
    HRESULT Activate(HWND parent, const platform::gdi::RECT* bounds, BOOL modal) override
    {
        // Logged before the scripted failure, so a refused activation is still visible in the log.
        Log("Activate " + Text(bounds) + (modal ? " modal" : ""));
        if (FAILED(Script().activateResult)) return Script().activateResult;
        // The widget is a Qt child of the window and also owned by widget_. Deactivate or the
        // page's release must come before the window is destroyed, or both would delete it. As a
        // new child widget it stays hidden until Show.
        widget_ = std::make_unique<QWidget>(platform::ui::WindowFromHandle(parent));
        widget_->setObjectName("page " + QString::number(number_));
        Place(bounds);
        return S_OK;
    }
    HRESULT Deactivate() override
    {
        Log("Deactivate");
        widget_.reset();
        return S_OK;
    }
    HRESULT GetPageInfo(PROPPAGEINFO* info) override
    {
        Log("GetPageInfo");
        // Out strings come from the COM task allocator, and the caller frees them.
        info->pszTitle = CoTaskMemString("Page");
        info->pszDocString = nullptr;
        info->pszHelpFile = nullptr;
        // With the default script this is 120 by 80 throughout. With sizeAfterApply set to 200 by
        // 150, the answer changes to that after the first successful Apply, which lets a test
        // watch a window adapt to a page that grows.
        info->size = applied_ && Script().sizeAfterApply.cx ? Script().sizeAfterApply : Script().size;
        return S_OK;
    }
    HRESULT SetObjects(ULONG count, IUnknown** objects) override
    {
        Log("SetObjects " + std::to_string(count));
        // Replaces the earlier list and holds a reference to each new object; a count of 0 lets go
        // of them all.
        objects_.assign(objects, objects + count);
        return S_OK;
    }
    HRESULT Show(UINT command) override
    {
        Log("Show " + std::to_string(command));
        // Command 0 is SW_HIDE; any other value makes the widget visible. Before Activate and
        // after Deactivate the call is only logged.
        if (widget_) widget_->setVisible(command != 0);
        return S_OK;
    }
    HRESULT Move(const platform::gdi::RECT* bounds) override
    {
        Log("Move " + Text(bounds));
        Place(bounds);
        return S_OK;
    }
    // S_FALSE means the page has no unsaved changes. This call, Help and TranslateAccelerator
    // leave no line in the log.
    HRESULT IsPageDirty() override { return S_FALSE; }
    HRESULT Apply() override
    {
        Log("Apply");
        // Stays set for the page's life; a failed Apply leaves the earlier state as it was.
        if (SUCCEEDED(Script().applyResult)) applied_ = true;
        return Script().applyResult;
    }
    HRESULT Help(const OLECHAR*) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    IPropertyPageSite* Site() const { return site_.Get(); }
    QWidget* Widget() const { return widget_.get(); }
    const std::vector<platform::com::ComPtr<IUnknown>>& Objects() const { return objects_; }
    int Number() const { return number_; }

private:
    // Looked up at each call, so a test can change a script while the page is alive.
    PageScript& Script() const { return World().scripts[std::size_t(number_)]; }
    void Log(const std::string& call) const { World().log.push_back("page " + std::to_string(number_) + ": " + call); }
    void Place(const platform::gdi::RECT* bounds)
    {
        // Turns edges into a position and size: 500,500,620,580 becomes 120 by 80 at 500,500.
        // Without a widget it does nothing.
        if (widget_) widget_->setGeometry(bounds->left, bounds->top, bounds->right - bounds->left,
                                          bounds->bottom - bounds->top);
    }

    int number_ = 0;
    bool applied_ = false;
    platform::com::ComPtr<IPropertyPageSite> site_;
    std::vector<platform::com::ComPtr<IUnknown>> objects_;
    std::unique_ptr<QWidget> widget_;
};

// The number is a template argument because a creator is a plain function that receives no data of
// its own; each class gets its own instance.
template <int N>
HRESULT CreateTestPage(IUnknown* outer, REFIID iid, void** object)
{
    if (outer) return CLASS_E_NOAGGREGATION;
    platform::com::ComObject<TestPage>* page = nullptr;
    HRESULT hr = platform::com::ComObject<TestPage>::Create(&page);
    if (FAILED(hr)) return hr;
    page->Init(N);
    hr = page->QueryInterface(iid, object);
    // Drops the creator's own reference. After a successful QueryInterface the caller's reference
    // keeps the page; after a failed one the page ends here, with "created" and "released" both
    // logged.
    page->Release();
    return hr;
}

// Serves the page classes from this process.
inline void RegisterTestPages()
{
    platform::com::RegisterBuiltinClass(kPageClasses[0], &CreateTestPage<0>);
    platform::com::RegisterBuiltinClass(kPageClasses[1], &CreateTestPage<1>);
    platform::com::RegisterBuiltinClass(kPageClasses[2], &CreateTestPage<2>);
}

// A report control that names its pages as scripted.
class TestReport : public platform::com::ComObjectRoot, public VELGRIDREPORTSLib::IOrvReportOnScreen {
public:
    static constexpr bool NotAggregatable = true;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<TestReport, VELGRIDREPORTSLib::IOrvReportOnScreen>();
    }

    // Prefix of this report's log lines; give each report its own name when a test uses several.
    std::string name = "report";
    std::vector<CLSID> legendPages;
    std::vector<CLSID> settingsPages;
    HRESULT pagesResult = S_OK;

    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetReportLegendPages(CAUUID* pages) override { return Pages("GetReportLegendPages", legendPages, pages); }
    HRESULT GetReportSettingsPages(CAUUID* pages) override
    {
        return Pages("GetReportSettingsPages", settingsPages, pages);
    }
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND) override { return E_NOTIMPL; }
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT*) override { return E_NOTIMPL; }

private:
    HRESULT Pages(const std::string& call, const std::vector<CLSID>& list, CAUUID* pages)
    {
        World().log.push_back(name + ": " + call);
        // A scripted failure leaves the caller's structure untouched, though the call is already
        // logged.
        if (FAILED(pagesResult)) return pagesResult;
        pages->cElems = ULONG(list.size());
        // An empty list is a success with count 0 and a null array, so callers must go by the
        // count.
        pages->pElems = nullptr;
        if (!list.empty()) {
            // The caller takes over the array and frees it with CoTaskMemFree; two classes take 2
            // * 16 = 32 bytes.
            pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(list.size() * sizeof(GUID)));
            std::copy(list.begin(), list.end(), pages->pElems);
        }
        return S_OK;
    }
};

// A report control that is no on-screen report.
class PlainObject : public platform::com::ComObjectRoot, public IUnknown {
public:
    static constexpr bool NotAggregatable = true;
    // Only IUnknown is in the map, so asking this object for IOrvReportOnScreen fails.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<PlainObject, IUnknown>();
    }
};

} // namespace sheet_testing
