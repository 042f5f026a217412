#pragma once
// The export command: writes the open patient to a file through one of the
// export filters. The user chooses file, filter (by the file's extension)
// and date range in the export dialog; a range without diary records is
// refused. Failures are logged, told to the user and thrown on as ExExport.
#include "app/patient/CImportExport.h"
#include "VelImportExport/VelImportExport.h"
#include "platform/db/DbError.h"
#include "platform/sys/OleDate.h"

#include <map>
#include <string>

class CExport : public CImportExport {
public:
    CExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow);
    ~CExport() override;

    // The whole command. With no export module the error log gets a line and
    // nothing is shown.
    void Export();

    // Fills the module map from the export category; failures as ExExport.
    void CompileExporters();
    // The name the export dialog offers first, from the open patient's name.
    std::string GetDefaultFileName() const;
    // Lets the user choose file, filter and range until the range holds diary
    // records; false when the user cancels. `start` and `end` are the dates
    // the patient store gave for the range.
    bool SelectExportFile(platform::com::ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport>& module, std::string& path,
                          VELORVIADATALib::_E_DATE_RANGE& range, DATE& start, DATE& end);

    std::size_t ModuleCount() const { return m_exporters.size(); }

private:
    // Logs the failure, tells the user with its cause (the file `path`
    // could not be written into its folder, the database could not be
    // read, ...) and throws it on.
    [[noreturn]] void Fail(HRESULT code, const std::string& path) const;
    // After an export: the records the module's file could not hold whole,
    // in the error log and in a message; nothing when none lost anything.
    void TellLosses(const platform::com::ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport>& module) const;
    void Log(HRESULT code, const char* context) const;
    // The number of diary records the open patient holds in the range;
    // widens or fills `start` and `end` as the store does.
    std::int32_t CountDiaryRecords(VELORVIADATALib::_E_DATE_RANGE range, DATE& start, DATE& end) const;

    std::map<std::string, Module<VELIMPORTEXPORTLib::IOrvSnapExport>> m_exporters;
    // The failures the command's reads and writes meet, from its start or
    // from the folder stored on: a refused store of the folder is none of them.
    platform::db::FailureWatch m_watch;
};
