// Navigation with the main frame offscreen on a database of each test's own:
// the start-up road (empty database, one patient, several, an id no longer
// stored), the patient list, screens and their views, the print-only reports
// to PDF, every navigation command from menu 128, and closing the frame.
#include "NavigationFixture.h"
#include "app/patient/tests/WizardAnswers.h"

#include "app/shell/views/CDocPatient.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/sheets/CDlgLegend.h"
#include "app/shell/sheets/CDlgReportSettings.h"
#include "app/shell/bars/CommandBarResources.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CViewOnScreen.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/patient/ExImport.h"
#include "app/patient/CDlgPatientList.h"
#include "app/patient/CDlgPatientMismatch.h"
#include "app/patient/CDlgSystemOptions.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/com/ComError.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/registry/RegKey.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommandUpdate.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace navigation_testing;

// The patient list answered by making the patient Nia Newman with New and opening her.
ModalAnswers::Answer NewNiaNewmanAndOpen(ModalAnswers& answers)
{
    return [&answers](QDialog& list) {
        answers.Push(patient_testing::EnterNewPatient("Nia", "Newman"));
        ClickPush(list, CDlgPatientList::IDC_ADD);
        ClickPush(list, CDlgPatientList::IDC_OPEN);
    };
}

TEST_F(Navigation, AnEmptyDatabaseShowsTheSystemOptionsWhoseCancelClosesAndQuits)
{
    answers->Push([](QDialog& options) { ClickPush(options, CDlgSystemOptions::IDC_CANCEL); });
    answers->Push(ModalAnswers::EndWith(kNo)); // back up before closing?
    EXPECT_FALSE(navigation->Startup(0));
    QApplication::processEvents();
    ASSERT_EQ(answers->Titles().size(), 2u);
    EXPECT_EQ(answers->Titles()[0], QStringLiteral("System Options"));
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(quit->count, 1);
    EXPECT_EQ(navigation->GetDocument(), nullptr);
}

TEST_F(Navigation, AnEmptyDatabaseThenGoesToThePatientListWhereANewPatientOpens)
{
    answers->Push([](QDialog& options) { ClickPush(options, CDlgSystemOptions::IDC_OK); });
    answers->Push(NewNiaNewmanAndOpen(*answers));
    EXPECT_TRUE(navigation->Startup(0));
    ASSERT_EQ(answers->Titles().size(), 3u);
    EXPECT_EQ(answers->Titles()[0], QStringLiteral("System Options"));
    EXPECT_EQ(answers->Titles()[1], QStringLiteral("Patient List"));
    EXPECT_EQ(answers->Unanswered(), 0u);
    ASSERT_NE(navigation->GetDocument(), nullptr);
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_WELCOME);
    EXPECT_NE(Caption().find("Nia Newman"), std::string::npos) << Caption();
}

TEST_F(Navigation, ClosingThePatientListAtStartEndsTheProgram)
{
    StoredPatientId("Able");
    StoredPatientId("Baker");
    answers->Push([](QDialog& list) { ClickPush(list, CDlgPatientList::IDC_CANCEL); });
    answers->Push(ModalAnswers::EndWith(kNo)); // back up before closing?
    EXPECT_FALSE(navigation->Startup(0));
    QApplication::processEvents();
    EXPECT_EQ(quit->count, 1);
    EXPECT_FALSE(frame->isVisible());
}

struct StartCase {
    const char* name;
    std::vector<const char*> stored; // last names, stored in this order
    int given;                       // index of the patient asked for, -1 none, -2 one no longer stored
    int listRow;                     // row the patient list opens (0: no list expected)
    const char* opened;              // last name of the patient that opens
};

class NavigationStart : public Navigation, public ::testing::WithParamInterface<StartCase> {};

