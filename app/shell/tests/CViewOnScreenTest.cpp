/*
 * Runs report views against a scripted test control and checks loading, commands, keys, hints,
 * title drawing and unloading. A test puts the control's answers and failures into script, usually
 * before MakeView creates the view and its control, and then acts on the view or raises a notice
 * from the control. What the control was asked is read back from CallLog, and what the view
 * reported as errors from LogContexts. Loading a view already makes calls, so tests that look at a
 * later step clear Calls().log first. Calls().live has to be back at zero once a view is unloaded
 * or its load has failed.
 */
#include "ReportViewFixture.h"

#include "VelUtilities/COrvScheme.h"
#include "app/shell/navigation/ExNavigation.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>

#include <gtest/gtest.h>

using namespace shell_testing;
using namespace VELGRIDREPORTSLib;
using platform::gdi::GetSystemMetrics;
using Strings = std::vector<std::string>;

namespace {

class ReportViews : public ReportViewFixture {
protected:
    // Dereferences Calls().last unchecked, so a view with a control must have been made first.
    // Another MakeView can change which control this returns.
    TestReport& Control() { return *Calls().last; }
};

TEST_F(ReportViews, AControlThatCannotBeCreatedIsLoggedAtEachLevelAndRaised)
{
    // The class id text belongs to no control that can be created, so both loads fail at creation,
    // before there is a control to set up.
    S_SCREEN_INF unknownInf = TestScreenInf(VELORVIADATALib::RPTGRP_STANDARD, kUnknownClsidText);
    CScreen unknown(&context, &unknownInf);
    auto printed = std::make_unique<CViewPrinted>();
    printed->SetContext(&context);
    printed->SetScreen(&unknown);
    EXPECT_EQ(RaisedComError([&] { printed->LoadScreen(); }), E_NAV_CREATE_CONTROL_FAILED);
    EXPECT_EQ(LogContexts(), Strings{"_com_error in CViewPrinted::LoadScreen"});

    auto onScreen = std::make_unique<CViewOnScreen>();
    onScreen->SetContext(&context);
    onScreen->SetScreen(&unknown);
    EXPECT_EQ(RaisedComError([&] { onScreen->LoadScreen(); }), E_NAV_CREATE_CONTROL_FAILED);
    // LogContexts keeps growing within a test: the first entry is from the printed view above. The
    // on-screen load adds two, one from the CViewPrinted level it passes through and one from its
    // own, and the same error code still reaches the caller.
    EXPECT_EQ(LogContexts(), (Strings{"_com_error in CViewPrinted::LoadScreen", "_com_error in CViewPrinted::LoadScreen",
                                      "_com_error in CViewOnScreen::LoadScreen"}));
    // Nothing was loaded, so nothing is left to unload.
    printed.reset();
    onScreen.reset();
    EXPECT_EQ(LogContexts().size(), 3u);
    EXPECT_EQ(Calls().live, 0);
}

TEST_F(ReportViews, SettingsThatCannotBeReadReachTheCallerOfTheInitialUpdate)
{
    S_SCREEN_INF missingInf = TestScreenInf(VELORVIADATALib::RPTGRP_CUSTOM);
    missingInf.nSequence = 999; // no stored report has it
    CScreen missing(&context, &missingInf);
    auto made = std::make_unique<CViewOnScreen>();
    made->SetContext(&context);
    made->SetScreen(&missing);
    // The frame takes over the view here, so only the raw pointer is left to the test.
    auto* view = frame.CreateView(std::move(made), document.get());
    EXPECT_TRUE(Raised([&] { view->OnInitialUpdate(); }).has_value());
    // One entry only: an unreadable setting is logged at the on-screen level as ExNavigation, not
    // at both levels like the _com_error of a failed creation.
    EXPECT_EQ(LogContexts(), Strings{"ExNavigation in CViewOnScreen::LoadScreen"});
}

TEST_F(ReportViews, LoadingGivesTheControlItsPatientNameAndAmbients)
{
    // The handle goes into the context before the view is made, and the control later gets this
    // same palette as an ambient property.
    context.hPalette = platform::gdi::CreatePalette(platform::gdi::LOGPALETTE{0x300, {platform::gdi::PALETTEENTRY{1, 2, 3, 0}}});
    CViewOnScreen* view = MakeView(standard);
    ASSERT_NE(Calls().last, nullptr);
    // The order counts: MetaPatient is set before Name. A test further down makes Name fail to
    // stop a load halfway.
    EXPECT_EQ(CallLog(), "MetaPatient none|Name Diary");
    platform::com::Variant value;
    ASSERT_TRUE(Control().GetAmbientProperty(platform::ui::DISPID_AMBIENT_LOCALEID, value));
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 1033);
    ASSERT_TRUE(Control().GetAmbientProperty(platform::ui::DISPID_AMBIENT_PALETTE, value));
    EXPECT_EQ(value.vt, VT_I4);
    // The handle travels as a number in a signed VT_I4, so it is cast back to unsigned before the
    // comparison.
    EXPECT_EQ(static_cast<std::uint32_t>(value.lVal), platform::ui::HandleNumber(context.hPalette));
    // Exactly one sink: the view has connected itself to the control's events once.
    EXPECT_EQ(Control().ReportEventSinks(), 1u);
    EXPECT_EQ(view->GetReport().Get(), static_cast<IOrvReport*>(&Control()));
    // The control sits inside the sunken frame below the title bar.
    const int title = GetSystemMetrics(platform::gdi::SM_CYCAPTION) +
                      2 * (GetSystemMetrics(platform::gdi::SM_CYFRAME) - GetSystemMetrics(platform::gdi::SM_CYEDGE));
    const int edgeX = GetSystemMetrics(platform::gdi::SM_CXEDGE);
    const int edgeY = GetSystemMetrics(platform::gdi::SM_CYEDGE);
    ASSERT_NE(Control().Widget(), nullptr);
    // The view measures 300 by 200. With edges of 2 and a title of 23 the control's window would
    // be at (2, 25) and 296 by 173 in size: 200 - 23 - 2 * 2 = 173.
    EXPECT_EQ(Control().Widget()->parentWidget()->geometry(),
              QRect(edgeX, title + edgeY, 300 - 2 * edgeX, 200 - title - 2 * edgeY));
    EXPECT_TRUE(LogContexts().empty());
    // The test made the palette, so it deletes it, and clears the context's handle so that nothing
    // afterwards uses a deleted one.
    platform::gdi::DeleteObject(context.hPalette);
    context.hPalette = nullptr;
}

// One scripted set of answers and what each command's state must be under it. The printed flag
// drives only the print command; the two sets drive the record commands.
struct CommandCase {
    const char* name;
    bool printed;
    std::set<int> supported, enabled;
    std::vector<std::pair<UINT, bool>> states;
};

// gtest finds this by argument lookup and shows the row's name in messages in place of a dump of
// its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class ReportViewCommands : public ReportViews, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ReportViewCommands, AreEnabledAsTheControlAnswers)
{
    const CommandCase& c = GetParam();
    script->printed = c.printed;
    script->supported = c.supported;
    script->enabled = c.enabled;
    CViewOnScreen* view = MakeView(standard);
    for (const auto& [id, enabled] : c.states) EXPECT_EQ(Enabled(*view, id), enabled) << id;
}

// A record command is enabled only when the control both supports and enables it: the last two
// rows each leave out one of the conditions. Printing depends on the printed answer alone. The row
// names become part of the test names, so they have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportViewCommands,
    ::testing::Values(
        CommandCase{"Printed", true, {RC_ADD, RC_EDIT, RC_DELETE}, {RC_ADD, RC_EDIT, RC_DELETE},
                    {{ID_PRINT_REPORT, true}, {ID_ADD_RECORD, true}, {ID_EDIT_RECORD, true}, {ID_DELETE_RECORD, true}}},
        CommandCase{"NotPrinted", false, {RC_ADD}, {RC_ADD}, {{ID_PRINT_REPORT, false}, {ID_ADD_RECORD, true}}},
        CommandCase{"SupportedNotEnabled", true, {RC_ADD, RC_DELETE}, {RC_ADD},
                    {{ID_ADD_RECORD, true}, {ID_DELETE_RECORD, false}}},
        CommandCase{"EnabledNotSupported", true, {}, {RC_EDIT}, {{ID_EDIT_RECORD, false}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ReportViews, RecordCommandsAndHelpGoToTheControlAndTheirFailuresAreLogged)
{
    CViewOnScreen* view = MakeView(standard);
    // Drops the MetaPatient and Name calls made while loading, so that the log holds only the four
    // commands.
    Calls().log.clear();
    EXPECT_TRUE(view->RunCommand(ID_ADD_RECORD));
    EXPECT_TRUE(view->RunCommand(ID_EDIT_RECORD));
    EXPECT_TRUE(view->RunCommand(ID_DELETE_RECORD));
    EXPECT_TRUE(view->OnHelpInfo());
    // The numbers are the control's command codes: add 0, edit 1, delete 2 and help 3.
    EXPECT_EQ(CallLog(), "SendCommand 0|SendCommand 1|SendCommand 2|SendCommand 3");

    // Failures are keyed by method name. Failing SendCommand hits the three record handlers and
    // help; failing CommandSupported hits the update handlers, which ask it for each command's
    // state.
    script->failures["SendCommand"] = E_FAIL;
    script->failures["CommandSupported"] = E_FAIL;
    view->RunCommand(ID_ADD_RECORD);
    view->RunCommand(ID_EDIT_RECORD);
    view->RunCommand(ID_DELETE_RECORD);
    EXPECT_FALSE(view->OnHelpInfo());
    // A failing update handler leaves the command as it was.
    EXPECT_EQ(Enabled(*view, ID_ADD_RECORD), std::nullopt);
    EXPECT_EQ(Enabled(*view, ID_EDIT_RECORD), std::nullopt);
    EXPECT_EQ(Enabled(*view, ID_DELETE_RECORD), std::nullopt);
    // Seven calls give seven entries in call order, so each handler deals with its own failure,
    // logs it once under its own name and lets no exception out.
    EXPECT_EQ(LogContexts(), (Strings{"_com_error in CViewOnScreen::OnAddRecord", "_com_error in CViewOnScreen::OnEditRecord",
                                      "_com_error in CViewOnScreen::OnDeleteRecord",
                                      "_com_error in CViewOnScreen::OnHelpInfo",
                                      "_com_error in CViewOnScreen::OnUpdateAddRecord",
                                      "_com_error in CViewOnScreen::OnUpdateEditRecord",
                                      "_com_error in CViewOnScreen::OnUpdateDeleteRecord"}));
}

TEST_F(ReportViews, AHiddenViewGetsItsHintsMergedWhenActivated)
{
    S_SCREEN_INF otherInf = TestScreenInf(VELORVIADATALib::RPTGRP_CUSTOM);
    CScreen other(&context, &otherInf);
    CViewOnScreen* hidden = MakeView(standard);
    TestReport& hiddenControl = Control();
    CViewOnScreen* shown = MakeView(other);
    // Only one view is active at a time, so the first one is now the hidden view that has to save
    // up its hints.
    frame.ActivateView(shown);
    Calls().log.clear();

    // The first member is displayUnitsChanged, the second metaPatientChanges. Each hint sets just
    // one of them, so the merged result shows whether both survive.
    _S_REPORT_HINT units{1, 0};
    _S_REPORT_HINT records{0, 0x12};
    // The qualified name calls the CDocument function itself, past any override in the test
    // document. The hint travels as a pointer inside the LPARAM, so it has to outlive the call.
    document->CDocument::UpdateAllViews(nullptr, reinterpret_cast<platform::ui::LPARAM>(&units));
    document->CDocument::UpdateAllViews(nullptr, reinterpret_cast<platform::ui::LPARAM>(&records));
    // The active view passes each hint on at once; the hidden one keeps them.
    EXPECT_EQ(CallLog(), "Update 1/0|Update 0/18");
    EXPECT_EQ(hidden->GetPendingHint().displayUnitsChanged, 1);
    // The second hint did not wipe out the units flag of the first: the pending hint now holds 1
    // and 0x12 together.
    EXPECT_EQ(hidden->GetPendingHint().metaPatientChanges, 0x12u);

    Calls().log.clear();
    frame.ActivateView(hidden);
    // Two hints become one call. The log writes the changes in decimal, so 0x12 appears as 18.
    EXPECT_EQ(CallLog(), "Update 1/18");
    // A successful update empties the pending hint; otherwise the next activation would repeat the
    // same changes.
    EXPECT_EQ(hidden->GetPendingHint().metaPatientChanges, 0u);
    // Activated again with nothing pending, it still asks for an update.
    frame.ActivateView(shown);
    Calls().log.clear();
    frame.ActivateView(hidden);
    EXPECT_EQ(CallLog(), "Update 0/0");
    EXPECT_EQ(Calls().last, &Control());
    (void)hiddenControl;
}

TEST_F(ReportViews, AFailedUpdateKeepsTheHintPending)
{
    CViewOnScreen* view = MakeView(standard);
    frame.ActivateView(view);
    // Set only after the view has been activated, because activation itself calls Update and would
    // already fail.
    script->failures["Update"] = E_FAIL;
    _S_REPORT_HINT units{1, 4};
    document->CDocument::UpdateAllViews(nullptr, reinterpret_cast<platform::ui::LPARAM>(&units));
    // The active view would normally pass the hint on and forget it. As the control refused it,
    // the change has to stay recorded, or it would be lost to later updates.
    EXPECT_EQ(view->GetPendingHint().metaPatientChanges, 4u);
    EXPECT_EQ(LogContexts(), Strings{"_com_error in CViewOnScreen::OnUpdate"});
}

// Records the keys that reach a widget.
class KeyRecorder : public QObject {
public:
    // Returning false lets the event go on to the widget, so recording does not change what is
    // being observed.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    std::vector<int> keys;
};

// Consumed means that the key was taken before the widget's own event filters saw it.
struct KeyCase {
    const char* name;
    int key;
    std::set<int> supported;
    const char* sent; // the control's log
    bool consumed;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ReportViewKeys : public ReportViews, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ReportViewKeys, ScrollKeysGoToTheControlOnlyWhenItSupportsThem)
{
    const KeyCase& c = GetParam();
    script->supported = c.supported;
    script->enabled = {}; // whether the command is enabled is not asked
    CViewOnScreen* view = MakeView(standard);
    QWidget* target = Control().Widget();
    KeyRecorder recorder;
    // Qt runs an object's most recently installed filter first, so the recorder stands ahead of
    // filters the widget already has. A key missing from its list was therefore taken before it
    // got to the widget.
    target->installEventFilter(&recorder);
    Calls().log.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    // sendEvent delivers at once, so the log and the recorded keys are complete when it returns,
    // and the event can live on the stack.
    QApplication::sendEvent(target, &press);
    EXPECT_EQ(CallLog(), c.sent);
    EXPECT_EQ(recorder.keys.empty(), c.consumed);
    (void)view;
}

// The scroll commands are 4 and 5 for a page up and down, 6 and 7 for a line up and down. The
// second row supports only the opposite direction, so a swapped mapping would show. Left is passed
// on although every command from 0 to 7 is supported. F1 sends help with nothing supported, so
// that key is not subject to the check.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportViewKeys,
    ::testing::Values(KeyCase{"PageDownSupported", Qt::Key_PageDown, {RC_SCROLL_PAGE_DOWN}, "SendCommand 5", true},
                      KeyCase{"PageDownNotSupported", Qt::Key_PageDown, {RC_SCROLL_PAGE_UP}, "", false},
                      KeyCase{"PageUp", Qt::Key_PageUp, {RC_SCROLL_PAGE_UP}, "SendCommand 4", true},
                      KeyCase{"Up", Qt::Key_Up, {RC_SCROLL_LINE_UP}, "SendCommand 6", true},
                      KeyCase{"Down", Qt::Key_Down, {RC_SCROLL_LINE_DOWN}, "SendCommand 7", true},
                      KeyCase{"OtherKey", Qt::Key_Left, {0, 1, 2, 3, 4, 5, 6, 7}, "", false},
                      KeyCase{"Help", Qt::Key_F1, {}, "SendCommand 3", true}),
    [](const auto& info) { return info.param.name; });

// The keys the Records menu names beside its items: Ins adds a record and
// Del deletes the selected ones when the report takes that command now, as
// the menu items do; otherwise the key goes on to the control.
struct RecordKeyCase {
    const char* name;
    int key;
    std::set<int> supported, enabled;
    const char* sent; // the control's log
    bool consumed;
    // Defaulted so that only the rows about modifiers have to name one.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void PrintTo(const RecordKeyCase& c, std::ostream* os) { *os << c.name; }

class ReportViewRecordKeys : public ReportViews, public ::testing::WithParamInterface<RecordKeyCase> {};

TEST_P(ReportViewRecordKeys, InsAndDelRunTheRecordsMenuCommands)
{
    const RecordKeyCase& c = GetParam();
    script->supported = c.supported;
    script->enabled = c.enabled;
    CViewOnScreen* view = MakeView(standard);
    QWidget* target = Control().Widget();
    KeyRecorder recorder;
    target->installEventFilter(&recorder);
    Calls().log.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QApplication::sendEvent(target, &press);
    EXPECT_EQ(CallLog(), c.sent);
    EXPECT_EQ(recorder.keys.empty(), c.consumed);
    (void)view;
}

// Unlike the scroll keys, these need the command to be both supported and enabled. The keypad
// modifier makes no difference, as it only tells where the key sits, but Shift leaves the key to
// the control.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportViewRecordKeys,
    ::testing::Values(RecordKeyCase{"InsertAdds", Qt::Key_Insert, {RC_ADD}, {RC_ADD}, "SendCommand 0", true},
                      RecordKeyCase{"DeleteDeletes", Qt::Key_Delete, {RC_DELETE}, {RC_DELETE}, "SendCommand 2", true},
                      RecordKeyCase{"DeleteWithNothingSelected", Qt::Key_Delete, {RC_DELETE}, {}, "", false},
                      RecordKeyCase{"KeypadInsertAdds", Qt::Key_Insert, {RC_ADD}, {RC_ADD}, "SendCommand 0", true,
                                    Qt::KeypadModifier},
                      RecordKeyCase{"ShiftDeleteGoesOn", Qt::Key_Delete, {RC_DELETE}, {RC_DELETE}, "", false,
                                    Qt::ShiftModifier},
                      RecordKeyCase{"InsertNotSupported", Qt::Key_Insert, {}, {RC_ADD}, "", false}),
    [](const auto& info) { return info.param.name; });

// Records the areas painted in a widget.
class PaintRecorder : public QObject {
public:
    // Keeps the rectangle Qt asks to have repainted and lets the painting go on, so a test can
    // tell a repaint of the title from one of the whole view.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    std::vector<QRect> areas;
};

TEST_F(ReportViews, ControlNoticesUpdateTheDocumentOrRepaintTheTitle)
{
    // Qt sends no paint events to a hidden window, so the frame has to be visible.
    frame.show();
    CViewOnScreen* view = MakeView(standard);
    frame.ActivateView(view);
    // Lets the first full paint happen before the recorder is installed, so that it is not counted
    // below.
    QApplication::processEvents();
    PaintRecorder painted;
    view->installEventFilter(&painted);
    const platform::gdi::RECT& t = view->GetTitleRect();
    // RECT holds edges and QRect a size, so width and height are the differences; right and bottom
    // lie just outside the area.
    const QRect title(t.left, t.top, t.right - t.left, t.bottom - t.top);

    for (DISPID id : {OrvReportDisp::Title, OrvReportDisp::TitleAdornments}) {
        painted.areas.clear();
        Control().Changed(id);
        QApplication::processEvents();
        // One area equal to the title: the control below must not be repainted for a title change,
        // and the two must not be painted separately.
        EXPECT_EQ(painted.areas, std::vector<QRect>{title}) << id;
    }
    // Title notices concern this view alone and must not send an update through the document.
    EXPECT_TRUE(document->updates.empty());
    painted.areas.clear();
    Control().Changed(OrvReportDisp::MetaPatient);
    QApplication::processEvents();
    EXPECT_EQ(document->updates, Strings{"none, FALSE"});
    Control().Changed(OrvReportDisp::Name);
    // A change of Name is ignored: the count stays at the one update that MetaPatient caused.
    EXPECT_EQ(document->updates.size(), 1u);
}

// The title bar as the view draws it onto a white image.
QImage DrawnTitle(CViewOnScreen& view)
{
    QImage image(300, 200, QImage::Format_RGB32);
    // White marks what the view left untouched; the test of a failed drawing relies on that.
    image.fill(Qt::white);
    platform::gdi::CDC dc;
    EXPECT_TRUE(dc.CreateForImage(image));
    view.OnDraw(&dc);
    // Ends the drawing on the image before it is returned and read.
    dc.DeleteDC();
    return image;
}

QRgb Rgb(COrvScheme::E_COLOR color)
{
    // A COLORREF keeps red in the lowest byte and blue in the third, the reverse of QRgb. For
    // example, 0x00112233 gives red 0x33, green 0x22 and blue 0x11.
    const COLORREF c = COrvScheme::GetRGBColor(color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The rightmost column of the title bar holding text colour, -1 when none does.
int LastTextColumn(const QImage& image, int height)
{
    // Only pixels of exactly the text colour count, so the blended edge pixels of smoothed letters
    // are passed over. Comparing two drawings of the same title still shows which text runs
    // further right.
    int last = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == Rgb(COrvScheme::CLR_TITLE_TEXT)) last = std::max(last, x);
    return last;
}

TEST_F(ReportViews, TheTitleBarShowsIconTitleAndAColonOnlyBeforeAdornments)
{
    CViewOnScreen* view = MakeView(standard);
    const int height = view->GetTitleRect().bottom;
    const int edgeX = GetSystemMetrics(platform::gdi::SM_CXEDGE);
    // Here the vertical margin is the frame without its edge, the amount that the title height
    // includes twice.
    const int edgeY = GetSystemMetrics(platform::gdi::SM_CYFRAME) - GetSystemMetrics(platform::gdi::SM_CYEDGE);
    const int icon = GetSystemMetrics(platform::gdi::SM_CYSMICON);
    // Centres the icon in the bar between the margins. With a height of 23, margins of 2 and an
    // icon of 16, for example, it is (23 - 4 - 16) / 2 = 1, rounded down.
    const int offset = (height - 2 * edgeY - icon) / 2;

    const QImage plain = DrawnTitle(*view);
    EXPECT_EQ(plain.pixel(0, 0), Rgb(COrvScheme::CLR_FRAME_BACK));
    EXPECT_EQ(plain.pixel(299, height - 1), Rgb(COrvScheme::CLR_FRAME_BACK));
    EXPECT_EQ(plain.pixel(edgeX, edgeY), Rgb(COrvScheme::CLR_TITLE_BACK));
    EXPECT_EQ(plain.pixel(299 - edgeX, height - 1 - edgeY), Rgb(COrvScheme::CLR_TITLE_BACK));
    // The red icon starts at the offset inside the inner bar.
    EXPECT_EQ(plain.pixel(edgeX + offset, edgeY + offset), qRgb(200, 0, 0));
    EXPECT_EQ(plain.pixel(edgeX + offset + icon - 1, edgeY + offset + icon - 1), qRgb(200, 0, 0));
    // The pixel just left of the icon is not red, so the icon starts exactly at the offset and is
    // not merely covering it.
    EXPECT_NE(plain.pixel(edgeX + offset - 1, edgeY + offset), qRgb(200, 0, 0));
    const int titleEnd = LastTextColumn(plain, height);
    // The icon with an offset on both sides ends here; text beyond it shows that the title is
    // drawn after the icon and not over it.
    EXPECT_GT(titleEnd, edgeX + icon + 2 * offset);

    // Blank adornments draw nothing themselves: what grows is the ": ".
    script->adornments = " ";
    const QImage adorned = DrawnTitle(*view);
    EXPECT_GT(LastTextColumn(adorned, height), titleEnd);
    script->adornments = "";
    // The whole image must match again, so neither the colon nor a trace of it remains once the
    // adornments are empty.
    EXPECT_EQ(DrawnTitle(*view), plain);

    script->failures["TitleAdornments"] = E_FAIL;
    const QImage failed = DrawnTitle(*view);
    // The corner is still white, so the adornments are asked for before anything is painted and a
    // failure leaves no half-drawn bar. The error is logged and does not leave OnDraw.
    EXPECT_EQ(failed.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(LogContexts(), Strings{"_com_error in CViewOnScreen::DrawTitleBar"});
}

TEST_F(ReportViews, TitleFontsGoWithTheLastViewAndComeBackWithTheNextDrawing)
{
    CViewOnScreen* first = MakeView(standard);
    // The fonts are shared by the views and made on the first drawing; making a view alone does
    // not create them.
    EXPECT_EQ(CViewOnScreen::TitleFont(), nullptr);
    DrawnTitle(*first);
    const platform::gdi::HFONT title = CViewOnScreen::TitleFont();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(CViewOnScreen::AdornmentFont(), nullptr);
    platform::gdi::LOGFONT font{};
    ASSERT_TRUE(platform::gdi::GetObject(title, font));
    EXPECT_EQ(font.lfWeight, 600);

    S_SCREEN_INF otherInf = TestScreenInf(VELORVIADATALib::RPTGRP_CUSTOM);
    CScreen other(&context, &otherInf);
    CViewOnScreen* second = MakeView(other);
    frame.DestroyView(first);
    // The second view has not drawn anything, yet it keeps the shared fonts alive, and the handle
    // stays the same.
    EXPECT_EQ(CViewOnScreen::TitleFont(), title);
    frame.DestroyView(second);
    EXPECT_EQ(CViewOnScreen::TitleFont(), nullptr);
    EXPECT_EQ(CViewOnScreen::AdornmentFont(), nullptr);
    // The old handle no longer describes a font, so the object was really deleted and not just
    // forgotten.
    EXPECT_FALSE(platform::gdi::GetObject(title, font));

    CViewOnScreen* third = MakeView(standard);
    DrawnTitle(*third);
    EXPECT_NE(CViewOnScreen::TitleFont(), nullptr);
}

struct UnloadCase {
    const char* name;
    VELORVIADATALib::_E_REPORT_GROUP group;
    bool saved;
};

void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class ReportViewUnload : public ReportViews, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(ReportViewUnload, SavesTheSettingsOfStandardScreensOnly)
{
    const UnloadCase& c = GetParam();
    // The text must differ from what the control writes at unload, because the test recognizes
    // saving by a change in the stored text.
    const std::string stored = "4;37257;37271.5;0;7;0;1;0;4;7;0;2;1;4;7;0;4;0;4;7;0;0;0;0;0;0;0;0;0;0;0";
    S_SCREEN_INF inf = TestScreenInf(c.group);
    // The sequence number returned by the store ties the screen to the record written here.
    inf.nSequence = StoreReport(c.group, kTestReportClsidText, "Mine", stored);
    CScreen screen(&context, &inf);
    CViewOnScreen* view = MakeView(screen);
    const std::string before = Stored();
    view->UnloadScreen();
    // Equal texts mean that nothing new was saved. The stored text is streamed so that a failure
    // shows it.
    EXPECT_EQ(Stored() != before, c.saved) << Stored();
    EXPECT_EQ(Calls().live, 0);
    EXPECT_TRUE(LogContexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ReportViewUnload,
                         ::testing::Values(UnloadCase{"Standard", VELORVIADATALib::RPTGRP_STANDARD, true},
                                           UnloadCase{"Custom", VELORVIADATALib::RPTGRP_CUSTOM, false},
                                           UnloadCase{"Personal", VELORVIADATALib::RPTGRP_PERSONAL, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReportViews, AStandardScreenWhoseLoadFailedKeepsItsStoredSettings)
{
    const std::string stored = "4;37257;37271.5;0;7;0;1;0;4;7;0;2;1;4;7;0;4;0;4;7;0;0;0;0;0;0;0;0;0;0;0";
    S_SCREEN_INF inf = TestScreenInf(VELORVIADATALib::RPTGRP_STANDARD);
    inf.nSequence = StoreReport(VELORVIADATALib::RPTGRP_STANDARD, kTestReportClsidText, "Mine", stored);
    CScreen screen(&context, &inf);
    // The load stops before the stored settings reach the control, which
    // still holds its defaults.
    script->failures["Name"] = E_FAIL;
    const std::string before = Stored();
    auto made = std::make_unique<CViewOnScreen>();
    made->SetContext(&context);
    made->SetScreen(&screen);
    auto* view = static_cast<CViewOnScreen*>(frame.CreateView(std::move(made), document.get()));
    // The failing Name call reaches the caller as ExNavigation, and the view stays behind with a
    // control that is only partly set up.
    EXPECT_THROW(view->OnInitialUpdate(), ExNavigation);
    // Unloading a standard screen normally saves. Here that would replace the user's settings with
    // the control's defaults, so a failed load has to suppress it, while the control must still be
    // released.
    view->UnloadScreen();
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Calls().live, 0);
}

TEST_F(ReportViews, UnloadAfterAFailedUnadviseStillReleasesAndDestroysTheControl)
{
    CViewOnScreen* view = MakeView(standard);
    QWidget* controlWindow = Control().Widget()->parentWidget();
    // QPointer becomes null when the widget is destroyed, so the check below never touches a
    // dangling pointer.
    QPointer<QWidget> watched(controlWindow);
    // Set after MakeView, because connecting to the events during the load has to succeed; only
    // the disconnecting at unload is meant to fail.
    script->failures["FindConnectionPoint"] = E_UNEXPECTED;
    view->UnloadScreen();
    EXPECT_EQ(LogContexts(), Strings{"_com_error in CViewOnScreen::UnloadScreen"});
    EXPECT_EQ(Calls().live, 0);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(view->GetReport().Get(), nullptr);
    // Without a report the print command is switched off, not left as it was.
    EXPECT_EQ(Enabled(*view, ID_PRINT_REPORT), false);
}

// A main window that records the commands posted to it.
class CommandRecorder : public QWidget {
public:
    bool event(QEvent* event) override
    {
        // Only events that carry a command id are recorded and stop here; the rest need the normal
        // QWidget handling.
        if (const auto id = platform::ui::CommandOf(*event)) {
            commands.push_back(*id);
            return true;
        }
        return QWidget::event(event);
    }
    std::vector<UINT> commands;
};

TEST_F(ReportViews, UserCommandsOfTheControlArePostedToTheMainWindow)
{
    platform::ui::CWinApp app;
    CommandRecorder main;
    // The main window has to be known before the control raises anything, since the commands are
    // addressed to it.
    app.SetMainWnd(&main);
    MakeView(standard);
    Control().RaiseUserCommand(UC_DOWNLOAD_METER_DATA);
    Control().RaiseUserCommand(UC_DIARY_DATA);
    Control().RaiseUserCommand(UC_STANDARD_REPORTS);
    Control().RaiseUserCommand(static_cast<_E_USER_COMMAND>(7));
    EXPECT_TRUE(main.commands.empty()); // posted, not sent
    QApplication::processEvents();
    // Four commands are raised but only two arrive: the standard reports command and the unknown
    // value 7 post nothing. The other two keep the order in which they were raised.
    EXPECT_EQ(main.commands, (std::vector<UINT>{ID_DOWNLOAD_METER, ID_SCREEN_DIARY}));
}

} // namespace
