/*
 * Carries one patient through open, edit, save and import. InitializeAreas loads the areas,
 * profile before measurements, because the measurement stores take pointers to the profile areas.
 * Edits set bits in two change words, and Save lets those bits choose what SaveAreas writes inside
 * one server-side transaction; ids, bits and pending rows are settled only after the commit. An
 * import, or a read of the notes of imported data, holds a transaction of its own between its
 * Begin and End calls, one at a time. An import that does not commit ends with the patient loaded
 * again from the database.
 */
#include "server/CoMetaPatient.h"

#include "VelDBAccess/VelDBAccess.h"
#include "VelUtilities/Registration.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/db/Recordset.h"
#include "server/CModuleLocale.h"

#include <set>
#include <string>
#include <vector>

namespace MetaPatient {

namespace {

// Measurement stores: newest first for an open patient, no ordering for a new one.
constexpr int kSortNewestFirst = 2;
constexpr int kSortNone = 0;

// The profile areas a new patient starts with defaults for; they are saved
// with the patient's first save.
constexpr std::uint32_t kNewPatientAreas = bits::kWorkdays | bits::kInsulins | bits::kEvents | bits::kPhysicians |
                                           bits::kMeters | bits::kTargets | bits::kTimeBlocks | bits::kRegimen |
                                           bits::kPump | bits::kTips | bits::kMeterOptions | bits::kMeterLanguage;

// The changes that leave pending rows in each measurement table.
constexpr std::uint32_t kDiaryRows = bits::kDiary | bits::kDownload | bits::kImport;
constexpr std::uint32_t kParameterRows = bits::kParameters | bits::kDownload | bits::kImport;
// No import bit here: the constructor gives import_ the diary and parameter stores only, so an
// import leaves no pump rows to write.
constexpr std::uint32_t kPumpRows = bits::kPumpData | bits::kDownload;

// Logs a failure under its HRESULT as text, for results that have no symbolic name at hand. The
// buffer is local, so the text must be used up within this call.
void LogCode(HRESULT hr, const char* message)
{
    char code[16];
    WriteLogLine(HexCode(hr, code), message);
}

} // namespace

HRESULT CoMetaPatient::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
}

// The body runs after all members are constructed, so the stores handed over here already exist.
// They are members of the same object and are declared before download_ and import_, so they also
// outlive them.
CoMetaPatient::CoMetaPatient()
{
    // One set of pending rows per table: typing, downloads and imports all
    // place against it, and the patient's own stores write it.
    download_.SharePendingRows(diary_, params_, pumpData_);
    import_.SharePendingRows(diary_, params_);
}

// Reads and clears: a second call with no edit between returns 0. Only latestChanges_ is cleared,
// so asking never loses what Save still has to write; GetPendingChanges reads that word and leaves
// it as it is.
HRESULT CoMetaPatient::GetLatestChanges(std::uint32_t* pdwChanges)
{
    if (!pdwChanges) return E_POINTER;
    *pdwChanges = latestChanges_;
    latestChanges_ = 0;
    return S_OK;
}

HRESULT CoMetaPatient::GetPendingChanges(std::uint32_t* pdwChanges)
{
    if (!pdwChanges) return E_POINTER;
    *pdwChanges = pendingChanges_;
    return S_OK;
}

// Tries both connections even when the first fails, and returns the result of the client-side one
// alone. The access key has to be set first, since the connections are made with it.
HRESULT CoMetaPatient::Initialize(std::uint32_t dwDBAccessKey)
{
    return Checked("CoMetaPatient::Initialize()", {}, [&] {
        CCommonDatabase::SetAccessKey(dwDBAccessKey); // a refused key shows in the connections below
        if (FAILED(CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide)))
            WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to create server-side connection to database.");
        // A missing server-side connection is made again by the first save.
        const HRESULT hr = CCommonDatabase::CreateConnection(CCommonDatabase::kClientSide);
        if (FAILED(hr)) WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to create client-side connection to database.");
        return hr;
    });
}

