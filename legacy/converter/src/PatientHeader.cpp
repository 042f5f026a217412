/*
 * Builds the starting state of a converted patient: first the header records with their defaults,
 * then the patient around them with the unused streams removed. The layout readers overwrite a
 * default only where the source gives a usable value, so what is set here reaches the file for the
 * rest.
 */
#include "PatientHeader.h"

namespace VelKjfConv {

VelKjfFormat::PatientRecords ConverterPatientHeader() {
    VelKjfFormat::PatientRecords records;
    auto& p1 = records.data1;
    p1.m_lID = 0;
    p1.m_lGPID = 0;
    p1.m_lHPID = 0;
    p1.m_szDOB = "19000101";
    p1.m_sSinceYear = -1;
    p1.m_sFirstInsulin = -1;
    p1.m_sDietSinceYear = -1;
    p1.m_sOralSinceYear = -1;

    records.data3.m_lDID1 = 0;
    records.data3.m_lDID2 = -1;
    records.data3.m_lDID3 = -1;

    // The older program had no per-patient meal times: each block ends one
    // minute before the next begins.
    auto& p5 = records.data5;
    p5.m_sMealFlag = 2;
    p5.m_szBBFrom = "060000";
    p5.m_szBBTo = "085900";
    p5.m_szABFrom = "090000";
    p5.m_szABTo = "115900";
    p5.m_szBLFrom = "120000";
    p5.m_szBLTo = "145900";
    p5.m_szALFrom = "150000";
    p5.m_szALTo = "175900";
    p5.m_szBDFrom = "180000";
    p5.m_szBDTo = "195900";
    p5.m_szADFrom = "200000";
    p5.m_szADTo = "215900";
    p5.m_szSleepFrom = "220000";
    // This block crosses midnight, so its end is smaller than its start; a plain from-to
    // comparison would not match 23:00.
    p5.m_szSleepTo = "025900";
    p5.m_szNightFrom = "030000";
    p5.m_szNightTo = "055900";

    // Every number unknown, the kind of person included.
    auto& p6 = records.data6;
    p6.m_bKindOfPerson = -1;
    p6.m_fHbA1c = -1.0F;
    return records;
}

VelKjfFile::KjfPatient ConverterPatient(bool withMeasurements) {
    VelKjfFile::KjfPatient patient;
    patient.patient = ConverterPatientHeader();
    // Logbook and visits are not reset here: the layout readers push visits through `visits->`
    // without testing that the stream exists.
    if (!withMeasurements) patient.measurements.reset();
    patient.therapies.reset();
    patient.therapyPlans.reset();
    patient.notes.reset();
    patient.basalRates.reset();
    patient.educations.reset();
    patient.medications.reset();
    patient.complications.reset();
    patient.qualityOfLife.reset();
    return patient;
}

} // namespace VelKjfConv
