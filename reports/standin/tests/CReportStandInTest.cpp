// The stand-in hosted as the report views host a report: created through a
// control site by each class identifier of the screen tables, driven through
// the report control contract.
#include "ReportStandInFixture.h"

#include "VelOtherReports/IPatientOverride.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Guid.h"
#include "platform/help/HelpRecorder.h"
#include "platform/registry/RegKey.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>

using namespace VELGRIDREPORTSLib;
using platform::com::ComPtr;
using standin_testing::CommandSink;
using standin_testing::ReportStandInFixture;

namespace {

struct ScreenCase {
    const char* clsid; // as the screen tables store it
    const char* title;
};

// The fixture's container answers no locale, so these are the US English names; a British
// container gets "Low Readings" for the last row. The rows repeat the identifiers of
// kStandInScreens by hand, so a row lost from the module fails here, while a screen added there is
// not tested until it is added here too.
const ScreenCase kScreens[] = {
    {"{799BBD22-46B1-11D4-82B8-0000C0445AE9}", "One-Page Summary"},
    {"{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}", "Logbook"},
    {"{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}", "Trend"},
    {"{C9324629-43BD-11D4-82B5-0000C0445AE9}", "Average Day"},
    {"{C9324622-43BD-11D4-82B5-0000C0445AE9}", "Average Week"},
    {"{C932462B-43BD-11D4-82B5-0000C0445AE9}", "Target Range"},
    {"{74870802-4625-11D4-82B7-0000C0445AE9}", "Low Measurements"},
};
constexpr const char* kLogbook = "{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}";

} // namespace

TEST_F(ReportStandInFixture, EveryScreenIsServedUnderItsClassIdentifierWithItsNameAsTitle)
{
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.clsid);
        platform::ui::ControlSite& site = Host(c.clsid);
        ASSERT_NE(site.ControlWidget(), nullptr);
        EXPECT_EQ(Title(site), c.title);
        EXPECT_TRUE(As<IOrvReport>(site));
        EXPECT_TRUE(As<IOrvReportOnScreen>(site));
        EXPECT_TRUE(As<IOrvReportPrinted>(site));
        EXPECT_TRUE(As<VELOTHERREPORTSLib::IPatientOverride>(site));
        EXPECT_TRUE(As<ILocale>(site));
        EXPECT_FALSE(As<IOrvReportSettings>(site)); // nothing to keep as stored settings

        BSTR adornments = platform::com::AllocBstr("x");
        EXPECT_EQ(As<IOrvReport>(site)->get_TitleAdornments(&adornments), S_OK);
        EXPECT_EQ(SysStringLen(adornments), 0u);
        SysFreeString(adornments);
    }
}

TEST_F(ReportStandInFixture, TheTitleIsAlsoReadByDispatchId)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    // This read goes through the control's dispatch table instead of the IOrvReport vtable, and
    // both ways must give the same title.
    const platform::com::Variant title = site.Driver().Get(OrvReportDisp::Title);
    ASSERT_EQ(title.vt, VT_BSTR);
    EXPECT_EQ(platform::com::BstrToUtf8(title.bstrVal), "Logbook");
}