HRESULT CoMetaPatient::SetLocale(std::uint32_t locale)
{
    return Checked("CoMetaPatient::SetLocale()", {}, [&] { return CModuleLocale::SetLocale(locale); });
}

// patientId_ is set last, once every area has loaded, so a first Open that fails leaves it 0 and
// Save still treats the object as having no stored patient.
HRESULT CoMetaPatient::Open(std::uint32_t orvyPatientID)
{
    return Checked("CoMetaPatient::Open()", {}, [&] {
        const HRESULT hr = InitializeAreas(orvyPatientID, kSortNewestFirst, false);
        if (SUCCEEDED(hr)) patientId_ = orvyPatientID;
        return hr;
    });
}

// Loads the areas for id 0 and marks the profile areas changed. patientId_ stays as it is: a new
// patient gets her id from the first Save that includes the personal data.
HRESULT CoMetaPatient::OpenNew()
{
    return Checked("CoMetaPatient::OpenNew()", {}, [&] { return InitializeAreas(0, kSortNone, true); });
}

// Loads in dependency order and stops at the first failure. Workdays, time blocks and insulins
// come before the stores, reports and staging that receive pointers to them; moving a measurement
// store up would hand it an area that is not loaded yet.
HRESULT CoMetaPatient::InitializeAreas(std::uint32_t id, int sortMode, bool newPatient)
{
    const std::uint32_t* locale = CModuleLocale::Locale();
    HRESULT hr = patient_.Initialize(id);
    if (FAILED(hr)) return hr;
    // The profile areas; a new patient's areas are changed from the start.
    const auto profile = [&](HRESULT result, std::uint32_t bit) {
        // For a new patient the defaults exist in memory only. Marking each area as it loads makes
        // the first save write them, though nobody edited them. For a stored patient no bit is
        // set.
        if (SUCCEEDED(result) && newPatient) MarkChanged(bit);
        return result;
    };
    if (FAILED(hr = profile(workdays_.Load(id), bits::kWorkdays))) return hr;
    if (FAILED(hr = profile(insulins_.Load(id), bits::kInsulins))) return hr;
    if (FAILED(hr = profile(events_.Load(id), bits::kEvents))) return hr;
    if (FAILED(hr = profile(physicians_.Load(id), bits::kPhysicians))) return hr;
    if (FAILED(hr = profile(meters_.Load(id), bits::kMeters))) return hr;
    if (FAILED(hr = profile(targets_.Load(id), bits::kTargets))) return hr;
    if (FAILED(hr = profile(timeBlocks_.Load(id), bits::kTimeBlocks))) return hr;
    if (FAILED(hr = profile(regimen_.Load(id), bits::kRegimen))) return hr;
    if (FAILED(hr = profile(pump_.Initialize(id), bits::kPump))) return hr;
    if (FAILED(hr = profile(tips_.Load(id), bits::kTips))) return hr;
    if (FAILED(hr = profile(meterOptions_.Initialize(id), bits::kMeterOptions))) return hr;
    if (FAILED(hr = profile(meterLanguage_.Initialize(locale, id), bits::kMeterLanguage))) return hr;
    // Taken after the profile areas have loaded, so that the rows remembered belong to the data
    // now in memory; SaveAreas asks loadedProfile_ about them before it writes.
    if (FAILED(hr = loadedProfile_.Take(id, kNewPatientAreas))) return hr;
    // The measurement stores and the readers and staging built on them.
    if (FAILED(hr = diary_.Initialize(id, &timeBlocks_, &workdays_, sortMode))) return hr;
    // The stores get addresses of sibling members, not copies, so a later change of the workdays
    // or time blocks is seen through the same objects.
    if (FAILED(hr = params_.Initialize(id, &workdays_, sortMode))) return hr;
    if (FAILED(hr = pumpData_.Initialize(id, &workdays_, sortMode))) return hr;
    if (FAILED(hr = reportData_.Load(id, &timeBlocks_, &workdays_))) return hr;
    if (FAILED(hr = download_.Initialize(id, &timeBlocks_, &insulins_))) return hr;
    if (FAILED(hr = import_.Initialize(id, &timeBlocks_, &insulins_))) return hr;
    return exportData_.Initialize(id);
}

