#pragma once
// Report views hosted by the program's on-screen report view on the patient
// document of the fixture installation, as the main window hosts them: the
// grid reports registered beside the graph reports, the document open on the
// fixture patient, and a shown frame the views are made in. What a view
// shows is its report window's pixels. The steps of a test go by the
// routes the program takes, through the document's commands (whose
// operations are the scripted doubles of OperationDoubles.h).
#include "GraphFixture.h"
#include "OperationDoubles.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/screens/CScreen.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CViewOnScreen.h"
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/Locale.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "platform/ui/CFrameWnd.h"

#include <QApplication>
#include <QImage>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace graph_testing {

// The day before the fixed today: in every view's range.
inline constexpr DATE kYesterday = beacon::testing::FixturePatient::kFirstDay + 363;
inline constexpr int kReportControlId = 103;

// A reading of yesterday at `minute`.
inline VELMETAPATIENTLib::_S_DIARY_DATA Reading(int minute, double bg)
{
    VELMETAPATIENTLib::_S_DIARY_DATA r{};
    r.dtDateTime = kYesterday + minute / 1440.0;
    r.bGValue = bg;
    r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    return r;
}

template <class I>
ComPtr<I> Query(IUnknown* object)
{
    ComPtr<I> itf;
    EXPECT_EQ(object->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress()), S_OK);
    return itf;
}

// A report screen by name and class.
struct View {
    const char* name;
    CLSID clsid;
};

class DocumentViews : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        if (HasFatalFailure()) return;
        static platform::sys::Library grid;
        if (!grid.IsLoaded()) {
            ASSERT_EQ(grid.Load(BinDir() + "/VelGridReports.so"), 0u) << grid.ErrorText();
        }
        ASSERT_EQ(grid.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        doc_testing::Operations() = {};
        document = std::make_unique<CDocPatient>(&context);
        document->SetAutoDelete(false);
        document->OpenDocument(Installation().PatientId());
        ASSERT_TRUE(document->GetMetaPatient());
        frame.resize(820, 660);
        frame.show();
    }
    void TearDown() override
    {
        for (CViewOnScreen* view : views) frame.DestroyView(view);
        views.clear();
        GraphFixture::TearDown();
    }

    // A standard screen of the view, described in `info`.
    std::unique_ptr<CScreen> MakeScreen(const View& view, S_SCREEN_INF& info)
    {
        std::strncpy(info.szClsid, platform::com::GuidToString(view.clsid).c_str(), sizeof(info.szClsid) - 1);
        info.nCmdId = 32900;
        info.nNameId = 1002;
        info.eGroup = VELORVIADATALib::RPTGRP_STANDARD;
        info.nSequence = -1;
        auto made = std::make_unique<CScreen>(&context, &info);
        made->SetName(view.name);
        return made;
    }
    // A view of `shown`, active, after its first update.
    CViewOnScreen* OpenView(CScreen* shown)
    {
        auto made = std::make_unique<CViewOnScreen>();
        made->SetContext(&context);
        made->SetScreen(shown);
        auto* view = static_cast<CViewOnScreen*>(frame.CreateView(std::move(made), document.get()));
        view->resize(800, 640);
        view->OnInitialUpdate();
        frame.ActivateView(view);
        QApplication::processEvents();
        views.push_back(view);
        return view;
    }
    // What the view's report shows: its window, with the windows in it.
    static QImage Shown(CViewOnScreen& view)
    {
        QApplication::processEvents();
        for (QObject* child : view.children())
            if (auto* site = dynamic_cast<platform::ui::ControlSite*>(child);
                site && site->ControlId() == kReportControlId && site->ControlWidget())
            {
                // Drawn over one colour: what the report leaves unpainted stays the same.
                QImage image(site->ControlWidget()->size(), QImage::Format_ARGB32);
                image.fill(Qt::magenta);
                site->ControlWidget()->render(&image);
                return image;
            }
        ADD_FAILURE() << "the view has no report window";
        return {};
    }

    // Types `reading` into the open patient's diary as the diary's record
    // dialog does, and tells the document through `changed`'s report notice.
    void TypeReading(CViewOnScreen& changed, VELMETAPATIENTLib::_S_DIARY_DATA reading)
    {
        std::int32_t index = 0, exceeded = 0;
        ASSERT_EQ(Query<VELMETAPATIENTLib::IDiaryData>(document->GetMetaPatient().Get())
                      ->AddNewMeas(&reading, &index, VELMETAPATIENTLib::MERGE_UNKNOWN, &exceeded),
                  S_OK);
        changed.OnControlChanged(kReportControlId, VELGRIDREPORTSLib::OrvReportDisp::MetaPatient);
    }
    // Edits yesterday's reading `index` (found by the store in the rows of
    // its last query) to `bg`, or deletes it without one, and tells the
    // document as TypeReading does.
    void ChangeReading(CViewOnScreen& changed, std::uint32_t index, std::optional<double> bg)
    {
        auto diary = Query<VELMETAPATIENTLib::IDiaryData>(document->GetMetaPatient().Get());
        DATE start = kYesterday, end = kYesterday;
        ComPtr<IUnknown> set;
        ASSERT_EQ(diary->GetRecordset(VELORVIADATALib::DATERANGE_RANGE, &start, &end, set.ReleaseAndGetAddressOf()),
                  S_OK);
        std::shared_ptr<platform::db::Recordset> rows = platform::db::recordsetOf(set.Get());
        ASSERT_LT(long(index), rows->recordCount());
        if (bg) {
            rows->moveFirst();
            rows->move(long(index));
            VELMETAPATIENTLib::_S_DIARY_DATA r = Reading(0, *bg);
            r.dtDateTime = rows->value(rows->fieldIndex("DateTime")).toDouble();
            ASSERT_EQ(diary->UpdateRecord(index, &r), S_OK);
        } else {
            ASSERT_EQ(diary->DeleteRecords(&index, 1), S_OK);
        }
        changed.OnControlChanged(kReportControlId, VELGRIDREPORTSLib::OrvReportDisp::MetaPatient);
    }

    // A download double's run: the meter gives `reading`, merged into the patient.
    static BOOL DownloadReading(VELMETAPATIENTLib::IMetaPatient* patient, VELMETAPATIENTLib::_S_DIARY_DATA reading)
    {
        std::int32_t exceeded = 0;
        auto meter = Query<VELMETAPATIENTLib::IMeterData>(patient);
        return meter->InitMeterDownload() == S_OK && meter->PutMeterBGMeas(&reading, 1) == S_OK &&
               meter->MergeMeterData(VELMETAPATIENTLib::MERGE_UNKNOWN, &exceeded) == S_OK;
    }
    // An editor double's run: the patient's blood glucose targets become these.
    static BOOL PutTargets(VELMETAPATIENTLib::IMetaPatient* patient, double high, double low, double hypo)
    {
        VELMETAPATIENTLib::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, high, low, hypo};
        return Query<VELMETAPATIENTLib::IPersonalGoals>(patient)->PutTarget(&target) == S_OK;
    }

    S_APP_CONTEXT context;
    std::unique_ptr<CDocPatient> document;
    std::vector<CViewOnScreen*> views;
    platform::ui::CFrameWnd frame;
};

} // namespace graph_testing