TEST_P(NavigationStart, OpensThePatientAndShowsTheWelcomeScreen)
{
    const StartCase& c = GetParam();
    std::vector<std::uint32_t> ids;
    for (const char* last : c.stored) ids.push_back(StoredPatientId(last));
    if (c.listRow) answers->Push(OpenRow(c.listRow));
    const std::uint32_t given = c.given >= 0 ? ids[c.given] : c.given == -2 ? 99999 : 0;
    ASSERT_TRUE(navigation->Startup(given));
    EXPECT_EQ(answers->Titles().size(), c.listRow ? 1u : 0u);
    EXPECT_EQ(answers->Unanswered(), 0u);
    ASSERT_NE(navigation->GetDocument(), nullptr);
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_WELCOME);
    EXPECT_EQ(Views(), 1u);
    EXPECT_NE(Caption().find(std::string("Ann ") + c.opened), std::string::npos) << Caption();
}

INSTANTIATE_TEST_SUITE_P(
    Road, NavigationStart,
    ::testing::Values(StartCase{"OnePatientWithoutDialogs", {"Solo"}, -1, 0, "Solo"},
                      StartCase{"TwoGoThroughTheList", {"Baker", "Able"}, -1, 2, "Baker"},
                      StartCase{"AnIdNoLongerStoredActsAsNone", {"Solo"}, -2, 0, "Solo"},
                      StartCase{"AStoredIdOpensAtOnce", {"Baker", "Able"}, 1, 0, "Able"}),
    [](const auto& info) { return std::string(info.param.name); });

// A patient row the store cannot read (a date of birth stored as text) is
// told in a message; the list shows the other patients, at start-up and from
// the menu while a patient is open.
TEST_F(Navigation, AnUnreadablePatientIsToldAndTheOthersCanStillBeChosen)
{
    StoredPatientId("Able");
    const std::uint32_t damaged = StoredPatientId("Baker");
    StoredPatientId("Cole");
    Execute("UPDATE PATIENT SET DateOfBirth = 'unknown' WHERE InternalPatientID = " + std::to_string(damaged));
    answers->Push(ModalAnswers::EndWith(3)); // one patient could not be read
    answers->Push(OpenRow(2));
    ASSERT_TRUE(navigation->Startup(0));
    EXPECT_NE(Caption().find("Ann Cole"), std::string::npos) << Caption();

    answers->Push(ModalAnswers::EndWith(3));
    answers->Push(OpenRow(1));
    frame->OnCommand(ID_PATIENT_LIST);
    EXPECT_EQ(answers->Unanswered(), 0u);
    // Each time the message, then the list.
    EXPECT_EQ(answers->Titles(), std::vector<QString>(4, QStringLiteral("Patient List")));
    EXPECT_NE(Caption().find("Ann Able"), std::string::npos) << Caption();
    EXPECT_EQ(quit->count, 0);
}

// The only stored patient unreadable: start-up goes to the list (empty) with
// the message, where the user decides; the program never quits on its own.
TEST_F(Navigation, TheOnlyPatientUnreadableLeadsToTheListNotToAnEnd)
{
    const std::uint32_t damaged = StoredPatientId("Solo");
    Execute("UPDATE PATIENT SET DateOfBirth = X'0102' WHERE InternalPatientID = " + std::to_string(damaged));
    answers->Push(ModalAnswers::EndWith(3)); // the patient could not be read
    answers->Push(NewNiaNewmanAndOpen(*answers));
    EXPECT_TRUE(navigation->Startup(0));
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Titles().front(), QStringLiteral("Patient List"));
    EXPECT_NE(Caption().find("Nia Newman"), std::string::npos) << Caption();
    EXPECT_EQ(quit->count, 0);
}

TEST_F(Navigation, ChoosingTheOpenPatientOnlyShowsTheWelcomeScreenAnotherRenewsTheViews)
{
    StoredPatientId("Able");
    StoredPatientId("Baker");
    answers->Push(OpenRow(1));
    ASSERT_TRUE(navigation->Startup(0));
    frame->OnCommand(ID_SCREEN_LOGBOOK);
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_LOGBOOK);
    platform::ui::CView* logbook = frame->GetActiveView();
    EXPECT_EQ(Views(), 2u);

    answers->Push(OpenRow(1)); // the open patient again
    frame->OnCommand(ID_PATIENT_LIST);
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_WELCOME);
    EXPECT_EQ(Views(), 2u);
    frame->OnCommand(ID_SCREEN_LOGBOOK);
    EXPECT_EQ(frame->GetActiveView(), logbook);

    answers->Push(OpenRow(2)); // another one
    frame->OnCommand(ID_PATIENT_LIST);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_WELCOME);
    EXPECT_EQ(Views(), 1u);
    EXPECT_NE(Caption().find("Ann Baker"), std::string::npos) << Caption();
}

// With no patient open the caption says so, at start and between the
// shut-down and the start-up that a restore runs around the database.
TEST_F(Navigation, WithoutAPatientTheCaptionIsTheSameAtStartAndAroundARestore)
{
    StoredPatientId("Able");
    StoredPatientId("Baker");
    std::string atStart, restarting;
    answers->Push([&](QDialog& list) {
        atStart = Caption();
        OpenRow(1)(list);
    });
    ASSERT_TRUE(navigation->Startup(0));
    EXPECT_EQ(atStart, "No Patient - Glimra Beacon");
    EXPECT_EQ(Caption(), "Ann Able - Glimra Beacon");
    navigation->Shutdown();
    EXPECT_EQ(Caption(), atStart);
    answers->Push([&](QDialog& list) {
        restarting = Caption();
        OpenRow(2)(list);
    });
    ASSERT_TRUE(navigation->Startup(0));
    EXPECT_EQ(restarting, atStart);
    EXPECT_EQ(Caption(), "Ann Baker - Glimra Beacon");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(Navigation, AFailingRestartForAnotherPatientSaysSoAndCloses)
{
    StoredPatientId("Able");
    StoredPatientId("Baker");
    answers->Push(OpenRow(1));
    ASSERT_TRUE(navigation->Startup(0));
    answers->Push([&](QDialog& list) {
        // The patients cannot be read again once the list closes.
        Execute("ALTER TABLE PATIENT RENAME TO PATIENT_GONE");
        OpenRow(2)(list);
    });
    answers->Push(ModalAnswers::EndWith(3));   // the start-up failed
    answers->Push(ModalAnswers::EndWith(kNo)); // back up before closing?
    frame->OnCommand(ID_PATIENT_LIST);
    EXPECT_EQ(answers->Titles().size(), 4u);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(navigation->GetDocument(), nullptr);
    EXPECT_NE(ErrorLog().find("_com_error in CNavigation::Startup"), std::string::npos) << ErrorLog();
}

TEST_F(Navigation, TheWelcomeScreensUserCommandsShowTheirScreens)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    ClickWelcomeButton(frame->GetActiveView(), 2); // the standard reports: the logbook at once
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_LOGBOOK);
    navigation->DisplayScreen(ID_SCREEN_WELCOME);
    ClickWelcomeButton(frame->GetActiveView(), 1); // the diary, through the main window's command queue
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_DIARY);
    // The diary offers no settings or legend pages.
    platform::ui::CCmdUI settings(ID_TOGGLE_SETTINGS_BAR), legend(ID_TOGGLE_LEGEND_BAR);
    platform::ui::UpdateCommand(*frame, settings);
    platform::ui::UpdateCommand(*frame, legend);
    EXPECT_EQ(settings.Enabled(), false);
    EXPECT_EQ(legend.Enabled(), false);
}

TEST_F(Navigation, TheWelcomeScreenShowsItsColourAndItsPictureAtTheLowerLeft)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    frame->show();
    QApplication::processEvents();
    auto* site = frame->GetActiveView()->findChild<platform::ui::ControlSite*>();
    ASSERT_NE(site, nullptr);
    ASSERT_NE(site->ControlWidget(), nullptr);
    const QImage shot = site->ControlWidget()->grab().toImage();
    ASSERT_GT(shot.height(), 200);
    const COLORREF colour = COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_LINES);
    EXPECT_EQ(shot.pixelColor(shot.width() / 3, 2), QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    const auto satellite = platform::locale::SatelliteBundle::Load(BinDir() + "/VelOtherReportsENU.rcc");
    ASSERT_TRUE(satellite);
    const QImage picture(QString::fromStdString(satellite->ResourcePath("bitmaps/213.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(shot.pixelColor(0, shot.height() - 1), picture.pixelColor(0, picture.height() - 1));
    EXPECT_EQ(shot.pixelColor(40, shot.height() - picture.height() + 150), picture.pixelColor(40, 150));
}

TEST_F(Navigation, GivesItsScreensByGroupAndForgetsThemOnShutdown)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    CScreens screens;
    navigation->GetScreens(screens, VELORVIADATALib::RPTGRP_STANDARD);
    EXPECT_EQ(screens.GetCount(), 7u);
    EXPECT_EQ(screens.begin()->nCmdId, 32826u); // appended in table order
    navigation->GetScreens(screens, VELORVIADATALib::RPTGRP_PERSONAL);
    EXPECT_EQ(screens.GetCount(), 10u);
    navigation->GetScreens(screens, VELORVIADATALib::RPTGRP_UNKNOWN); // the whole list, replacing
    EXPECT_EQ(screens.GetCount(), 10u);
    EXPECT_EQ(screens.begin()->nCmdId, ID_SCREEN_WELCOME);
    navigation->Shutdown();
    navigation->GetScreens(screens, VELORVIADATALib::RPTGRP_UNKNOWN);
    EXPECT_EQ(screens.GetCount(), 0u);
    EXPECT_EQ(navigation->GetNextCustomCommandId(), ID_CUSTOM_REPORT_FIRST);
    EXPECT_EQ(Views(), 0u);
    EXPECT_EQ(navigation->GetActiveScreen(), nullptr);
}

TEST_F(Navigation, AScreenShownTwiceKeepsItsOneView)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    navigation->DisplayScreen(ID_SCREEN_DIARY);
    platform::ui::CView* diary = frame->GetActiveView();
    navigation->DisplayScreen(ID_SCREEN_WELCOME);
    navigation->DisplayScreen(ID_SCREEN_DIARY);
    EXPECT_EQ(frame->GetActiveView(), diary);
    EXPECT_EQ(Views(), 2u);
    EXPECT_EQ(navigation->GetActiveView(), diary);
}

TEST_F(Navigation, AnUnknownScreenIsLoggedAndEndsTheCommand)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    frame->OnCommand(ID_CUSTOM_REPORT_FIRST);
    EXPECT_EQ(ActiveScreen(), ID_SCREEN_WELCOME);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("0xcfff0004"), std::string::npos) << log;
    EXPECT_NE(log.find("ExNavigation in CNavigation::DisplayScreen"), std::string::npos) << log;
    EXPECT_NE(log.find("ExNavigation in CNavigation::OnCustomReportCommand"), std::string::npos) << log;
}

TEST_F(Navigation, PrintOnlyReportsPrintToPdfAndLeaveTheFrameEnabled)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    for (UINT id : {ID_PRINT_BLANK_LOGBOOK, ID_PRINT_PATIENT_INFORMATION, ID_PRINT_METER_SETUP}) {
        const std::string pdf = installation.Root() + "/report" + std::to_string(id) + ".pdf";
        answers->Push(PrintTo(pdf));
        frame->OnCommand(id);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf))) << id;
        EXPECT_TRUE(frame->isEnabled()) << id;
        EXPECT_EQ(Views(), 1u) << id;
        EXPECT_EQ(ActiveScreen(), ID_SCREEN_WELCOME) << id;
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(Navigation, EveryNavigationCommandOfTheMenuReachesItsHandler)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    // Screens become active; the rest each run one dialog, cancelled here.
    const std::set<UINT> dialogs{ID_PATIENT_LIST,   ID_PRINT_PATIENT_INFORMATION, ID_PHYSICIAN_LIST,
                                 ID_PRINT_METER_SETUP, ID_PRINT_BLANK_LOGBOOK,   ID_BACKUP_DATABASE,
                                 ID_RESTORE_DATABASE, ID_SYSTEM_OPTIONS};
    for (UINT id : dialogs) {
        QAction* item = MenuItem(id);
        ASSERT_NE(item, nullptr) << id;
        platform::ui::CmdHandlerInfo info;
        EXPECT_TRUE(frame->OnCmdMsg(id, platform::ui::CN_COMMAND, nullptr, &info)) << id;
        EXPECT_EQ(info.target, navigation.get()) << id;
        const std::size_t before = answers->Titles().size();
        answers->Push(ModalAnswers::EndWith(IDCANCEL));
        item->trigger();
        EXPECT_EQ(answers->Titles().size(), before + 1) << id;
        if (id == ID_PHYSICIAN_LIST) {
            EXPECT_EQ(answers->Titles().back(), QStringLiteral("Physician List"));
        }
    }
    for (UINT id = ID_SCREEN_WELCOME; id <= ID_SCREEN_HYPO_MEASUREMENTS; ++id) {
        QAction* item = MenuItem(id);
        ASSERT_NE(item, nullptr) << id;
        item->trigger();
        EXPECT_EQ(ActiveScreen(), id);
    }
    EXPECT_EQ(Views(), 10u);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_NE(navigation->GetDocument(), nullptr);
}

// The menus by keyboard alone: Alt and a popup's letter opens it, and an
// item's letter runs the item at once, as the File menu's Patient List with P
// (Print Report, also starting with P, takes T).
TEST_F(Navigation, AltAndTheMenuLettersRunTheirCommands)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    frame->show();
    const struct {
        Qt::Key popup, item;
        const char* dialog;
    } cases[] = {{Qt::Key_F, Qt::Key_P, "Patient List"}, {Qt::Key_T, Qt::Key_H, "Physician List"},
                 {Qt::Key_F, Qt::Key_P, "Patient List"}};
    for (const auto& c : cases) {
        answers->Push(ModalAnswers::EndWith(IDCANCEL));
        const std::size_t before = answers->Titles().size();
        // The offscreen platform gives the activation back to no window after a dialog.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), c.popup, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << c.dialog;
        QTest::keyClick(popup, c.item);
        ASSERT_EQ(answers->Titles().size(), before + 1) << c.dialog;
        EXPECT_EQ(answers->Titles().back(), QString::fromLatin1(c.dialog));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.dialog;
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The Diary opened from the menu, as the only patient's first screen after
// the welcome, the frame active.
class DiaryKeys : public Navigation {
protected:
    // The widget with the keyboard once the Diary shows.
    QWidget* DiaryFromTheMenu()
    {
        [this] { ASSERT_TRUE(navigation->Startup(0)); }();
        frame->show();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        MenuItem(ID_SCREEN_DIARY)->trigger();
        EXPECT_EQ(ActiveScreen(), ID_SCREEN_DIARY);
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
};

// Ins and Del, which the Records menu names beside Add Record and Delete
// Record, work at once on the Diary opened from the menu, with the keyboard
// in the report: Ins opens the record dialog; Del with no record to delete
// does nothing, as the menu item is then disabled.
TEST_F(DiaryKeys, InsAndDelWorkOnTheDiaryOpenedFromTheMenu)
{
    StoredPatientId("Solo");
    QWidget* keyboard = DiaryFromTheMenu();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(frame->GetActiveView()->isAncestorOf(keyboard));

    // The key above the arrows and the keypad's, Num Lock off.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        const std::size_t before = answers->Titles().size();
        answers->Push(ModalAnswers::EndWith(IDCANCEL));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, modifiers);
        ASSERT_EQ(answers->Titles().size(), before + 1);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }

    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(answers->Titles().size(), 2u);
    EXPECT_EQ(ErrorLog(), "");
}