// Writes the pending areas as one unit: all of them are stored, or none. In-memory bookkeeping is
// touched only after the commit, which is why a failed save can simply be repeated. With no bits
// pending for a stored patient it still runs the checks in SaveAreas.
HRESULT CoMetaPatient::Save()
{
    return Checked("CoMetaPatient::Save()", {}, [&]() -> HRESULT {
        // Without personal data there is no patient row to hang the other areas on. The test comes
        // before the transaction begins, so this return has nothing to roll back.
        if (patientId_ == 0 && !(pendingChanges_ & bits::kPersonal)) return E_MPT_NO_PATIENT;

        long level = 0;
        HRESULT hr = CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level);
        if (FAILED(hr)) {
            if (hr == E_ADO_BEGIN_TRAN_ERROR)
                WriteLogLine("E_ADO_BEGIN_TRAN_ERROR", "Unable to begin a database transaction.");
            else
                LogCode(hr, "Unable to begin a database transaction.");
            return E_MPT_DATABASE_ERR;
        }

        // A working copy: SaveAreas puts a new patient's id into it. patientId_ itself must not
        // change before the commit, or a rolled back save would leave the object with an id that
        // is not in the database.
        std::uint32_t id = patientId_;
        hr = SaveAreas(id);
        if (FAILED(hr)) {
            CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide);
        } else if (FAILED(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide))) {
            // A commit that fails has rolled the transaction back itself.
            WriteLogLine("E_ADO_COMMIT_TRAN_ERROR", "Commit database transaction failed.");
            hr = E_MPT_DATABASE_ERR;
        }
        if (FAILED(hr)) {
            // Change words, id and in-memory data stay, so the caller can correct and save again.
            LogCode(hr, "Database error - transaction rolled back.");
            return hr;
        }

        // First save of a new patient: only now is the id certain to be stored, so it is handed to
        // the areas. Later saves skip this.
        if (patientId_ == 0) {
            patientId_ = id;
            GivePatientId(id);
        }
        if (pendingChanges_ & bits::kPersonal) patient_.Saved();
        // The profile rows as this save wrote them are the ones the next save checks.
        loadedProfile_.Take(id, pendingChanges_ & kNewPatientAreas);
        // The measurement stores kept their changes until now; they are stored.
        if (pendingChanges_ & kDiaryRows) diary_.Saved(id);
        // The masks overlap on purpose. A merged download sets kDownload alone, yet that bit is in
        // all three row masks, so the diary, parameter and pump stores are each told that their
        // rows are stored.
        if (pendingChanges_ & kParameterRows) params_.Saved(id);
        if (pendingChanges_ & kPumpRows) pumpData_.Saved(id);
        if (pendingChanges_ & bits::kDownload) download_.Saved();
        if (pendingChanges_ & bits::kImport) import_.Saved();
        // Comes after the commit, when the imported rows are in the database to be read.
        if (pendingChanges_ & bits::kImport) CCommonDatabase::RefreshReadCache();
        // Cleared last, because the lines above still choose by pendingChanges_. A failed save
        // returns earlier and keeps both words.
        latestChanges_ = 0;
        pendingChanges_ = 0;
        return S_OK;
    });
}

// Shared by imports and reads of the notes, which use the same server-side connection. The caller
// passes its own flag by reference, and that flag later tells its End method that there is a
// transaction to end.
HRESULT CoMetaPatient::BeginTransactionOf(bool& open, const char* failure)
{
    // One at a time: an import's transaction, or a read of the notes.
    if (importing_ || readingNotes_) return E_UNEXPECTED;
    long level = 0;
    if (FAILED(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level))) {
        LogCode(E_ADO_BEGIN_TRAN_ERROR, failure);
        return E_MPT_DATABASE_ERR;
    }
    // Set only after the transaction has begun, so a failed begin leaves the flag false and the
    // matching End call answers E_UNEXPECTED.
    open = true;
    return S_OK;
}

