// The patient record's insulins page on the real patient and system stores:
// what a stored patient shows, the abbreviation a chosen insulin brings, the
// controls the check box turns off, what the page stores and what it refuses.
#include "PatientPageFixture.h"

#include "app/patient/CDlgPatientInsulins.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Variant.h"

#include <QTest>

#include <algorithm>

namespace {

using platform::com::Variant;
using platform::ui::ControlSite;
using I = CDlgPatientInsulins;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPatient;
using VELMETAPATIENTLib::IPatientInsulins;
using VELORVIADATALib::_E_INSULIN;
using VELORVIADATALib::INSULIN_NONE;

constexpr int kMessageText = 206, kMessageContinue = 203;

ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

bool Enabled(const QWidget& dialog, int id)
{
    const Variant on = Site(dialog, id)->Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return Site(dialog, id)->isEnabled() && on.boolVal != VARIANT_FALSE;
}

std::string Text(const QWidget& page, int id)
{
    return platform::com::BstrToUtf8(Site(page, id)->Driver().Get(PelControlsLib::PelMEditDisp::_Text).bstrVal);
}

void SetText(const QWidget& page, int id, const std::string& text)
{
    Site(page, id)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, Variant(text));
}

// The insulin a place's list shows.
_E_INSULIN Shown(const QWidget& page, int place)
{
    const auto& driver = Site(page, I::kComboIds[place])->Driver();
    const Variant index = driver.Call(PelControlsLib::PelComboDisp::GetSelectedIndex);
    return _E_INSULIN(driver.Call(PelControlsLib::PelComboDisp::GetItemData, {Variant(index.lVal)}).lVal);
}

// Chooses list item `index` as the keyboard does: from the item above it
// with Down (the first item from the second with Up).
void Choose(const QWidget& page, int place, long index)
{
    ControlSite* combo = Site(page, I::kComboIds[place]);
    combo->Driver().Call(PelControlsLib::PelComboDisp::SelectItem, {Variant(LONG(index == 0 ? 1 : index - 1))});
    combo->ControlWidget()->setFocus();
    QTest::keyClick(combo->ControlWidget(), index == 0 ? Qt::Key_Up : Qt::Key_Down);
}

struct Place {
    _E_INSULIN id;
    std::string abbreviation;
    bool operator==(const Place&) const = default;
};

void PrintTo(const Place& p, std::ostream* os) { *os << "{" << int(p.id) << ", \"" << p.abbreviation << "\"}"; }

class InsulinsPage : public patient_testing::PatientPageFixture {
protected:
    struct Entry {
        _E_INSULIN id;
        std::string abbreviation;
    };

    void SetUp() override
    {
        PatientPageFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins;
        ASSERT_EQ(systemData.As(insulins), S_OK);
        VELORVIADATALib::_S_INSULIN* records = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(insulins->GetAllInsulins(&records, &count), S_OK);
        for (std::int16_t i = 0; i < count; ++i) {
            catalogue.push_back({records[i].eInsulin, platform::com::BstrToUtf8(records[i].pszInsAbbr)});
            SysFreeString(records[i].pszInsName);
            SysFreeString(records[i].pszInsAbbr);
        }
        CoTaskMemFree(records);
        for (const Entry& e : catalogue)
            if (e.id != INSULIN_NONE) insulin.push_back(e.id);
        ASSERT_GE(insulin.size(), 4u);
    }
    // A stored patient with the flag and the records; its id.
    std::uint32_t StoredPatient(bool uses, const std::vector<Place>& places)
    {
        return PatientPageFixture::StoredPatient([&](IMetaPatient& patient) {
            std::vector<platform::com::Bstr> texts;
            std::vector<VELMETAPATIENTLib::_S_PATIENT_INSULIN> records;
            for (std::size_t i = 0; i < places.size(); ++i) {
                texts.emplace_back(places[i].abbreviation);
                records.push_back({std::int16_t(i + 1), places[i].id, texts.back().Get()});
            }
            platform::com::ComPtr<IPatientInsulins> own;
            EXPECT_EQ(patient.QueryInterface(IPatientInsulins::Iid, own.ReleaseAndGetVoidAddress()), S_OK);
            EXPECT_EQ(own->PutInsulinsInfo(uses ? 1 : 0, records.data(), std::int16_t(records.size())), S_OK);
        });
    }
    std::unique_ptr<I> Page(IMetaPatient* patient)
    {
        auto page = std::make_unique<I>(&context, patient, systemData.Get());
        EXPECT_TRUE(page->OnInitDialog());
        page->show();
        return page;
    }
    // The flag and places stored for patient `id`, read through a fresh object.
    std::pair<bool, std::vector<Place>> Stored(std::uint32_t id)
    {
        auto insulins = StoredPart<IPatientInsulins>(id);
        std::int32_t uses = 0;
        VELMETAPATIENTLib::_S_PATIENT_INSULIN* records = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(insulins->GetInsulinsInfo(&uses, &records, &count), S_OK);
        std::vector<Place> places;
        for (std::int16_t i = 0; i < count; ++i) {
            places.push_back({records[i].eInsulin, platform::com::BstrToUtf8(records[i].pszInsAbbr)});
            SysFreeString(records[i].pszInsAbbr);
        }
        CoTaskMemFree(records);
        return {uses != 0, places};
    }
    std::vector<Place> ShownPlaces(const I& page)
    {
        std::vector<Place> places;
        for (int place = 0; place < I::kPlaces; ++place)
            places.push_back({Shown(page, place), Text(page, I::kAbbreviationIds[place])});
        return places;
    }
    long IndexOf(_E_INSULIN id) const
    {
        for (std::size_t i = 0; i < catalogue.size(); ++i)
            if (catalogue[i].id == id) return long(i);
        return -1;
    }
    const std::string& DefaultAbbreviation(_E_INSULIN id) const { return catalogue.at(std::size_t(IndexOf(id))).abbreviation; }

