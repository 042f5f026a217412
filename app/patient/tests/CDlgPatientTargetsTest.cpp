// The patient record's blood-glucose targets page on the real patient and
// system stores, in mg/dL and mmol/L, with a point and with a comma as the
// user's decimal separator: what a stored patient shows, what OK stores, the
// steps within the display unit's limits, what the edits take, and the
// messages for levels the store refuses.
#include "PageControls.h"
#include "PatientPageFixture.h"

#include "app/patient/CDlgPatientTargets.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "testing/ScopedEnv.h"

#include <QTest>

namespace {

using namespace patient_testing;
using T = CDlgPatientTargets;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPersonalGoals;
using VELORVIADATALib::_E_UNIT_OF_MEAS;
using VELORVIADATALib::PARAM_BG;
using VELORVIADATALib::UNIT_MGDL;
using VELORVIADATALib::UNIT_MMOL;

struct Levels {
    double high, low, hypo;
    bool operator==(const Levels&) const = default;
};

void PrintTo(const Levels& l, std::ostream* os) { *os << "{" << l.high << ", " << l.low << ", " << l.hypo << "}"; }

// The user's language, which gives display texts their decimal separator.
struct Convention {
    const char* name;
    _E_UNIT_OF_MEAS unit;
    const char* userLocale;
};

const Convention kMgdl{"mg/dL", UNIT_MGDL, "en_US.UTF-8"};
const Convention kMmol{"mmol/L", UNIT_MMOL, "en_US.UTF-8"};
const Convention kMmolComma{"mmol/L with a comma", UNIT_MMOL, "de_DE.UTF-8"};

class TargetsPage : public PatientPageFixture {
protected:
    // The display unit of blood glucose, as the system options store it.
    void UseUnit(_E_UNIT_OF_MEAS unit)
    {
        VELORVIADATALib::_S_MEAS_CATEGORY_UNIT put[] = {{PARAM_BG, unit}};
        ASSERT_EQ(Measurement()->PutDisplayUnits(put, 1), S_OK);
    }
    std::uint32_t StoredPatient(const Levels& levels)
    {
        return PatientPageFixture::StoredPatient([&](IMetaPatient& patient) {
            platform::com::ComPtr<IPersonalGoals> goals;
            EXPECT_EQ(patient.QueryInterface(IPersonalGoals::Iid, goals.ReleaseAndGetVoidAddress()), S_OK);
            _S_TARGET_INFO target{PARAM_BG, levels.high, levels.low, levels.hypo};
            EXPECT_EQ(goals->PutTarget(&target), S_OK);
        });
    }
    std::unique_ptr<T> Page(IMetaPatient* patient) { return ShownPage<T>(patient); }
    Levels Stored(std::uint32_t id)
    {
        _S_TARGET_INFO target{};
        target.eMeasParam = PARAM_BG;
        EXPECT_EQ(StoredPart<IPersonalGoals>(id)->GetTarget(&target), S_OK);
        return {target.dHighLevel, target.dLowLevel, target.dHypoLevel};
    }
    // OK as the sheet does it: validate, apply, and the document saves.
    void Confirm(T& page, IMetaPatient& patient)
    {
        ASSERT_EQ(page.ValidatePage(), 0);
        page.ApplyToPatient();
        ASSERT_EQ(patient.Save(), S_OK);
    }
    std::vector<std::string> Shown(const T& page)
    {
        return {EditText(page, T::IDC_HIGH), EditText(page, T::IDC_LOW), EditText(page, T::IDC_HYPO)};
    }
};

// What a stored patient shows in each convention, and that OK without a
// change stores the stored levels exactly, however the display rounds them.
TEST_F(TargetsPage, TheStoredLevelsAreShownInTheDisplayUnitAndKeptByAnUnchangedOk)
{
    const struct {
        Convention convention;
        Levels stored;
        std::vector<std::string> shown;
        const char* unit;
    } cases[] = {
        {kMgdl, {180, 70, 50}, {"180", "70", "50"}, "mg/dL"},
        {kMgdl, {180.4, 70.6, 49.5}, {"180", "71", "50"}, "mg/dL"},
        {kMmol, {180, 70, 50}, {"10.0", "3.9", "2.8"}, "mmol/L"},
        {kMmolComma, {180, 70, 50}, {"10,0", "3,9", "2,8"}, "mmol/L"},
        // Low and hypo show alike; read back they would be equal, which the store refuses.
        {kMmol, {180, 70, 69.6}, {"10.0", "3.9", "3.9"}, "mmol/L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convention.name);
        beacon::testing::ScopedEnv user("LC_ALL", c.convention.userLocale);
        UseUnit(c.convention.unit);
        const std::uint32_t id = StoredPatient(c.stored);
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        EXPECT_EQ(Shown(*page), c.shown);
        for (int unit : T::kUnitIds) EXPECT_EQ(Caption(*page, unit), c.unit);
        Confirm(*page, *patient.Get());
        EXPECT_EQ(Stored(id), c.stored);
    }
    EXPECT_EQ(ErrorLog(), "");
}

// A changed level is read in the display unit and stored in the standard one.
TEST_F(TargetsPage, AChangedLevelIsStoredInTheStandardUnit)
{
    const struct {
        Convention convention;
        const char* typed;
        double storedHigh;
    } cases[] = {
        {kMgdl, "200", 200},
        {kMmol, "11.1", 11.1 / 0.055494},
        {kMmolComma, "11,1", 11.1 / 0.055494},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convention.name);
        beacon::testing::ScopedEnv user("LC_ALL", c.convention.userLocale);
        UseUnit(c.convention.unit);
        const std::uint32_t id = StoredPatient({180, 70, 50});
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        SetEditText(*page, T::IDC_HIGH, c.typed);
        Confirm(*page, *patient.Get());
        const Levels stored = Stored(id);
        EXPECT_NEAR(stored.high, c.storedHigh, 0.01);
        EXPECT_EQ(stored.low, 70);
        EXPECT_EQ(stored.hypo, 50);
    }
}

// Up and Down step by the unit's increment and stop at its limits.
TEST_F(TargetsPage, StepsStopAtTheUnitsLimits)
{
    const struct {
        Convention convention;
        Levels stored;
        int edit;
        Qt::Key key;
        int presses;
        const char* shown;
    } cases[] = {
        {kMgdl, {998, 70, 50}, T::IDC_HIGH, Qt::Key_Up, 3, "999"},
        {kMgdl, {180, 70, 1}, T::IDC_HYPO, Qt::Key_Down, 3, "0"},
        {kMgdl, {180, 70, 50}, T::IDC_LOW, Qt::Key_Up, 2, "72"},
        {kMmol, {180, 70, 50}, T::IDC_HIGH, Qt::Key_Down, 3, "9.7"},
        {kMmol, {990, 70, 50}, T::IDC_HIGH, Qt::Key_Up, 6, "55.4"},
        {kMmolComma, {180, 70, 2}, T::IDC_HYPO, Qt::Key_Down, 4, "0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convention.name + std::string(" ") + c.shown);
        beacon::testing::ScopedEnv user("LC_ALL", c.convention.userLocale);
        UseUnit(c.convention.unit);
        auto patient = Patient(StoredPatient(c.stored));
        auto page = Page(patient.Get());
        QWidget* edit = Site(*page, c.edit)->ControlWidget();
        edit->setFocus();
        for (int i = 0; i < c.presses; ++i) QTest::keyClick(edit, c.key);
        EXPECT_EQ(EditText(*page, c.edit), c.shown);
    }
}

// What the edits take as typed, and what leaving one makes of it.
TEST_F(TargetsPage, TheEditsTakeTheUnitsDigitsAndAreReformattedWhenLeft)
{
    const struct {
        Convention convention;
        const char* typed;
        const char* taken;
        const char* left;
    } cases[] = {
        {kMgdl, "1.5", "15", "15"},
        {kMgdl, "1,5", "15", "15"},
        {kMmol, "7.5", "7.5", "7.5"},
        {kMmol, "8", "8", "8.0"},
        {kMmolComma, "8", "8", "8,0"},
        {kMmolComma, "6,25", "6,25", "6,3"},
        {kMmolComma, "6.5", "65", "65,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convention.name + std::string(" ") + c.typed);
        beacon::testing::ScopedEnv user("LC_ALL", c.convention.userLocale);
        UseUnit(c.convention.unit);
        auto patient = Patient(StoredPatient({180, 70, 50}));
        auto page = Page(patient.Get());
        SetEditText(*page, T::IDC_LOW, "");
        Type(Site(*page, T::IDC_LOW), c.typed);
        EXPECT_EQ(EditText(*page, T::IDC_LOW), c.taken);
        Site(*page, T::IDC_HYPO)->ControlWidget()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(EditText(*page, T::IDC_LOW), c.left);
    }
}

// The levels the store refuses: the message, its inserts and the focus;
// nothing is stored.
TEST_F(TargetsPage, RefusedLevelsAreToldWithTheFocusOnTheirEdit)
{
    const struct {
        const char* name;
        Convention convention;
        std::vector<std::string> typed; // high, low, hypo
        std::string told;
        int focus;
    } cases[] = {
        {"high above the maximum", kMmol, {"99.9", "3.9", "2.8"},
         "Please enter a value between 0.0 and 55.4 mmol/L.", T::IDC_HIGH},
        {"high above the maximum, comma", kMmolComma, {"99,9", "3,9", "2,8"},
         "Please enter a value between 0,0 and 55,4 mmol/L.", T::IDC_HIGH},
        {"high below low", kMgdl, {"60", "70", "50"}, "The upper target must be above the lower target.", T::IDC_HIGH},
        {"high equal to low", kMgdl, {"70", "70", "50"}, "The upper target must be above the lower target.",
         T::IDC_HIGH},
        // An empty upper target counts as 0, below the lower one.
        {"empty high", kMgdl, {"", "70", "50"}, "The upper target must be above the lower target.", T::IDC_HIGH},
        {"hypo above low", kMgdl, {"180", "70", "80"}, "The lower target must be above the hypo limit.", T::IDC_LOW},
        {"hypo equal to low", kMmol, {"10.0", "3.9", "3.9"}, "The lower target must be above the hypo limit.",
         T::IDC_LOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::ScopedEnv user("LC_ALL", c.convention.userLocale);
        UseUnit(c.convention.unit);
        const std::uint32_t id = StoredPatient({180, 70, 50});
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        for (int level = 0; level < T::kLevels; ++level)
            SetEditText(*page, T::kEditIds[level], c.typed[std::size_t(level)]);
        Told told;
        answers->Push(AnswerMessage(told));
        ASSERT_LT(page->ValidatePage(), 0);
        page->ShowValidationError();
        EXPECT_EQ(told.text, c.told);
        EXPECT_TRUE(HasFocus(*page, c.focus));
        EXPECT_EQ(patient->Save(), S_OK);
        EXPECT_EQ(Stored(id), (Levels{180, 70, 50}));
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace
