/*
 * Turns one patient's stored logbook into comma-separated text and puts it on disk in place of the
 * target file. Export checks its arguments, lets a CsvExport collect the lines in memory and hands
 * the finished bytes to WriteWholeFile, so a failed read touches no file. Build fixes the order:
 * header and patient name, then the store objects and satellite texts, then the targets, which
 * need both, and last the records, merged by time from two lists. Failures leave the helpers as
 * exceptions and reach the caller as the result of GuardedCall. A CsvExport serves one export,
 * since its lines only grow.
 */
#include "importexport/server/CoCSVFile.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "VelKjfFormat/AnsiText.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/CStrControl.h"
#include "VelUtilities/CStrMeterFlag.h"
#include "VelUtilities/Locale.h"
#include "VelUtilities/Registration.h"
#include "importexport/server/CCsvLines.h"
#include "importexport/server/ExportArguments.h"
#include "importexport/server/FilePathArgument.h"
#include "importexport/server/StoreCalls.h"
#include "platform/db/DbError.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/StepNote.h"
#include "platform/sys/Utf.h"

namespace ImportExport {

namespace {
using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;
using VelKjfFormat::E_IMX_FORMAT;
using VelKjfFormat::FormatError;

// Satellite strings of this filter and the buffers they are read into.
constexpr std::uint32_t c_descriptionId = 103;
constexpr std::size_t c_descriptionChars = 201;
constexpr std::uint32_t c_extensionId = 104;
constexpr std::size_t c_extensionChars = 41;

// The file's texts, each read into 51 characters: exercise names, titles.
enum Column {
    // The order matters twice: LogbookRow counts on from EXERCISE_EASY_NAME by exercise level, and
    // WriteTargets counts on from HIGH_TITLE to the low and hypo titles.
    EXERCISE_EASY_NAME,
    EXERCISE_MEDIUM_NAME,
    EXERCISE_HARD_NAME,
    EXERCISE_TITLE,
    DURATION_TITLE,
    HIGH_TITLE,
    LOW_TITLE,
    HYPO_TITLE,
    DATE_TITLE,
    TIME_TITLE,
    BG_TITLE,
    CARB_TITLE,
    EVENTS_TITLE,
    KETONES_TITLE,
    HBA1C_TITLE,
    INSULIN_STEM,
    COLUMN_TEXTS
};
// Paired with Column by position: DATE_TITLE, the ninth entry, takes string 108. A new column
// needs its number at the same place here, or the titles after it shift.
constexpr std::uint32_t c_columnIds[COLUMN_TEXTS] = {117, 118, 119, 112, 120, 105, 106, 107,
                                                     108, 109, 110, 111, 113, 114, 115, 121};
constexpr std::size_t c_columnChars = 51;
constexpr unsigned long c_userDefault = 0x400;

// Callers go on to use the value they tried to read, so this must not return.
[[noreturn]] void Unreadable(const std::string& what)
{
    throw FormatError(E_IMX_FORMAT, what + " could not be read for the comma-separated file");
}

// A store text; the BSTR is freed.
std::string Take(BSTR text)
{
    std::string utf8 = Utf8(text);
    SysFreeString(text);
    return utf8;
}

// Returns a string of its own, so the result stays valid when the argument is a temporary, as in
// DateCell.
std::string Limited(const std::string& text, std::size_t chars)
{
    return std::string(platform::sys::Utf8Prefix(text, chars));
}

// Everything one export reads from the stores and writes into the file.
class CsvExport {
public:
    CsvExport(IUnknown* patient, std::uint32_t locale, const CFilterLocale& texts)
        : patient_(patient), locale_(locale), texts_(texts)
    {}

    // The steps depend on each other: WriteTargets takes units from Initialize and titles from
    // LoadColumnTitles, and it writes the title row that the records must follow. The path is used
    // only as text for the first line.
    std::string Build(const std::string& path, _E_DATE_RANGE range, DATE start, DATE end)
    {
        WriteFileHeader(path);
        WritePatientLine();
        Initialize();
        LoadColumnTitles();
        WriteTargets();
        WriteRecords(range, start, end);
        // The lines stay UTF-8 until here. A character takes one byte in Windows-1252 and at least
        // one in UTF-8, so the UTF-8 length is enough for the converted text.
        return VelKjfFormat::Utf8ToAnsi(lines_.Text(), lines_.Text().size());
    }

private:
    // The system data store's objects; without them no unit or text can be read.
    void Initialize()
    {
        // A ComError from any of these calls becomes a FormatError, so a store object that cannot
        // be had ends the export with E_IMX_FORMAT like an unreadable text does.
        try {
            // One object answers for events and insulins, the other for texts, units and
            // conversion. The members hold references of their own, so both local pointers may go
            // at the end of the block.
            auto orvia = CreateSystemObject<IUnknown>(CLSID_CoOrviaData, locale_);
            events_ = Query<IEvents>(orvia.Get());
            insulins_ = Query<IInsulins>(orvia.Get());
            auto measurement = CreateSystemObject<IUnknown>(CLSID_CoMeasurement, locale_);
            presentation_ = Query<IPresentation>(measurement.Get());
            units_ = Query<IUnits>(measurement.Get());
            conversion_ = Query<IUnitConv>(measurement.Get());
        } catch (const platform::com::ComError& e) {
            Unreadable(std::string("the display units (") + e.what() + ")");
        }
    }

