#pragma once
// The program's file dialog: Qt's own (never the desktop's) file dialog in
// open or save mode, run through the modal seam (ModalRunner.h), so tests
// answer it like any other dialog.
//
// It takes the classic filter text "descr|pattern|descr|pattern||" (patterns
// separated by ';'), a 1-based preselected filter, a default extension, an
// initial folder and name, and the classic option flags. A typed name without
// an extension gets the current filter's extension when that filter is one
// plain "*.ext", else the default extension. Labels and buttons are reached
// by their role; derived dialogs put their own controls into an extra panel
// below the standard ones. The dialog has a fixed size unless OFN_ENABLESIZING
// is set. UI thread only.
#include "platform/sys/WinTypes.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <string>

class QGridLayout;
class QCheckBox;

namespace platform::ui {

// Option flags, with their classic values.
inline constexpr DWORD OFN_READONLY = 0x00000001;        // the read-only box starts checked
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002; // save: ask before choosing an existing file
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;    // open: no read-only box
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;    // the user may resize the dialog

// Why a run ended with Cancel without being shown: the initial file name is
// not a name the file system can hold (NUL, a component over 255 bytes).
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;

class CFileDialog : public QFileDialog {
public:
    // The dialog's parts, by role.
    enum class Part {
        FolderLabel,
        FolderList,
        NameLabel,
        NameField,
        TypeLabel,
        TypeList,
        ReadOnlyBox, // open mode without OFN_HIDEREADONLY only
        OkButton,
        CancelButton,
    };

    // `open`: open mode, else save mode. OFN_ENABLESIZING is added to `flags`,
    // as the classic base does; derived dialogs that want a fixed size remove it.
    CFileDialog(bool open, const QString& defaultExt, const QString& fileName, DWORD flags, const QString& filter,
                QWidget* parent);
    ~CFileDialog() override;

    bool IsOpenMode() const { return open_; }
    DWORD Flags() const { return flags_; }
    void RemoveFlags(DWORD flags) { flags_ &= ~flags; }

    // Settings taken by the next run.
    void SetInitialFolder(const QString& folder) { initialFolder_ = folder; }
    void SetFileName(const QString& name) { fileName_ = name; }
    const QString& InitialFileName() const { return fileName_; }
    void SetFilterIndex(int oneBased);
    // The 1-based filter shown now (after a run: the one chosen); 0 for none.
    int GetFilterIndex() const;

    // The part's widget; null for a part this dialog has not.
    QWidget* PartWidget(Part part) const;
    // A label's, check box's or button's text.
    QString PartText(Part part) const;
    void SetPartText(Part part, const QString& text);
    void SetPartEnabled(Part part, bool enabled);

    // The panel below the standard controls, spanning the dialog's width,
    // made on first use; derived dialogs lay out their own controls in it.
    QWidget* ExtraPanel();

    // Runs the dialog: IDOK when a file was chosen, IDCANCEL otherwise. A
    // failing OnInitDialog or an invalid initial name (ExtendedError tells
    // which) ends the run with IDCANCEL before anything is shown.
    int DoModal();
    // FNERR_INVALIDFILENAME when the last run refused its initial name, else 0.
    DWORD ExtendedError() const { return error_; }
    bool IsReadOnlyChecked() const;

    // Takes the typed name with its extension; asks before an existing file
    // is chosen when OFN_OVERWRITEPROMPT is set (No keeps the dialog open).
    void accept() override;

    // The choice of the last run that ended with IDOK.
    QString GetPathName() const { return chosen_; }
    // The same choice as the file system names it. File names are bytes: a
    // name that is not UTF-8 shows with replacement characters (and Qt's
    // list leaves it out), and is found again as the one entry of its folder
    // that shows so, or that reads so as code page 1252, where such names
    // mostly come from.
    std::string GetNativePathName() const;
    // The name of the file or folder that shows as `shown`, as above.
    static std::string NativePathOf(const QString& shown);
    // The chosen file's name with its extension.
    QString GetFileName() const;
    // The chosen file's name without its last extension.
    QString GetFileTitle() const;
    // The chosen file's extension without the dot; empty when it has none.
    QString GetFileExt() const;

    // Whether `name` can stand as a file name on this system.
    static bool IsValidFileName(const QString& name);

protected:
    // Runs before each showing, after the initial folder, name and filter are
    // applied: derived dialogs set their texts and controls here. FALSE ends
    // the run with IDCANCEL.
    virtual BOOL OnInitDialog() { return TRUE; }

private:
    QGridLayout* Grid() const;
    QString WithExtension(const QString& path) const;
    QString CurrentFilterExtension() const;

    bool open_;
    QString defaultExt_;
    QString fileName_;
    DWORD flags_;
    QString initialFolder_;
    QStringList patterns_;  // each filter's patterns, in order
    QStringList qtFilters_; // the same filters as Qt takes them
    QCheckBox* readOnly_ = nullptr;
    QWidget* extraPanel_ = nullptr;
    DWORD error_ = 0;
    QString chosen_;
};

} // namespace platform::ui
