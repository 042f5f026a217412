#pragma once
// The main program's one document: the open patient (a patient store object),
// the title naming that patient, the update of the report views with what
// changed, and the commands acting on the open patient (patient information,
// the meter operations, import and export).
//
// The operations it starts (meter, import, export, patient editor) are
// declared in app/meter/ and app/patient/ and linked in by the program; tests link scripted
// doubles of the same classes in their place. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "VelGridReports/VelGridReports.h"
#include "VelImportExport/VelImportExport.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/NotStored.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/WinTypes.h"
#include "platform/ui/CDocument.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// Command ids the document handles.
inline constexpr UINT ID_PATIENT_INFORMATION = 32772;
inline constexpr UINT ID_DOWNLOAD_METER = 32787;
inline constexpr UINT ID_SET_UP_METER = 32788;
inline constexpr UINT ID_ADD_METER = 32789;
inline constexpr UINT ID_CLEAR_METER_MEMORY = 32791;
inline constexpr UINT ID_IMPORT_PATIENT_DATA = 32798;
inline constexpr UINT ID_EXPORT_PATIENT_DATA = 32799;
inline constexpr UINT ID_AUTO_IMPORT = 32861;

// The document's title while no patient is open.
inline constexpr std::uint32_t IDS_NO_PATIENT = 61204;

class CDocPatient : public platform::ui::CDocument {
public:
    using IMetaPatientPtr = platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient>;

    // No patient open; the title is the no-patient title.
    explicit CDocPatient(S_APP_CONTEXT* context);
    ~CDocPatient() override;

    // A non-empty title is used as it is; an empty one names the open
    // patient ("First M. Last") or, with none open, says there is none.
    void SetTitle(const std::string& title) override;

    // The open patient (a new reference), null when none is open.
    virtual IMetaPatientPtr GetMetaPatient();
    // Shows no patient, destroys the views and, with auto-delete on, deletes
    // the document.
    virtual void CloseDocument();
    // Runs the patient editor on the open patient; TRUE when accepted (the
    // patient is then saved and the views told).
    virtual BOOL EditDocument();
    // Runs the new-patient editor on a new patient; TRUE when accepted (the
    // patient is then saved and open), FALSE leaves no patient open.
    virtual BOOL NewDocument();
    // Opens the stored patient `orvyPatientID` in place of the open one.
    virtual void OpenDocument(std::uint32_t orvyPatientID);
    // Writes the open patient to `fileName` through the export filter.
    virtual void Export(VELIMPORTEXPORTLib::IOrvSnapExport* filter, const std::string& fileName,
                        VELMETAPATIENTLib::_E_DATE_RANGE dateRange, DATE startDate, DATE endDate);
    // Reads patient `patientIndex` of the filter's open file into the open
    // patient (a new one when none is open) and merges it, asking the user
    // when imported and stored data overlap. A new patient and her data are
    // stored in one transaction, or nothing of her; the save of the merged
    // data notes `dataDigest` (the digest of her data in the file, when
    // given) in the same transaction, so the database tells whether they
    // went in.
    virtual void Import(VELIMPORTEXPORTLib::IOrvSnapImport* filter, std::int32_t patientIndex,
                        const std::string& dataDigest = {});
    // TRUE when `orvyPatientID` is the open patient's.
    virtual BOOL IsOpenPatient(std::uint32_t orvyPatientID);
    // TRUE when the open patient matches the identity.
    virtual BOOL IsThisYou(VELMETAPATIENTLib::_S_PATIENT_IDENT* ident);
    // Saves the open patient, then tells every view but `sender` what
    // changed (the hint: units changed and the store's change bits, a
    // download's store naming the diary it wrote as well). A save that
    // fails is answered by StoreChanges.
    virtual void UpdateAllViews(platform::ui::CView* sender, BOOL displayUnitsChanged);
    // The one place a change made through the screens is stored and its
    // failure answered: saves the open patient and updates the views as
    // UpdateAllViews does, true then. A save that fails is logged and told
    // with its cause (a full disk, the database held by another program, a
    // failed write; `what` a change or a download), the open patient is read
    // again as the database holds it, so that nothing of the failed change
    // stays pending for a later save, every view is told so, and the answer
    // is false: a dialog may stay open with what was typed, for the clinic
    // to try again. No open patient, or a change list that cannot be read,
    // raises its COM error (logged).
    virtual bool StoreChanges(platform::ui::CView* sender, BOOL displayUnitsChanged,
                              not_stored::What what = not_stored::What::Change);

    bool IsModified() override;
    void SetModifiedFlag(bool modified = true) override;

    // The hint the views got last.
    const VELGRIDREPORTSLib::_S_REPORT_HINT& GetHint() const { return m_hint; }

protected:
    void OnPatientInformation();
    void OnDownloadMeterData();
    void OnSetUpMeter();
    void OnAddMeter();
    void OnClearMeterMemory();
    void OnImportPatientData();
    void OnExportPatientData();
    void OnAutoImport();

private:
    // A new patient store object with the context's locale, as the open patient.
    void CreateMetaPatient();
    // String 61204 of the context's resources.
    std::string NoPatientTitle() const;
    // The identifier the store gave the open patient.
    std::uint32_t SavedPatientId();
    // Runs `step`; a COM error is logged as "_com_error in CDocPatient::<operation>" and raised again.
    template <class Step>
    auto Logged(const char* operation, Step step) -> decltype(step());
    // Runs a meter operation until it succeeds or the user declines to try
    // again; its failures are logged with `context`. A successful run is
    // stored through StoreChanges, a failed store told as `what`; anything
    // else is left to the command's guard.
    template <class Exception, class Run>
    void RunMeterOperation(const char* context, Run run, not_stored::What what);
    // Saves the open patient and updates the views; a failed save raises
    // its COM error (logged), for a caller inside a transaction of its own.
    void SaveAndUpdate(platform::ui::CView* sender, BOOL displayUnitsChanged);
    // The store's change bits since the last call, for the views' hint.
    std::uint32_t LatestChanges();
    // Tells every view but `sender` of `changes`.
    void UpdateViews(platform::ui::CView* sender, BOOL displayUnitsChanged, std::uint32_t changes);
    // Reads the open patient again in place, as the database holds it (a
    // patient never stored: as a new one), dropping whatever it holds
    // unsaved, and tells every view that anything may have changed. The views
    // keep the same patient object. A failed read is logged and goes no
    // further: the caller is already reporting its own failure.
    void DropUnsavedChanges();
    // Runs a command handler's body under the command guard
    // (app/shell/views/CommandGuard.h): what it lets out is logged as
    // "... in CDocPatient::<handler>" and message `message` is shown.
    void Guarded(const char* handler, std::uint32_t message, const std::function<void()>& body);
    // Writes one error-log line with the context's message module.
    void Log(HRESULT code, const std::string& context) const;
    // The application's main window, the parent of the import and export operations.
    static QWidget* MainWindow();
    // The window a failed store is told over: the sheet or wizard still
    // open on the change (it stays in front), else the main window.
    static QWidget* TopWindow();

    IMetaPatientPtr m_pMetaPatient;
    std::uint32_t m_orvyPatientID = 0;
    S_APP_CONTEXT* m_pAppContext;
    VELGRIDREPORTSLib::_S_REPORT_HINT m_hint{};
};
