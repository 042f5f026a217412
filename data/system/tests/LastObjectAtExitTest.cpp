// A client may keep a system data or measurement object in a static of its
// own that it made before the server first ran (a program's or benchmark's
// long-lived patient does). At exit that object goes after the statics the
// server made later (name caches, the class language), and its destructor
// still clears them: the process must end cleanly all the same.
#include "OrviaServerFixture.h"

#include <cstdlib>

using namespace VELORVIADATALib;
using platform::com::ComPtr;

namespace {

// Each case fills the class's caches through a live object.
struct ObjectAtExit {
    const char* name;
    const CLSID* clsid;
    void (*use)(const ComPtr<ILocale>& object);
};

void UseNames(const ComPtr<ILocale>& object)
{
    _S_INSULIN* insulins = nullptr;
    _S_EVENT* events = nullptr;
    std::int16_t insulinCount = 0, eventCount = 0;
    if (FAILED(object.As<IInsulins>()->GetAllInsulins(&insulins, &insulinCount))) std::_Exit(2);
    if (FAILED(object.As<IEvents>()->GetAllEvents(&events, &eventCount))) std::_Exit(3);
    for (std::int16_t i = 0; i < insulinCount; ++i) {
        SysFreeString(insulins[i].pszInsName);
        SysFreeString(insulins[i].pszInsAbbr);
    }
    for (std::int16_t i = 0; i < eventCount; ++i) SysFreeString(events[i].pszEventName);
    CoTaskMemFree(insulins);
    CoTaskMemFree(events);
}

void UseUnits(const ComPtr<ILocale>& object)
{
    _S_MEAS_CATEGORY* categories = nullptr;
    std::int16_t count = 0;
    if (FAILED(object.As<IMeasCategories>()->GetAllMeasCategories(&categories, &count))) std::_Exit(2);
    for (std::int16_t i = 0; i < count; ++i) SysFreeString(categories[i].pszMeasName);
    CoTaskMemFree(categories);
}

void PrintTo(const ObjectAtExit& object, std::ostream* out) { *out << object.name; }

const ObjectAtExit c_objects[] = {
    {"SystemData", &CLSID_CoOrviaData, &UseNames},
    {"Measurement", &CLSID_CoMeasurement, &UseUnits},
};

class LastObjectAtExit : public OrviaData::testing::OrviaServerFixture,
                         public ::testing::WithParamInterface<ObjectAtExit> {
protected:
    void SetUp() override
    {
        Keeper(); // made before anything of the server, so it is destroyed after
        OrviaServerFixture::SetUp();
    }

    static ComPtr<ILocale>& Keeper()
    {
        static ComPtr<ILocale> keeper;
        return keeper;
    }
};

TEST_P(LastObjectAtExit, TheProcessEndsCleanly)
{
    // A fresh process, so the keeper is the first static of this test. It
    // ends by exit(), which runs no destructor of its fixture: its temporary
    // folders go inside this one's installation, removed with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OrviaData::testing::ScopedEnv temporary("TMPDIR", installation.Root().c_str());
    EXPECT_EXIT(
        {
            ComPtr<ILocale> object = Create<ILocale>(*GetParam().clsid);
            if (!object || FAILED(object->SetLocale(1033))) std::_Exit(1);
            GetParam().use(object);
            Keeper() = std::move(object); // the only reference left
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LastObjectAtExit, ::testing::ValuesIn(c_objects),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
