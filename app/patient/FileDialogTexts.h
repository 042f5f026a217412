#pragma once
// The texts the program's file dialogs take from its satellite string table,
// by the role of the control they label.
#include "app/shell/frame/AppContext.h"
#include "platform/ui/FileDialog.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

inline constexpr std::uint32_t IDS_FILEDLG_SAVE_IN = 61212;
inline constexpr std::uint32_t IDS_FILEDLG_FILE_NAME = 61213;
inline constexpr std::uint32_t IDS_FILEDLG_FILE_TYPE = 61214;
inline constexpr std::uint32_t IDS_FILEDLG_SAVE = 61215;
inline constexpr std::uint32_t IDS_FILEDLG_CANCEL = 61216;
inline constexpr std::uint32_t IDS_FILEDLG_LOOK_IN = 61217;
inline constexpr std::uint32_t IDS_FILEDLG_OPEN = 61218;
inline constexpr std::uint32_t IDS_FILEDLG_READ_ONLY = 61219;

// Sets each part's text from the string of its id; a part whose string the
// satellite lacks keeps the text it has.
void SetFileDialogTexts(const S_APP_CONTEXT* context, platform::ui::CFileDialog& dialog,
                        std::initializer_list<std::pair<platform::ui::CFileDialog::Part, std::uint32_t>> texts);
