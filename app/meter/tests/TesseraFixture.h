#pragma once
// The set-up tests on the simulated Tessera: the meter on a pseudo-terminal
// behind COM1 with a synthetic language file beside the driver, assigned to
// the patient as "Kitchen", its clock, block starts, events, insulins and
// targets those of the test and the patient, so that a connection asks
// nothing (where a match dialog comes, the meter's settings are kept).
#include "SetupPageFixture.h"

#include "app/meter/CDlgMatchBgTargets.h"
#include "app/meter/CDlgMatchEvents.h"
#include "app/meter/CDlgMatchInsulinTypes.h"
#include "drivers/serial/VelTSR32/tests/TsrLanguageFileBuilder.h"
#include "platform/sys/Clock.h"

#include <cmath>
#include <functional>
#include <utility>
#include <map>
#include <string>
#include <vector>

namespace meter_testing {

class TesseraFixture : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        if (HasFatalFailure()) return;
        for (std::size_t k = 0; k < 7; ++k) {
            auto& section = file.sections[k];
            section.before = "Texts of language " + std::to_string(k + 1);
            section.rows = {beacon::tessera::testing::Row(std::uint8_t(k + 1), 'a'),
                            beacon::tessera::testing::Row(1, 'b')};
            section.after = "end";
        }
        FreshTessera("1\t2\t3\t7");
        // Where the meter's events, insulins or targets differ from the
        // patient's, the connection keeps the meter's: the send alone writes.
        for (const int matchDialog : {int(CDlgMatchEvents::IDD), int(CDlgMatchInsulinTypes::IDD), int(CDlgMatchBgTargets::IDD)})
            answers->On(matchDialog, [](QDialog& shown) { shown.done(kContinue); });
        AddMeter("Kitchen", kTesseraModel, kTesseraSerial);
    }
    // A Tessera behind COM1 holding `textLanguages`, its clock and block
    // start times those of the test and the patient (so the connection asks
    // nothing), its diary defaults other than the patient's.
    void FreshTessera(const std::string& textLanguages)
    {
        env.SimulateTessera(1, file.build());
        auto& meter = *env.tessera;
        // The meter answers its date as the driver passes it on: eight digits.
        meter.setSetup("1", "20261214");
        meter.setSetup("2", "093000");
        for (int slot = 1; slot <= 16; ++slot) meter.setSetup("D," + std::to_string(slot), "0\tNone");
        meter.setSetup("D,1", "1\tBefore Meal");
        meter.setSetup("D,2", "4\tBedtime");
        for (int slot = 1; slot <= 10; ++slot) meter.setSetup("M," + std::to_string(slot), "");
        const char* const starts[] = {"053000", "080000", "110000", "123000", "170000", "183000", "213000", "000000"};
        for (int block = 1; block <= 8; ++block)
            meter.setSetup("E," + std::to_string(block),
                           std::string(starts[block - 1]) + "\t1.0\t2.0\t0.5\t30\t1\t000030\t22\t5\t7\t9");
        meter.setSetup("Q", textLanguages);
        for (const auto& [code, value] : std::map<std::string, std::string>{
                 {"3", "mg/dL"}, {"4", "70"}, {"5", "180"}, {"6", "60"}, {"F", "0"}, {"G", "1\t2\t3"}})
            meter.setSetup(code, value);
    }
    // Four basal profiles of insulin Regular, set today at 07:00, 07:05,
    // 07:10 and 07:15, each with its segments (start, rate); profile 2
    // active, the pump used or not; saved.
    void StorePumpProfiles(const std::vector<std::vector<std::pair<DATE, double>>>& segments, bool used)
    {
        using VELMETAPATIENTLib::_S_BASAL_PROFILE;
        const DATE today = std::floor(platform::sys::Now());
        platform::com::ComPtr<VELMETAPATIENTLib::IPump> pump;
        ASSERT_EQ(env.patient.As(pump), S_OK);
        _S_BASAL_PROFILE* stored = nullptr;
        std::int16_t n = 0;
        ASSERT_EQ(pump->GetAllBasalProfiles(&stored, &n), S_OK);
        std::vector<_S_BASAL_PROFILE> profiles(stored, stored + n);
        CoTaskMemFree(stored);
        ASSERT_EQ(profiles.size(), 4u);
        ASSERT_EQ(segments.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            _S_BASAL_PROFILE& profile = profiles[k];
            profile.eInsulin = VELORVIADATALib::INSULIN_REGULAR;
            profile.dtDateTime = today + (7 * 60 + int(k) * 5) / 1440.0;
            profile.nNumSegments = 12;
            for (auto& segment : profile.basalSegments) segment = {0, 0};
            for (std::size_t i = 0; i < segments[k].size() && i < 12; ++i)
                profile.basalSegments[i] = {segments[k][i].first, segments[k][i].second};
        }
        ASSERT_EQ(pump->PutBasalProfiles(profiles.data(), 4), S_OK);
        ASSERT_EQ(pump->PutActiveProfileNumber(2), S_OK);
        ASSERT_EQ(pump->PutPumpStatus(used ? 1 : 0), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }

    // The simulated Tessera's identity, as the meter object reads it.
    static constexpr const char* kTesseraModel = "210";
    static constexpr const char* kTesseraSerial = "TS0012345";

    // Runs `send` as the operation's step with the meter's set-up interface.
    void RunSend(const std::function<void(VELMETERLib::ISetup*)>& send)
    {
        TestOperation operation(&context);
        operation.doOperation = [step = SetupStep(send), this](VELMETERLib::IConnection* meter,
                                                               std::int32_t number) -> HRESULT {
            sentFrom = env.tessera->commands().size();
            return step(meter, number);
        };
        const std::vector<std::string> logged = env.Log();
        EXPECT_EQ(RunConnection(operation), kDone);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(env.Log(), logged);
        // The meter's clock is the computer's: no match dialog went unanswered.
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
    // Whether the meter saw a command starting with `prefix` during the send.
    bool Saw(const std::string& prefix) const
    {
        const std::vector<std::string> commands = env.tessera->commands();
        for (std::size_t i = sentFrom; i < commands.size(); ++i)
            if (commands[i].rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::size_t sentFrom = 0; // the meter's commands before the send

    beacon::tessera::testing::LanguageFileBuilder file;
};

} // namespace meter_testing
