#pragma once
// The import command: reads the patients of a file written by an export
// filter, one after the other. Each file patient is matched against the
// stored patients by identity; the user confirms or chooses the target (a
// stored patient, a new one, skip, stop), and the patient's data are merged
// into it through the patient document. A summary ends a manual import.
// Nothing merges into a stored patient unchecked: by hand every stored
// target is confirmed; a silent automatic import merges on its own only
// into the one patient equal in first and last name, birth date and middle
// initial. Failures are logged, told and thrown on as ExImport.
#include "app/patient/AutoImportLedger.h"
#include "app/patient/AutoImportTime.h"
#include "app/patient/ClaimOwner.h"
#include "app/patient/CImportExport.h"
#include "app/patient/CStoredPatientList.h"
#include "app/shell/views/RecordHolder.h"
#include "VelImportExport/VelImportExport.h"
#include "VelMetaPatient/PatientInfo.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VELMETAPATIENTLib {
struct IImportTransaction;
}

class CImport : public CImportExport {
public:
    // Results of the target dialogs besides Cancel (2).
    static constexpr int kIntoChosen = 3;
    static constexpr int kIntoNew = 4;
    static constexpr int kSkip = 5;

    CImport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow);
    ~CImport() override;

    // The manual import of a file the user picks, ending with the summary.
    // With no import module the error log gets a line and nothing is shown.
    void Import();
    // A watched file: its full path, last-write time (local), what the
    // listing saw of it (size and exact times) and, once it is imported, the
    // digest of its bytes.
    struct autoImportFileInfo {
        std::string path;
        auto_import_time::Stamp time = auto_import_time::kEarliest;
        AutoImportLedger::Seen seen;
        std::string digest;
    };
    static constexpr std::uint32_t IDS_LOOKING = 61394;
    static constexpr std::uint32_t IDS_IMPORTING = 61395;
    static constexpr std::uint32_t IDS_DONE = 61396;
    static constexpr std::uint32_t IDS_EXTENSION = 61397;
    // The lines of the report of files passed over: %1 the file's name, %2
    // the result code (damaged, unreadable) or the line of a patient that
    // failed (the question's lines) or whose data are damaged; %1 a folder's
    // path and %2 the system's reason for a folder that could not be read.
    static constexpr std::uint32_t IDS_PASSED_DAMAGED = 61410;
    static constexpr std::uint32_t IDS_PASSED_PATIENT = 61411;
    static constexpr std::uint32_t IDS_PASSED_UNREADABLE = 61412;
    static constexpr std::uint32_t IDS_PASSED_DAMAGED_PATIENT = 61418;
    static constexpr std::uint32_t IDS_FOLDER_UNREADABLE = 61419;
    // A patient another automatic import took or passed over meanwhile, and
    // one another import was taking (or ended while taking): %1 the file's
    // name, %2 the patient's number in the file.
    static constexpr std::uint32_t IDS_PASSED_TAKEN_MEANWHILE = 61425;
    static constexpr std::uint32_t IDS_PASSED_BEING_TAKEN = 61426;
    static constexpr std::uint32_t IDS_LEFT_TO_RUNNING_IMPORT = 61427;
    // A patient whose data another import merged before it ended, unrecorded.
    static constexpr std::uint32_t IDS_TAKEN_BY_ENDED_IMPORT = 61428;
    // The same three when an import by hand took, takes or took her data
    // (61430-61432); and in a run the user asked for, how many patients of
    // the file (%2) were imported by hand before (61433), or hold data
    // settled before from another file (61434).
    static constexpr std::uint32_t IDS_TAKEN_BY_HAND_MEANWHILE = 61430;
    static constexpr std::uint32_t IDS_LEFT_TO_RUNNING_IMPORT_BY_HAND = 61431;
    static constexpr std::uint32_t IDS_TAKEN_BY_ENDED_IMPORT_BY_HAND = 61432;
    static constexpr std::uint32_t IDS_IMPORTED_BY_HAND_BEFORE = 61433;
    static constexpr std::uint32_t IDS_SETTLED_BEFORE = 61434;
    // And how many hold data the database notes as merged, which the record
    // did not know as taken (61435).
    static constexpr std::uint32_t IDS_NOTED_BEFORE = 61435;
    // A patient of the file that failed: %1 its number in the file, then its
    // name (the second only) and the reason.
    static constexpr std::uint32_t IDS_PATIENT_FAILED = 61413;
    static constexpr std::uint32_t IDS_NAMED_PATIENT_FAILED = 61414;
    // The reasons: New Patient made none; the identity could not be read (%1
    // the code); another import still running is taking the patient's data.
    static constexpr std::uint32_t IDS_NO_NEW_WITHOUT_NAME = 61415;
    static constexpr std::uint32_t IDS_UNREADABLE_PATIENT = 61417;
    static constexpr std::uint32_t IDS_DATA_BEING_TAKEN = 61429;
    // A patient imported without a setting of her file that the database
    // refuses: %1 her number in the file, %2 her name, %3 the filter's line
    // naming the setting and why.
    static constexpr std::uint32_t IDS_SETTING_PASSED_OVER = 61436;

    // Silent (the start): a missing folder is not told, the status window
    // shows only when there are files, and the patient last imported is
    // remembered.
    void SetSilent(BOOL silent);
    // The automatic import: every patient of the files of the watched folder
    // and its real subfolders not taken, skipped or passed over before
    // (AutoImportLedger), oldest file first, each matched as by hand; data
    // the database notes as merged are never taken again, whatever the
    // record says, and data the record took count as taken only while the
    // database notes them (checked at a start when its notes changed). A
    // damaged file, a folder that cannot be listed and a patient whose data
    // are damaged are passed over, told in one message at the end; patients
    // that failed anew are then listed in one question, which may pass them
    // over for good (else they are tried again by the next run and told again
    // only when they fail otherwise). A file that changed while it was read
    // is left to a later run. The time of each imported patient's file is
    // kept in the registry; a time that cannot be written is a warning told
    // once, the patients stay imported. Failures of the run itself (registry,
    // modules, the record of taken files) as ExImport.
    void AutoImport();
    // The patient a silent automatic import imported last; 0 when none.
    std::uint32_t GetLastImportedPatient() const { return m_lastImported; }
    // Checks the watched folder, so that a missing one turns the frame's
    // Auto Import command off.
    void CheckAutoImportDirectory();
    // Reads the settings, checks the folder and lists its new files.
    void CreateImportFileList(int& count);
    // The watched folder (one trailing "/" dropped) and the time text of the
    // file imported last. A missing AutoImport key reads as no folder; the
    // error log says so, and the key is made, so that it is said once.
    void ReadAutoImportSettings(std::string& folder, std::string& lastTime);
    // True when the folder is a folder. Otherwise, unless silent, the user is
    // told, and the frame's Auto Import command goes off.
    bool FindAutoImportDirectory(const std::string& folder);
    // Adds the folder's files (and its real subfolders') with the extension
    // that have patients not taken before to the list in time order; links
    // are passed over and logged; a folder that cannot be listed (to its end)
    // is told, and none of its files is listed. The first time the taken
    // files are kept, the files not later than `lastTime` count as taken.
    void BuildFileList(const std::string& folder, const std::string& extension, const std::string& lastTime,
                       int& count);
    const std::list<autoImportFileInfo>& FileList() const { return m_fileList; }

    // Fills the module map from the import category; failures as ExImport.
    void CompileImporters();
    // Lets the user choose the file; false when cancelled. The folder is
    // remembered; a file without a module is ExImport E_IMX_NO_IMPORT_MODULE.
    bool SelectImportFile(platform::com::ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport>& module, std::string& path);
    // Matches file patient `number`, lets the user choose and imports it;
    // false when the rest of the file is not to be imported.
    bool ImportPatient(VELIMPORTEXPORTLib::IOrvSnapImport* module, std::int16_t number);
    // The stored patients equal to the identity in each of its non-empty
    // fields; their number.
    std::int16_t FindMatchingPatients(VELMETAPATIENTLib::_S_PATIENT_IDENT& ident,
                                      CRecordArrayHolder<VELMETAPATIENTLib::_S_PATIENT_INFO, FreePatientInfo>& matches);
    // Imports file patient `number` into stored patient `target`, or into a
    // new one when `target` is 0; the patient it went into.
    std::uint32_t DoImport(std::uint32_t target, VELIMPORTEXPORTLib::IOrvSnapImport* module, std::int16_t number);

    std::size_t ModuleCount() const { return m_importers.size(); }

