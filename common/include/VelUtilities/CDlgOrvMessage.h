#pragma once
// The system's message dialog: title and text of a message id from
// VelUtilities' message table with the inserts filled in, an optional warning
// or error icon and up to four buttons; DoModal answers the button pressed.
//
// This is a call object, usable on any thread: the dialog window (a
// CDlgOrvBase) is made on the GUI thread for each run, and a call from
// another thread is handed there and waited for (platform/ui/GuiThread.h).
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

class CDlgOrvMessage {
public:
    // Bits of a dialog type, combined.
    enum E_DIALOG_TYPE : std::uint32_t {
        DLG_YES = 0x1,              // Yes: answers 4
        DLG_NO = 0x2,               // No: answers 5
        DLG_CONTINUE = 0x4,         // Continue: answers 3
        DLG_CANCEL = 0x8,           // Cancel: answers 2
        DLG_HELP = 0x10,            // Help: opens the diagnostics topic of the message id
        DLG_DEFAULT_NO = 0x100,     // No keeps the focus (Enter answers No) instead of the last button placed:
                                    // every question whose Yes erases stored data, a file or a meter's memory
        DLG_ICON_WARNING = 0x10000, // icon 204
        DLG_ICON_ERROR = 0x20000,   // icon 205, unless DLG_ICON_WARNING is set too
    };
    // Answers of DoModal: the button pressed; Cancel also when the window is
    // closed; -1 when the dialog cannot be made.
    static constexpr int kCancel = 2;
    static constexpr int kContinue = 3;
    static constexpr int kYes = 4;
    static constexpr int kNo = 5;
    static constexpr int kNotCreated = -1;

    // `parent`: the window to centre on, or none.
    explicit CDlgOrvMessage(QWidget* parent = nullptr);
    virtual ~CDlgOrvMessage() = default;

    // Shows message `messageId` with the buttons and icon of `type` (E_DIALOG_TYPE
    // bits) and waits for the answer. The title and text are read (with the
    // inserts) only while the title is still empty; an id the table lacks
    // shows empty texts.
    int DoModal(std::uint32_t messageId, std::uint32_t type, const std::vector<std::string>& inserts = {});

    // Reads message `messageId` of the message table in the language in use
    // with `inserts` and splits it into title and text; a message the table
    // lacks, or one without a line break, changes neither.
    virtual void GetDialogText(std::uint32_t messageId, std::string& title, std::string& text,
                               const std::vector<std::string>& inserts);

protected:
    std::uint32_t m_type = 0;
    std::uint32_t m_messageId = 0;
    std::string m_title;
    std::string m_text;

private:
    // Makes the window, tags it with the message, its inserts and the thread
    // that asked (platform/ui/DialogTags.h) and runs it; GUI thread only.
    int Run(const std::vector<std::string>& inserts, void* askingThread) const;

    QWidget* parent_;
};
