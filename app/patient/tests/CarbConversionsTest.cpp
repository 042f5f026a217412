// The other carbohydrate conversions and the unit dialog offscreen on the
// store of the test's own installation: what the grid lists and selects,
// what Add, Edit and Delete store and choose, which commands a predefined
// unit leaves on, the factor's steps and limits, the checks of OK, and what
// OK and Cancel hand back.
#include "CarbUnitsFixture.h"
#include "GridCellInk.h"

#include "app/patient/CDlgCarbConversion.h"
#include "app/patient/CDlgOtherCarboConversions.h"
#include "app/shell/bars/MenuResource.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"
#include "testing/OtherDatabaseProgram.h"
#include "testing/ShownPlace.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace carb_testing;
using O = CDlgOtherCarboConversions;
using C = CDlgCarbConversion;
using platform::ui::ModalAnswers;
constexpr int IDOK = 1, IDCANCEL = 2;

CListBoxGrid* Grid(QDialog& dialog) { return dialog.findChild<CListBoxGrid*>(QString::number(O::IDC_GRID)); }

// The grid's row of the unit named `name` (1 the first); 0 when none.
long RowOf(QDialog& dialog, const std::string& name)
{
    const CListBoxGrid& grid = *Grid(dialog);
    for (std::size_t i = 0; i < grid.Store().size(); ++i)
        if (grid.Store().Cell(i, 0) == name) return long(i) + 1;
    return 0;
}

void SelectRow(QDialog& dialog, const std::string& name)
{
    const long row = RowOf(dialog, name);
    ASSERT_NE(row, 0) << name;
    platform::grid::grid_testing::ClickCell(*Grid(dialog), row, 1);
}

// A context-menu command of the grid, as the menu sends it.
void MenuCommand(QDialog& dialog, unsigned command)
{
    platform::ui::SendMessage(platform::ui::WindowHandle(&dialog), CGridWnd::kCommandMessage, command, 0);
}

// Fills the unit dialog and presses OK; it must close.
ModalAnswers::Answer EnterUnit(const std::string& name, const std::string& abbr, const std::string& factor)
{
    return [=](QDialog& dialog) {
        SetEditText(dialog, C::IDC_NAME, name);
        SetEditText(dialog, C::IDC_ABBREVIATION, abbr);
        SetEditText(dialog, C::IDC_FACTOR, factor);
        Click(dialog, C::IDC_OK);
    };
}

const std::vector<std::string> kOtherRows = {
    "Bread Unit (BE)|BE|1 BE = 12 g",
    "Bread Unit (BW)|BW|1 BW = 10 g",
    "Carbohydrate Exchange (10 g)|CE10|1 CE10 = 10 g",
    "Carbohydrate Exchange (12 g)|CE12|1 CE12 = 12 g",
    "Carbohydrate Exchange (20 g)|CE20|1 CE20 = 20 g",
    "Carbohydrate Unit (KE)|KE|1 KE = 10 g",
    "Carbohydrate Unit (KHE)|KHE|1 KHE = 10 g",
};

class CarbConversions : public CarbUnitsFixture {
protected:
    void SetUp() override
    {
        CarbUnitsFixture::SetUp();
        if (HasFatalFailure()) return;
        OpenUnits();
        if (HasFatalFailure()) return;
        apple = AddCustom("Apple", "AP", 15);
        zucchini = AddCustom("Zucchini", "ZU", 3);
        list = Stored();
    }

    // Runs the other conversions on the list with `chosen` chosen; `act`
    // acts on the dialog. The dialog's result.
    int Run(_E_UNIT_OF_MEAS chosen, const std::function<void(QDialog&)>& act, _E_UNIT_OF_MEAS* selected = nullptr)
    {
        answers->Push([&](QDialog& dialog) {
            Activate(dialog);
            act(dialog);
        });
        CDlgOtherCarboConversions dialog(&context, nullptr, presentation.Get(), list, chosen);
        const int result = dialog.DoModal();
        if (selected) *selected = dialog.GetSelectedUnit();
        EXPECT_EQ(answers->Unanswered(), 0u);
        return result;
    }

