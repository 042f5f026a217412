#include "reports/grid/src/CReportOnScreenLogbook.h"

#include "reports/grid/src/CReportCommonLogbook.h"

#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

CReportOnScreenLogbook::~CReportOnScreenLogbook() = default;

void CReportOnScreenLogbook::Initialize(HWND screen, CReportCommon* model)
{
    CReportOnScreen::Initialize(screen, model);
    model_ = dynamic_cast<CReportCommonLogbook*>(model);
    QWidget* window = platform::ui::WindowFromHandle(screen);
    if (!window) throw com::ComError(E_POINTER, "the logbook has no window");
    grid_ = new CLogbookReportGridWnd(window);
    grid_->SetDlgCtrlID(kGridId);
    grid_->setObjectName(QString::number(kGridId));
    grid_->SetModel(model_);
    grid_->Initialize();
    grid_->SetPalette(GetPalette());
    grid_->show();
    Update(nullptr);
}

void CReportOnScreenLogbook::Uninitialize()
{
    delete grid_.data();
    model_ = nullptr;
    CReportOnScreen::Uninitialize();
}

bool CReportOnScreenLogbook::CommandSupported(_E_REPORT_COMMAND command)
{
    return command == RC_SCROLL_PAGE_UP || command == RC_SCROLL_PAGE_DOWN || command == RC_SCROLL_LINE_UP ||
           command == RC_SCROLL_LINE_DOWN;
}

void CReportOnScreenLogbook::GetSettingsPages(tagCAUUID* pages)
{
    auto* list = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!list) throw com::ComError(E_OUTOFMEMORY, "the settings pages");
    list[0] = kDateRangeOnlyPage;
    pages->cElems = 1;
    pages->pElems = list;
}

void CReportOnScreenLogbook::LayoutReport(const platform::gdi::CSize& size)
{
    if (grid_) grid_->setGeometry(0, 0, size.cx, size.cy);
}

long CReportOnScreenLogbook::SendCommand(_E_REPORT_COMMAND command)
{
    if (grid_) grid_->Scroll(command);
    return 0;
}

void CReportOnScreenLogbook::Update(const _S_REPORT_HINT*)
{
    if (grid_ && model_ && model_->HasPatient()) grid_->SetData(model_);
}

void CReportOnScreenLogbook::SetPalette(HPALETTE palette)
{
    CReportOnScreen::SetPalette(palette);
    if (grid_) grid_->SetPalette(palette);
}
