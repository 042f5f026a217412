#pragma once
// A machine for the report views: the stored screen settings' installation
// (database, system data store, screen-name satellite), the test report
// control served by class identifier, VelUtilities' message and scheme
// satellite, a frame showing the views and a patient document that records
// the updates it is asked for. Views are made for test screens of the test
// control: a standard one (group 1, icon 333, red) and a custom one.
#include "PdfPrintAnswer.h"
#include "ScreenDatabaseFixture.h"
#include "TestReportControl.h"
#include "WidgetApplicationFirst.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CViewOnScreen.h"
#include "VelUtilities/Locale.h"
#include "platform/com/ComError.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/ModalAnswers.h"

#include <QApplication>

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace shell_testing {

// A document that records the stores and updates of all views it is asked
// for, each as stored.
class RecordingDocument : public CDocPatient {
public:
    using CDocPatient::CDocPatient;
    bool StoreChanges(platform::ui::CView* sender, BOOL displayUnitsChanged, not_stored::What) override
    {
        updates.push_back(sender == nullptr && displayUnitsChanged == FALSE ? "none, FALSE" : "other");
        return true;
    }
    std::vector<std::string> updates;
};

inline S_SCREEN_INF TestScreenInf(VELORVIADATALib::_E_REPORT_GROUP group, const char* clsid = kTestReportClsidText)
{
    S_SCREEN_INF info{};
    std::strncpy(info.szClsid, clsid, sizeof(info.szClsid) - 1);
    info.nCmdId = 32900;
    info.nNameId = 1002;
    info.nBitmap0 = 333;
    info.eGroup = group;
    info.nSequence = -1;
    info.bSavable = true;
    return info;
}

class ReportViewFixture : private WidgetApplicationFirst, public ScreenDatabaseFixture {
protected:
    void SetUp() override
    {
        ScreenDatabaseFixture::SetUp();
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.hErrorModule = VelUtilities::GetErrorModule();
        document = std::make_unique<RecordingDocument>(&context);
        document->SetAutoDelete(false);
        frame.resize(400, 300);
    }

    // A view of `screen` in the frame, after its initial update.
    template <class View = CViewOnScreen>
    View* MakeView(CScreen& screen)
    {
        auto made = std::make_unique<View>();
        made->SetContext(&context);
        made->SetScreen(&screen);
        auto* view = static_cast<View*>(frame.CreateView(std::move(made), document.get()));
        view->resize(300, 200);
        view->OnInitialUpdate();
        return view;
    }

    // The contexts of the error log's lines, in order ("" when there is none).
    std::vector<std::string> LogContexts() const
    {
        std::vector<std::string> contexts;
        std::istringstream lines(installation.ErrorLog());
        for (std::string line; std::getline(lines, line);) {
            const auto open = line.rfind('[');
            contexts.push_back(open == std::string::npos ? line : line.substr(open + 1, line.size() - open - 2));
        }
        return contexts;
    }
    // The code of the COM error that `call` raised, if any.
    template <class Call>
    static std::optional<HRESULT> RaisedComError(Call call)
    {
        try {
            call();
        } catch (const platform::com::ComError& error) {
            return error.Code();
        }
        return std::nullopt;
    }
    // The update handler's answer for the view's command: enabled or not, unset when nobody said.
    static std::optional<bool> Enabled(platform::ui::CView& view, UINT id)
    {
        platform::ui::CCmdUI ui(id);
        view.OnCmdMsg(id, platform::ui::CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.Enabled();
    }

    ScopedReportScript script;
    S_SCREEN_INF standardInf = TestScreenInf(VELORVIADATALib::RPTGRP_STANDARD);
    CScreen standard{&context, &standardInf};
    std::unique_ptr<RecordingDocument> document;
    platform::ui::CFrameWnd frame;
};

} // namespace shell_testing
