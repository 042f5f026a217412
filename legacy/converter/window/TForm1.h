#pragma once
// The converter's main window: input and output folders, the start button
// (which becomes the cancel button during a run), the state, the progress
// bar and the patient counters.
#include <QWidget>

#include <string>
#include <vector>

#include "MessageLanguage.h"
#include "TextLibrary.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace VelKjfConv {

class TForm2;

class TForm1 : public QWidget {
public:
    // `factorDialog` asks for the carbohydrate factor; both stay the caller's.
    TForm1(const TextLibrary& texts, MessageLanguage language, TForm2& factorDialog, QWidget* parent = nullptr);

    // Shows "VelKjfConv not installed" when the converter's key is missing
    // (the built-in folders stay); called once the window can own a message.
    void FillFolders();

    // The start button's click: the checks, then the run.
    void StartClicked();

    QLineEdit* InputFolder() const { return txtInputFolder_; }
    QLineEdit* OutputFolder() const { return txtOutputFolder_; }
    QPushButton* StartButton() const { return btnStart_; }
    QProgressBar* Progress() const { return pgbConverting_; }
    QLabel* StateLabel() const { return lblConverting_; }
    QLineEdit* CurrentPatient() const { return txtCurrentPatient_; }
    QLineEdit* PatientCount() const { return txtNumPatients_; }
    bool Running() const { return running_; }
    // The log lines of the window's runs; each run's lines are also appended
    // to kLogFileName in the output folder.
    const std::vector<std::string>& LogLines() const { return log_; }
    static constexpr const char* kLogFileName = "VelKjfConv.log";

private:
    QString Text(int number, const std::vector<std::string>& inserts = {}) const;
    int Show(const QString& text, int kind, int buttons, bool noByDefault = false);
    void Browse(QLineEdit* edit, const QString& title);
    void Convert(int gramsPerUnit);
    void KeepLog(std::size_t firstLine);

    const TextLibrary& texts_;
    MessageLanguage language_;
    TForm2& factorDialog_;
    QLineEdit* txtInputFolder_;
    QLineEdit* txtOutputFolder_;
    QLabel* lblConverting_;
    QProgressBar* pgbConverting_;
    QLineEdit* txtCurrentPatient_;
    QLineEdit* txtNumPatients_;
    QPushButton* btnExit_;
    QPushButton* btnStart_;
    bool cancel_ = false;
    bool running_ = false;
    std::vector<std::string> log_;
};

} // namespace VelKjfConv
