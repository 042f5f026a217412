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
#include "app/patient/CImportExport.h"
#include "app/shell/views/RecordHolder.h"
#include "VelImportExport/VelImportExport.h"
#include "VelMetaPatient/PatientInfo.h"

#include <cstdint>
#include <map>
#include <string>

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
    // Silent (the start): an automatic import shows nothing it need not,
    // and remembers the patient imported last.
    void SetSilent(BOOL silent);
    // The automatic import of the watched folder; it imports nothing yet.
    void AutoImport();
    // The patient a silent automatic import imported last; 0 when none.
    std::uint32_t GetLastImportedPatient() const { return m_lastImported; }
    // Checks the watched folder; it checks nothing yet.
    void CheckAutoImportDirectory();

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
    // Imports every patient of the open file; false when one stopped it.
    bool ImportPatients(VELIMPORTEXPORTLib::IOrvSnapImport* module, const std::string& path);

private:
    // The target dialog's result and chosen patient for one file patient.
    int ChooseTarget(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident,
                     const CRecordArrayHolder<VELMETAPATIENTLib::_S_PATIENT_INFO, FreePatientInfo>& matches,
                     std::uint32_t& target);
    void Log(HRESULT code, const char* context) const;

    std::map<std::string, Module<VELIMPORTEXPORTLib::IOrvSnapImport>> m_importers;
    std::int16_t m_patientsInFile = 0;
    std::int16_t m_imported = 0;
    bool m_automatic = false;
    BOOL m_silent = TRUE;
    std::uint32_t m_lastImported = 0;
    std::string m_importFolder;
};
