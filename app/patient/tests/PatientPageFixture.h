#pragma once
// The base of the patient record pages' tests: the physician fixture's
// stores, a system data object, stored patients with names of their own
// (two alike would be refused as one patient), and fresh patient objects on them.
#include "PhysicianFixture.h"

#include "VelMetaPatient/VelMetaPatient.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace patient_testing {

class PatientPageFixture : public PhysicianFixture {
protected:
    void SetUp() override
    {
        PhysicianFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
    }
    // A stored patient whose parts `fill` sets before it is saved; its id.
    std::uint32_t StoredPatient(const std::function<void(VELMETAPATIENTLib::IMetaPatient&)>& fill)
    {
        auto patient = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
        EXPECT_EQ(patient->OpenNew(), S_OK);
        platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
        EXPECT_EQ(patient.As(personal), S_OK);
        platform::com::Bstr first("Pat"), last("Page" + std::to_string(++patients));
        VELMETAPATIENTLib::_S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        info.dtDateOfBirth = 25000;
        EXPECT_EQ(personal->PutPatientInfo(&info), S_OK);
        fill(*patient.Get());
        EXPECT_EQ(patient->Save(), S_OK);
        CPatientInfoHolder stored;
        EXPECT_EQ(personal->GetPatientInfo(&stored.Get()), S_OK);
        return stored->orvyPatientID;
    }
    // A fresh patient object on stored patient `id`.
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> Patient(std::uint32_t id)
    {
        auto patient = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
        EXPECT_EQ(patient->Open(id), S_OK);
        return patient;
    }
    // The interface `I` of a fresh patient object on stored patient `id`.
    template <class I>
    platform::com::ComPtr<I> StoredPart(std::uint32_t id)
    {
        platform::com::ComPtr<I> part;
        EXPECT_EQ(Patient(id).As(part), S_OK);
        return part;
    }

    // Page `P` made on `patient` (and, for the pages that read catalogues,
    // the system data), initialised and shown in an active window, so that
    // focus moves as the user makes it.
    template <class P, class... Catalogue>
    std::unique_ptr<P> ShownPage(VELMETAPATIENTLib::IMetaPatient* patient, Catalogue... catalogue)
    {
        auto page = std::make_unique<P>(&context, patient, catalogue...);
        EXPECT_TRUE(page->OnInitDialog());
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        return page;
    }

    platform::com::ComPtr<IUnknown> systemData;

private:
    int patients = 0;
};

} // namespace patient_testing
