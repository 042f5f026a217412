/*
 * Turns a patient object's meter set-up into "name=value" texts, so a test compares two patients
 * by comparing two vectors. The function asks the object for its four interfaces, reads them one
 * after the other and passes each value through one lambda that formats it. A failed call is
 * recorded as a test failure and reading goes on with the zeroed variable; only a missing
 * interface ends it early. Arrays the interfaces return belong to this function, which frees them
 * once their fields are copied.
 */
#pragma once
// The meter set-up a patient object holds, one text per field: the meter
// language and options, the tip switch and chosen tips, the pump switch,
// active profile and every profile's segments, and every time block's
// diary defaults. Two patients hold the same set-up when their lists are equal.
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace meter_testing {

inline std::vector<std::string> SetupFields(IUnknown* patient)
{
    using namespace VELMETAPATIENTLib;
    std::vector<std::string> fields;
    // std::to_string writes six decimals, so 1.5 comes as "1.500000" and is cut to "1.5", and 30
    // goes over "30." to "30". Times kept as day fractions still differ by the second, since a
    // second is about 0.0000116 of a day.
    auto add = [&fields](const std::string& name, double value) {
        std::string text = std::to_string(value);
        // The decimal point stops the cut, so 100 keeps its own zeros.
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        fields.push_back(name + "=" + text);
    };
    platform::com::ComPtr<IUnknown> object(patient);
    platform::com::ComPtr<IMeterSetup> setup;
    platform::com::ComPtr<ITips> tips;
    platform::com::ComPtr<IPump> pump;
    platform::com::ComPtr<IRegimen> regimen;
    EXPECT_EQ(object.As(setup), S_OK);
    EXPECT_EQ(object.As(tips), S_OK);
    EXPECT_EQ(object.As(pump), S_OK);
    EXPECT_EQ(object.As(regimen), S_OK);
    if (!setup || !tips || !pump || !regimen) return fields;

    _E_METER_LANGUAGE language{};
    EXPECT_EQ(setup->GetMeterLanguage(&language), S_OK);
    add("language", language);
    _S_METER_OPTIONS options{};
    EXPECT_EQ(setup->GetMeterOptions(&options), S_OK);
    add("units", options.eBGUnits);
    add("date", options.eDateFmt);
    add("time", options.eTimeFmt);
    add("decimal", options.eDecimalFmt);
    add("backlight", options.bBacklightOn);
    add("beeper", options.bBeeperOn);
    add("increment", options.eInsulinIncmnt);
    add("tip messages", options.bTipMsgsEnabled);

    std::int32_t tipsOn = 0;
    EXPECT_EQ(tips->GetTipMsgsStatus(&tipsOn), S_OK);
    add("tips", tipsOn);
    std::uint32_t* ids = nullptr;
    std::int16_t idCount = 0;
    // The ids are copied before the array is freed; a null array counts as no tips, whatever the
    // count says.
    EXPECT_EQ(tips->GetTips(&ids, &idCount), S_OK);
    // The chosen tips as a set: stores hand them back in their own order.
    std::vector<std::uint32_t> chosen(ids, ids + (ids ? idCount : 0));
    CoTaskMemFree(ids);
    std::sort(chosen.begin(), chosen.end());
    // The number in the name is the rank after sorting: ids 9 and 4 give "tip 0=4" and "tip 1=9".
    for (std::size_t i = 0; i < chosen.size(); ++i) add("tip " + std::to_string(i), chosen[i]);

    std::int32_t pumpOn = 0;
    std::int16_t active = 0;
    EXPECT_EQ(pump->GetPumpStatus(&pumpOn), S_OK);
    EXPECT_EQ(pump->GetActiveProfileNumber(&active), S_OK);
    add("pump", pumpOn);
    add("active profile", active);
    _S_BASAL_PROFILE* profiles = nullptr;
    std::int16_t profileCount = 0;
    EXPECT_EQ(pump->GetAllBasalProfiles(&profiles, &profileCount), S_OK);
    for (std::int16_t k = 0; k < profileCount; ++k) {
        const _S_BASAL_PROFILE& p = profiles[k];
        const std::string name = "profile " + std::to_string(p.nProfileNumber);
        add(name + " insulin", p.eInsulin);
        add(name + " date", p.dtDateTime);
        // Only segments within the profile's count are listed, so leftovers behind it don't
        // matter, and a profile with fewer segments makes a shorter list. The limit of 12 bounds
        // the index should the count be larger.
        for (int i = 0; i < p.nNumSegments && i < 12; ++i) {
            add(name + " start " + std::to_string(i), p.basalSegments[i].dtStartTime);
            add(name + " rate " + std::to_string(i), p.basalSegments[i].dFlowRate);
        }
    }
    CoTaskMemFree(profiles);

    _S_REGIMEN* entries = nullptr;
    std::int16_t entryCount = 0;
    EXPECT_EQ(regimen->GetAllRegimenDefaults(&entries, &entryCount), S_OK);
    // Unlike the tips, the blocks stay in the order they are returned in, so that order is part of
    // the comparison.
    for (std::int16_t k = 0; k < entryCount; ++k) {
        const _S_REGIMEN& r = entries[k];
        const std::string name = "block " + std::to_string(int(r.eTimeBlock));
        add(name + " dose 1", r.dIns1Dose);
        add(name + " dose 2", r.dIns2Dose);
        add(name + " dose 3", r.dIns3Dose);
        add(name + " dose 4", r.dIns4Dose);
        add(name + " carbohydrates", r.gCarbohydrates);
        add(name + " exercise", r.eExerciseType);
        add(name + " duration", r.nExerciseDuration);
        add(name + " event A", int(r.eEventA));
        add(name + " event B", int(r.eEventB));
        add(name + " event C", int(r.eEventC));
        add(name + " event D", int(r.eEventD));
    }
    CoTaskMemFree(entries);
    return fields;
}

} // namespace meter_testing