// The Diary opened from the menu has the keyboard inside the report at once,
// on the control Tab from the frame reaches (where its focus shows and its
// keys act), not on the frame, where nothing showed it and the arrows did
// nothing until a Tab.
TEST_F(DiaryKeys, TheDiaryOpenedFromTheMenuHasTheKeyboardWhereTabTakesIt)
{
    StoredPatientId("Solo");
    QWidget* keyboard = DiaryFromTheMenu();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(frame->GetActiveView()->isAncestorOf(keyboard));
    frame->setFocus();
    QTest::keyClick(frame.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), keyboard);
}

// Del on the Diary just opened from the menu, with a record selected, asks
// before it deletes, as Delete Record does; No keeps the record.
TEST_F(DiaryKeys, DelOnTheDiaryOpenedFromTheMenuAsksBeforeItDeletes)
{
    const std::uint32_t id = StoredPatientId("Solo");
    {
        auto patient = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        platform::com::ComPtr<VELMETAPATIENTLib::IDiaryData> diary;
        ASSERT_EQ(patient.As(diary), S_OK);
        VELMETAPATIENTLib::_S_DIARY_DATA record{};
        record.dtDateTime = QDate(1899, 12, 30).daysTo(QDate::currentDate()) + 0.375;
        record.bGValue = 120;
        std::int32_t index = 0, exceeded = 0;
        ASSERT_EQ(diary->AddNewMeas(&record, &index, VELMETAPATIENTLib::MERGE_UNKNOWN, &exceeded), S_OK);
        ASSERT_EQ(patient->Save(), S_OK);
    }
    const std::string stored = TableRows("DIARY_DATA");
    QWidget* keyboard = DiaryFromTheMenu();
    ASSERT_NE(keyboard, nullptr);
    answers->Push(ModalAnswers::EndWith(kNo));
    QTest::keyClick(keyboard, Qt::Key_Delete);
    EXPECT_EQ(answers->Titles().size(), 1u);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(TableRows("DIARY_DATA"), stored);
}

// Each standard report opened by keyboard alone (Alt+R, Standard Reports,
// the arrows and Enter) shows its settings window, and its legend where it
// has one, inside the report area, on a maximised frame and on one at its
// smallest.
TEST_F(Navigation, StandardReportsOpenedByKeyboardShowTheirBarsInsideTheReportArea)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    const struct {
        UINT screen;
        bool legend;
    } reports[] = {{ID_SCREEN_WELCOME + 3, true}, {ID_SCREEN_WELCOME + 4, false}, {ID_SCREEN_WELCOME + 5, true},
                   {ID_SCREEN_WELCOME + 6, true}, {ID_SCREEN_WELCOME + 7, true},  {ID_SCREEN_WELCOME + 8, false},
                   {ID_SCREEN_HYPO_MEASUREMENTS, false}};
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "smallest");
        if (maximised) {
            frame->showMaximized();
        } else {
            frame->showNormal();
            frame->resize(800, 600);
        }
        for (std::size_t row = 0; row < std::size(reports); ++row) {
            SCOPED_TRACE(reports[row].screen);
            navigation->DisplayScreen(ID_SCREEN_WELCOME);
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
            QTest::keyClick(frame.get(), Qt::Key_R, Qt::AltModifier);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
            QWidget* standard = QApplication::activePopupWidget();
            ASSERT_NE(standard, nullptr);
            for (std::size_t down = 0; down < row; ++down) QTest::keyClick(standard, Qt::Key_Down);
            QTest::keyClick(standard, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(ActiveScreen(), reports[row].screen);
            const QRect area(frame->centralWidget()->mapToGlobal(QPoint(0, 0)), frame->centralWidget()->size());
            const std::pair<QWidget*, bool> bars[] = {{frame->GetLegendBar(), reports[row].legend},
                                                      {frame->GetSettingsBar(), true}};
            for (const auto& [bar, shown] : bars) {
                EXPECT_EQ(bar->isVisible(), shown) << bar->windowTitle().toStdString();
                if (!bar->isVisible()) continue;
                const QRect window(bar->pos(), bar->frameGeometry().size());
                EXPECT_TRUE(area.contains(window))
                    << bar->windowTitle().toStdString() << " at " << window.x() << "," << window.y() << " "
                    << window.width() << "x" << window.height() << " in " << area.x() << "," << area.y() << " "
                    << area.width() << "x" << area.height();
            }
        }
    }
    EXPECT_EQ(ErrorLog(), "");
}