    _E_UNIT_OF_MEAS apple = UNIT_NONE, zucchini = UNIT_NONE;
    CarbUnitList list;
};

// The other units by name with their conversion to the first unit, the
// custom ones after them as stored; the chosen unit selected.
TEST_F(CarbConversions, TheGridListsTheOtherUnitsThenTheCustomOnesWithTheChosenSelected)
{
    std::vector<std::string> rows;
    std::string selected, title;
    Run(zucchini, [&](QDialog& dialog) {
        rows = Rows(*Grid(dialog));
        selected = SelectedName(*Grid(dialog));
        title = dialog.windowTitle().toStdString();
        Click(dialog, O::IDC_CANCEL);
    });
    std::vector<std::string> expected = kOtherRows;
    expected.push_back("Apple|AP|1 AP = 15 g");
    expected.push_back("Zucchini|ZU|1 ZU = 3 g");
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(selected, "Zucchini");
    EXPECT_EQ(title, "Other Carbohydrate Conversions");
}

// Under German the standard units are others: the grid lists the three
// remaining exchanges, then the custom units.
TEST_F(CarbConversions, UnderGermanTheGridListsTheRemainingUnits)
{
    units = nullptr;
    presentation = nullptr;
    context.lcid = 1031;
    OpenUnits();
    list = Stored();
    std::vector<std::string> rows;
    Run(UNIT_CARB_CE_20, [&](QDialog& dialog) {
        rows = Rows(*Grid(dialog));
        EXPECT_EQ(SelectedName(*Grid(dialog)), "Carbohydrate Exchange (20 g)");
        Click(dialog, O::IDC_CANCEL);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"Carbohydrate Exchange (10 g)|CE10|1 CE10 = 10 g",
                                              "Carbohydrate Exchange (12 g)|CE12|1 CE12 = 12 g",
                                              "Carbohydrate Exchange (20 g)|CE20|1 CE20 = 20 g", "Apple|AP|1 AP = 15 g",
                                              "Zucchini|ZU|1 ZU = 3 g"}));
}

// Edit and Delete, as buttons and menu items, only for a custom unit.
TEST_F(CarbConversions, OnlyACustomUnitCanBeEditedOrDeleted)
{
    struct Case {
        const char* row;
        bool on;
    } cases[] = {{"Bread Unit (BW)", false}, {"Apple", true}, {"Carbohydrate Unit (KE)", false}};
    std::map<std::string, std::vector<bool>> seen;
    Run(UNIT_CARB_BE, [&](QDialog& dialog) {
        for (const Case& c : cases) {
            SelectRow(dialog, c.row);
            QMenu* menu = Grid(dialog)->GetContextSubMenu();
            ASSERT_NE(menu, nullptr);
            seen[c.row] = {Enabled(dialog, O::IDC_EDIT), Enabled(dialog, O::IDC_DELETE),
                           FindMenuCommand(*menu, O::ID_EDIT_CUSTOM_CARB)->isEnabled(),
                           FindMenuCommand(*menu, O::ID_DELETE_CUSTOM_CARB)->isEnabled(),
                           FindMenuCommand(*menu, O::ID_ADD_CUSTOM_CARB)->isEnabled(), Enabled(dialog, O::IDC_ADD)};
        }
        // Off means off: a predefined unit stays whatever is pressed.
        SelectRow(dialog, "Bread Unit (BW)");
        Click(dialog, O::IDC_DELETE);
        MenuCommand(dialog, O::ID_EDIT_CUSTOM_CARB);
        Click(dialog, O::IDC_CANCEL);
    });
    for (const Case& c : cases)
        EXPECT_EQ(seen[c.row], (std::vector<bool>{c.on, c.on, c.on, c.on, true, true})) << c.row;
    EXPECT_EQ(Stored().size(), 11u);
}