HRESULT CoMetaPatient::BeginImport()
{
    return Checked("CoMetaPatient::BeginImport()", {}, [&]() -> HRESULT {
        const HRESULT begun = BeginTransactionOf(importing_, "Unable to begin the transaction of an import.");
        // Remembered because patientId_ may change while the import runs, for instance from 0 to a
        // new id in a Save. EndImport goes back to this value when nothing is stored.
        if (SUCCEEDED(begun)) importFrom_ = patientId_;
        return begun;
    });
}

// A nonzero commit stores the import together with its note, and zero rolls it back. When the
// commit or the note fails, the outcome in memory is that of a rollback, but the error is
// returned. A requested rollback returns S_OK.
HRESULT CoMetaPatient::EndImport(BSTR dataDigest, std::int32_t commit)
{
    return Checked("CoMetaPatient::EndImport()", {}, [&]() -> HRESULT {
        if (!importing_) return E_UNEXPECTED;
        // Cleared before anything can fail: whatever the outcome below, this import is over and a
        // new one may begin.
        importing_ = false;
        HRESULT hr = S_OK;
        if (commit) {
            const std::string digest = platform::com::BstrToUtf8(dataDigest);
            // No note is written without a digest to identify the data, or while no patient has
            // been stored; the import itself is still committed.
            if (!digest.empty() && patientId_ != 0) {
                // Noted with her data: the note is there exactly when they
                // are, and so is the notes' new version.
                try {
                    const auto connection = CCommonDatabase::Connection(CCommonDatabase::kServerSide);
                    // OR IGNORE makes a repeated digest harmless: the row already there stays and
                    // the statement does not fail.
                    connection->execute("INSERT OR IGNORE INTO IMPORTED_DATA (DataDigest) VALUES (?)",
                                        {platform::db::Value(digest)});
                    // Sixteen random bytes as 32 hex digits, drawn anew even when the insert was
                    // ignored. A caller that kept an earlier version can tell by comparing that
                    // the notes may have changed.
                    connection->execute("UPDATE DATABASE_INFO SET ImportedDataVersion = lower(hex(randomblob(16)))");
                } catch (const platform::db::DbError& error) {
                    CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", error.code(),
                                                    "in CoMetaPatient::EndImport().");
                    hr = E_MPT_DATABASE_ERR;
                }
            }
            if (FAILED(hr)) {
                CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide);
            } else if (FAILED(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide))) {
                // A commit that fails has rolled the transaction back itself.
                WriteLogLine("E_ADO_COMMIT_TRAN_ERROR", "Commit of an import's transaction failed.");
                hr = E_MPT_DATABASE_ERR;
            }
        } else {
            // Rolled back whole, or already by the engine itself.
            (void)CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide);
        }
        if (commit && SUCCEEDED(hr)) return S_OK;
        // Nothing of the import is stored: the patient is again as the
        // database holds her (a new one: not stored at all).
        patientId_ = importFrom_;
        // Must precede the reload: for a new patient InitializeAreas sets the profile bits again,
        // and clearing afterwards would lose them.
        latestChanges_ = pendingChanges_ = 0;
        const HRESULT reloaded = importFrom_ != 0 ? InitializeAreas(importFrom_, kSortNewestFirst, false)
                                                  : InitializeAreas(0, kSortNone, true);
        if (FAILED(reloaded)) LogCode(reloaded, "The patient could not be read again after an import was rolled back.");
        // The result of the commit or rollback path. A failed reload is only logged and does not
        // replace it.
        return hr;
    });
}

