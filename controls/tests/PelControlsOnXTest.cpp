// The controls on a real X server (run under Xvfb with the xcb platform):
// clicks are real pointer events sent through the X test extension
// (xdotool), so the server's pointer grabs and Qt's modal blocking act as
// they do for a user. The offscreen platform ignores grabs and cannot show
// these faults.
#include "PelControlsFixture.h"
#include "PelTestDialog.h"
#include "PelTestValues.h"

#include "PelControls/PelControlsIds.h"
#include "platform/ui/ControlSite.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelControlsOnX : public PelControlsFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        PelControlsFixture::SetUp();
        dialog.SetFont(10, false);
        dialog.resize(320, 240);
        target = new QPushButton("Target", &dialog);
        target->setGeometry(180, 180, 120, 40);
        QObject::connect(target, &QPushButton::clicked, [this] { ++targetClicks; });
    }
    void Show(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ui::ControlSite* Host(const char* progId, QRect where, int id = 1001)
    {
        auto* site = new ui::ControlSite(&dialog, id);
        site->setGeometry(where);
        EXPECT_EQ(site->Create(progId), S_OK);
        return site;
    }
    // A real click of the left button at `p` in `widget`.
    static void Click(QWidget* widget, QPoint p)
    {
        const QPoint at = widget->mapToGlobal(p);
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                                QString::number(at.y()), "click", "1"}),
                  0)
            << "xdotool is missing";
        QTest::qWait(150);
    }
    static void Type(const char* text)
    {
        QProcess::execute("xdotool", {"type", "--delay", "20", text});
        QTest::qWait(150);
    }

    PelTestDialog dialog;
    QPushButton* target = nullptr;
    int targetClicks = 0;
};

struct ControlCase {
    const char* name;
    const char* progId;
};

class ClickAfterControl : public PelControlsOnX, public ::testing::WithParamInterface<ControlCase> {};

// A click into a control ends with the button's release: the next click
// anywhere lands where it is aimed, the first time.
TEST_P(ClickAfterControl, TheNextClickLandsWhereItIsAimed)
{
    ui::ControlSite* site = Host(GetParam().progId, QRect(10, 10, 140, 24));
    Show(dialog);
    Click(site->ControlWidget(), QPoint(20, 12));
    Click(target, QPoint(60, 20));
    EXPECT_EQ(targetClicks, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryControl, ClickAfterControl,
    ::testing::Values(ControlCase{"MaskedEdit", "PelControls.PelMEdit.1"},
                      ControlCase{"DateEdit", "PelControls.PelDEdit.1"},
                      ControlCase{"PushButton", "PelControls.PelPushCtrl.1"},
                      ControlCase{"CheckBox", "PelControls.PelCheckCtrl.1"},
                      ControlCase{"RadioButton", "PelControls.PelRadioCtrl.1"},
                      ControlCase{"ScrollBar", "PelControls.PelScrollCtrl.1"},
                      ControlCase{"Tabs", "PelControls.PelTabsCtrl.1"},
                      ControlCase{"Text", "PelControls.PelTextCtrl.1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing after a click goes to the field clicked, not the one before it.
TEST_F(PelControlsOnX, TextTypedAfterEachClickLandsInTheFieldClicked)
{
    ui::ControlSite* first = Host("PelControls.PelMEdit.1", QRect(10, 10, 140, 24), 1001);
    ui::ControlSite* second = Host("PelControls.PelMEdit.1", QRect(10, 50, 140, 24), 1002);
    Show(dialog);
    Click(first->ControlWidget(), QPoint(20, 12));
    Type("P-0001");
    Click(second->ControlWidget(), QPoint(20, 12));
    Type("Anna");
    EXPECT_EQ(TextOf(first->Driver().Get("text")), "P-0001");
    EXPECT_EQ(TextOf(second->Driver().Get("text")), "Anna");
}

// A combo made on a page before the page was laid into a modal dialog (as
// the wizard's pages are): a click on an entry of its list chooses it.
TEST_F(PelControlsOnX, AClickOnAnEntryOfTheListChoosesIt)
{
    auto* page = new QWidget;
    auto* site = new ui::ControlSite(page, 1001);
    site->setFixedSize(140, 22);
    QDialog sheet(&dialog);
    // The combo asks its container for the ambient properties.
    page->setParent(&dialog);
    ASSERT_EQ(site->Create("PelControls.PelComboCtrl.1"), S_OK);
    com::DispatchDriver combo = site->Driver();
    for (const char* text : {"None", "Regular", "30/70", "NPH"})
        combo.Call("AddItem", {com::Variant(text), com::Variant(LONG(1))});
    combo.Call("SelectItem", {com::Variant(LONG(0))});
    std::vector<LONG> changes;
    site->Events().On(PelComboDisp::SelChange, [&](LONG index) { changes.push_back(index); });
    Show(dialog);
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(page);
    sheet.resize(200, 200);
    std::string chosen;
    bool dropped = false;
    QTimer::singleShot(0, &sheet, [&] {
        if (!QTest::qWaitForWindowExposed(&sheet)) return sheet.reject();
        QWidget* window = site->ControlWidget();
        Click(window, QPoint(window->width() - 8, window->height() / 2)); // the drop button
        QWidget* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "PelComboWndList" && w->isVisible()) list = w;
        dropped = list != nullptr;
        if (list) Click(list, QPoint(20, list->height() * 5 / 8)); // the third of four rows
        chosen = TextOf(combo.Call("GetSelectedText"));
        sheet.accept();
    });
    sheet.exec();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(chosen, "30/70");
    EXPECT_EQ(changes, std::vector<LONG>{2});
}

} // namespace
