/*
 * Runs a Windows-style file dialog on Qt's own dialog widgets. The constructor turns the
 * '|'-separated filter text into Qt name filters and adds the read-only box; DoModal checks the
 * proposed name, sets folder and size, and runs the dialog. On confirmation, accept completes the
 * extension, asks about overwriting and stores the path in chosen_, from which the name getters
 * work. DoModal clears chosen_ first, so it is empty after a cancelled run. For file access,
 * NativePathOf turns the shown text back into the bytes on disk.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/sys/Windows1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <dirent.h>
#include <sys/stat.h>

#include <utility>

namespace platform::ui {
namespace {

// Longest file name component and path, in bytes, that POSIX file systems take.
constexpr qsizetype kMaxNameBytes = 255;
// One less than Linux's PATH_MAX of 4096, which counts the terminating zero byte.
constexpr qsizetype kMaxPathBytes = 4095;

// The extension of a pattern that is one plain "*.ext"; empty otherwise.
QString PlainExtension(const QString& pattern)
{
    // "*.txt" gives "txt". "*.*", "*.tar.gz" and "*.c;*.h" do not match, since the part after the
    // first dot may hold no further dot, wildcard, semicolon or space.
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([^*?;. ]+)$"));
    const QRegularExpressionMatch match = plain.match(pattern.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

CFileDialog::CFileDialog(bool open, const QString& defaultExt, const QString& fileName, DWORD flags,
                         const QString& filter, QWidget* parent)
    : QFileDialog(parent), open_(open), defaultExt_(defaultExt), fileName_(fileName), flags_(flags | OFN_ENABLESIZING)
{
    // Qt's own widgets, so every part can be reached and the seam runs it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Existing files are asked about here, through the seam, when the flags say so.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    // The descriptions carry their patterns already; the pattern Qt needs is
    // appended in brackets and hidden again.
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Used for opening too, so a name that does not exist is returned to the caller and not
    // refused by Qt.
    setFileMode(QFileDialog::AnyFile);

    const QStringList parts = filter.split(QLatin1Char('|'));
    // Labels and patterns alternate: "Text|*.txt;*.log||" gives the one filter "Text (*.txt
    // *.log)". An empty label ends the list, and a last label without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        const QString pattern = parts[i + 1];
        // patterns_ and qtFilters_ grow together, so one index fits both.
        patterns_.push_back(pattern);
        qtFilters_.push_back(parts[i] + QStringLiteral(" (") +
                             QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')'));
    }
    if (!qtFilters_.isEmpty()) setNameFilters(qtFilters_);
    // Each label names its field, so a mnemonic in a label text reaches the field.
    for (auto [label, field] :
         {std::pair{Part::FolderLabel, Part::FolderList}, std::pair{Part::NameLabel, Part::NameField},
          std::pair{Part::TypeLabel, Part::TypeList}})
        if (auto* text = qobject_cast<QLabel*>(PartWidget(label))) text->setBuddy(PartWidget(field));

    // When saving, or when the flags hide the box, readOnly_ stays null and counts as unchecked.
    if (open && !(flags & OFN_HIDEREADONLY)) {
        readOnly_ = new QCheckBox(tr("Open as &read-only"), this);
        readOnly_->setChecked((flags & OFN_READONLY) != 0);
        // Rows count from 0, so rowCount() is the first row below Qt's own parts.
        if (QGridLayout* grid = Grid()) grid->addWidget(readOnly_, grid->rowCount(), 1);
    }
}

CFileDialog::~CFileDialog() = default;

// Null if the dialog's layout is not a grid; the added widgets are then left without a place in
// the layout.
QGridLayout* CFileDialog::Grid() const { return qobject_cast<QGridLayout*>(layout()); }

// Numbers outside 1 to the filter count are ignored, and the current filter stays.
void CFileDialog::SetFilterIndex(int oneBased)
{
    if (oneBased >= 1 && oneBased <= qtFilters_.size()) selectNameFilter(qtFilters_[oneBased - 1]);
}

int CFileDialog::GetFilterIndex() const
{
    // The list shows the filters in the order given.
    const auto* types = qobject_cast<QComboBox*>(PartWidget(Part::TypeList));
    // Without filters of its own the dialog shows an entry made by Qt, which must not count; the
    // result is then 0.
    const int at = types && !qtFilters_.isEmpty() ? types->currentIndex() : -1;
    return at < 0 ? 0 : at + 1;
}

// Finds the parts by the object names Qt gives its internal widgets. A part that is not found
// gives null, so callers have to test the result.
QWidget* CFileDialog::PartWidget(Part part) const
{
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    switch (part) {
    case Part::FolderLabel: return findChild<QLabel*>(QStringLiteral("lookInLabel"));
    case Part::FolderList: return findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    case Part::NameLabel: return findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    case Part::NameField: return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    case Part::TypeLabel: return findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    case Part::TypeList: return findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    case Part::ReadOnlyBox: return readOnly_;
    case Part::OkButton:
        return buttons ? buttons->button(open_ ? QDialogButtonBox::Open : QDialogButtonBox::Save) : nullptr;
    case Part::CancelButton: return buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    }
    return nullptr;
}

QString CFileDialog::PartText(Part part) const
{
    QWidget* widget = PartWidget(part);
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    return {};
}

void CFileDialog::SetPartText(Part part, const QString& text)
{
    // Qt keeps the labels it is given through its own setter across its updates.
    switch (part) {
    case Part::FolderLabel: setLabelText(QFileDialog::LookIn, text); return;
    case Part::NameLabel: setLabelText(QFileDialog::FileName, text); return;
    case Part::TypeLabel: setLabelText(QFileDialog::FileType, text); return;
    case Part::OkButton: setLabelText(QFileDialog::Accept, text); return;
    case Part::CancelButton: setLabelText(QFileDialog::Reject, text); return;
    case Part::ReadOnlyBox:
        if (readOnly_) readOnly_->setText(text);
        return;
    // These parts hold values and have no caption to set, so the text is ignored.
    case Part::FolderList:
    case Part::NameField:
    case Part::TypeList: return;
    }
}

void CFileDialog::SetPartEnabled(Part part, bool enabled)
{
    if (QWidget* widget = PartWidget(part)) widget->setEnabled(enabled);
}

// Made on first use and owned by the dialog; later calls return the same panel. It spans the full
// width in a new row below those present at that moment.
QWidget* CFileDialog::ExtraPanel()
{
    if (!extraPanel_) {
        extraPanel_ = new QWidget(this);
        extraPanel_->setObjectName(QStringLiteral("extraPanel"));
        if (QGridLayout* grid = Grid()) grid->addWidget(extraPanel_, grid->rowCount(), 0, 1, -1);
    }
    return extraPanel_;
}

bool CFileDialog::IsReadOnlyChecked() const { return readOnly_ && readOnly_->isChecked(); }

// The limits count UTF-8 bytes, not characters: a name of 127 "é" takes 254 bytes and passes, one
// of 128 takes 256 and fails. Of the single components only the last is measured. An empty name is
// valid.
bool CFileDialog::IsValidFileName(const QString& name)
{
    if (name.contains(QChar(0))) return false;
    if (name.toUtf8().size() > kMaxPathBytes) return false;
    const QString last = name.section(QLatin1Char('/'), -1);
    return last.toUtf8().size() <= kMaxNameBytes;
}

int CFileDialog::DoModal()
{
    error_ = 0;
    chosen_.clear();
    if (!IsValidFileName(fileName_)) {
        // Returned as IDCANCEL as well, so a non-zero error_ is what tells this case from a cancel
        // by the user.
        error_ = FNERR_INVALIDFILENAME;
        return IDCANCEL;
    }
    const QString folder =
        !initialFolder_.isEmpty() && QFileInfo(initialFolder_).isDir() ? initialFolder_ : QDir::currentPath();
    setDirectory(folder);
    selectFile(fileName_);
    // Called once folder and name are set but before sizing, so parts added or relabelled in it
    // count towards the fixed size below. False ends the call without showing the dialog.
    if (!OnInitDialog()) return IDCANCEL;

    setSizeGripEnabled((flags_ & OFN_ENABLESIZING) != 0);
    if (flags_ & OFN_ENABLESIZING) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // The size the texts need, fixed for the run.
        layout()->activate();
        // The layout was activated just before so that the hint reflects the current texts; the
        // dialog may be larger than the hint but not smaller.
        setFixedSize(size().expandedTo(sizeHint()));
    }
    return RunModal(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

QString CFileDialog::CurrentFilterExtension() const
{
    const int index = GetFilterIndex();
    return index > 0 ? PlainExtension(patterns_[index - 1]) : QString();
}

// Completes a name that has no extension: "report" under the filter "*.txt" becomes "report.txt".
// The filter's extension goes before the default one. "report." is kept, the closing dot meaning
// that none is wanted, and so is an existing "report" when opening.
QString CFileDialog::WithExtension(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.suffix().isEmpty() || path.endsWith(QLatin1Char('.'))) return path;
    if (open_ && info.exists()) return path;
    QString extension = CurrentFilterExtension();
    if (extension.isEmpty()) extension = defaultExt_;
    return extension.isEmpty() ? path : path + QLatin1Char('.') + extension;
}

void CFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() != 1 || QFileInfo(files.front()).isDir()) {
        QFileDialog::accept(); // a folder: Qt opens it
        return;
    }
    const QString path = WithExtension(files.front());
    // Tests the completed path, as that is the file that would be replaced. Any answer but yes
    // returns with the dialog still open; the preset button is No.
    if (!open_ && (flags_ & OFN_OVERWRITEPROMPT) && QFileInfo::exists(path)) {
        const QString question = tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
        if (MessageBox(this, question, windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
    }
    chosen_ = path;
    QFileDialog::accept();
    if (result() != QDialog::Accepted) chosen_.clear(); // Qt refused the name
}

std::string CFileDialog::GetNativePathName() const { return NativePathOf(chosen_); }

// Works part by part, because a name that is not UTF-8 cannot be encoded back from its shown text.
// For an entry with the bytes 63 61 66 E9, typed as "café", lstat fails on the UTF-8 form; the
// folder scan then reads E9 as "é", matches, and the raw bytes are used.
std::string CFileDialog::NativePathOf(const QString& shown)
{
    if (QFileInfo::exists(shown)) return QFile::encodeName(shown).toStdString();
    std::string path;
    const QStringList parts = shown.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) path += '/';
        const std::string direct = QFile::encodeName(parts[i]).toStdString();
        struct stat info {};
        // Empty parts come from a leading or doubled slash and are kept as they are. lstat also
        // finds a link whose target is gone.
        if (parts[i].isEmpty() || ::lstat((path + direct).c_str(), &info) == 0) {
            path += direct;
            continue;
        }
        // The folder's one entry whose name is not UTF-8 and shows as this
        // part: with replacement characters (as listed), or read as code
        // page 1252 (as typed by whoever knows the name from where it was made).
        std::string found;
        int matches = 0;
        if (DIR* folder = ::opendir(path.empty() ? "." : path.c_str())) {
            while (const dirent* entry = ::readdir(folder)) {
                const QByteArray raw(entry->d_name);
                const QString decoded = QFile::decodeName(raw);
                // Names that survive decoding and encoding unchanged need no repair; the lstat
                // above finds them under their shown text.
                if (QFile::encodeName(decoded) == raw) continue;
                QString codePage;
                for (const char byte : raw)
                    codePage += QChar(static_cast<char16_t>(sys::Windows1252ToCodePoint(static_cast<std::uint8_t>(byte))));
                if (decoded == parts[i] || codePage == parts[i]) {
                    found = raw.toStdString();
                    ++matches;
                }
            }
            ::closedir(folder);
        }
        // With no match, as for a new file, or with several entries that look alike, the plain
        // encoding is used instead of a guess.
        path += matches == 1 ? found : direct;
    }
    return path;
}

QString CFileDialog::GetFileName() const { return QFileInfo(chosen_).fileName(); }

// Cuts at the last dot: "a.tar.gz" gives "a.tar". A dot in first place does not count, so
// ".profile" stays whole.
QString CFileDialog::GetFileTitle() const
{
    const QString name = GetFileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

// Here a leading dot does count: ".profile" gives "profile", while a name without a dot gives an
// empty text.
QString CFileDialog::GetFileExt() const
{
    const QString name = GetFileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace platform::ui
