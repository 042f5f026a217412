#pragma once
// A fresh database for each test, reached through the common layer's
// connections as the patient areas reach it, with helpers to add patients
// and to look at the tables directly.
#include <gtest/gtest.h>

#include <string>

#include "CPatient.h"
#include "PatientRecords.h"
#include "data/common/CCommonDatabase.h"
#include "platform/com/Bstr.h"
#include "testing/TempBeaconDatabase.h"

namespace MetaPatient::testing {

// The texts of a patient record, in the record's order, owned here.
struct PatientTexts {
    PatientTexts(std::string patientId_ = "", std::string firstName_ = "", std::string lastName_ = "",
                 std::string middleInitial_ = "", DATE dateOfBirth_ = 0, std::string addrLine1_ = "",
                 std::string addrLine2_ = "", std::string city_ = "", std::string stateOrProv_ = "",
                 std::string country_ = "", std::string postalCode_ = "", std::string phone_ = "")
        : patientId(std::move(patientId_)), firstName(std::move(firstName_)), lastName(std::move(lastName_)),
          middleInitial(std::move(middleInitial_)), dateOfBirth(dateOfBirth_), addrLine1(std::move(addrLine1_)),
          addrLine2(std::move(addrLine2_)), city(std::move(city_)), stateOrProv(std::move(stateOrProv_)),
          country(std::move(country_)), postalCode(std::move(postalCode_)), phone(std::move(phone_))
    {}
    std::string patientId, firstName, lastName, middleInitial;
    DATE dateOfBirth;
    std::string addrLine1, addrLine2, city, stateOrProv, country, postalCode, phone;
};

// A record over `texts`' strings, freed when it goes.
class PatientRecord {
public:
    explicit PatientRecord(const PatientTexts& t)
        : texts_{t.patientId, t.firstName,   t.lastName, t.middleInitial, t.addrLine1, t.addrLine2,
                 t.city,      t.stateOrProv, t.country,  t.postalCode,    t.phone}
    {
        record_.dtDateOfBirth = t.dateOfBirth;
        for (std::size_t i = 0; i < c_patientTextCount; ++i) record_.*c_patientTexts[i].text = texts_[i].Get();
    }
    PatientRecord(const PatientRecord&) = delete; // the record points into this object
    PatientRecord& operator=(const PatientRecord&) = delete;
    VELMETAPATIENTLib::_S_PATIENT_INFO* operator&() { return &record_; }
    VELMETAPATIENTLib::_S_PATIENT_INFO& Get() { return record_; }

private:
    platform::com::Bstr texts_[c_patientTextCount];
    VELMETAPATIENTLib::_S_PATIENT_INFO record_{};
};

// An identity over owned strings.
class Identity {
public:
    Identity(const char* first, const char* last, const char* initial = "", DATE dateOfBirth = 0)
        : first_(first), last_(last), initial_(initial), ident_{first_.Get(), last_.Get(), initial_.Get(), dateOfBirth}
    {}
    Identity(const Identity&) = delete; // the identity points into this object
    Identity& operator=(const Identity&) = delete;
    const VELMETAPATIENTLib::_S_PATIENT_IDENT* operator&() const { return &ident_; }

private:
    platform::com::Bstr first_, last_, initial_;
    VELMETAPATIENTLib::_S_PATIENT_IDENT ident_;
};

class PatientDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        const DWORD key = install.OpenBroker();
        ASSERT_NE(key, 0u);
        ASSERT_EQ(CCommonDatabase::SetAccessKey(key), S_OK);
        ASSERT_EQ(CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide), S_OK);
        ASSERT_EQ(CCommonDatabase::CreateConnection(CCommonDatabase::kClientSide), S_OK);
    }
    void TearDown() override { CCommonDatabase::ReleaseConnections(); }

    // Stores a new patient as the patient object would; 0 when that failed.
    std::uint32_t AddPatient(const PatientTexts& texts)
    {
        CPatient patient;
        PatientRecord record(texts);
        std::uint32_t id = 0;
        if (patient.Initialize(0) != S_OK || patient.PutPatientInfo(&record) != S_OK || patient.Save(&id) != S_OK)
            return 0;
        return id;
    }
    std::uint32_t AddPatient(const char* first, const char* last, const char* initial = "", DATE dateOfBirth = 0)
    {
        return AddPatient(PatientTexts{"", first, last, initial, dateOfBirth});
    }

    void Execute(const std::string& sql) { CCommonDatabase::Connection(CCommonDatabase::kServerSide)->execute(sql); }
    // The first column of the first row of a query.
    std::int64_t Scalar(const std::string& sql)
    {
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set, sql, true, false, CCommonDatabase::kServerSide);
        const std::int64_t value = set->value(0).toInt64();
        CCommonDatabase::CloseRecordset(set);
        return value;
    }

    beacon::testing::TempBeaconDatabase install;
};

} // namespace MetaPatient::testing