// Answers 1 when the digest is noted, otherwise 0. The output is set to 0 first, so it is defined
// also when the query fails.
HRESULT CoMetaPatient::IsDataImported(BSTR dataDigest, std::int32_t* imported)
{
    return Checked("CoMetaPatient::IsDataImported()", {imported}, [&]() -> HRESULT {
        *imported = 0;
        return ReadImportedData("SELECT COUNT(*) FROM IMPORTED_DATA WHERE DataDigest = ?",
                                {platform::db::Value(platform::com::BstrToUtf8(dataDigest))},
                                "in CoMetaPatient::IsDataImported().", [&](platform::db::Recordset& set) {
                                    *imported = !set.eof() && set.value(0).toInt64() > 0 ? 1 : 0;
                                });
    });
}

// The version is handed over as a BSTR that the caller must free. On a database error it stays
// null.
HRESULT CoMetaPatient::GetImportedDataVersion(BSTR* version)
{
    return Checked("CoMetaPatient::GetImportedDataVersion()", {version}, [&]() -> HRESULT {
        *version = nullptr;
        std::string text;
        const HRESULT read = ReadImportedData("SELECT ImportedDataVersion FROM DATABASE_INFO", {},
                                              "in CoMetaPatient::GetImportedDataVersion().",
                                              [&](platform::db::Recordset& set) {
                                                  // A missing row or a NULL version leaves the text
                                                  // empty instead of being an error.
                                                  if (!set.eof() && !set.value(0).isNull()) text = set.value(0).toText();
                                              });
        if (SUCCEEDED(read)) *version = platform::com::Bstr(text).Detach();
        return read;
    });
}

// Opens a transaction and reads the version inside it, so that the version and the answers of
// later AreDataImported calls come from one state of the database. After success the caller must
// call EndNotesRead; until then BeginImport is refused.
HRESULT CoMetaPatient::BeginNotesRead(BSTR* version)
{
    return Checked("CoMetaPatient::BeginNotesRead()", {version}, [&]() -> HRESULT {
        *version = nullptr;
        if (const HRESULT begun =
                BeginTransactionOf(readingNotes_, "Unable to begin the read of the notes of imported data.");
            FAILED(begun))
            return begun;
        const HRESULT read = GetImportedDataVersion(version);
        // The caller sees a failure and will not call EndNotesRead, so the transaction is ended
        // here. Otherwise readingNotes_ would block later imports and reads.
        if (FAILED(read)) (void)EndNotesRead();
        return read;
    });
}

// Takes many digests in one string, each followed by a blank, and returns one character for each
// in the same order: '1' noted, '0' not. With only the second noted, "ab cd " gives "01". A digest
// given twice gets the same mark twice.
HRESULT CoMetaPatient::AreDataImported(BSTR dataDigests, BSTR* imported)
{
    return Checked("CoMetaPatient::AreDataImported()", {imported}, [&]() -> HRESULT {
        *imported = nullptr;
        const std::string text = platform::com::BstrToUtf8(dataDigests);
        std::vector<platform::db::Value> digests;
        std::string query = "SELECT DataDigest FROM IMPORTED_DATA WHERE DataDigest IN (";
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t blank = text.find(' ', at);
            // The last digest needs its blank too: "ab cd " holds two digests, while "ab cd" is
            // refused at "cd".
            if (blank == std::string::npos) return E_INVALIDARG;
            // Only placeholders go into the SQL text, and the digests are bound as values. Two
            // digests end the query in "IN (?,?", and the closing bracket is added at the call.
            query += digests.empty() ? "?" : ",?";
            digests.emplace_back(text.substr(at, blank - at));
            at = blank + 1;
        }
        if (digests.size() > kNotesAskedAtOnce) return E_INVALIDARG;
        std::string answer(digests.size(), '0');
        // An empty request skips the query and returns an empty answer.
        if (!digests.empty()) {
            std::set<std::string> noted;
            const HRESULT read = ReadImportedData(query + ")", digests, "in CoMetaPatient::AreDataImported().",
                                                  [&](platform::db::Recordset& set) {
                                                      for (; !set.eof(); set.moveNext())
                                                          noted.insert(set.value(0).toText());
                                                  });
            if (FAILED(read)) return read;
            // The query returns rows in no particular order and leaves out unknown digests, so the
            // answer is built by looking up each requested digest, not from the row order.
            for (std::size_t i = 0; i < digests.size(); ++i)
                if (noted.count(digests[i].toText())) answer[i] = '1';
        }
        *imported = platform::com::Bstr(answer).Detach();
        return S_OK;
    });
}