    void WriteFileHeader(const std::string& path)
    {
        // The time of export follows the user's default locale, as the row dates do, and not the
        // locale set for the filter's texts.
        CLocaleDateTime when(c_userDefault, c_userDefault);
        const std::string now = Limited(when.Format(platform::sys::Now(), "%l %t"), 80);
        lines_.Line(CCsvLines::Quoted(path) + "," + CCsvLines::Quoted(now));
    }

    void WritePatientLine()
    {
        StoredPatientInfo info;
        ComPtr<IPatient> personal;
        if (FAILED(patient_->QueryInterface(IPatient::Iid, reinterpret_cast<void**>(&personal))) ||
            FAILED(personal->GetPatientInfo(&info)))
            Unreadable("the patient's name");
        // The three name parts share one quoted cell. With an empty middle initial both separating
        // spaces remain, so the first and last name stand two spaces apart.
        lines_.Line(CCsvLines::Quoted(Utf8(info.pszFirstName) + " " + Utf8(info.pszMiddleInitial) + " " +
                                      Utf8(info.pszLastName)));
    }

    void LoadColumnTitles()
    {
        // A single unreadable text ends the export, and the message gives its number, for example
        // "text 108".
        for (int i = 0; i < COLUMN_TEXTS; ++i) {
            BSTR text = nullptr;
            if (FAILED(texts_.GetText(c_columnIds[i], c_columnChars, &text)))
                Unreadable("text " + std::to_string(c_columnIds[i]));
            columns_[i] = Take(text);
        }
    }

    std::string UnitAbbreviation(_E_MEAS_PARAM param, _E_UNIT_OF_MEAS* unit)
    {
        BSTR abbr = nullptr;
        // The order counts: GetUnitAbbr reads the unit that GetDisplayUnit has just stored, and is
        // not called when that failed. The caller gets the unit back through the pointer.
        if (FAILED(units_->GetDisplayUnit(param, unit)) || FAILED(units_->GetUnitAbbr(*unit, &abbr)))
            Unreadable("the display unit");
        return Take(abbr);
    }

    void WriteTargets()
    {
        _E_UNIT_OF_MEAS bgUnit{}, carbUnit{};
        bgAbbr_ = UnitAbbreviation(PARAM_BG, &bgUnit);
        carbAbbr_ = UnitAbbreviation(PARAM_CARBOHYDRATE, &carbUnit);
        ComPtr<IPersonalGoals> goals;
        if (FAILED(patient_->QueryInterface(IPersonalGoals::Iid, reinterpret_cast<void**>(&goals))))
            Unreadable("the blood-glucose target");
        // A patient without target gets the lines without levels.
        _S_TARGET_INFO target{PARAM_BG, 0, 0, 0};
        // A failure here does not end the export, unlike the failed query above; it only leaves
        // the level cells empty.
        const bool hasTarget = SUCCEEDED(goals->GetTarget(&target));
        // Same order as HIGH_TITLE, LOW_TITLE and HYPO_TITLE, because the loop uses one index for
        // both: i = 2 pairs the hypo title with dHypoLevel.
        const double levels[3] = {target.dHighLevel, target.dLowLevel, target.dHypoLevel};
        for (int i = 0; i < 3; ++i) {
            std::string level;
            if (hasTarget) {
                double shown = 0;
                // Levels come in the store's standard unit and are converted to the display unit,
                // so the number agrees with the abbreviation at the end of the line.
                if (FAILED(conversion_->FromStandard(PARAM_BG, levels[i], bgUnit, &shown)))
                    Unreadable("the blood-glucose target");
                level = " " + CCsvLines::Number(shown, bgUnit == UNIT_MGDL ? 0 : 1);
            }
            // The level stands unquoted after a space. Without a target nothing stands between the
            // commas, and the line still has its three cells.
            lines_.Line(CCsvLines::Quoted(columns_[HIGH_TITLE + i]) + "," + level + "," + CCsvLines::Quoted(bgAbbr_));
        }
        lines_.Line("");
        // Sets the eleven columns: date, time, blood glucose, insulin 1 to 3, carbohydrate,
        // exercise, events, ketones, HbA1c. LogbookRow and MeasurementOnlyRow build their cells by
        // hand and must keep to this order.
        std::string title = CCsvLines::Quoted(columns_[DATE_TITLE]) + "," + CCsvLines::Quoted(columns_[TIME_TITLE]) +
                            "," + CCsvLines::Quoted(columns_[BG_TITLE] + " (" + bgAbbr_ + ")");
        for (int i = 1; i <= 3; ++i) title += "," + CCsvLines::Quoted(columns_[INSULIN_STEM] + " " + std::to_string(i));
        title += "," + CCsvLines::Quoted(columns_[CARB_TITLE] + " (" + carbAbbr_ + ")");
        for (int c : {EXERCISE_TITLE, EVENTS_TITLE, KETONES_TITLE, HBA1C_TITLE})
            title += "," + CCsvLines::Quoted(columns_[c]);
        lines_.Line(title);
    }

