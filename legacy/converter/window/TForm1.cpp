/*
 * Builds the converter's main window, lets the user pick two folders and turns a click on Start
 * into checks and then a conversion. StartClicked follows the answer of DecideStart, asks TForm2
 * for a factor where one is needed and calls Convert, which gives ConversionRun a set of callbacks
 * that write to the window. The run is called straight from the click's handler, so the window
 * shows progress and takes clicks through those callbacks. The flags running_ and cancel_ carry
 * the start button's double role, and log_ gathers the lines that KeepLog appends to a file.
 */
#include "TForm1.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "ConversionRun.h"
#include "LocaliseForm.h"
#include "MessageBoxLocal.h"
#include "StartCheck.h"
#include "StartFolders.h"
#include "TForm2.h"
#include "TextHelpers.h"
#include "platform/sys/Files.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

namespace VelKjfConv {

namespace {

// The output folder's Browse button; the input folder's has text 2.
constexpr int kOutputBrowseText = 54;

template <class W>
W* Make(QWidget* parent, const char* name, int tag, const QString& text, QRect where) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    // A group box has setTitle and no setText, so the choice must be made at compile time for both
    // kinds to build.
    if constexpr (std::is_same_v<W, QGroupBox>) widget->setTitle(text);
    else widget->setText(text);
    widget->setGeometry(where);
    // A negative tag leaves the widget untagged, as ReadOnlyEdit does for fields that hold data
    // and no caption.
    if (tag >= 0) SetTag(*widget, tag);
    return widget;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name, int maxLength, const QString& text, QRect where) {
    auto* edit = Make<QLineEdit>(parent, name, -1, text, where);
    edit->setReadOnly(true);
    // Only shown: the keys pass it by, so the first Tab stop is a button that acts.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// Qt's Tab order follows the order of creation: input Browse, output Browse, Exit, Start. Moving
// these blocks changes it. LocaliseForm comes last, when the widgets and their tags exist.
TForm1::TForm1(const TextLibrary& texts, MessageLanguage language, TForm2& factorDialog, QWidget* parent)
    : QWidget(parent), texts_(texts), language_(std::move(language)), factorDialog_(factorDialog) {
    setObjectName("Form1");
    setWindowTitle("Corvane Pendrix Version X.Y");
    SetTag(*this, 1);
    setFixedSize(482, 375);
    Make<QLabel>(this, "LblInputFolder", 3, "Input Folder", QRect(16, 12, 300, 18));
    txtInputFolder_ = ReadOnlyEdit(this, "TxtInputFolder", 128, "", QRect(16, 32, 340, 24));
    auto* browse1 = Make<QPushButton>(this, "BtnBrowse1", 2, "&Browse...", QRect(370, 31, 96, 26));
    Make<QLabel>(this, "LblOutputFolder", 4, "Output Folder", QRect(16, 66, 300, 18));
    txtOutputFolder_ = ReadOnlyEdit(this, "TxtOutputFolder", 128, "", QRect(16, 86, 340, 24));
    // Each Browse button has a text of its own: one shared text would give
    // both the same access key, and Alt with it would only move between them.
    auto* browse2 = Make<QPushButton>(this, "BtnBrowse2", kOutputBrowseText, "Bro&wse...", QRect(370, 85, 96, 26));
    auto* status = Make<QGroupBox>(this, "GrbStatus", 5, "Status", QRect(16, 124, 450, 190));
    lblConverting_ = Make<QLabel>(status, "LblConverting", 10, "Converting Data", QRect(12, 24, 420, 18));
    pgbConverting_ = new QProgressBar(status);
    pgbConverting_->setObjectName("PgbConverting");
    pgbConverting_->setGeometry(12, 48, 426, 22);
    pgbConverting_->setRange(0, 100);
    pgbConverting_->setValue(0);
    pgbConverting_->setTextVisible(false);
    Make<QLabel>(status, "LblCurrentPatient", 6, "Current Patient", QRect(12, 84, 200, 18));
    txtCurrentPatient_ = ReadOnlyEdit(status, "TxtCurrentPatient", 81, "", QRect(12, 104, 426, 24));
    Make<QLabel>(status, "LblNumPatients", 7, "Number of Patients Converted", QRect(12, 140, 260, 18));
    txtNumPatients_ = ReadOnlyEdit(status, "TxtNumPatients", 10, "0", QRect(280, 138, 100, 24));
    btnExit_ = Make<QPushButton>(this, "BtnExit", 8, "E&xit", QRect(270, 330, 96, 28));
    btnStart_ = Make<QPushButton>(this, "BtnStart", 9, "&Start", QRect(370, 330, 96, 28));

    connect(browse1, &QPushButton::clicked, this, [this] { Browse(txtInputFolder_, "Browse for input folder"); });
    connect(browse2, &QPushButton::clicked, this, [this] { Browse(txtOutputFolder_, "Browse for output folder"); });
    connect(btnExit_, &QPushButton::clicked, this, &QWidget::close);
    connect(btnStart_, &QPushButton::clicked, this, [this] {
        // During a run the start button is the cancel button.
        if (running_) cancel_ = true;
        else StartClicked();
    });
    LocaliseForm(*this, texts_);
}

// A number without a text gives an empty string here and no error.
QString TForm1::Text(int number, const std::vector<std::string>& inserts) const {
    return QString::fromStdString(FormatText(texts_.LoadText(number).value_or(""), inserts));
}

// Each message is logged before its box opens, so the log has it in its place among the run's
// lines. The kind and buttons are the numeric values of MessageKind and MessageButtons: 1 and 4
// are an error with OK alone.
int TForm1::Show(const QString& text, int kind, int buttons, bool noByDefault) {
    log_.push_back("message: " + text.toStdString());
    return MessageBoxLocal(this, text, static_cast<MessageKind>(kind), static_cast<MessageButtons>(buttons), texts_,
                           language_, noByDefault);
}

void TForm1::FillFolders() {
    StartFolders folders = ReadStartFolders();
    txtInputFolder_->setText(QString::fromStdString(folders.input));
    txtOutputFolder_->setText(QString::fromStdString(folders.output));
    if (!folders.installed) Show("VelKjfConv not installed", static_cast<int>(MessageKind::Plain), 4);
}

// The dialog gets the field's present folder, and the field changes on OK alone, so a cancelled
// dialog keeps the earlier choice.
void TForm1::Browse(QLineEdit* edit, const QString& title) {
    platform::ui::CFolderDialog dialog(title, edit->text(), this);
    if (dialog.DoModal() == platform::ui::IDOK) edit->setText(dialog.GetFolderPath());
}

void TForm1::StartClicked() {
    cancel_ = false;
    const std::string input = txtInputFolder_->text().toStdString();
    const std::string output = txtOutputFolder_->text().toStdString();
    StartDecision decision = DecideStart(input, output);
    // This message does not end the click: the action below is still carried out after it.
    if (!decision.databaseMessage.empty()) Show(QString::fromStdString(decision.databaseMessage), 1, 4);
    switch (decision.action) {
    case StartAction::ShowText: Show(Text(decision.text), 0, 4); break;
    case StartAction::AskFactor:
        if (platform::ui::RunModal(factorDialog_) == QDialog::Accepted && factorDialog_.Factor() > 0)
            Convert(factorDialog_.Factor());
        break;
    case StartAction::Run: Convert(0); break;
    }
    // These lines run for every action, also when nothing was converted. They give the button its
    // start caption back, which Convert replaced with text 43.
    cancel_ = false;
    running_ = false;
    btnStart_->setText(Text(9));
}

// The callbacks hold just the window's pointer, so the window must outlive the run. Zero for
// gramsPerUnit is what StartClicked passes when no factor was asked for.
void TForm1::Convert(int gramsPerUnit) {
    RunSinks sinks;
    sinks.message = [this](int number, const std::vector<std::string>& inserts) { Show(Text(number, inserts), 1, 4); };
    sinks.plainMessage = [this](const std::string& text) { Show(QString::fromStdString(text), 1, 4); };
    // Yes replaces the file there: Enter alone keeps it.
    sinks.confirmOverwrite = [this] { return Show(Text(14), 0, 0, true) == platform::ui::IDYES; };
    // The event loop does not turn while the run works, so a plain setText would not show yet;
    // repaint draws at once. The other progress callbacks do the same.
    sinks.state = [this](int number) {
        lblConverting_->setText(Text(number));
        lblConverting_->repaint();
    };
    sinks.progressStart = [this](std::int64_t maximum, std::int64_t) {
        // The bar counts in steps of at most 2^31 - 1 items.
        pgbConverting_->setRange(0, static_cast<int>(std::min<std::int64_t>(maximum, 0x7fffffff)));
        pgbConverting_->setValue(0);
    };
    sinks.progressMove = [this](std::int64_t position) {
        // Qt ignores a value outside the bar's range. With a maximum of 5, position 7 becomes 5
        // and the bar is full; uncapped, it would stay where it was.
        pgbConverting_->setValue(static_cast<int>(std::min<std::int64_t>(position, pgbConverting_->maximum())));
        pgbConverting_->repaint();
    };
    sinks.patientShown = [this](const std::string& name, int count) {
        txtCurrentPatient_->setText(QString::fromStdString(name));
        txtNumPatients_->setText(QString::number(count));
        txtCurrentPatient_->repaint();
        txtNumPatients_->repaint();
    };
    sinks.cancelled = [this] {
        // Handles the waiting clicks first, so a click on the start button can set cancel_ before
        // it is read. Without this the click would wait until the run is over.
        QApplication::processEvents();
        return cancel_;
    };
    sinks.log = [this](const std::string& line) { log_.push_back(line); };

    // Must be set before the run: from here a click on the button asks for a cancel and does not
    // enter StartClicked a second time.
    running_ = true;
    btnStart_->setText(Text(43));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Marks where this run begins in log_, which keeps growing over the window's life. With 12
    // lines already there, KeepLog writes from index 12 on and repeats none of the earlier ones.
    const std::size_t firstLine = log_.size();
    ConversionRun run(std::move(sinks));
    run.Run(txtInputFolder_->text().toStdString(), txtOutputFolder_->text().toStdString(), gramsPerUnit);
    QApplication::restoreOverrideCursor();
    running_ = false;
    KeepLog(firstLine);
}

void TForm1::KeepLog(std::size_t firstLine) {
    // The run's lines go to the log beside the exchange files, run after run.
    const std::string output = txtOutputFolder_->text().toStdString();
    std::error_code ec;
    // Without an output folder there is no place for the file, so the lines stay in log_ alone.
    // The error code keeps a failed check from throwing.
    if (output.empty() || !std::filesystem::is_directory(output, ec)) return;
    const std::string path = (std::filesystem::path(output) / kLogFileName).string();
    // A run cut while its lines were appended (a full disk, a power cut)
    // may have left its last line without its end: this run's lines start
    // on a line of their own.
    bool lineEnded = true;
    // Opened at its end, so tellg is the size: a missing or empty file skips the check and needs
    // no extra line end. Binary mode makes the step back exactly one byte. The stream closes with
    // this statement, before the file is appended to.
    if (std::ifstream before{path, std::ios::binary | std::ios::ate}; before && before.tellg() > 0) {
        before.seekg(-1, std::ios::end);
        lineEnded = before.get() == '\n';
    }
    // If the file ends in "abc" with no line end, the block starts with one, and the first new
    // line does not run on from "abc".
    std::string lines = lineEnded ? "" : "\n";
    for (std::size_t i = firstLine; i < log_.size(); ++i) lines += log_[i] + "\n";
    // On disk, and a new log's name with it, before the run is over: a power
    // cut after the run leaves its lines.
    if (platform::sys::AppendToFile(path, lines) != ERROR_SUCCESS)
        Show(QString::fromStdString("The conversion log cannot be written: " + path), 1, 4);
}

} // namespace VelKjfConv