TEST_F(ReportStandInFixture, MetaPatientAndNameAreKeptAsPut)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    ComPtr<IOrvReport> report = As<IOrvReport>(site);
    ASSERT_TRUE(report);
    // Any COM object will do as the patient, since put_MetaPatient takes a plain IUnknown; the
    // sink is simply one at hand.
    ComPtr<platform::com::ComObject<CommandSink>> patient;
    ASSERT_EQ(platform::com::ComObject<CommandSink>::Create(patient.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IUnknown> patientUnknown;
    // COM promises the same pointer for every IUnknown query on one object, so asking for it here
    // makes the pointer comparison below a valid test of identity.
    ASSERT_EQ(patient->QueryInterface(IID_IUnknown, patientUnknown.ReleaseAndGetVoidAddress()), S_OK);

    ASSERT_EQ(report->put_MetaPatient(patientUnknown.Get()), S_OK);
    platform::com::Variant read = site.Driver().Get(OrvReportDisp::MetaPatient);
    ASSERT_EQ(read.vt, VT_UNKNOWN);
    EXPECT_EQ(read.punkVal, patientUnknown.Get());

    ASSERT_EQ(report->put_MetaPatient(nullptr), S_OK); // no patient open
    read = site.Driver().Get(OrvReportDisp::MetaPatient);
    // Either an empty variant or a VT_UNKNOWN holding null counts as no patient.
    EXPECT_EQ(read.vt == VT_UNKNOWN ? read.punkVal : nullptr, nullptr);

    BSTR name = platform::com::AllocBstr("My Logbook");
    EXPECT_EQ(report->put_Name(name), S_OK);
    // The string is freed before the name is read back, so the read succeeds only if the control
    // made its own copy, which it keeps as a std::string.
    SysFreeString(name);
    read = site.Driver().Get(OrvReportDisp::Name);
    EXPECT_EQ(platform::com::BstrToUtf8(read.bstrVal), "My Logbook");
    EXPECT_EQ(Title(site), "Logbook"); // the title stays the screen's name
}

TEST_F(ReportStandInFixture, NoCommandIsSupportedEnabledOrCarriedOutButHelp)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    ComPtr<IOrvReportOnScreen> screen = As<IOrvReportOnScreen>(site);
    ASSERT_TRUE(screen);
    // The recorder has to exist before the loop, because the loop itself sends RC_HELP and the
    // checks after it count what was recorded.
    platform::help::HelpRecorder help;
    // The loop walks every value between the two named commands; a command numbered after
    // RC_SCROLL_LINE_DOWN is not covered until this bound moves.
    for (int command = RC_ADD; command <= RC_SCROLL_LINE_DOWN; ++command) {
        SCOPED_TRACE(command);
        const auto rc = static_cast<_E_REPORT_COMMAND>(command);
        // Starting from -1 shows that the call really wrote 0, and did not just leave the flag
        // alone.
        std::int32_t flag = -1;
        EXPECT_EQ(screen->CommandSupported(rc, &flag), S_OK);
        EXPECT_EQ(flag, 0);
        flag = -1;
        EXPECT_EQ(screen->CommandEnabled(rc, &flag), S_OK);
        EXPECT_EQ(flag, 0);
        // Help is the odd one: both flags above are 0 for it as well, yet SendCommand carries it
        // out. A host that asks CommandSupported first would therefore not learn that help works.
        EXPECT_EQ(screen->SendCommand(rc), rc == RC_HELP ? S_OK : E_NOTIMPL);
    }
    // Help (F1 on the report's view) opens the logbook's topic of the program's help file.
    ASSERT_EQ(help.Calls().size(), 1u);
    EXPECT_EQ(help.Calls()[0].command, platform::help::HelpCommand::Context);
    // 0x21771 is 137073, the helpContext in the logbook's row of kStandInScreens.
    EXPECT_EQ(help.Calls()[0].context, 0x21771u);
    EXPECT_TRUE(help.Calls()[0].file.ends_with("/VelBeaconENU.hlp")) << help.Calls()[0].file;
    EXPECT_EQ(screen->CommandSupported(RC_ADD, nullptr), E_POINTER);
    EXPECT_EQ(screen->CommandEnabled(RC_ADD, nullptr), E_POINTER);
    _S_REPORT_HINT hint{1, 0xFFFFFFFFu};
    EXPECT_EQ(screen->Update(&hint), S_OK);
    EXPECT_EQ(screen->Update(nullptr), S_OK); // a plain refresh
}