    // Merges two lists by time and does not sort them, so both must arrive in ascending order.
    // With diary entries at 08:00 and 12:00 and measurements at 08:00 and 09:00, the first pair
    // shares a row, 09:00 gets a row of its own, and 12:00 follows without a measurement.
    void WriteRecords(_E_DATE_RANGE range, DATE start, DATE end)
    {
        ComPtr<IExportData> data;
        if (FAILED(patient_->QueryInterface(IExportData::Iid, reinterpret_cast<void**>(&data))))
            Unreadable("the logbook");
        TaskArray<_S_DIARY_DATA, std::int32_t> diary;
        TaskArray<_S_PARAM_DATA, std::int32_t> params;
        if (FAILED(data->GetExportDiaryData(range, &start, &end, diary.Address(), diary.Count())) ||
            FAILED(data->GetExportParamData(range, &start, &end, params.Address(), params.Count())))
            Unreadable("the logbook");
        if (diary.Size() || params.Size()) VelUtilities::SetLocale(locale_);
        std::size_t d = 0, p = 0;
        while (d < diary.Size() || p < params.Size()) {
            // When the diary is used up, the loop condition guarantees that a measurement is left,
            // so params[p] is valid in the first branch.
            const bool measurementFirst =
                d == diary.Size() || (p < params.Size() && params[p].dtDateTime < diary[d].dtDateTime);
            if (measurementFirst) {
                // The index moves on even when MeasurementOnlyRow writes nothing; otherwise the
                // loop would not end.
                MeasurementOnlyRow(params[p++]);
            } else if (p < params.Size() && params[p].dtDateTime == diary[d].dtDateTime) {
                // An entry takes one measurement at most. A second one with the same time is
                // compared with the next diary entry and so gets its own row.
                LogbookRow(diary[d++], &params[p++]);
            } else {
                LogbookRow(diary[d++], nullptr);
            }
        }
    }

    std::string MeasText(_E_MEAS_PARAM param, double value, _E_METER_RANGE range)
    {
        BSTR text = nullptr;
        CheckStore(presentation_->GetCSVMeasDisplayText(param, value, 1, range, &text), "measurement text");
        return Take(text);
    }

    // Columns 10 and 11.
    std::string MeasurementCells(const _S_PARAM_DATA* m)
    {
        // Each branch supplies exactly one comma, the one between the two columns. Ketones are
        // quoted and HbA1c is bare, so a ketone value gives "0.6", and an HbA1c value gives "",7.2
        // in the row.
        if (!m) return "\"\",";
        if (m->eMeasCategory == PARAM_KETONES)
            return CCsvLines::Quoted(MeasText(m->eMeasCategory, m->dValue, m->eMeterRange)) + ",";
        if (m->eMeasCategory == PARAM_HBA1C)
            return "\"\"," + CCsvLines::Bare(MeasText(m->eMeasCategory, m->dValue, m->eMeterRange));
        // A measurement of another category leaves both cells empty but keeps the column count.
        return ",";
    }

    std::string DateCell(DATE when, const char* pattern, std::size_t chars)
    {
        // The text is cut before it is quoted, so the closing quote cannot be lost.
        return CCsvLines::Quoted(Limited(dates_.Format(when, pattern), chars));
    }