// Whatever a navigation command's dialog or operation lets out (a COM
// error, another module's exception, a standard exception) stays in the
// command: it is logged with the command's context and the unexpected-error
// message is shown over the main window.
struct EscapeCase {
    const char* name;
    UINT command;
    std::function<void()> fail; // thrown from the command's first dialog
    HRESULT code;
    const char* context;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class NavigationEscape : public Navigation, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(NavigationEscape, IsLoggedWithTheCommandsContextAndShown)
{
    const EscapeCase& c = GetParam();
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    const std::size_t before = answers->Titles().size();
    answers->Push([&](QDialog&) { c.fail(); });
    answers->Push(ModalAnswers::EndWith(3)); // Continue

    EXPECT_NO_THROW(EXPECT_TRUE(navigation->RunCommand(c.command)));

    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(Views(), 1u); // the welcome screen's
    ASSERT_EQ(answers->Titles().size(), before + 2);
    EXPECT_EQ(answers->Titles().back(), QStringLiteral("Unexpected Error"));
    const std::string log = ErrorLog();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x\t", static_cast<unsigned>(c.code));
    EXPECT_NE(log.find(code), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("[") + c.context + "]"), std::string::npos) << log;
}

constexpr HRESULT kFailure = MakeHResult(0x8FEA0010u);

INSTANTIATE_TEST_SUITE_P(
    Commands, NavigationEscape,
    ::testing::Values(
        EscapeCase{"PatientList", ID_PATIENT_LIST, [] { platform::com::ThrowComError(kFailure, "failed"); }, kFailure,
                   "_com_error in CNavigation::OnPatientList"},
        EscapeCase{"PatientListStandard", ID_PATIENT_LIST, [] { throw std::runtime_error("no patients"); },
                   E_UNEXPECTED, "no patients in CNavigation::OnPatientList"},
        EscapeCase{"SystemOptions", ID_SYSTEM_OPTIONS, [] { throw ExImport(kFailure); }, kFailure,
                   "ExImport in CNavigation::OnSystemOptions"},
        // The print job stops on a standard exception itself; another one leaves it.
        EscapeCase{"PrintBlankLogbook", ID_PRINT_BLANK_LOGBOOK, [] { throw ExImport(kFailure); }, kFailure,
                   "ExImport in CNavigation::OnPrintBlankLogbook"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
    const char* name;
    int answer;            // to the backup question
    std::size_t dialogs;   // dialogs run in all
};

class NavigationClose : public Navigation, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(NavigationClose, AsksForABackupSavesTheStateAndShutsNavigationDown)
{
    StoredPatientId("Solo");
    ASSERT_TRUE(navigation->Startup(0));
    answers->Push(ModalAnswers::EndWith(GetParam().answer));
    answers->Push(ModalAnswers::EndWith(IDCANCEL)); // the backup stand-in, on Yes only
    frame->close();
    EXPECT_EQ(answers->Titles().size(), GetParam().dialogs);
    EXPECT_EQ(navigation->GetDocument(), nullptr);
    EXPECT_EQ(Views(), 0u);
    CScreens all;
    navigation->GetScreens(all, VELORVIADATALib::RPTGRP_UNKNOWN);
    EXPECT_EQ(all.GetCount(), 0u);
    DWORD value = 7;
    EXPECT_EQ(platform::registry::RegGetDword(HKEY_CURRENT_USER, COrvRegistry::s_names[REG_APP_KEY], "ToolBarOn", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
}

INSTANTIATE_TEST_SUITE_P(Question, NavigationClose,
                         ::testing::Values(CloseCase{"YesRunsTheBackup", kYes, 2}, CloseCase{"NoDoesNot", kNo, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