protected:
    // Set by the automatic import.
    void SetAutomatic(bool automatic) { m_automatic = automatic; }
    // Imports every patient of the file `path`; false when one stopped it.
    // The filter reads the bytes at `bytesAt` when given (a snapshot of the
    // file), else the file itself.
    bool ImportPatients(VELIMPORTEXPORTLib::IOrvSnapImport* module, const std::string& path,
                        const std::string& bytesAt = {});
    // The automatic choice of file: the first listed, taken off the list.
    bool SelectListedFile(platform::com::ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport>& module, std::string& path);

private:
    // The target dialog's result and chosen patient for one file patient.
    int ChooseTarget(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident,
                     const CRecordArrayHolder<VELMETAPATIENTLib::_S_PATIENT_INFO, FreePatientInfo>& matches,
                     std::uint32_t& target);
    void Log(HRESULT code, const char* context) const;
    // The registry's time of the file imported last, written as it is. A
    // failure is logged and told once at the run's end (TellUnwrittenTime);
    // the run writes the time no more, so no later patient waits for it.
    void WriteLastImportTime(const std::string& text);
    void TellUnwrittenTime();
    // String `id` of the program's satellite.
    std::string String(std::uint32_t id) const;
    void ListFolder(const std::string& folder, const std::string& extension, std::vector<autoImportFileInfo>& found,
                    std::vector<std::pair<unsigned long, unsigned long>>& visited);
    // Imports the patients of one listed file not settled before; a damaged
    // file and a file that cannot be read are added to the report, and what
    // became of each patient is recorded, unless the file changed meanwhile.
    void ImportListedFile(platform::com::ComPtr<VELIMPORTEXPORTLib::IOrvSnapImport>& module,
                          const autoImportFileInfo& listed);
    // Records how far the patients of a file's bytes went and keeps the
    // record; failures as ExImport.
    void TakeFile(const autoImportFileInfo& file, const std::string& digest, AutoImportLedger::Bytes bytes);
    // One step on the record of taken files and patients as kept now
    // (AutoImportLedger::Update). A record that cannot be written (or read),
    // or whose lock another import holds past the wait, ends the run before
    // anything more is imported: ExImport, told by AutoImport.
    void UpdateLedger(const std::function<void(AutoImportLedger&)>& change, bool remake = false);
    // The automatic import marks file patient `number` as being taken before
    // its data go in; false (told at the end) when another import took it,
    // or its data from another file, or passed it over meanwhile. By hand
    // (ClaimDataByHand) her data are claimed.
    bool ClaimPatient(std::int16_t number, const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident);
    // By hand: claims the data of every patient of the file, in one step
    // before the first goes in, so that no automatic import merges them
    // meanwhile (data settled before, or claimed by another import, are
    // left to ClaimDataByHand). A record that cannot be read is made anew,
    // and told; one that cannot be written ends the import before anything
    // goes in: ExImport, told by Import with the cause and the record's place.
    void ClaimFileByHand();
    // By hand: whether the data of file patient `number` may go in now:
    // claimed by ClaimFileByHand, else claimed here. False while another
    // import that still runs claims them: she is not imported, and the
    // summary says why. A claim of an import that ended is settled as the
    // database tells and taken over. True for data not known by their digest.
    bool ClaimDataByHand(std::int16_t number, const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident);
    // By hand, at the end (or the failure) of the file: in one step, the
    // data merged are settled, so that no automatic import merges them
    // again, and the claims of the others are given back. A record that
    // cannot be written is logged only: her claim and the note in the
    // database stand for it, as they do for an import killed before.
    void SettleClaimsByHand();
    // This import's claim owner token; ExImport when its file cannot be made.
    std::string OwnerToken();
    // Tells, once, the texts of the record that could not be read.
    void TellUnreadableRecord(long error, const std::vector<std::string>& texts, const std::string& lastTime);
    // Asks whether the patients that failed anew are to be passed over for
    // good; records them as passed over, or as told of their failure.
    void AskAboutFailedPatients();
    // One line of the report of files passed over, also logged.
    void PassOver(std::uint32_t line, const std::string& path, const std::string& what);
    // A patient of the file that was neither imported nor skipped by the
    // user: its line (number, name when the identity was read, reason) is
    // logged and kept for the summary; the automatic import records the
    // failure (`code` E_IMX_FORMAT: its data are damaged) and tells it once.
    void FailPatient(std::int16_t number, const VELMETAPATIENTLib::_S_PATIENT_IDENT* ident,
                     const std::string& reason, HRESULT code);
    static std::string NameOf(const VELMETAPATIENTLib::_S_PATIENT_IDENT* ident);
    // File patient `number`, just imported: each setting of her file the
    // filter passed over, as the database refuses it, is logged and kept
    // for the summary (by hand) or the run's end (automatic).
    void TellPassedOverSettings(VELIMPORTEXPORTLib::IOrvSnapImport* module, std::int16_t number,
                                const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident);
    // Records what became of file patient `number` (AutoImportLedger's states),
    // and of the patient's data wherever they come again, in one step at
    // once: another import does not merge them meanwhile from another file.
    void SetPatientState(std::int16_t number, char state);
    // The automatic import: whether file patient `number` needs nothing
    // more here: settled in these bytes before, its data settled before in
    // another file, or failed in this run under another name of these bytes
    // (whose line then names this file too).
    bool SettledBefore(std::int16_t number);
    // The state the data of the file's patient `index` (from 0) were
    // settled with by another file (or another import); 0 when none.
    char SettledElsewhere(const AutoImportLedger& ledger, std::size_t index) const;
    // Gives back the mark of file patient `number` as being taken, and the
    // claim on her data: they did not go in (its state now, else open).
    void ReleasePatient(std::int16_t number);
    // The digest of the data of file patient `number`; "" when unknown.
    std::string DataOf(std::int16_t number) const;
    // Whether an import noted the data `data` as merged (the database holds
    // the note with them): one lookup by the notes' key; the code of the
    // failure (logged) when that cannot be read.
    HRESULT DataMerged(const std::string& data, bool& merged) const;
    // Forgets the data the record has taken and the database does not note
    // as merged (AutoImportLedger::Forget), all asked about in one read of
    // the notes, a few hundred a query, unless the database holds the
    // notes' version they were last all found in
    // (AutoImportLedger::NotesChecked); those forgotten.
    std::set<std::string> ForgetUnnoted(AutoImportLedger& ledger) const;
    // Reads the database's notes of merged data through `read` on the run's
    // patient object (m_notes); S_OK, or the code of the failure (logged
    // with `context`).
    HRESULT ReadNotes(const char* context,
                      const std::function<void(VELMETAPATIENTLib::IImportTransaction&)>& read) const;
    // The automatic import: whether the database notes the data of file
    // patient `number` as merged, whatever the record says (her data went in
    // before a restore of a database from after that, or through another
    // installation's import, or before a reinstall): then she is settled as
    // taken, in her file and wherever her data come. A note that cannot be
    // read fails her for this run. False for data this file settled in this
    // run, and for data not known by their digest.
    bool NotedInDatabase(std::int16_t number);
    // File patient `number`, or her data, is claimed by the import `owner`:
    // left to it while it runs; when it ended, settled if her data went in
    // (told), else given back. True when she is to be offered here.
    bool ClaimElsewhere(std::int16_t number, const std::string& owner);
    // "0x%08X" of a result code; the message text of the code with it.
    static std::string CodeText(HRESULT code);
    std::string ReasonText(HRESULT code) const;
    // The summary of a manual import of `path`.
    void ShowSummary(const std::string& path, bool incomplete);

    std::map<std::string, Module<VELIMPORTEXPORTLib::IOrvSnapImport>> m_importers;
    std::int16_t m_patientsInFile = 0;
    std::int16_t m_imported = 0;
    bool m_automatic = false;
    BOOL m_silent = TRUE;
    std::uint32_t m_lastImported = 0;
    std::string m_importFolder;
    // The stored patients the target dialogs list, read once for the run.
    std::unique_ptr<CStoredPatientList> m_storedPatients;
    std::string m_importDirectoryText; // the folder value as read
    std::string m_fileTimeText;        // the time of the file being imported
    std::string m_lastTimeText;        // the registry's time of the file imported last
    std::list<autoImportFileInfo> m_fileList;
    autoImportFileInfo m_listedFile; // the file SelectListedFile took
    AutoImportLedger m_ledger;
    std::vector<std::string> m_passedOver; // the report's lines
    std::string m_importPath;                 // the file being imported
    std::int16_t m_skipped = 0;               // its patients the user skipped
    std::vector<std::string> m_failedPatients; // its patients that failed, a line each
    // The settings passed over of the patients imported: of the file by
    // hand, of the run when automatic; a line each.
    std::vector<std::string> m_settingsPassedOver;
    // The automatic import: the states of the file's patients (AutoImportLedger),
    // and the patients that failed anew in this run.
    std::vector<std::string> m_patientStates;
    struct FailedPatient {
        std::string digest;
        std::int16_t number;
        std::vector<std::string> names; // the names of the file it failed in
        std::string text;               // the patient's line (FailPatient)
        std::string state;              // its failure's state, kept once told
        std::string data;               // the digest of the patient's own data
    };
    // A failed patient's line of the question.
    std::string LineOf(const FailedPatient& failed) const;
    std::vector<FailedPatient> m_newFailures;
    std::string m_digest; // of the file being imported
    // The digests of the data of the file's patients in order (fewer when
    // the file could not give them).
    std::vector<std::string> m_patientDigests;
    // The data this file's patients settled in this run: a patient of the
    // same data later in the file is gone through as before, not as one
    // settled elsewhere.
    std::set<std::string> m_settledInFile;
    // A run the user asked for: the file's patients passed over as their
    // data were imported by hand before, settled before in another file, or
    // noted as merged by the database alone.
    struct {
        int byHand = 0, elsewhere = 0, noted = 0;
    } m_settledBeforeInFile;
    // The patient object through which the database's notes of merged data
    // are read (ReadNotes); made at the run's first read.
    mutable platform::com::ComPtr<VELMETAPATIENTLib::IImportTransaction> m_notes;
    // The data an ended import was found to have merged in this run, with
    // the line that tells it: each later file of the run holding them (as
    // the same patient of its file) is named in that line rather than
    // passed over in silence or told again.
    struct EndedMerge {
        std::size_t line = 0;
        std::string names;  // the files named, comma separated
        std::int16_t number = 0;
        std::uint32_t text = IDS_TAKEN_BY_ENDED_IMPORT; // the line's text
    };
    std::map<std::string, EndedMerge> m_endedMerges;
    // Names the file being imported in the line of an ended import's merge
    // of `data` told in this run, when its patient `number` is that line's;
    // false when no such line holds it.
    bool NameInEndedMerge(const std::string& data, std::int16_t number);
    // Names this import in its marks of patients being taken.
    ClaimOwner m_owner;
    long m_recordFailure = 0; // why the record of taken files could not be written
    // By hand: the data this import claims, and those it merged.
    std::set<std::string> m_claimedByHand, m_mergedByHand;
    HRESULT m_timeUnwritten = S_OK; // why the time of the file imported last could not be written
    bool m_timeTold = false;
    bool m_claimLeft = false; // by hand: a claim whose settle could not be written
    std::string m_recordWhere; // the file it could not be written to, or the lock held
};