    std::vector<Entry> catalogue;    // in catalogue order
    std::vector<_E_INSULIN> insulin; // the catalogue's insulins, none left out
};

// A stored patient's three places and flag; an abbreviation is on only
// while the patient uses insulin and its place holds one.
TEST_F(InsulinsPage, AStoredPatientShowsItsThreePlaces)
{
    const Place none{INSULIN_NONE, ""};
    const struct {
        const char* name;
        bool uses;
        std::vector<Place> stored;
        std::vector<Place> shown;
    } cases[] = {
        {"uses insulin", true, {{insulin[0], "Ab"}, none, {insulin[2], "Ef"}},
         {{insulin[0], "Ab"}, none, {insulin[2], "Ef"}}},
        {"uses none", false, {{insulin[0], "Ab"}, {insulin[1], "Cd"}, none},
         {{insulin[0], "Ab"}, {insulin[1], "Cd"}, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto patient = Patient(StoredPatient(c.uses, c.stored));
        auto page = Page(patient.Get());
        EXPECT_EQ(ShownPlaces(*page), c.shown);
        EXPECT_EQ(Site(*page, I::IDC_USES_INSULIN)->Driver().Get(PelControlsLib::PelCheckDisp::Checked).boolVal !=
                      VARIANT_FALSE,
                  c.uses);
        for (int place = 0; place < I::kPlaces; ++place) {
            EXPECT_EQ(Enabled(*page, I::kComboIds[place]), c.uses) << place;
            EXPECT_EQ(Enabled(*page, I::kAbbreviationIds[place]), c.uses && c.shown[std::size_t(place)].id != INSULIN_NONE)
                << place;
        }
        EXPECT_EQ(page->GetHelpId(), 1040);
    }
    EXPECT_EQ(ErrorLog(), "");
}

// Choosing an insulin brings a stored place's abbreviation for it, else the
// catalogue's; "none" empties and turns off the edit.
TEST_F(InsulinsPage, AChosenInsulinBringsItsAbbreviation)
{
    const std::vector<Place> stored{{insulin[0], "Ab"}, {insulin[1], "Cd"}, {insulin[2], ""}};
    auto patient = Patient(StoredPatient(true, stored));
    auto page = Page(patient.Get());
    const struct {
        const char* name;
        int place;
        _E_INSULIN chosen;
        std::string abbreviation;
        bool editOn;
    } cases[] = {
        {"insulin 2's type in place 1", 0, insulin[1], "Cd", true},
        {"insulin 1's type in place 3", 2, insulin[0], "Ab", true},
        {"a type stored with an empty abbreviation", 1, insulin[2], DefaultAbbreviation(insulin[2]), true},
        {"a type nobody stored", 1, insulin[3], DefaultAbbreviation(insulin[3]), true},
        {"none", 0, INSULIN_NONE, DefaultAbbreviation(INSULIN_NONE), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(*page, c.place, IndexOf(c.chosen));
        EXPECT_EQ(Shown(*page, c.place), c.chosen);
        EXPECT_EQ(Text(*page, I::kAbbreviationIds[c.place]), c.abbreviation);
        EXPECT_EQ(Enabled(*page, I::kAbbreviationIds[c.place]), c.editOn);
    }
}

// Clearing the check box turns all six controls off at the next idle pass;
// the selections stay and are stored with the flag clear.
TEST_F(InsulinsPage, ClearingTheCheckBoxTurnsThePlacesOffAndStoresTheFlag)
{
    const std::vector<Place> stored{{insulin[0], "Ab"}, {insulin[1], "Cd"}, {insulin[2], "Ef"}};
    const std::uint32_t id = StoredPatient(true, stored);
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    QTest::mouseClick(Site(*page, I::IDC_USES_INSULIN)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    for (int place = 0; place < I::kPlaces; ++place) {
        EXPECT_FALSE(Enabled(*page, I::kComboIds[place])) << place;
        EXPECT_FALSE(Enabled(*page, I::kAbbreviationIds[place])) << place;
    }
    ASSERT_EQ(page->ValidatePage(), 0);
    page->ApplyToPatient();
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(Stored(id), std::make_pair(false, stored));
    EXPECT_EQ(ErrorLog(), "");
}

// An empty abbreviation for a chosen insulin is refused, naming the place,
// with the focus on its edit; nothing is stored.
TEST_F(InsulinsPage, AnEmptyAbbreviationIsRefusedForItsPlace)
{
    const std::vector<Place> stored{{insulin[0], "Ab"}, {insulin[1], "Cd"}, {insulin[2], "Ef"}};
    const struct {
        int place;
        const char* told;
    } cases[] = {{0, "Insulin 1 abbreviation"}, {1, "Insulin 2 abbreviation"}, {2, "Insulin 3 abbreviation"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        auto patient = Patient(StoredPatient(true, stored));
        auto page = Page(patient.Get());
        SetText(*page, I::kAbbreviationIds[c.place], "");
        std::string told;
        answers->Push([&told](QDialog& box) {
            const Variant text = Site(box, kMessageText)->Driver().Get(PelControlsLib::PelStockDisp::Caption);
            told = platform::com::BstrToUtf8(text.bstrVal);
            QTest::mouseClick(Site(box, kMessageContinue)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        });
        ASSERT_LT(page->ValidatePage(), 0);
        page->ShowValidationError();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        ASSERT_NE(page->focusWidget(), nullptr);
        EXPECT_TRUE(Site(*page, I::kAbbreviationIds[c.place])->isAncestorOf(page->focusWidget()));
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// What OK stores: the three places as shown, read back through a fresh object.
TEST_F(InsulinsPage, TheShownPlacesAreStored)
{
    const Place none{INSULIN_NONE, ""};
    const std::uint32_t id = StoredPatient(false, {none, none, none});
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    QTest::mouseClick(Site(*page, I::IDC_USES_INSULIN)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    Choose(*page, 0, IndexOf(insulin[3]));
    Choose(*page, 2, IndexOf(insulin[1]));
    SetText(*page, I::IDC_ABBR3, "Xy");
    ASSERT_EQ(page->ValidatePage(), 0);
    page->ApplyToPatient();
    ASSERT_EQ(patient->Save(), S_OK);
    const std::vector<Place> expected{
        {insulin[3], DefaultAbbreviation(insulin[3])}, {INSULIN_NONE, ""}, {insulin[1], "Xy"}};
    EXPECT_EQ(Stored(id), std::make_pair(true, expected));
}

} // namespace

namespace {

// Places stored under the catalogue's old ids -1 to -4 show, and are stored,
// under their new ids 16 to 19.
TEST_F(InsulinsPage, OldCatalogueIdsAreShownAndStoredAsTheNewOnes)
{
    const std::vector<Place> stored{{insulin[0], "Ab"}, {insulin[1], "Cd"}, {insulin[2], "Ef"}};
    const struct {
        int old[I::kPlaces];
        int shown[I::kPlaces];
    } cases[] = {{{-1, -2, -3}, {16, 17, 18}}, {{-4, -1, 0}, {19, 16, 0}}};
    for (const auto& c : cases) {
        const std::uint32_t id = StoredPatient(true, stored);
        Execute("UPDATE PATIENT_INSULINS SET InsulinType1 = " + std::to_string(c.old[0]) +
                ", InsulinType2 = " + std::to_string(c.old[1]) + ", InsulinType3 = " + std::to_string(c.old[2]) +
                " WHERE InternalPatientID = " + std::to_string(id));
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        std::vector<Place> expected;
        for (int place = 0; place < I::kPlaces; ++place) {
            const auto shown = _E_INSULIN(c.shown[place]);
            EXPECT_EQ(Shown(*page, place), shown) << place;
            expected.push_back({shown, shown == INSULIN_NONE ? "" : stored[std::size_t(place)].abbreviation});
        }
        ASSERT_EQ(page->ValidatePage(), 0);
        page->ApplyToPatient();
        ASSERT_EQ(patient->Save(), S_OK);
        EXPECT_EQ(Stored(id), std::make_pair(true, expected));
    }
    EXPECT_EQ(ErrorLog(), "");
}

} // namespace
