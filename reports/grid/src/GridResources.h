#pragma once
// The resource numbers of the grid reports module: registrar scripts, the
// satellite's templates and texts, the diary screen's control ids, and the
// messages of VelUtilities' table it shows.
#include "platform/com/HResult.h"

#include <cstdint>

inline constexpr unsigned kTypeLibraryScript = 1;
inline constexpr unsigned kDiaryDataScript = 103;

inline constexpr unsigned kDiaryDataTemplate = 6000;
inline constexpr unsigned kDiaryRecordTemplate = 6002;
// Help topics: 0x20000 plus the template.
inline constexpr std::uint32_t kDiaryDataHelpContext = 0x20000 + kDiaryDataTemplate;
inline constexpr std::uint32_t kDiaryRecordHelpContext = 0x20000 + kDiaryRecordTemplate;

// Controls of the diary screen.
inline constexpr unsigned kDiaryGridId = 105;
inline constexpr unsigned kPrintedDiaryGridId = 106; // hidden: the grid that prints
inline constexpr unsigned kRangePlaceholderId = 212;
inline constexpr unsigned kRangeGroupId = 213;
inline constexpr std::uint32_t kAddButtonId = 1117;
inline constexpr std::uint32_t kEditButtonId = 1118;
inline constexpr std::uint32_t kDeleteButtonId = 1119;
// The grid's context menu and its commands.
inline constexpr unsigned kDiaryMenu = 207;
inline constexpr unsigned kMenuAdd = 0x8000;
inline constexpr unsigned kMenuEdit = 0x8001;
inline constexpr unsigned kMenuDelete = 0x8002;

// Messages of VelUtilities' table.
inline constexpr std::uint32_t MSG_DATA_OVERLAP = 0x4F2F0002;
inline constexpr std::uint32_t MSG_CONFIRM_DELETE_DIARY_RECORDS = 0x4F2F0005;
inline constexpr std::uint32_t MSG_SETUP_UNEXPECTED_ERROR = 0x4F2F0034;

// The logbook and the blank logbook.
inline constexpr unsigned kLogbookScript = 156;
inline constexpr unsigned kBlankLogbookScript = 159;
inline constexpr unsigned kLogbookTemplate = 6001;
inline constexpr std::uint32_t kLogbookHelpContext = 0x20000 + kLogbookTemplate;
inline constexpr unsigned kLogbookGridId = 1000;
// Texts: the report's name, its title (name and title word), the title's
// second line (the range's dates), and the grid's headers.
inline constexpr std::uint32_t kLogbookName = 155;
inline constexpr std::uint32_t kLogbookTitleWord = 156;
inline constexpr std::uint32_t kLogbookTitleFormat = 159;
inline constexpr std::uint32_t kLogbookAdornmentFormat = 160;
inline constexpr std::uint32_t kLogbookInsulinHeader = 119;
inline constexpr std::uint32_t kLogbookNightHeader = 125; // then breakfast, lunch, dinner, evening
inline constexpr std::uint32_t kLogbookBeforeHeader = 130;
inline constexpr std::uint32_t kLogbookAfterHeader = 131;
inline constexpr std::uint32_t kLogbookMealBgHeader = 162;
inline constexpr std::uint32_t kLogbookSingleBgHeader = 164;
// A logbook call before the report is ready.
inline constexpr HRESULT E_RPT_NOT_READY = MakeHResult(0xCFAF0005u);
// The logbook grids' hidden twins that print.
inline constexpr unsigned kPrintedLogbookGridId = 1001;