// Refused unless a read is open, so it cannot commit the transaction of an import. The flag falls
// before the commit, and a failed commit therefore still ends the read.
HRESULT CoMetaPatient::EndNotesRead()
{
    return Checked("CoMetaPatient::EndNotesRead()", {}, [&]() -> HRESULT {
        if (!readingNotes_) return E_UNEXPECTED;
        readingNotes_ = false;
        // Nothing was written: the read ends as a commit does.
        if (FAILED(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide))) {
            WriteLogLine("E_ADO_COMMIT_TRAN_ERROR", "The read of the notes of imported data could not be ended.");
            return E_MPT_DATABASE_ERR;
        }
        return S_OK;
    });
}

// Opens the query on the server-side connection, the one that transactions use, so it also sees an
// open transaction. `read` is called once, with the open set, and must itself test for the end of
// the rows.
HRESULT CoMetaPatient::ReadImportedData(std::string_view query, std::span<const platform::db::Value> parameters,
                                        const char* where, const std::function<void(platform::db::Recordset&)>& read)
{
    // The connection may be missing after a failed Initialize, so it is made here when needed.
    if (!CCommonDatabase::Connection(CCommonDatabase::kServerSide) &&
        FAILED(CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide)))
        return E_MPT_DATABASE_ERR;
    try {
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set, query, true, false, CCommonDatabase::kServerSide, parameters);
        if (!set) return E_MPT_DATABASE_ERR;
        read(*set);
        return S_OK;
    } catch (const platform::db::DbError& error) {
        CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", error.code(), where);
        return E_MPT_DATABASE_ERR;
    }
}

