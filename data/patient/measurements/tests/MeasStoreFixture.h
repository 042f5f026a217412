#pragma once
// What the measurement stores' tests share: a fresh database with one stored
// patient and the default workdays, numbers written exactly into SQL, a save
// made the way the patient object saves a store, and a column of a handed-out
// record set read in its order.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CWorkdays.h"
#include "PatientDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/db/Recordset.h"
#include "platform/sys/OleDate.h"

namespace MetaPatient::testing {

inline constexpr double c_second = 1.0 / 86400.0;

class MeasStoreFixture : public PatientDatabase {
protected:
    // A stored patient with workdays Monday to Friday; a store fixture
    // initialises its store on them after this.
    void SetUp() override
    {
        PatientDatabase::SetUp();
        if (HasFatalFailure()) return;
        patientId = AddPatient("Ann", "Meas");
        ASSERT_NE(patientId, 0u);
        ASSERT_EQ(workdays.Load(0), S_OK);
    }

    // A number as SQL text that reads back to the same double.
    static std::string Number(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", v);
        return text;
    }

    // The store saved inside a transaction as the patient object saves it.
    template <class Store>
    static HRESULT SaveStore(Store& s, std::uint32_t patient)
    {
        long level = 0;
        if (FAILED(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level))) return E_FAIL;
        const HRESULT hr = s.Save(patient, false);
        if (FAILED(hr)) {
            CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide);
            return hr;
        }
        if (FAILED(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide))) return E_FAIL;
        s.Saved(patient);
        return S_OK;
    }

    // One numeric column of a handed-out record set, in its order.
    static std::vector<double> Column(const std::shared_ptr<platform::db::Recordset>& rs, const char* name)
    {
        std::vector<double> values;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) values.push_back(rs->value(name).toDouble());
        return values;
    }

    std::uint32_t patientId = 0;
    CWorkdays workdays;
};

} // namespace MetaPatient::testing
