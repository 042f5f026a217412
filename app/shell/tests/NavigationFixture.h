#pragma once
// The main frame and the navigation offscreen on a registry and database of
// the test's own, with the report stand-ins registered and dialogs answered
// through the modal seam; the frame is loaded, navigation not started.
#include "ProgramContextFixture.h"

#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CViewOnScreen.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/bars/CommandBarResources.h"
#include "app/patient/CDlgPatientList.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ControlSite.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

namespace navigation_testing {

using platform::ui::ModalAnswers;
constexpr int IDOK = 1, IDCANCEL = 2, kNo = 5, kYes = 4;

// Counts the requests to end the event loop.
class QuitWatch : public QObject {
public:
    QuitWatch() { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            ++count;
            return true;
        }
        return false;
    }
};

// Clicks the dialog's push button `id` (a control of the control library) as the mouse would.
inline void ClickPush(QDialog& dialog, int id)
{
    auto* button = dialog.findChild<platform::ui::ControlSite*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_NE(button->ControlWidget(), nullptr) << id;
    QTest::mouseClick(button->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

// Clicks the welcome screen's button for user command `command` (its
// buttons 205, 206 and 207 ask for commands 0, 1 and 2) in `view`.
inline void ClickWelcomeButton(QWidget* view, int command)
{
    auto* button = view->findChild<platform::ui::ControlSite*>(QString::number(205 + command));
    ASSERT_NE(button, nullptr) << command;
    ASSERT_NE(button->ControlWidget(), nullptr) << command;
    QTest::mouseClick(button->ControlWidget(), Qt::LeftButton, {}, {10, 10});
    QApplication::processEvents();
}

class Navigation : public shell_testing::ProgramContextFixture {
protected:
    void SetUp() override
    {
        ProgramContextFixture::SetUp();
        if (HasFatalFailure()) return;
        quit = std::make_unique<QuitWatch>();
        RegisterSystemStore();
        ASSERT_EQ(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
        ASSERT_EQ(systemData->Initialize(key), S_OK);
        // The report screens, the grid reports, the graph reports and their
        // statistics tables.
        for (auto [library, file] : {std::pair{&screens, "/VelOtherReports.so"}, {&gridReports, "/VelGridReports.so"},
                                     {&statistics, "/VelStatistics.so"}, {&graphReports, "/VelGraphReports.so"}}) {
            ASSERT_EQ(library->Load(BinDir() + file), ERROR_SUCCESS) << library->ErrorText();
            auto registerReports = library->Function<DllRegisterServerFn>("DllRegisterServer");
            ASSERT_NE(registerReports, nullptr);
            ASSERT_EQ(registerReports(), S_OK) << file;
        }
        // The machine's AutoImport key, which the installation makes and the system options read.
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE,
                                                   "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport",
                                                   "AutoImportDirectory", ""),
                  ERROR_SUCCESS);
        context.registry.Initialize();
        platform::gdi::DeviceCaps screen;
        screen.horzRes = 1024;
        screen.vertRes = 768;
        platform::gdi::SetScreenDeviceCaps(screen);

        frame = std::make_unique<CFrameOrvia>(&context);
        context.pMainFrame = frame.get();
        navigation = std::make_unique<CNavigation>(&context);
        context.pNavigation = navigation.get();
        app.SetMainWnd(frame.get());
        app.SetFallback(navigation.get());
        frame->LoadFrame();
    }
    void TearDown() override
    {
        if (navigation) navigation->Shutdown();
        app.SetFallback(nullptr);
        context.pNavigation = nullptr;
        navigation.reset();
        context.pMainFrame = nullptr;
        frame.reset();
        platform::gdi::SetScreenDeviceCaps(std::nullopt);
    }

    UINT ActiveScreen() const
    {
        const CScreen* screen = navigation->GetActiveScreen();
        return screen ? screen->nCmdId : 0;
    }
    std::string Caption() const { return frame->windowTitle().toStdString(); }
    // The on-screen views the frame holds.
    std::size_t Views() const
    {
        std::size_t views = 0;
        for (QWidget* child : frame->findChildren<QWidget*>())
            if (dynamic_cast<CViewOnScreen*>(child)) ++views;
        return views;
    }
    QAction* MenuItem(UINT id) const { return FindCommandItem(frame->menuBar()->actions(), id); }
    // The patient list answered by clicking row `row` (1 the first) and Open.
    static ModalAnswers::Answer OpenRow(int row)
    {
        return [row](QDialog& dialog) {
            auto* grid = dialog.findChild<CListBoxGrid*>(QStringLiteral("1433"));
            ASSERT_NE(grid, nullptr);
            platform::grid::grid_testing::ClickCell(*grid, row, 1);
            ClickPush(dialog, CDlgPatientList::IDC_OPEN);
        };
    }
    static ModalAnswers::Answer PrintTo(const std::string& pdf)
    {
        return [pdf](QDialog& dialog) {
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            dialog.accept();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf));
        };
    }

    platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> systemData;
    platform::sys::Library screens;
    platform::sys::Library gridReports;
    platform::sys::Library statistics;
    platform::sys::Library graphReports;
    platform::ui::CWinApp app;
    std::unique_ptr<CFrameOrvia> frame;
    std::unique_ptr<CNavigation> navigation;
    std::unique_ptr<QuitWatch> quit;
};

} // namespace navigation_testing
