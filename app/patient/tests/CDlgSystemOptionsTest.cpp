// The system options offscreen on the stores and registry of the test's own
// installation: the radios and their places under US English and German
// unit lists, the port, the carbohydrate unit chosen through the other
// conversions, the watched folder's checks and where it is stored, a
// dialog that cannot read its settings, and what OK and Cancel store and
// report (database and registry compared).
#include "CarbUnitsFixture.h"

#include "app/patient/CDlgOtherCarboConversions.h"
#include "app/patient/CDlgSystemOptions.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "platform/locale/DialogTable.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/registry/Hive.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"
#include "testing/FileCallFaults.h"
#include "testing/FileDialogAnswers.h"
#include "testing/FreshProcess.h"
#include "testing/ImageInk.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <unistd.h>

namespace {

using namespace carb_testing;
using S = CDlgSystemOptions;
using O = CDlgOtherCarboConversions;
using platform::ui::ModalAnswers;
constexpr int IDOK = 1, IDCANCEL = 2;
const std::string kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";

CListBoxGrid* Grid(QDialog& dialog) { return dialog.findChild<CListBoxGrid*>(QString::number(O::IDC_GRID)); }

bool Checked(const QWidget& dialog, int id)
{
    const platform::com::Variant checked = Control(dialog, id)->Driver().Get(PelControlsLib::PelRadioDisp::Checked);
    return checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
}

// The carbohydrate radios shown, "<id> <caption>" each, the checked one marked "*".
std::vector<std::string> CarbRadios(const QWidget& dialog)
{
    std::vector<std::string> shown;
    for (int id : S::kCarbRadios)
        if (Control(dialog, id)->isVisibleTo(&dialog))
            shown.push_back(std::to_string(id) + (Checked(dialog, id) ? "* " : " ") + Caption(dialog, id));
    return shown;
}

class SystemOptions : public CarbUnitsFixture {
protected:
    void SetUp() override
    {
        CarbUnitsFixture::SetUp();
        if (HasFatalFailure()) return;
        watched = dir.File("watched");
        std::filesystem::create_directories(watched);
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "AutoImportDirectory", ""),
                  ERROR_SUCCESS);
        context.registry.Initialize();
        frame = std::make_unique<CFrameOrvia>(&context);
        context.pMainFrame = frame.get();
    }
    void TearDown() override
    {
        context.pMainFrame = nullptr;
        frame.reset();
        CarbUnitsFixture::TearDown();
    }

    // The context's language and the store's units in it.
    void Begin(std::uint32_t lcid = 1033)
    {
        context.lcid = lcid;
        OpenUnits();
        // The store writes its default display units when first asked for one.
        DisplayUnit(PARAM_BG);
    }

    // Runs the system options; `act` acts on the dialog.
    int Run(const std::function<void(QDialog&)>& act, bool* unitsChanged = nullptr)
    {
        answers->Push([&](QDialog& dialog) {
            Activate(dialog);
            act(dialog);
        });
        CDlgSystemOptions options(&context, nullptr);
        const int result = options.DoModal();
        if (unitsChanged) *unitsChanged = options.UnitsChanged();
        return result;
    }

    std::string StoredFolder()
    {
        std::string text = "<none>";
        platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kAutoImportKey, "AutoImportDirectory", text);
        return text;
    }
    void SetStoredFolder(const std::string& text)
    {
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "AutoImportDirectory", text),
                  ERROR_SUCCESS);
    }
    std::int16_t StoredPort()
    {
        auto config = Create<ISysConfig>(CLSID_CoOrviaData);
        std::int16_t port = 0;
        EXPECT_EQ(config->GetMeterSerialPort(&port), S_OK);
        return port;
    }
    void PutDisplayUnit(_E_MEAS_PARAM param, _E_UNIT_OF_MEAS unit)
    {
        _S_MEAS_CATEGORY_UNIT record{param, unit};
        ASSERT_EQ(units->PutDisplayUnits(&record, 1), S_OK);
    }
    // Every write of the display unit of `param` refused by the database.
    void RefuseDisplayUnit(int param)
    {
        for (const char* when : {"INSERT", "UPDATE"})
            Execute(std::string("CREATE TRIGGER refuse_") + when + "_" + std::to_string(param) + " BEFORE " + when +
                    " ON DISPLAY_UNIT WHEN NEW.MeasCategoryID = " + std::to_string(param) +
                    " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    }
    void AllowDisplayUnit(int param)
    {
        for (const char* when : {"INSERT", "UPDATE"})
            Execute(std::string("DROP TRIGGER refuse_") + when + "_" + std::to_string(param));
    }
    // The machine hive's file as it stands.
    static std::string Hive()
    {
        std::ifstream in(platform::registry::HiveFilePath(platform::registry::Hive::Machine));
        std::ostringstream all;
        all << in.rdbuf();
        EXPECT_FALSE(all.str().empty());
        return all.str();
    }

    std::string watched;
    std::unique_ptr<CFrameOrvia> frame;
};

// ---- the radios and their places ------------------------------------------------

struct LayoutCase {
    const char* name;
    std::uint32_t lcid;
    std::vector<std::string> radios;
    const char* description; // the other unit's text
    int textRow;             // the radio whose row the other unit's text takes; 0: not moved
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class SystemOptionsLayout : public SystemOptions, public ::testing::WithParamInterface<LayoutCase> {};

// A radio per standard unit, the first with its name, the others with their
// conversion, then the other radio; the other unit's text and button move up
// under the other radio while there is a row free for them.
TEST_P(SystemOptionsLayout, ShowsARadioPerStandardUnitThenTheOtherRadio)
{
    const LayoutCase& c = GetParam();
    Begin(c.lcid);
    std::vector<std::string> radios;
    QRect text, button, row, defaultText;
    std::string description;
    bool otherOn = true;
    Run([&](QDialog& d) {
        radios = CarbRadios(d);
        text = Control(d, S::IDC_OTHER_UNIT)->geometry();
        button = Control(d, S::IDC_OTHER_CONVERSIONS)->geometry();
        if (c.textRow) row = Control(d, c.textRow)->geometry();
        description = Caption(d, S::IDC_OTHER_UNIT);
        otherOn = Enabled(d, S::IDC_OTHER_CONVERSIONS);
        Click(d, S::IDC_CANCEL);
    });
    EXPECT_EQ(radios, c.radios);
    EXPECT_EQ(description, c.description);
    EXPECT_FALSE(otherOn);
    if (c.textRow) {
        EXPECT_EQ(text.top(), row.top());
        EXPECT_EQ(text.height(), row.height());
        EXPECT_EQ(button.top(), row.top() + 28);
        EXPECT_EQ(button.height(), row.height());
    } else {
        // Below the seventh radio, where the layout put them.
        EXPECT_GT(text.top(), 0);
        EXPECT_EQ(button.top(), text.top() + 28);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

const LayoutCase kLayouts[] = {
    {"USEnglish",
     1033,
     {"1389* Grams (g)", "1390 Carbohydrate Exchange (15 g): 1 CE15 = 15 g", "1391 Other:"},
     "Bread Unit (BE): 1 BE = 12 g",
     1392},
    {"German",
     1031,
     {"1389 Grams (g)", "1390 Carbohydrate Exchange (15 g): 1 CE15 = 15 g", "1391* Bread Unit (BE): 1 BE = 12 g",
      "1392 Carbohydrate Unit (KE): 1 KE = 10 g", "1394 Carbohydrate Unit (KHE): 1 KHE = 10 g",
      "1395 Bread Unit (BW): 1 BW = 10 g", "1396 Other:"},
     "Carbohydrate Exchange (10 g): 1 CE10 = 10 g",
     0},
};

INSTANTIATE_TEST_SUITE_P(Each, SystemOptionsLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- port ----------------------------------------------------------------------------

TEST_F(SystemOptions, APortOutsideOneToFourChecksTheFirstAndOnlyAChosenPortIsStored)
{
    struct Case {
        const char* name;
        int stored;
        int checked; // the radio checked on opening
        int chosen;  // the radio clicked; 0 none
        int after;   // the port stored afterwards
    } cases[] = {
        {"SevenShowsCom1", 7, S::IDC_PORT1, 0, 7},
        {"ZeroShowsCom1", 0, S::IDC_PORT1, 0, 0},
        {"ThreeIsStored", 7, S::IDC_PORT1, S::IDC_PORT1 + 2, 3},
        {"TwoShowsCom2", 2, S::IDC_PORT1 + 1, 0, 2},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Execute("DELETE FROM SYS_CONFIG");
        Execute("INSERT INTO SYS_CONFIG VALUES (" + std::to_string(c.stored) + ", '/x', '/x', '/x')");
        ASSERT_EQ(systemStore->Initialize(key), S_OK);
        const std::string before = Snapshot();
        std::vector<bool> checked;
        EXPECT_EQ(Run([&](QDialog& d) {
                      for (int port = 0; port < 4; ++port) checked.push_back(Checked(d, S::IDC_PORT1 + port));
                      if (c.chosen) Click(d, c.chosen);
                      Click(d, S::IDC_OK);
                  }),
                  IDOK);
        EXPECT_EQ(checked, (std::vector<bool>{c.checked == S::IDC_PORT1, c.checked == S::IDC_PORT1 + 1,
                                              c.checked == S::IDC_PORT1 + 2, c.checked == S::IDC_PORT1 + 3}));
        EXPECT_EQ(StoredPort(), c.after);
        if (!c.chosen) {
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

// A stored blood-glucose unit that is neither mg/dL nor mmol/L shows mg/dL,
// which OK stores as a change.
TEST_F(SystemOptions, AnUnknownBloodGlucoseUnitShowsAndStoresMgdl)
{
    Begin();
    PutDisplayUnit(PARAM_BG, UNIT_PCT);
    std::vector<bool> checked;
    bool changed = false;
    EXPECT_EQ(Run(
                  [&](QDialog& d) {
                      checked = {Checked(d, S::IDC_MGDL), Checked(d, S::IDC_MMOL)};
                      Click(d, S::IDC_OK);
                  },
                  &changed),
              IDOK);
    EXPECT_EQ(checked, (std::vector<bool>{true, false}));
    EXPECT_EQ(DisplayUnit(PARAM_BG), UNIT_MGDL);
    EXPECT_TRUE(changed);
}

// The units cannot be read: no carbohydrate radio, no other unit, Other
// Conversions off, and neither OK nor Cancel stores a carbohydrate unit.
TEST_F(SystemOptions, WithoutUnitsNoCarbohydrateUnitIsOfferedOrStored)
{
    Begin();
    const _E_UNIT_OF_MEAS stored = DisplayUnit(PARAM_CARBOHYDRATE);
    Execute("ALTER TABLE CUSTOM_UNIT RENAME TO CUSTOM_UNIT_GONE");
    for (int button : {int(S::IDC_OK), int(S::IDC_CANCEL)}) {
        SCOPED_TRACE(button);
        std::vector<std::string> radios;
        std::string text;
        bool otherOn = true;
        EXPECT_EQ(Run([&](QDialog& d) {
                      radios = CarbRadios(d);
                      text = Caption(d, S::IDC_OTHER_UNIT);
                      otherOn = Enabled(d, S::IDC_OTHER_CONVERSIONS);
                      Click(d, button);
                  }),
                  button == S::IDC_OK ? IDOK : IDCANCEL);
        EXPECT_TRUE(radios.empty());
        EXPECT_EQ(text, "");
        EXPECT_FALSE(otherOn);
        EXPECT_EQ(DisplayUnit(PARAM_CARBOHYDRATE), stored);
    }
    Execute("ALTER TABLE CUSTOM_UNIT_GONE RENAME TO CUSTOM_UNIT");
}

// ---- carbohydrate units through the other conversions -----------------------------------

struct CarbCase {
    const char* name;
    std::function<void(QDialog& conversions, ModalAnswers&)> inOther; // null: Other Conversions not opened
    bool ok;                                                          // the system options' OK, else Cancel
    int storedUnit;      // the display unit afterwards: 1 the custom unit, else the unit
    bool unitsChanged;
};
void PrintTo(const CarbCase& c, std::ostream* os) { *os << c.name; }

class CarbUnitChoice : public SystemOptions, public ::testing::WithParamInterface<CarbCase> {};

// The displayed unit is a custom one: the other radio is checked and the
// text describes it. What the other conversions change decides what OK
// and Cancel store and report.
TEST_P(CarbUnitChoice, StoresAndReportsWhatTheOtherConversionsLeft)
{
    const CarbCase& c = GetParam();
    Begin();
    const _E_UNIT_OF_MEAS custom = AddCustom("Apple", "AP", 15);
    PutDisplayUnit(PARAM_CARBOHYDRATE, custom);
    const std::string before = Snapshot();
    std::vector<std::string> radios, radiosAfter;
    std::string description;
    bool otherOn = false;
    bool changed = false;
    EXPECT_EQ(Run(
                  [&](QDialog& d) {
                      radios = CarbRadios(d);
                      description = Caption(d, S::IDC_OTHER_UNIT);
                      otherOn = Enabled(d, S::IDC_OTHER_CONVERSIONS);
                      if (c.inOther) {
                          answers->Push([&](QDialog& other) { c.inOther(other, *answers); });
                          Click(d, S::IDC_OTHER_CONVERSIONS);
                      }
                      radiosAfter = CarbRadios(d);
                      Click(d, c.ok ? S::IDC_OK : S::IDC_CANCEL);
                  },
                  &changed),
              c.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(radios, (std::vector<std::string>{"1389 Grams (g)",
                                                "1390 Carbohydrate Exchange (15 g): 1 CE15 = 15 g",
                                                "1391* Other:"}));
    EXPECT_EQ(description, "Apple: 1 AP = 15 g");
    EXPECT_TRUE(otherOn);
    EXPECT_EQ(DisplayUnit(PARAM_CARBOHYDRATE), c.storedUnit == 1 ? custom : _E_UNIT_OF_MEAS(c.storedUnit));
    EXPECT_EQ(changed, c.unitsChanged);
    if (!c.inOther && !c.ok) {
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

const CarbCase kCarbCases[] = {
    {"UntouchedOkStoresNothing", nullptr, true, 1, false},
    {"EditedThenCancelledReportsTheNewGrams",
     [](QDialog& other, ModalAnswers& answers) {
         answers.Push([](QDialog& edit) {
             SetEditText(edit, 1392, "20");
             Click(edit, 1395);
         });
         Click(other, O::IDC_EDIT);
         Click(other, O::IDC_CANCEL);
     },
     false, 1, true},
    {"DeletedThenCancelledStoresTheCheckedRadiosUnit",
     [](QDialog& other, ModalAnswers&) {
         Click(other, O::IDC_DELETE);
         Click(other, O::IDC_CANCEL);
     },
     false, UNIT_CARB_GRAM, true},
    {"AnotherChosenWithOk",
     [](QDialog& other, ModalAnswers&) {
         const CListBoxGrid& grid = *Grid(other);
         for (std::size_t i = 0; i < grid.Store().size(); ++i)
             if (grid.Store().Cell(i, 0) == "Carbohydrate Unit (KE)")
                 platform::grid::grid_testing::ClickCell(*Grid(other), long(i) + 1, 1);
         Click(other, O::IDC_OK);
     },
     true, UNIT_CARB_KE, true},
};

INSTANTIATE_TEST_SUITE_P(Each, CarbUnitChoice, ::testing::ValuesIn(kCarbCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the watched folder -----------------------------------------------------------------

struct FolderCase {
    const char* name;
    std::function<std::string(const std::string& watched)> stored; // the folder stored on opening
    std::function<std::string(const std::string& watched)> typed;   // null: as stored
    std::uint32_t message;                                           // told on OK; 0 none
    bool autoImportAfter;                                            // the frame's command afterwards
    bool turnsOff = false; // the message tells that it is off; the folder is stored empty
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class WatchedFolder : public SystemOptions, public ::testing::WithParamInterface<FolderCase> {};

// A changed folder must exist (tested without one trailing "/") and is
// stored as typed, turning Auto Import on; an unchanged text is neither
// tested nor stored, and leaves the command as it was. An emptied field
// turns Auto Import off and says so; a relative folder is refused.
TEST_P(WatchedFolder, IsCheckedAndStoredOnlyWhenChanged)
{
    const FolderCase& c = GetParam();
    Begin();
    std::filesystem::create_directories(watched + "/Überweisung 患者");
    std::ofstream(watched + "/file.kjf") << "x";
    const std::string stored = c.stored(watched);
    SetStoredFolder(stored);
    frame->EnableAutoImport(c.turnsOff);
    const std::string typed = c.typed ? c.typed(watched) : stored;
    const std::string hive = Hive();
    std::string shown;
    bool focused = false;
    const int result = Run([&](QDialog& d) {
        shown = EditText(d, S::IDC_FOLDER);
        SetEditText(d, S::IDC_FOLDER, typed);
        if (c.message) answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
        Click(d, S::IDC_OK);
        if (c.message && !c.turnsOff) {
            focused = HasFocus(d, S::IDC_FOLDER);
            Click(d, S::IDC_CANCEL);
        }
    });
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(result, c.message && !c.turnsOff ? IDCANCEL : IDOK);
    if (c.turnsOff) {
        ASSERT_EQ(answers->Runs().size(), 2u);
        EXPECT_EQ(answers->Runs()[1].id, c.message);
        EXPECT_EQ(answers->Runs()[1].type, 0x4u);
        EXPECT_EQ(StoredFolder(), "");
    } else if (c.message) {
        ASSERT_EQ(answers->Runs().size(), 2u);
        EXPECT_EQ(answers->Runs()[1].id, c.message);
        EXPECT_EQ(answers->Runs()[1].type, 0x10004u);
        EXPECT_TRUE(focused);
        EXPECT_EQ(StoredFolder(), stored);
        EXPECT_EQ(Hive(), hive);
    } else {
        EXPECT_EQ(answers->Runs().size(), 1u); // nothing asked: no patient is open
        EXPECT_EQ(StoredFolder(), typed);
    }
    EXPECT_EQ(frame->IsAutoImportEnabled(), c.autoImportAfter);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

const FolderCase kFolders[] = {
    {"UnchangedMissingFolderIsNotTested", [](const std::string& w) { return w + "/gone"; }, nullptr, 0, false},
    {"NewFolder", [](const std::string&) { return std::string(); }, [](const std::string& w) { return w; }, 0, true},
    {"TrailingSlashKept", [](const std::string&) { return std::string(); },
     [](const std::string& w) { return w + "/"; }, 0, true},
    {"NonAsciiName", [](const std::string&) { return std::string(); },
     [](const std::string& w) { return w + "/Überweisung 患者"; }, 0, true},
    {"MissingFolder", [](const std::string& w) { return w; }, [](const std::string& w) { return w + "/gone"; },
     S::MSG_DIRECTORY_NOT_FOUND, false},
    {"AFileIsNoFolder", [](const std::string& w) { return w; }, [](const std::string& w) { return w + "/file.kjf"; },
     S::MSG_DIRECTORY_NOT_FOUND, false},
    {"AFileWithASlashIsNoFolder", [](const std::string& w) { return w; },
     [](const std::string& w) { return w + "/file.kjf/"; }, S::MSG_DIRECTORY_NOT_FOUND, false},
    {"TwoSlashesDropOnlyOne", [](const std::string& w) { return w; },
     [](const std::string& w) { return w + "/gone//"; }, S::MSG_DIRECTORY_NOT_FOUND, false},
    {"EmptiedFolderTurnsItOff", [](const std::string& w) { return w; },
     [](const std::string&) { return std::string(); }, S::MSG_AUTO_IMPORT_OFF, false, true},
    {"BlankFolderTurnsItOff", [](const std::string& w) { return w; }, [](const std::string&) { return std::string("  "); },
     S::MSG_AUTO_IMPORT_OFF, false, true},
    {"ARelativeFolderIsRefused", [](const std::string& w) { return w; }, [](const std::string&) { return std::string("."); },
     S::MSG_DIRECTORY_NOT_FOUND, false},
};

INSTANTIATE_TEST_SUITE_P(Each, WatchedFolder, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

// Browse offers the typed folder and puts the chosen one into the field,
// storing nothing yet.
TEST_F(SystemOptions, BrowseFillsTheFolderField)
{
    Begin();
    std::filesystem::create_directories(watched + "/inner");
    SetStoredFolder(watched);
    std::string shown;
    Run([&](QDialog& d) {
        answers->Push([&](QDialog& browser) {
            EXPECT_EQ(browser.windowTitle().toStdString(), "Automatic Import Folder");
            beacon_testing::ChooseFolder(QString::fromStdString(watched + "/inner"))(browser);
        });
        Click(d, S::IDC_BROWSE);
        shown = EditText(d, S::IDC_FOLDER);
        Click(d, S::IDC_CANCEL);
    });
    EXPECT_EQ(shown, watched + "/inner");
    EXPECT_EQ(StoredFolder(), watched);
}

// ---- settings that cannot be read or written ----------------------------------------------

TEST_F(SystemOptions, WithoutTheAutoImportKeyTheRegistryErrorIsToldAndTheDialogCancelled)
{
    Begin();
    platform::registry::RegKey app;
    ASSERT_EQ(app.Open(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Beacon\\CurrentVersion", KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(app.DeleteSubKey("AutoImport"), ERROR_SUCCESS);
    answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    CDlgSystemOptions options(&context, nullptr);
    EXPECT_EQ(options.DoModal(), IDCANCEL);
    ASSERT_EQ(answers->Runs().size(), 1u);
    EXPECT_EQ(answers->Runs()[0].id, S::MSG_REGISTRY_ERROR);
    EXPECT_EQ(answers->Runs()[0].type, 0x20004u);
}

// The store's objects cannot take the program's language (another is in
// use): logged, and the dialog ends as Cancel without a word.
TEST_F(SystemOptions, AStoreThatCannotBeOpenedCancelsSilently)
{
    Begin(1033);
    context.lcid = 1031;
    const std::string before = Snapshot();
    CDlgSystemOptions options(&context, nullptr);
    EXPECT_EQ(options.DoModal(), IDCANCEL);
    EXPECT_TRUE(answers->Runs().empty());
    EXPECT_NE(ErrorLog().find("_com_error in CDlgSystemOptions::OnInitDialog"), std::string::npos) << ErrorLog();
    EXPECT_EQ(Snapshot(), before);
}

// A store write refused during OK: logged and told, the dialog stays; what
// was stored before counts as stored, so the next OK neither writes it again
// nor forgets that a unit changed.
TEST_F(SystemOptions, ARefusedWriteKeepsTheDialogOpenAndTheNextOkGoesOn)
{
    Begin();
    PutDisplayUnit(PARAM_BG, UNIT_MGDL);
    RefuseDisplayUnit(PARAM_CARBOHYDRATE);
    bool changed = false;
    std::vector<std::uint32_t> told;
    EXPECT_EQ(Run(
                  [&](QDialog& d) {
                      Click(d, S::IDC_MMOL);
                      Click(d, S::IDC_PORT1 + 1);
                      Click(d, S::kCarbRadios[1]);
                      answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
                      Click(d, S::IDC_OK);
                      // The port and the blood-glucose unit went in; writing them again would fail now.
                      AllowDisplayUnit(PARAM_CARBOHYDRATE);
                      RefuseDisplayUnit(PARAM_BG);
                      Execute("CREATE TRIGGER refuse_port BEFORE UPDATE ON SYS_CONFIG BEGIN SELECT RAISE(ABORT, "
                              "'database or disk is full'); END");
                      Click(d, S::IDC_OK);
                  },
                  &changed),
              IDOK);
    ASSERT_GE(answers->Runs().size(), 2u);
    EXPECT_EQ(answers->Runs()[1].id, S::MSG_UNEXPECTED_ERROR);
    EXPECT_EQ(answers->Runs()[1].type, 0x20004u);
    EXPECT_EQ(answers->Runs().size(), 2u);
    EXPECT_NE(ErrorLog().find("_com_error in CDlgSystemOptions::OnOK"), std::string::npos) << ErrorLog();
    EXPECT_EQ(StoredPort(), 2);
    EXPECT_EQ(DisplayUnit(PARAM_BG), UNIT_MMOL);
    EXPECT_EQ(DisplayUnit(PARAM_CARBOHYDRATE), UNIT_CARB_CE_15);
    EXPECT_TRUE(changed);
}

// The machine hive cannot be written when OK stores a new folder (every
// name its replacement could be written under is taken): the registry error
// is told, the focus goes to the folder, the dialog stays, and the folder
// stays as stored. The hive is written through temporary files numbered by
// the process from its start: the names taken are those of a process of its own.
TEST_F(SystemOptions, AHiveThatCannotBeWrittenKeepsTheDialogOpen)
{
    beacon::testing::InFreshProcess([this] {
        Begin();
        SetStoredFolder(watched);
        const std::string hivePath = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
        const std::string hive = Hive();
        std::filesystem::create_directories(watched + "/new");
        bool focused = false;
        EXPECT_EQ(Run([&](QDialog& d) {
                      SetEditText(d, S::IDC_FOLDER, watched + "/new");
                      std::vector<std::string> taken;
                      for (int n = 1; n <= 5000; ++n) {
                          const std::string name =
                              hivePath + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(n);
                          if (std::filesystem::exists(name)) continue;
                          std::ofstream(name) << "taken";
                          taken.push_back(name);
                      }
                      answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
                      Click(d, S::IDC_OK);
                      focused = HasFocus(d, S::IDC_FOLDER);
                      for (const std::string& name : taken) std::filesystem::remove(name);
                      Click(d, S::IDC_CANCEL);
                  }),
                  IDCANCEL);
        ASSERT_EQ(answers->Runs().size(), 2u);
        EXPECT_EQ(answers->Runs()[1].id, S::MSG_SETTINGS_UNWRITTEN);
        EXPECT_EQ(answers->Runs()[1].type, 0x20004u);
        ASSERT_EQ(answers->Runs()[1].inserts.size(), 1u);
        EXPECT_EQ(answers->Runs()[1].inserts[0], "registry file " + hivePath + " cannot be written: The file exists");
        EXPECT_TRUE(focused);
        EXPECT_EQ(StoredFolder(), watched);
        EXPECT_EQ(Hive(), hive);
    });
}

// OK stores a new folder while each call that writes the machine hive fails
// in turn (an I/O error; a full disk that stays full; its folder's sync
// included): the reason is told,
// never a reinstall, the dialog stays with the hive as it was, and the next
// OK stores the folder, read back from the hive file.
TEST_F(SystemOptions, AHiveWriteFailedAtAnyCallIsToldWithItsReasonAndTheNextOkStores)
{
    using beacon::testing::CallFault;
    Begin();
    const std::string hivePath = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
    const std::string folder = platform::sys::DirectoryOf(hivePath);
    int runs = 0;
    for (const CallFault fault : {CallFault::IoError, CallFault::DiskFull}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            SetStoredFolder(watched);
            const std::string target = watched + "/n" + std::to_string(runs);
            std::filesystem::create_directories(target);
            const std::string hive = Hive();
            const std::size_t before = answers->Runs().size();
            bool struck = false;
            EXPECT_EQ(Run([&](QDialog& d) {
                          SetEditText(d, S::IDC_FOLDER, target);
                          answers->On(S::MSG_SETTINGS_UNWRITTEN, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
                          struck = beacon::testing::RunWithCallFault(folder, nth, fault, [&] { Click(d, S::IDC_OK); });
                          if (!struck) return;
                          EXPECT_EQ(StoredFolder(), watched);
                          EXPECT_EQ(Hive(), hive);
                          Click(d, S::IDC_OK);
                      }),
                      IDOK);
            if (!struck) {
                EXPECT_EQ(StoredFolder(), target);
                break;
            }
            ++runs;
            ASSERT_EQ(answers->Runs().size(), before + 2);
            const auto& told = answers->Runs()[before + 1];
            EXPECT_EQ(told.id, S::MSG_SETTINGS_UNWRITTEN);
            ASSERT_EQ(told.inserts.size(), 1u);
            const std::string reason = fault == CallFault::DiskFull ? "There is not enough space on the disk"
                                                                    : "A device attached to the system is not functioning";
            EXPECT_NE(told.inserts[0].find(reason), std::string::npos) << told.inserts[0];
            EXPECT_EQ(StoredFolder(), target);
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            for (const std::string& name : names) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
    }
    // The temporary's creation, its one piece, its flush, its rename and
    // the sync of the hive's folder that makes the rename last.
    EXPECT_EQ(runs, 2 * 5);
    ::testing::Test::RecordProperty("runs", runs);
}

// The displayed unit was deleted in the other conversions and the store
// refuses the replacement Cancel stores: logged and told, then the dialog closes.
TEST_F(SystemOptions, ARefusedStoreDuringCancelIsToldAndTheDialogCloses)
{
    Begin();
    const _E_UNIT_OF_MEAS custom = AddCustom("Apple", "AP", 15);
    PutDisplayUnit(PARAM_CARBOHYDRATE, custom);
    EXPECT_EQ(Run([&](QDialog& d) {
                  answers->Push([](QDialog& other) {
                      Click(other, O::IDC_DELETE);
                      Click(other, O::IDC_CANCEL);
                  });
                  Click(d, S::IDC_OTHER_CONVERSIONS);
                  RefuseDisplayUnit(PARAM_CARBOHYDRATE);
                  answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
                  Click(d, S::IDC_CANCEL);
              }),
              IDCANCEL);
    ASSERT_EQ(answers->Runs().size(), 3u);
    EXPECT_EQ(answers->Runs()[2].id, S::MSG_UNEXPECTED_ERROR);
    EXPECT_EQ(answers->Runs()[2].type, 0x20004u);
    EXPECT_NE(ErrorLog().find("_com_error in CDlgSystemOptions::OnCancel"), std::string::npos) << ErrorLog();
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Cancel stores nothing of what was changed in the dialog.
TEST_F(SystemOptions, CancelLeavesEverythingAsStored)
{
    Begin();
    SetStoredFolder(watched);
    const std::string before = Snapshot();
    const std::string hive = Hive();
    bool changed = true;
    EXPECT_EQ(Run(
                  [&](QDialog& d) {
                      Click(d, S::IDC_PORT1 + 3);
                      Click(d, S::IDC_MMOL);
                      Click(d, S::kCarbRadios[2]);
                      SetEditText(d, S::IDC_FOLDER, dir.Path());
                      d.close();
                  },
                  &changed),
              IDCANCEL);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Hive(), hive);
}

} // namespace

namespace {

// Every language bundle of the program holds the three dialogs' texts, their
// strings and the conversions' context menu.
class SystemOptionsTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(SystemOptionsTexts, TheBundleHoldsEveryText)
{
    beacon_testing::EnsureWidgetApplication(); // the menus are widgets
    const auto bundle = shell_testing::LoadVelBeaconBundle(GetParam());
    ASSERT_NE(bundle, nullptr);
    const std::map<unsigned, std::vector<std::uint32_t>> dialogs = {
        {S::IDD,
         {S::IDD, S::IDC_PORT_LABEL, S::IDC_BG_LABEL, S::IDC_CARB_LABEL, S::IDC_FOLDER_LABEL, S::IDC_PORT1,
          S::IDC_PORT1 + 3, S::IDC_MGDL, S::IDC_MMOL, S::IDC_OTHER_CONVERSIONS, S::IDC_BROWSE, S::IDC_OK,
          S::IDC_CANCEL, S::IDC_HELP}},
        {O::IDD, {O::IDD, O::IDC_OK, O::IDC_CANCEL, O::IDC_ADD, O::IDC_EDIT, O::IDC_DELETE, O::IDC_HELP}},
        {1021, {1021, 1133, 1134, 1392, 1395, 1396, 1397}},
    };
    for (const auto& [dialog, ids] : dialogs) {
        const auto table = platform::locale::ReadDialogTable(bundle.get(), dialog);
        ASSERT_TRUE(table.has_value()) << dialog;
        for (std::uint32_t id : ids) EXPECT_FALSE(table->count(id) == 0 || table->at(id).empty()) << dialog << " " << id;
    }
    for (std::uint32_t id : {61330u, 61331u, 61332u, 61334u, 61335u, 61336u, 61338u, 61340u, 61341u, 61342u, 61399u})
        EXPECT_FALSE(bundle->FindString(id).value_or("").empty()) << id;
    const auto menu = LoadPopupMenus(bundle.get(), O::IDR_CONTEXT_MENU);
    ASSERT_NE(menu, nullptr);
    for (unsigned command : {O::ID_ADD_CUSTOM_CARB, O::ID_EDIT_CUSTOM_CARB, O::ID_DELETE_CUSTOM_CARB})
        EXPECT_NE(FindMenuCommand(*FirstPopup(menu.get()), command), nullptr) << command;
}

INSTANTIATE_TEST_SUITE_P(Languages, SystemOptionsTexts, ::testing::Values("ENU", "ENG"));

} // namespace

namespace {

// What the dialog paints under US English: the shown radios' captions at
// their places, the other unit's text on the row after the other radio and
// its button below it, nothing where the unused radios are; the button
// greyed while a standard unit is checked.
TEST_F(SystemOptions, PaintsTheRadiosAndTheMovedTextAndButton)
{
    Begin();
    QImage shot, greyed, plain;
    std::map<int, QRect> places;
    Run([&](QDialog& d) {
        for (int id : S::kCarbRadios) places[id] = Control(d, id)->geometry();
        places[S::IDC_OTHER_UNIT] = Control(d, S::IDC_OTHER_UNIT)->geometry();
        places[S::IDC_OTHER_CONVERSIONS] = Control(d, S::IDC_OTHER_CONVERSIONS)->geometry();
        shot = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
        greyed = Control(d, S::IDC_OTHER_CONVERSIONS)->grab().toImage();
        Click(d, S::kCarbRadios[2]);
        QApplication::processEvents();
        plain = Control(d, S::IDC_OTHER_CONVERSIONS)->grab().toImage();
        Click(d, S::IDC_CANCEL);
    });
    ASSERT_FALSE(shot.isNull());
    const QRgb back = shot.pixel(2, shot.height() - 2);
    for (int id : {S::kCarbRadios[0], S::kCarbRadios[1], S::kCarbRadios[2], int(S::IDC_OTHER_UNIT),
                   int(S::IDC_OTHER_CONVERSIONS)})
        EXPECT_FALSE(beacon_testing::InkBox(shot, places[id], back).isEmpty()) << id;
    for (int id : {S::kCarbRadios[5], S::kCarbRadios[6]})
        EXPECT_TRUE(beacon_testing::InkBox(shot, places[id], back).isEmpty()) << id;
    // The text took the fourth radio's row, the button the rows below.
    EXPECT_EQ(places[S::IDC_OTHER_UNIT].top(), places[S::kCarbRadios[3]].top());
    EXPECT_EQ(places[S::IDC_OTHER_CONVERSIONS].top(), places[S::kCarbRadios[3]].top() + 28);
    EXPECT_NE(greyed, plain);
}

} // namespace