    void MeasurementOnlyRow(const _S_PARAM_DATA& m)
    {
        // Other categories have no column here, so without a diary entry of the same time they get
        // no row.
        if (m.eMeasCategory != PARAM_KETONES && m.eMeasCategory != PARAM_HBA1C) return;
        // The fixed middle part fills columns 3 to 9: blood glucose and carbohydrate are left
        // bare, the three insulins, exercise and events are empty quotes. It must change whenever
        // a column is added or moved.
        lines_.Line(DateCell(m.dtDateTime, "%l", 40) + "," + DateCell(m.dtDateTime, "%t", 30) +
                    ",,\"\",\"\",\"\",,\"\",\"\"," + MeasurementCells(&m));
    }

    // Collects event names first, then meter flags, then the control level, and joins them with
    // slashes into one cell, such as "A/B".
    std::string EventsCell(const _S_DIARY_DATA& r)
    {
        std::vector<std::string> texts;
        for (_E_EVENT event : r.eEvents) {
            // Zero marks an unused event slot.
            if (event == 0) continue;
            BSTR name = nullptr;
            CheckStore(events_->GetEventName(event, &name), "event name");
            texts.push_back(Take(name));
        }
        char buffer[41];
        // Flags are written in this order, whatever else is set; bits outside these four add no
        // text.
        for (std::int32_t bit : {0x01, 0x02, 0x10, 0x20})
            if (r.dwMeterFlags & static_cast<std::uint32_t>(bit)) {
                CStrMeterFlag::GetMeterFlagText(bit, buffer, sizeof buffer);
                texts.emplace_back(buffer);
            }
        // A value outside the three control levels adds nothing.
        if (r.eControl >= CONTROL_L1 && r.eControl <= CONTROL_L3) {
            CStrControl::GetControlText(r.eControl, buffer, sizeof buffer);
            texts.emplace_back(buffer);
        }
        std::string cell;
        for (const auto& text : texts) cell += (cell.empty() ? "" : "/") + text;
        return CCsvLines::Quoted(cell);
    }

    void LogbookRow(const _S_DIARY_DATA& r, const _S_PARAM_DATA* m)
    {
        std::string row = DateCell(r.dtDateTime, "%l", 40) + "," + DateCell(r.dtDateTime, "%t", 30) + ",";
        // A value of zero or less means no reading and gives an empty quoted cell.
        row += CCsvLines::Quoted(r.bGValue > 0 ? MeasText(PARAM_BG, r.bGValue, r.eMeterRange) : "");
        // All three slots give a cell, used or not, so the columns after them keep their place.
        for (int i = 0; i < 3; ++i) {
            std::string cell;
            // Compares with a small threshold instead of zero, so a tiny remainder such as 0.00005
            // counts as no dose.
            if (r.insDoses[i].dDose > 0.0001) {
                BSTR dose = nullptr, name = nullptr, abbr = nullptr;
                CheckStore(presentation_->GetCSVItemDisplayText(ITEM_INSULIN_DOSE, r.insDoses[i].dDose, &dose),
                           "insulin dose text");
                // Taken, and with that freed, before the next store call, which may throw.
                const std::string doseText = Take(dose);
                CheckStore(insulins_->GetInsulinName(r.insDoses[i].eInsulin, &name, &abbr), "insulin name");
                // The call returns both texts, but the cell shows only the abbreviation after the
                // dose.
                SysFreeString(name);
                cell = doseText + " " + Take(abbr);
            }
            row += "," + CCsvLines::Quoted(cell);
        }
        row += ",";
        // Carbohydrate is written bare, and a value of zero leaves nothing between its commas.
        if (r.dCarbValue > 0) row += CCsvLines::Bare(MeasText(PARAM_CARBOHYDRATE, r.dCarbValue, r.eMeterRange));
        row += ",";
        if (r.eExercise == EXERCISE_NONE) {
            row += "\"\"";
        } else {
            const bool known = r.eExercise >= EXERCISE_EASY && r.eExercise <= EXERCISE_HARD;
            // Relies on the levels being numbered from 1: level 1 takes the easy name at index 0,
            // level 3 the hard name at index 2. An unknown level keeps its duration but has no
            // name before it.
            const std::string name =
                known ? columns_[static_cast<int>(EXERCISE_EASY_NAME) + static_cast<int>(r.eExercise) - 1] : "";
            char duration[16];
            // Minutes become hours and minutes: 95 gives 01:35.
            std::snprintf(duration, sizeof duration, "%02d:%02d", r.nExerMinutes / 60, r.nExerMinutes % 60);
            row += CCsvLines::Quoted(name + " " + duration);
        }
        row += "," + EventsCell(r) + "," + MeasurementCells(m);
        lines_.Line(row);
    }