struct ChangeCase {
    const char* name;
    std::function<void(QDialog&, ModalAnswers&)> act;
    std::vector<std::string> custom; // stored afterwards
    const char* selected;            // the selected row afterwards
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class CarbChanges : public CarbConversions, public ::testing::WithParamInterface<ChangeCase> {};

// Each change is stored at once and the list reloaded; the added unit is
// selected, an edited one stays selected, a deleted one passes the
// selection to the row after it (before it when it was the last).
TEST_P(CarbChanges, AreStoredAtOnceAndChooseTheirRow)
{
    const ChangeCase& c = GetParam();
    std::vector<std::string> rows;
    std::string selected;
    _E_UNIT_OF_MEAS chosen = UNIT_NONE;
    EXPECT_EQ(Run(
                  UNIT_CARB_BE,
                  [&](QDialog& dialog) {
                      c.act(dialog, *answers);
                      rows = Rows(*Grid(dialog));
                      selected = SelectedName(*Grid(dialog));
                      Click(dialog, O::IDC_OK);
                  },
                  &chosen),
              IDOK);
    EXPECT_EQ(StoredCustom(), c.custom);
    EXPECT_EQ(selected, c.selected);
    // The caller's list is the store's again, and OK chose the selected row.
    ASSERT_EQ(list.size(), Stored().size());
    const CarbUnit* unit = FindCarbUnit(list, chosen);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->name, c.selected);
    // Custom units have ids of their own, from 100 on.
    for (const CarbUnit& each : list)
        if (each.kind == CARB_CUSTOM) {
            EXPECT_GE(int(each.unit), 100) << each.name;
        }
    // Custom rows after the predefined ones, in the store's order.
    ASSERT_GE(rows.size(), kOtherRows.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + long(kOtherRows.size())), kOtherRows);
}

const ChangeCase kChanges[] = {
    {"AddWithTheButton",
     [](QDialog& dialog, ModalAnswers& answers) {
         answers.Push(EnterUnit("Banana", "BAN", "25"));
         Click(dialog, O::IDC_ADD);
     },
     {"Apple|AP|15", "Zucchini|ZU|3", "Banana|BAN|25"},
     "Banana"},
    {"AddFromTheMenu",
     [](QDialog& dialog, ModalAnswers& answers) {
         answers.Push(EnterUnit("Ölbrot", "ÖB", "40"));
         MenuCommand(dialog, O::ID_ADD_CUSTOM_CARB);
     },
     {"Apple|AP|15", "Zucchini|ZU|3", "Ölbrot|ÖB|40"},
     "Ölbrot"},
    {"AddTheLongestNonAsciiUnit",
     [](QDialog& dialog, ModalAnswers& answers) {
         std::string name;
         for (int i = 0; i < 20; ++i) name += "苹";
         answers.Push(EnterUnit(name, "苹果苹果", "99"));
         Click(dialog, O::IDC_ADD);
     },
     {"Apple|AP|15", "Zucchini|ZU|3", "苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹|苹果苹果|99"},
     "苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹苹"},
    {"CancelledAddStoresNothing",
     [](QDialog& dialog, ModalAnswers& answers) {
         answers.Push([](QDialog& add) {
             SetEditText(add, C::IDC_NAME, "Banana");
             SetEditText(add, C::IDC_ABBREVIATION, "BAN");
             Click(add, C::IDC_CANCEL);
         });
         Click(dialog, O::IDC_ADD);
     },
     {"Apple|AP|15", "Zucchini|ZU|3"},
     "Bread Unit (BE)"},
    {"EditKeepsItChosen",
     [](QDialog& dialog, ModalAnswers& answers) {
         SelectRow(dialog, "Apple");
         answers.Push([](QDialog& edit) {
             EXPECT_EQ(edit.windowTitle().toStdString(), "Edit Carbohydrate Unit");
             EXPECT_EQ(EditText(edit, C::IDC_NAME), "Apple");
             EXPECT_EQ(EditText(edit, C::IDC_ABBREVIATION), "AP");
             EXPECT_EQ(EditText(edit, C::IDC_FACTOR), "15");
             SetEditText(edit, C::IDC_NAME, "Apfel");
             SetEditText(edit, C::IDC_FACTOR, "16");
             Click(edit, C::IDC_OK);
         });
         MenuCommand(dialog, O::ID_EDIT_CUSTOM_CARB);
     },
     {"Apfel|AP|16", "Zucchini|ZU|3"},
     "Apfel"},
    {"DeleteSelectsTheRowAfter",
     [](QDialog& dialog, ModalAnswers&) {
         SelectRow(dialog, "Apple");
         Click(dialog, O::IDC_DELETE);
     },
     {"Zucchini|ZU|3"},
     "Zucchini"},
    {"DeletingTheLastRowSelectsTheOneBefore",
     [](QDialog& dialog, ModalAnswers&) {
         SelectRow(dialog, "Zucchini");
         MenuCommand(dialog, O::ID_DELETE_CUSTOM_CARB);
     },
     {"Apple|AP|15"},
     "Apple"},
};

