#pragma once
// A test's own installation with the system data store registered and
// initialised as the program keeps it, the control library registered,
// VelUtilities' English texts as the context's message module, the program's
// English satellite as its resources, and dialogs answered through the
// modal seam. Helpers store physicians and read the catalogue back.
#include "PatientServerFixture.h"
#include "app/shell/tests/VelBeaconBundle.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/views/RecordHolder.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/Locale.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Bstr.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace patient_testing {

// A physician as the tests write it: title, first and last name.
struct Physician {
    std::string title, first, last;
};

class PhysicianFixture : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        PatientServerFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterSystemStore();
        if (HasFatalFailure()) return;
        platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> init;
        ASSERT_EQ(init.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
        ASSERT_EQ(init->Initialize(key), S_OK);
        ASSERT_EQ(init.As(catalogue), S_OK);
        platform::com::ComPtr<ILocale> locale;
        ASSERT_EQ(init.As(locale), S_OK);
        ASSERT_EQ(locale->SetLocale(1033), S_OK);
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        resources = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(resources, nullptr);
        context.hResources = resources.get();
        ASSERT_EQ(controls.Load(BinDir() + "/PelControls.so"), ERROR_SUCCESS) << controls.ErrorText();
        auto registerControls = controls.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerControls, nullptr);
        ASSERT_EQ(registerControls(), S_OK);
    }

    // Stores the physician through the catalogue; its id (0 when refused).
    std::uint32_t Store(const Physician& p)
    {
        platform::com::Bstr title(p.title), first(p.first), last(p.last);
        VELORVIADATALib::_S_PHYSICIAN_INFO record{};
        record.pszTitle = title.Get();
        record.pszFirstName = first.Get();
        record.pszLastName = last.Get();
        return catalogue->AddNewPhysician(&record) == S_OK ? record.orvyPhysicianID : 0;
    }

    // The catalogue's physicians as "title first last", in its order.
    std::vector<std::string> Catalogue()
    {
        CRecordArrayHolder<VELORVIADATALib::_S_PHYSICIAN_INFO, FreePhysicianInfo> records;
        EXPECT_EQ(catalogue->GetAllPhysicians(records.Receive(), records.ReceiveCount()), S_OK);
        std::vector<std::string> names;
        using platform::com::BstrToUtf8;
        for (const auto& r : records)
            names.push_back(BstrToUtf8(r.pszTitle) + " " + BstrToUtf8(r.pszFirstName) + " " +
                            BstrToUtf8(r.pszLastName));
        return names;
    }

    // The measurement object in the tests' language. Its first use writes the
    // display units' defaults, as the program's start-up has done before any
    // patient is opened: a test comparing the database takes them first.
    platform::com::ComPtr<VELORVIADATALib::IUnits> Measurement()
    {
        platform::com::ComPtr<VELORVIADATALib::IUnits> units;
        EXPECT_EQ(units.CreateInstance(VELORVIADATALib::CLSID_CoMeasurement), S_OK);
        EXPECT_EQ(units.As<ILocale>()->SetLocale(1033), S_OK);
        VELORVIADATALib::_E_UNIT_OF_MEAS unit{};
        EXPECT_EQ(units->GetDisplayUnit(VELORVIADATALib::PARAM_BG, &unit), S_OK);
        return units;
    }

    // Types the text into the control as the keyboard would, character by character.
    static void Type(platform::ui::ControlSite* site, const std::string& utf8)
    {
        QWidget* window = site->ControlWidget();
        window->setFocus();
        for (QChar ch : QString::fromStdString(utf8)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
            QApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
            QApplication::sendEvent(window, &release);
        }
    }

    std::unique_ptr<platform::locale::SatelliteBundle> resources;
    S_APP_CONTEXT context;
    platform::sys::Library controls;
    platform::com::ComPtr<VELORVIADATALib::IPhysicians> catalogue;
    platform::ui::ScopedModalAnswers answers;
};

} // namespace patient_testing
