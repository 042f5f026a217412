#pragma once
// Stores the folder of the file a step chose as the one its file dialog
// offers next (the backup, export or import folder). The folder is a setting,
// not the step's work: a store the database refuses (a full disk, the
// database held by another program) is logged with `context` and the step
// goes on; the dialog offers that folder for the rest of the run and the one
// stored before at the next start. Any other failure (a folder too long to
// be kept) throws ComError as a failure of the step.
#include <string>

#include "VelOrviaData/VelOrviaData.h"
#include "app/shell/frame/AppContext.h"

using PutFolder = HRESULT (VELORVIADATALib::ISysConfig::*)(BSTR);

void StoreChosenFolder(const S_APP_CONTEXT* context, VELORVIADATALib::ISysConfig& config, PutFolder put,
                       const std::string& path, const char* what);
