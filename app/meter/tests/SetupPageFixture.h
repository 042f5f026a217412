#pragma once
// What the set-up pages' tests stand on: the meter fixture's patient, a
// property sheet hosting the page under test offscreen, and reading and
// acting on the page's controls as a user would.
#include "MeterOperationFixture.h"

#include "app/meter/CMeterSetupPage.h"
#include "app/shell/sheets/COrvPropertySheet.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CPelRadio.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QTest>

#include <functional>
#include <memory>

namespace meter_testing {

// An operation step handing the meter's set-up interface to `send`; a COM
// error it throws is the step's result.
inline std::function<HRESULT(VELMETERLib::IConnection*, std::int32_t)>
SetupStep(std::function<void(VELMETERLib::ISetup*)> send)
{
    return [send = std::move(send)](VELMETERLib::IConnection* meter, std::int32_t) -> HRESULT {
        platform::com::ComPtr<VELMETERLib::ISetup> setup;
        const HRESULT hr = meter->QueryInterface(VELMETERLib::ISetup::Iid, setup.ReleaseAndGetVoidAddress());
        if (FAILED(hr)) return hr;
        try {
            send(setup.Get());
        } catch (const platform::com::ComError& error) {
            return error.Code();
        }
        return S_OK;
    };
}

class SetupPageFixture : public MeterOperationFixture {
protected:
    void TearDown() override
    {
        sheet.reset();
        MeterOperationFixture::TearDown();
    }

    // Loads the page from `patient` (the open patient when null), hosts it in
    // a sheet and shows it; the sheet owns it.
    template <class Page>
    Page& Show(std::unique_ptr<Page> owned, IUnknown* patient = nullptr)
    {
        Page* page = owned.release();
        page->LoadFromPatient(patient ? patient : env.patient.Get());
        sheet = std::make_unique<COrvPropertySheet>("Set-up", nullptr, context.lcid, nullptr, 0);
        sheet->AddPage(page);
        EXPECT_TRUE(sheet->OnInitDialog());
        sheet->show();
        return *page;
    }

    // A patient object on the open patient as stored now.
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> Reopened()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
        EXPECT_EQ(env.patient.As(personal), S_OK);
        CPatientInfoHolder info;
        EXPECT_EQ(personal->GetPatientInfo(&info.Get()), S_OK);
        platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
        EXPECT_EQ(patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient), S_OK);
        EXPECT_EQ(patient->Open(info->orvyPatientID), S_OK);
        return patient;
    }
    // A fresh patient object on a new patient.
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> NewPatient()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
        EXPECT_EQ(patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient), S_OK);
        EXPECT_EQ(patient->OpenNew(), S_OK);
        return patient;
    }

    static platform::ui::ControlSite* Site(const QWidget& page, int id)
    {
        return page.findChild<platform::ui::ControlSite*>(QString::number(id));
    }
    static bool Checked(const QWidget& page, int id)
    {
        const platform::com::Variant checked = Site(page, id)->Driver().Get(PelControlsLib::PelRadioDisp::Checked);
        return checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
    }
    static void Click(const QWidget& page, int id)
    {
        QTest::mouseClick(Site(page, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(6, 8));
    }
    static bool Enabled(const QWidget& page, int id) { return meter_dialogs::IsEnabled(Site(page, id)); }
    static std::string Text(const QWidget& page, int id) { return meter_dialogs::Text(Site(page, id)); }
    static void SetText(const QWidget& page, int id, const std::string& text)
    {
        meter_dialogs::SetText(Site(page, id), text);
    }

    std::unique_ptr<COrvPropertySheet> sheet;
};

} // namespace meter_testing
