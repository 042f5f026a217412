/*
 * Copies measurement, basal profile and diary default records both ways between the driver's fixed
 * layout and the automation structs, and bolus and temporary basal records outwards only. Numbers
 * are assigned field by field, while texts pass through the DriverText functions, which can refuse
 * a text on the way in. The functions share no state, so each call stands alone. A pair of
 * functions must list the same fields: one left out of a FromInfo reaches the driver as zero.
 */
#include "RecordConversion.h"

#include "DriverText.h"

namespace velcom32 {

// Nothing here frees texts that `info` already holds, so it should come in without any.
void ToInfo(const MEASUREMENTREC& m, MEASUREMENTINFO& info)
{
    info.wsDate = FieldToBstr(m.date, sizeof m.date);
    info.wsTime = FieldToBstr(m.time, sizeof m.time);
    info.fValue = m.value;
    info.sRange = m.range;
    info.sControl = m.control;
    info.sHypo = m.hypo;
    for (int i = 0; i < 4; ++i) {
        info.arfInsulin[i] = m.insulin[i];
        info.arsInsulinType[i] = m.insulinType[i];
        info.arsEvent[i] = m.event[i];
    }
    info.wsInjectionPlace = FieldToBstr(m.injectionPlace, sizeof m.injectionPlace);
    info.sDiet = m.diet;
    info.sCarbohydrates = m.carbohydrates;
    info.fEnergy = m.energy;
    info.sExerciseType = m.exerciseType;
    info.sExerciseIntensity = m.exerciseIntensity;
    info.sExerciseDuration = m.exerciseDuration;
    info.nFlags = m.flags;
    info.sMealResorption = m.mealResorption;
    info.sReference = m.reference;
}

MEASUREMENTREC FromInfo(const MEASUREMENTINFO& info)
{
    // Zeroed first, so a field without an assignment below goes out as zero. The record is local:
    // when a text is refused, the exception leaves the caller with no half-filled record.
    MEASUREMENTREC m{};
    BstrToField(info.wsDate, m.date, sizeof m.date);
    BstrToField(info.wsTime, m.time, sizeof m.time);
    BstrToField(info.wsInjectionPlace, m.injectionPlace, sizeof m.injectionPlace);
    m.value = info.fValue;
    m.range = info.sRange;
    m.control = info.sControl;
    m.hypo = info.sHypo;
    for (int i = 0; i < 4; ++i) {
        m.insulin[i] = info.arfInsulin[i];
        m.insulinType[i] = info.arsInsulinType[i];
        m.event[i] = info.arsEvent[i];
    }
    m.diet = info.sDiet;
    m.carbohydrates = info.sCarbohydrates;
    m.energy = info.fEnergy;
    m.exerciseType = info.sExerciseType;
    m.exerciseIntensity = info.sExerciseIntensity;
    m.exerciseDuration = info.sExerciseDuration;
    m.flags = info.nFlags;
    m.mealResorption = info.sMealResorption;
    m.reference = info.sReference;
    return m;
}

void ToInfo(const BASALPROFILEREC& entry, BASALPROFILSETUPINFO& info)
{
    info.wsDate = FieldToBstr(entry.date, sizeof entry.date);
    info.wsTime = FieldToBstr(entry.time, sizeof entry.time);
    info.sInsulinType = entry.insulinType;
    info.fFlowRate = entry.flowRate;
    // Five of the field's six bytes are read, so "07:30" comes out whole even if the sixth byte is
    // not zero.
    info.wsStartTime = FieldToBstr(entry.startTime, kClockChars);
}

BASALPROFILEREC FromInfo(const BASALPROFILSETUPINFO& info)
{
    BASALPROFILEREC entry{};
    BstrToFieldExactly(info.wsDate, entry.date, sizeof entry.date);
    BstrToFieldExactly(info.wsTime, entry.time, sizeof entry.time);
    // The length is kClockChars and not the field's size, because an exact fill of six bytes would
    // refuse "07:30" with its five characters. The sixth byte keeps the zero from the
    // initialisation above.
    BstrToFieldExactly(info.wsStartTime, entry.startTime, kClockChars);
    entry.insulinType = info.sInsulinType;
    entry.flowRate = info.fFlowRate;
    return entry;
}

void ToInfo(const DIARYDEFAULTREC& entry, DIARYDEFAULTINFO& info)
{
    info.sTimeBlockNo = entry.timeBlockNo;
    info.wsStartTime = FieldToBstr(entry.startTime, sizeof entry.startTime);
    info.fDose1 = entry.dose1;
    info.fDose2 = entry.dose2;
    info.fDose3 = entry.dose3;
    info.fDose4 = entry.dose4;
    info.sCarbohydrates = entry.carbohydrates;
    info.sExerciseType = entry.exerciseType;
    info.nExerciseDuration = entry.exerciseDuration;
    info.sEventA = entry.eventA;
    info.sEventB = entry.eventB;
    info.sEventC = entry.eventC;
    info.sEventD = entry.eventD;
}

DIARYDEFAULTREC FromInfo(const DIARYDEFAULTINFO& info)
{
    DIARYDEFAULTREC entry{};
    entry.timeBlockNo = info.sTimeBlockNo;
    // Unlike the basal start time, this text has to fill the whole field, with no byte left for a
    // closing zero.
    BstrToFieldExactly(info.wsStartTime, entry.startTime, sizeof entry.startTime);
    entry.dose1 = info.fDose1;
    entry.dose2 = info.fDose2;
    entry.dose3 = info.fDose3;
    entry.dose4 = info.fDose4;
    entry.carbohydrates = info.sCarbohydrates;
    entry.exerciseType = info.sExerciseType;
    entry.exerciseDuration = info.nExerciseDuration;
    entry.eventA = info.sEventA;
    entry.eventB = info.sEventB;
    entry.eventC = info.sEventC;
    entry.eventD = info.sEventD;
    return entry;
}

void ToInfo(const BOLUSREC& entry, BOLUSINFO& info)
{
    info.wsDate = FieldToBstr(entry.date, sizeof entry.date);
    info.wsTime = FieldToBstr(entry.time, sizeof entry.time);
    info.sInsulinType = entry.insulinType;
    info.fDose = entry.dose;
}

void ToInfo(const TEMPBASALREC& entry, TEMPBASALINFO& info)
{
    info.wsDate = FieldToBstr(entry.date, sizeof entry.date);
    info.wsTime = FieldToBstr(entry.time, sizeof entry.time);
    info.sInsulinType = entry.insulinType;
    // As with the basal start time, only the five clock characters are read.
    info.wsDuration = FieldToBstr(entry.duration, kClockChars);
    info.fRate = entry.rate;
}

} // namespace velcom32
