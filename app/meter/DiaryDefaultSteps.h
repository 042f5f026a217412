#pragma once
// The diary defaults page's step arithmetic is shared with the diary record dialog.
#include "VelUtilities/DiaryEntrySteps.h"