// Runs inside the transaction of Save and returns at the first failure, leaving the rollback to
// Save. Both checks come before any write. `id` enters as the current id, 0 for a new patient, and
// leaves as the one the rows were stored under.
HRESULT CoMetaPatient::SaveAreas(std::uint32_t& id)
{
    // Every area writes rows keyed by the patient: none for a patient deleted
    // meanwhile, and none over rows another object saved since this one loaded them.
    HRESULT hr = patient_.CheckStillStored();
    if (FAILED(hr)) return hr;
    if (FAILED(hr = loadedProfile_.Require(id, pendingChanges_))) return hr;
    // First of the writes, because for a new patient it yields the id that the areas below are
    // saved under.
    if (pendingChanges_ & bits::kPersonal) {
        if (FAILED(hr = patient_.Save(&id))) return hr;
    }
    // Runs an area's save when at least one bit of the mask is pending. For a mask of several bits
    // one is enough: a typed record, a download or an import each make the diary store write.
    const auto save = [&](std::uint32_t bit, auto&& saveArea) { return (pendingChanges_ & bit) ? saveArea() : S_OK; };
    if (FAILED(hr = save(bits::kWorkdays, [&] { return workdays_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kInsulins, [&] { return insulins_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kEvents, [&] { return events_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kPhysicians, [&] { return physicians_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kMeters, [&] { return meters_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kTargets, [&] { return targets_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kTimeBlocks, [&] { return timeBlocks_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kRegimen, [&] { return regimen_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kPump, [&] { return pump_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kTips, [&] { return tips_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kMeterOptions, [&] { return meterOptions_.Save(id); }))) return hr;
    if (FAILED(hr = save(bits::kMeterLanguage, [&] { return meterLanguage_.Save(id); }))) return hr;
    // The pending rows of typing, downloads and imports, one set per table.
    if (FAILED(hr = save(kDiaryRows, [&] { return diary_.Save(id, false); }))) return hr;
    if (FAILED(hr = save(kParameterRows, [&] { return params_.Save(id, false); }))) return hr;
    return save(kPumpRows, [&] { return pumpData_.Save(id, false); });
}

// Called by Save after a new patient's first commit. An area added to SaveAreas belongs here as
// well, or it would go on with id 0. reminders_ is absent, as it is in loading and saving.
void CoMetaPatient::GivePatientId(std::uint32_t id)
{
    patient_.SetPatientId(id);
    workdays_.SetPatientId(id);
    insulins_.SetPatientId(id);
    events_.SetPatientId(id);
    physicians_.SetPatientId(id);
    meters_.SetPatientId(id);
    targets_.SetPatientId(id);
    timeBlocks_.SetPatientId(id);
    regimen_.SetPatientId(id);
    pump_.SetPatientId(id);
    tips_.SetPatientId(id);
    meterOptions_.SetPatientId(id);
    meterLanguage_.SetPatientId(id);
    diary_.SetPatientId(id);
    params_.SetPatientId(id);
    pumpData_.SetPatientId(id);
    reportData_.SetPatientId(id);
    download_.SetPatientId(id);
    import_.SetPatientId(id);
    exportData_.SetPatientId(id);
}

// Success alone does not show whether the diary changed, so the store's edit counter is compared
// before and after. If it stands at 7 both times the record was a repeat and no bit is set; at 8
// kDiary is marked.
HRESULT CoMetaPatient::AddNewMeas(_S_DIARY_DATA* p, std::int32_t* index, _E_MERGE merge, std::int32_t* exceeded)
{
    const std::uint64_t edits = diary_.EditCount();
    const HRESULT hr =
        Forward(__func__, {p, index, exceeded}, [&] { return diary_.AddNewMeas(p, index, merge, exceeded); });
    // Only a stored or overwritten record changes the diary: a repeated one is not stored.
    if (SUCCEEDED(hr) && diary_.EditCount() != edits) MarkChanged(bits::kDiary);
    return hr;
}

// Lets the diary fill its default record, then overwrites the insulin type in each dose slot for
// which the patient has an insulin. Reads only, so nothing is marked changed.
HRESULT CoMetaPatient::GetDefaultMeas(_S_DIARY_DATA* p)
{
    return Forward(__func__, {p}, [&]() -> HRESULT {
        HRESULT hr = diary_.GetDefaultMeas(p);
        if (FAILED(hr)) return hr;
        std::int32_t usesInsulin = 0;
        _S_PATIENT_INSULIN* insulins = nullptr;
        std::int16_t count = 0;
        if (FAILED(hr = insulins_.GetInsulinsInfo(&usesInsulin, &insulins, &count))) return hr;
        for (std::int16_t i = 0; i < count; ++i) {
            // Insulin numbers count from 1 and dose slots from 0: number 1 fills slot 0 and number
            // 4 fills slot 3. Numbers outside 1 to 4 are skipped so that insDoses is not overrun.
            const int slot = insulins[i].nInsNumber - 1;
            if (usesInsulin && slot >= 0 && slot < 4) p->insDoses[slot].eInsulin = insulins[i].eInsulin;
            // Outside the condition above, because every entry's string belongs to this method,
            // also when the entry is not used. The array itself is freed after the loop.
            SysFreeString(insulins[i].pszInsAbbr);
        }
        CoTaskMemFree(insulins);
        return S_OK;
    });
}

// The parameter counterpart of the diary method, with the same comparison of edit counts. Forward
// checks the pointers before the store is touched, so a refused call leaves the count and the bits
// alone.
HRESULT CoMetaPatient::AddNewMeas(_S_PARAM_DATA* p, std::int32_t* index, _E_MERGE merge, std::int32_t* exceeded)
{
    const std::uint64_t edits = params_.EditCount();
    const HRESULT hr =
        Forward(__func__, {p, index, exceeded}, [&] { return params_.AddNewMeas(p, index, merge, exceeded); });
    // Only a stored reading changes the parameters: a repeated one is not stored.
    if (SUCCEEDED(hr) && params_.EditCount() != edits) MarkChanged(bits::kParameters);
    return hr;
}

} // namespace MetaPatient