TEST_F(ReportStandInFixture, ThereAreNoLegendOrSettingsPagesAndNoLegend)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    ComPtr<IOrvReportOnScreen> screen = As<IOrvReportOnScreen>(site);
    ASSERT_TRUE(screen);
    using Pages = HRESULT (IOrvReportOnScreen::*)(tagCAUUID*);
    // Both page methods share one signature, so a member pointer runs the same checks on each.
    for (Pages pages : {&IOrvReportOnScreen::GetReportLegendPages, &IOrvReportOnScreen::GetReportSettingsPages}) {
        // The list starts with a false count and a pointer that must not be followed, so the
        // checks pass only if the control overwrites both fields without reading or freeing what
        // was there.
        tagCAUUID list{5, reinterpret_cast<GUID*>(1)};
        EXPECT_EQ((screen.Get()->*pages)(&list), S_OK);
        EXPECT_EQ(list.cElems, 0u);
        EXPECT_EQ(list.pElems, nullptr);
        EXPECT_EQ((screen.Get()->*pages)(nullptr), E_POINTER);
    }
    // The same idea as for the page lists: the bogus pointer and the 7 have to be replaced by null
    // and 0.
    _S_LEGEND_OBJECT* elements = reinterpret_cast<_S_LEGEND_OBJECT*>(1);
    std::int16_t count = 7;
    EXPECT_EQ(screen->GetLegendElements(&elements, &count), S_OK);
    EXPECT_EQ(elements, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ReportStandInFixture, TheReportEventsPointIsFoundAndListedBesideTheControlsOwn)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    ComPtr<IConnectionPointContainer> container = As<IConnectionPointContainer>(site);
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IOrvReportEvents::Iid, point.ReleaseAndGetAddressOf()), S_OK);
    IID iid{};
    ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IOrvReportEvents::Iid);
    // This second lookup covers a point of the base control, which must still be found beside the
    // report events; the smart pointer drops the first point before taking this one.
    EXPECT_EQ(container->FindConnectionPoint(IPropertyNotifySink::Iid, point.ReleaseAndGetAddressOf()), S_OK);

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
    std::vector<IID> listed;
    IConnectionPoint* next = nullptr;
    // Next hands out one point at a time and returns something other than S_OK at the end. Each
    // point comes with a reference that the loop must release.
    while (points->Next(1, &next, nullptr) == S_OK) {
        next->GetConnectionInterface(&iid);
        listed.push_back(iid);
        next->Release();
    }
    // A count of exactly 1 catches a point listed twice as well as one left out.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), IOrvReportEvents::Iid), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), IPropertyNotifySink::Iid), 1);
}

TEST_F(ReportStandInFixture, APatientOverrideIsAcceptedAndANullOneRefused)
{
    platform::ui::ControlSite& site = Host(kLogbook);
    auto override_ = As<VELOTHERREPORTSLib::IPatientOverride>(site);
    ASSERT_TRUE(override_);
    VELOTHERREPORTSLib::_S_PATIENT_INFO info{};
    EXPECT_EQ(override_->OverridePatientInfo(&info), S_OK);
    EXPECT_EQ(override_->OverridePatientInfo(nullptr), E_POINTER);
}

TEST_F(ReportStandInFixture, RegisteringNamesTheModuleForEveryIdentifierAndUnregisteringTakesThemAllBack)
{
    auto key = [](const ScreenCase& c) {
        // Parsing the identifier and writing it out again gives the key GuidToString's spelling,
        // whatever the spelling in the table.
        return "CLSID\\" + platform::com::GuidToString(*platform::com::ParseGuid(c.clsid)) + "\\InprocServer32";
    };
    for (const ScreenCase& c : kScreens) {
        std::string server, model;
        ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key(c), "", server), ERROR_SUCCESS) << c.clsid;
        // Comparing canonical paths makes two spellings of the same file equal. The call throws if
        // the registered file does not exist, which also fails the test.
        EXPECT_EQ(std::filesystem::canonical(server), std::filesystem::canonical(standin_testing::ModulePath()));
        ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key(c), "ThreadingModel", model), ERROR_SUCCESS);
        EXPECT_EQ(model, "Apartment");
    }

    auto unregisterServer =
        reinterpret_cast<DllRegisterServerFn>(standin_testing::EntryPoint("DllUnregisterServer"));
    ASSERT_NE(unregisterServer, nullptr);
    // SetUp registers the module again for each test, so removing the entries here does not leave
    // later tests without them.
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ScreenCase& c : kScreens) {
        std::string server;
        EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key(c), "", server), ERROR_FILE_NOT_FOUND)
            << c.clsid;
        HRESULT created = S_OK;
        // Passing a result pointer makes Host hand back the failure instead of expecting S_OK
        // itself.
        Host(c.clsid, &created);
        // The module is still loaded in the process at this point, so the error shows that
        // creation depends on the registry entry and not on the loaded library.
        EXPECT_EQ(created, REGDB_E_CLASSNOTREG) << c.clsid;
    }
}
