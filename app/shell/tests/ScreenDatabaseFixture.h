#pragma once
// A machine for the stored screen settings: the test's own installation
// (registry, a fresh database, the access broker) with the system data store
// registered and initialised as the main program keeps it, an application
// context whose satellite holds the screen names, and the stand-in report
// controls serving every class identifier of the screen tables.
#include "Raised.h"
#include "StandInReport.h"
#include "app/shell/frame/AppContext.h"
#include "app/shell/screens/CDbScreen.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/sys/Library.h"
#include "testing/TempBeaconDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace shell_testing {

class ScreenDatabaseFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        using namespace platform::com;
        // The parsed identifier is dereferenced directly, so clsid must be a well-formed GUID
        // text.
        const auto serve = [](const char* clsid, BuiltinCreator create) {
            RegisterBuiltinClass(*ParseGuid(clsid), create);
        };
        // Gives each table row a general kind by its group: personal rows offer neither settings
        // interface, the others IOrvReportSettings.
        for (int i = 0; i < c_standardScreenCount; ++i) {
            const S_SCREEN_INF& row = c_standardScreens[i];
            if (row.eGroup == VELORVIADATALib::RPTGRP_PERSONAL)
                serve(row.szClsid, CreateStandIn<StandInKind::None>);
            else
                serve(row.szClsid, CreateStandIn<StandInKind::SettingsOnly>);
        }
        // These rows were already served in the loop with a general kind, so the special kinds
        // must be registered after it. The indexes are positions in c_standardScreens and have to
        // follow any reordering of that table.
        serve(c_standardScreens[1].szClsid, CreateStandIn<StandInKind::GridSettings>); // diary
        serve(c_standardScreens[3].szClsid, CreateStandIn<StandInKind::Both>);         // one-page summary
        serve(c_standardScreens[4].szClsid, CreateStandIn<StandInKind::GridSettings>); // logbook
        serve(c_kGraphsOnly, CreateStandIn<StandInKind::GraphsOnly>);
    }

    // A failed ASSERT ends SetUp at that step, and gtest then skips the test body.
    void SetUp() override
    {
        // BEACON_BIN_DIR must be set, as it names the folder the server library is loaded from.
        const std::string bin = std::getenv("BEACON_BIN_DIR");
        ASSERT_EQ(server.Load(bin + "/VelOrviaData.so"), ERROR_SUCCESS) << server.ErrorText();
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        // The class has to be registered before CreateInstance below can find it by its
        // identifier.
        ASSERT_EQ(registerServer(), S_OK);
        const DWORD key = installation.OpenBroker();
        ASSERT_NE(key, 0u);
        ASSERT_EQ(store.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
        ASSERT_EQ(store->Initialize(key), S_OK);
        // A second interface of the same object, so reports works on the store that was just
        // initialised.
        ASSERT_EQ(store.As(reports), S_OK);
        bundle = platform::locale::SatelliteBundle::Load(SCREENS_FIXTURE_BUNDLE);
        ASSERT_TRUE(bundle);
        context.lcid = 1033;
        // The context gets only a plain pointer; the bundle member keeps ownership and must
        // outlive its use.
        context.hResources = bundle.get();
        db = std::make_unique<CDbScreen>(&context);
    }

    // The row must lie between 0 and c_standardScreenCount - 1. The screen is given the address of
    // the fixture's context, so it should not outlive the test.
    CScreen Standard(int row) { return CScreen(&context, &c_standardScreens[row]); }

    // Every stored report, group by group: "group/sequence guid|name|settings".
    std::string Stored()
    {
        std::string rows;
        for (auto group :
             {VELORVIADATALib::RPTGRP_STANDARD, VELORVIADATALib::RPTGRP_CUSTOM, VELORVIADATALib::RPTGRP_PERSONAL}) {
            CRecordArrayHolder<_S_REPORT_INFO_MINI, FreeReportInfoMini> minis;
            // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that
            // returns void.
            EXPECT_EQ(reports->GetAllReportsForGroup(group, minis.Receive(), minis.ReceiveCount()), S_OK);
            for (const auto& mini : minis) {
                CReportInfoHolder info;
                // Group and sequence are the key: they are filled in first, and GetReportInfo
                // completes the same record.
                info->eGroup = group;
                info->nSequence = mini.nSequence;
                EXPECT_EQ(reports->GetReportInfo(&info.Get()), S_OK);
                using platform::com::BstrToUtf8;
                rows += std::to_string(info->eGroup) + "/" + std::to_string(info->nSequence) + " " +
                        BstrToUtf8(info->pszRptGUID) + "|" + BstrToUtf8(info->pszName) + "|" +
                        BstrToUtf8(info->pszSettings) + "\n";
            }
        }
        return rows;
    }
    // Stores a report as another program version might have left it; its sequence.
    std::int16_t StoreReport(VELORVIADATALib::_E_REPORT_GROUP group, const std::string& clsid, const std::string& name,
                             const std::string& settings)
    {
        using platform::com::AllocBstr;
        CReportInfoHolder info;
        info->eGroup = group;
        info->pszRptGUID = AllocBstr(clsid);
        info->pszName = AllocBstr(name);
        info->pszVersion = AllocBstr("1.0");
        // Empty settings are stored as a null string, which stands for a report without settings
        // text.
        info->pszSettings = settings.empty() ? nullptr : AllocBstr(settings);
        EXPECT_EQ(reports->AddReport(&info.Get()), S_OK);
        // Read after the call, because AddReport reports the new sequence in the record.
        return info->nSequence;
    }
    template <class Call>
    static std::optional<HRESULT> Raised(Call call)
    {
        // The namespace is needed: inside the class the plain name would find this member itself.
        return shell_testing::Raised<ExNavigation>(call);
    }

    // A control that offers the per-graph settings but not IOrvReportSettings.
    static constexpr const char* c_kGraphsOnly = "{0DDC0DE5-0000-4000-8000-00E0291C5B71}";

    // Members are destroyed in reverse order: db before the context it points to, the interfaces
    // before the server library that implements them, and the installation last.
    beacon::testing::TempBeaconDatabase installation;
    platform::sys::Library server;
    platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> store;
    platform::com::ComPtr<VELORVIADATALib::IReports> reports;
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
    std::unique_ptr<CDbScreen> db;
};

} // namespace shell_testing
