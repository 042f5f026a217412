#pragma once
// The older program's oldest layout: "patname.dat" lists the patients (a
// folder name and a name each) and the folder Data/<folder> of the input
// folder holds each patient's "*.pat" text files, all found without regard
// to case (TextFileFolders).
#include <functional>
#include <string>
#include <vector>

#include "LayoutPatient.h"
#include "TextFileFolders.h"

namespace VelKjfConv {

struct PatnameEntry {
    std::string folder; // UTF-8
    std::string name;   // UTF-8
};

struct PatnameList {
    int announced = 0;                // byte 5 x 16 + byte 4
    std::vector<PatnameEntry> entries; // as far as the file holds whole entries
    bool complete = false;             // every announced entry was found
};

// Reads "patname.dat" (Windows-1252 texts); false when it cannot be read.
bool ReadPatnameList(const std::string& path, PatnameList& list);

// Whether a folder name from "patname.dat" is one path component without
// control characters, so that it cannot reach outside the input folder's
// "Data" nor break a log line.
bool IsOneFolderComponent(const std::string& folder);

// Builds the patient of one entry from the "*.pat" files of its folder (in
// name order); false when the folder holds none (nothing to write). The
// entry's folder must be one folder component (IsOneFolderComponent).
bool ReadTextFilePatient(TextFileFolders& folders, const PatnameEntry& entry, LayoutPatient& out);

// One data line of a ".pat" file read into the patient's collections (for
// tests: a line is the text between line ends, without them).
class PatLineReader {
public:
    explicit PatLineReader(LayoutPatient& out) : out_(out) {}
    void Line(const std::string& line, const std::string& where);
    // The end of a file passes the waiting entries on.
    void EndOfFile();

private:
    LayoutPatient& out_;
    bool open_ = false; // the last logbook entry may still take lines
    std::string lastDate_, lastTime_;
};

} // namespace VelKjfConv