    // Neither the patient nor the texts are owned here; both must outlive the object, which Export
    // ensures by keeping it local to the call.
    IUnknown* patient_;
    std::uint32_t locale_;
    const CFilterLocale& texts_;
    ComPtr<IEvents> events_;
    ComPtr<IInsulins> insulins_;
    ComPtr<IPresentation> presentation_;
    ComPtr<IUnits> units_;
    ComPtr<IUnitConv> conversion_;
    CLocaleDateTime dates_{c_userDefault, c_userDefault};
    std::string columns_[COLUMN_TEXTS];
    std::string bgAbbr_, carbAbbr_;
    CCsvLines lines_;
};

// Writes the whole file beside the target, syncs it and renames it over
// the target, so a failed export leaves a file already there as it was and
// no part of the new one. A folder that is missing or refused, or a target
// that is no plain file or is write-protected, gives E_IMX_FORMAT; a failed write (a full disk)
// gives E_IMX_WRITE. The file beside is written down before it is made
// (platform::sys::StepNote), named by a token sealed with the user's key:
// what an export cut off left goes with the next export to that folder
// (wherever the folder is found again) or that finds its note, and only that.
void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The same kind goes to ClearLeft, TemporaryBeside and Begin, so that a later export
    // recognises what this one left.
    constexpr const char* kKind = "csv-export";
    const std::string cannotOpen = "the comma-separated file \"" + path + "\" cannot be opened";
    // A target that does not exist yet makes stat fail and passes this check; a missing folder
    // shows only in the write below. Write access is asked for explicitly because a rename needs
    // rights on the folder alone and would replace a write-protected file.
    struct stat st {};
    // Only a plain file is replaced, and only one this user may write.
    if (::stat(path.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0))
        throw FormatError(E_IMX_FORMAT, cannotOpen);
    const std::string notes = platform::sys::StepNote::UserNotesFolder();
    platform::sys::StepNote::ClearLeft(notes, kKind, platform::sys::DirectoryOf(path));
    const std::string beside = platform::sys::StepNote::TemporaryBeside(path, kKind, notes);
    platform::sys::StepNote note;
    note.Begin(notes, kKind, {beside}, {}, platform::sys::StepNote::Lasting::Crash);
    const DWORD err = platform::sys::WriteFileAtomicallyThrough(path, beside, bytes);
    // Written, the file beside is the target now; failed, it may be left.
    err == ERROR_SUCCESS ? note.End() : note.EndIfGone();
    if (err == ERROR_SUCCESS) return;
    // The codes below keep two causes apart; the caller tells the clinic the one met.
    platform::db::noteFileFailure(err);
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_ACCESS_DENIED)
        throw FormatError(E_IMX_FORMAT, cannotOpen + ": " + platform::sys::Win32ErrorText(err));
    throw FormatError(VelKjfFormat::E_IMX_WRITE, "the comma-separated file \"" + path +
                                                     "\" cannot be written: " + platform::sys::Win32ErrorText(err));
}

} // namespace

HRESULT CoCSVFile::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 102, registering);
}

HRESULT CoCSVFile::Export(BSTR pszFilePath, VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, DATE dtStartDate,
                          DATE dtEndDate, IUnknown* pIUnkMetaPatient)
{
    // Bad arguments are answered before the stores or the target are touched.
    const HRESULT hr = CheckExportArguments(eDateRange, pIUnkMetaPatient);
    if (FAILED(hr)) return hr;
    return GuardedCall([&] {
        // The file is built whole before anything is written. Its header
        // names the file as text; the file is reached by its bytes.
        CsvExport csv(pIUnkMetaPatient, locale_.Locale(), locale_);
        const std::string bytes = csv.Build(platform::com::BstrToUtf8(pszFilePath), eDateRange, dtStartDate, dtEndDate);
        WriteWholeFile(FilePathArgument(pszFilePath), bytes);
        return S_OK;
    });
}

HRESULT CoCSVFile::GetExportFilterDescr(BSTR* ppFilterDescr)
{
    return locale_.GetText(c_descriptionId, c_descriptionChars, ppFilterDescr);
}

HRESULT CoCSVFile::GetExportFilterFileExt(BSTR* ppFileExt)
{
    return locale_.GetText(c_extensionId, c_extensionChars, ppFileExt);
}

} // namespace ImportExport