INSTANTIATE_TEST_SUITE_P(Each, CarbChanges, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// What the dialog hands back: OK the selected unit (the chosen one without
// a selection); Cancel the unit chosen on entry while it exists, else the
// grid's first unit (the list's first when the grid is empty).
TEST_F(CarbConversions, OkAndCancelHandBackTheChosenUnit)
{
    struct Case {
        const char* name;
        _E_UNIT_OF_MEAS entry;
        std::function<void(QDialog&)> act;
        int result;
        std::function<_E_UNIT_OF_MEAS(const CarbConversions&)> expected;
    } cases[] = {
        {"OkTakesTheSelectedRow", UNIT_CARB_BE,
         [](QDialog& d) {
             SelectRow(d, "Carbohydrate Unit (KE)");
             Click(d, O::IDC_OK);
         },
         IDOK, [](const CarbConversions&) { return UNIT_CARB_KE; }},
        {"DoubleClickIsOk", UNIT_CARB_BE,
         [](QDialog& d) {
             platform::grid::grid_testing::ClickCell(*Grid(d), RowOf(d, "Bread Unit (BW)"), 1, Qt::LeftButton, {}, true);
         },
         IDOK, [](const CarbConversions&) { return UNIT_CARB_BW; }},
        {"OkWithoutSelectionKeepsTheChosen", UNIT_CARB_KHE,
         [](QDialog& d) {
             Grid(d)->ClearSelection(true);
             Click(d, O::IDC_OK);
         },
         IDOK, [](const CarbConversions&) { return UNIT_CARB_KHE; }},
        {"CancelGoesBackToTheEntry", UNIT_CARB_KHE,
         [](QDialog& d) {
             SelectRow(d, "Apple");
             Click(d, O::IDC_CANCEL);
         },
         IDCANCEL, [](const CarbConversions&) { return UNIT_CARB_KHE; }},
        {"CancelAfterDeletingTheEntryTakesTheFirstRow", UNIT_NONE,
         [](QDialog& d) {
             SelectRow(d, "Zucchini");
             Click(d, O::IDC_DELETE);
             d.close();
         },
         IDCANCEL, [](const CarbConversions&) { return UNIT_CARB_BE; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list = Stored();
        const _E_UNIT_OF_MEAS entry = c.entry == UNIT_NONE ? zucchini : c.entry;
        _E_UNIT_OF_MEAS chosen = UNIT_NONE;
        EXPECT_EQ(Run(entry, c.act, &chosen), c.result);
        EXPECT_EQ(chosen, c.expected(*this));
    }
}

TEST_F(CarbConversions, CancelWithAnEmptyGridChoosesTheListsFirstUnit)
{
    CarbUnitList standardOnly;
    for (const CarbUnit& unit : list)
        if (unit.kind == CARB_STANDARD) standardOnly.push_back(unit);
    list = standardOnly;
    std::size_t rows = 99;
    _E_UNIT_OF_MEAS chosen = UNIT_NONE;
    EXPECT_EQ(Run(
                  UNIT_CARB_KE,
                  [&](QDialog& d) {
                      rows = Grid(d)->Store().size();
                      Click(d, O::IDC_CANCEL);
                  },
                  &chosen),
              IDCANCEL);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(chosen, UNIT_CARB_GRAM);
}

// A change the store refuses is logged and told; the list and the grid stay
// as they were.
TEST_F(CarbConversions, ARefusedChangeIsToldAndChangesNothing)
{
    Execute("CREATE TRIGGER refuse_add BEFORE INSERT ON CUSTOM_UNIT BEGIN SELECT RAISE(ABORT, 'database or disk is "
            "full'); END");
    const std::string before = Snapshot();
    std::vector<std::string> rowsBefore, rowsAfter;
    Run(UNIT_CARB_BE, [&](QDialog& dialog) {
        rowsBefore = Rows(*Grid(dialog));
        answers->Push(EnterUnit("Banana", "BAN", "25"));
        answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
        Click(dialog, O::IDC_ADD);
        rowsAfter = Rows(*Grid(dialog));
        Click(dialog, O::IDC_CANCEL);
    });
    ASSERT_EQ(answers->Runs().size(), 3u);
    EXPECT_EQ(answers->Runs()[2].id, O::MSG_UNEXPECTED_ERROR);
    EXPECT_EQ(answers->Runs()[2].type, 0x20004u);
    EXPECT_NE(ErrorLog().find("_com_error in CDlgOtherCarboConversions::OnAdd"), std::string::npos) << ErrorLog();
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(list.size(), Stored().size());
}

// A new or edited unit the database refuses, another program holding it,
// is told with its cause, and the unit dialog comes again with what was
// typed (not what is stored): tried again once the program lets go, the
// unit is stored once.
struct RefusedUnitCase {
    const char* name;
    const char* row; // the unit selected before the command; null for none
    int command;     // the button
    std::vector<std::string> custom; // stored afterwards
};
void PrintTo(const RefusedUnitCase& c, std::ostream* os) { *os << c.name; }

class ARefusedUnit : public CarbConversions, public ::testing::WithParamInterface<RefusedUnitCase> {};

TEST_P(ARefusedUnit, ComesAgainWithWhatWasTyped)
{
    const RefusedUnitCase& c = GetParam();
    std::optional<beacon::testing::OtherDatabaseProgram> other(std::in_place, installation.DatabasePath());
    ASSERT_EQ((*other)("sql BEGIN IMMEDIATE"), "ok");
    std::vector<std::string> shownAgain;
    Run(UNIT_CARB_BE, [&](QDialog& dialog) {
        if (c.row) SelectRow(dialog, c.row);
        answers->Push(EnterUnit("Banana", "BAN", "25"));
        answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
        answers->Push([&](QDialog& unit) {
            shownAgain = {EditText(unit, C::IDC_NAME), EditText(unit, C::IDC_ABBREVIATION), EditText(unit, C::IDC_FACTOR)};
            EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
            other.reset();
            Click(unit, C::IDC_OK);
        });
        Click(dialog, c.command);
        Click(dialog, O::IDC_OK);
    });
    ASSERT_GE(answers->Runs().size(), 3u);
    EXPECT_EQ(answers->Runs()[2].id, not_stored::MSG_CHANGE_DATABASE_HELD);
    EXPECT_EQ(shownAgain, (std::vector<std::string>{"Banana", "BAN", "25"})) << "what was typed is gone";
    EXPECT_EQ(StoredCustom(), c.custom);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ARefusedUnit,
    ::testing::Values(RefusedUnitCase{"NewUnit", nullptr, O::IDC_ADD, {"Apple|AP|15", "Zucchini|ZU|3", "Banana|BAN|25"}},
                      RefusedUnitCase{"EditedUnit", "Apple", O::IDC_EDIT, {"Banana|BAN|25", "Zucchini|ZU|3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the unit dialog -------------------------------------------------------------

class CarbUnitDialog : public CarbConversions {
protected:
    // Runs a new-unit dialog; `act` acts on it.
    int RunUnit(const std::function<void(QDialog&)>& act, CarbUnit* entered = nullptr)
    {
        answers->Push([&](QDialog& dialog) {
            Activate(dialog);
            act(dialog);
        });
        CDlgCarbConversion dialog(&context, nullptr, C::kNewUnit, presentation.Get());
        const int result = dialog.DoModal();
        if (entered) *entered = dialog.GetCarbInfo();
        return result;
    }
};

// Both dialogs open centred over the window that opened them, at the size
// of their layout, and wholly on the screen: over an owner near the
// screen's bottom right corner too.
TEST_F(CarbUnitDialog, BothDialogsOpenCentredOverTheirOwnerAndOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize ownerSize(240, 120);
    const struct {
        const char* name;
        QPoint ownerAt;
        bool centred; // room enough around the owner to centre on it
    } places[] = {{"centre", screen.center() - QPoint(120, 60), true},
                  {"bottom right", screen.bottomRight() - QPoint(240, 120), false}};
    const std::function<void(QWidget*)> dialogs[] = {
        [&](QWidget* owner) { O(&context, owner, presentation.Get(), list, apple).DoModal(); },
        [&](QWidget* owner) { C(&context, owner, C::kNewUnit, presentation.Get()).DoModal(); }};
    for (const auto& open : dialogs) {
        for (const auto& place : places) {
            SCOPED_TRACE(place.name);
            const auto shown = beacon_testing::PlaceShown(*answers, place.ownerAt, ownerSize, open);
            EXPECT_TRUE(screen.contains(shown.dialog)) << shown.dialog.x() << "," << shown.dialog.y();
            if (place.centred) {
                const QPoint off = shown.dialog.center() - shown.owner.center();
                EXPECT_LE(off.manhattanLength(), 8) << off.x() << "," << off.y();
            }
        }
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The spin buttons and the arrow keys step once each within 1 and 99;
// leaving the field turns 0 into 1 and keeps every other factor inside.
TEST_F(CarbUnitDialog, TheFactorStepsAndIsKeptWithinItsLimits)
{
    struct Step {
        const char* typed;
        std::function<void(QDialog&)> act;
        const char* shown;
    };
    const auto spin = [](bool up) {
        return [up](QDialog& d) { static_cast<CDlgCarbConversion&>(d).SpinFactor(up); };
    };
    const auto key = [](Qt::Key k) {
        return [k](QDialog& d) {
            Control(d, C::IDC_FACTOR)->ControlWidget()->setFocus();
            QTest::keyClick(Control(d, C::IDC_FACTOR)->ControlWidget(), k);
        };
    };
    const auto leave = [](QDialog& d) {
        Control(d, C::IDC_FACTOR)->ControlWidget()->setFocus();
        Control(d, C::IDC_NAME)->ControlWidget()->setFocus();
    };
    const Step steps[] = {
        {"98", spin(true), "99"}, {"99", spin(true), "99"},  {"1", spin(false), "1"},  {"12", key(Qt::Key_Up), "13"},
        {"12", key(Qt::Key_Down), "11"}, {"0", leave, "1"}, {"", leave, "1"}, {"0", spin(true), "1"}, {"45", leave, "45"},
    };
    std::vector<std::string> shown, first;
    RunUnit([&](QDialog& d) {
        first = {d.windowTitle().toStdString(), EditText(d, C::IDC_NAME), EditText(d, C::IDC_FACTOR)};
        for (const Step& s : steps) {
            Control(d, C::IDC_NAME)->ControlWidget()->setFocus();
            SetEditText(d, C::IDC_FACTOR, s.typed);
            s.act(d);
            shown.push_back(EditText(d, C::IDC_FACTOR));
        }
        Click(d, C::IDC_CANCEL);
    });
    EXPECT_EQ(first, (std::vector<std::string>{"New Carbohydrate Unit", "", "1"}));
    std::vector<std::string> expected;
    for (const Step& s : steps) expected.push_back(s.shown);
    EXPECT_EQ(shown, expected);
}

// OK checks name, abbreviation and factor in turn, keeping the user on the
// first that fails with its message; what was checked is taken.
TEST_F(CarbUnitDialog, OkChecksEachFieldInTurn)
{
    struct Case {
        const char* name;
        const char* unitName;
        const char* abbr;
        const char* factor;
        std::uint32_t message; // 0: accepted
        std::vector<std::string> inserts;
        int focus;
        const char* taken; // the name the dialog holds afterwards
    } cases[] = {
        {"NoName", "", "AP", "15", C::MSG_FIELD_REQUIRED, {"Name"}, C::IDC_NAME, ""},
        {"BlankName", "   ", "AP", "15", C::MSG_FIELD_REQUIRED, {"Name"}, C::IDC_NAME, ""},
        {"NoAbbreviation", "Apple", "", "15", C::MSG_FIELD_REQUIRED, {"Abbreviation"}, C::IDC_ABBREVIATION, "Apple"},
        {"FactorZero", "Apple", "AP", "0", C::MSG_VALUE_OUT_OF_RANGE, {"1", "99", "for grams per unit"}, C::IDC_FACTOR,
         "Apple"},
        {"FactorEmpty", "Apple", "AP", "", C::MSG_VALUE_OUT_OF_RANGE, {"1", "99", "for grams per unit"}, C::IDC_FACTOR,
         "Apple"},
        {"Accepted", "Äpfel 苹果", "ÄP", "99", 0, {}, 0, "Äpfel 苹果"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t runs = answers->Runs().size();
        bool focused = false;
        CarbUnit entered;
        const int result = RunUnit(
            [&](QDialog& d) {
                SetEditText(d, C::IDC_NAME, c.unitName);
                SetEditText(d, C::IDC_ABBREVIATION, c.abbr);
                Control(d, C::IDC_ABBREVIATION)->ControlWidget()->setFocus();
                SetEditText(d, C::IDC_FACTOR, c.factor);
                if (c.message) answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
                static_cast<CDlgCarbConversion&>(d).OnOK();
                if (c.message) {
                    focused = HasFocus(d, c.focus);
                    Click(d, C::IDC_CANCEL);
                }
            },
            &entered);
        EXPECT_EQ(result, c.message ? IDCANCEL : IDOK);
        ASSERT_EQ(answers->Runs().size(), runs + (c.message ? 2 : 1));
        if (c.message) {
            const auto& told = answers->Runs()[runs + 1];
            EXPECT_EQ(told.id, c.message);
            EXPECT_EQ(told.inserts, c.inserts);
            EXPECT_TRUE(focused);
        } else {
            EXPECT_EQ(entered.abbr, "ÄP");
            EXPECT_EQ(entered.factor, 99);
            EXPECT_EQ(entered.kind, CARB_CUSTOM);
            EXPECT_EQ(entered.unit, UNIT_NONE);
        }
        EXPECT_EQ(entered.name, c.taken);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace

namespace {

// The grid paints its rows' names, abbreviations and conversions.
TEST_F(CarbConversions, TheGridPaintsItsRows)
{
    QImage shot;
    Run(UNIT_CARB_BE, [&](QDialog& dialog) {
        QApplication::processEvents();
        shot = Grid(dialog)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        const CListBoxGrid& grid = *Grid(dialog);
        patient_testing::ExpectCellText(shot, grid, 2, 1, "Bread Unit (BW)");
        patient_testing::ExpectCellText(shot, grid, 2, 2, "BW");
        patient_testing::ExpectCellText(shot, grid, 2, 3, "1 BW = 10 g");
        patient_testing::ExpectCellText(shot, grid, 8, 1, "Apple");
        patient_testing::ExpectCellText(shot, grid, 9, 3, "1 ZU = 3 g");
        Click(dialog, O::IDC_CANCEL);
    });
}

} // namespace
