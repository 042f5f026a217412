#pragma once
// The texts of the automatic import's record (AutoImportLedger.h gives
// their forms), read and written one at a time, and a text as one line of
// the journal. One reading serves the journal, the older record's values in
// the hive, and every test of a text: a text is read whole or not at all.
#include "app/patient/AutoImportLedger.h"

#include <string>
#include <string_view>

namespace ledger_text {

// Lower-case hex digits only.
bool IsHex(std::string_view text);

// A path text: "<i|d|I|D> <size> <time> <time> [<digest> ]<path>".
bool ReadPath(const std::string& text, std::string& path, AutoImportLedger::Entry& entry);
// A bytes text: "b <size> <digest> <i|d|states>".
bool ReadBytes(const std::string& text, std::string& digest, AutoImportLedger::Bytes& taken);
// A patient text: "p <t|s|d> <digest>".
bool ReadPatient(const std::string& text, std::string& digest, char& state);
// A claim text: "c <owner|-> <digest>", a patient's data being taken by an
// import (its ClaimOwner token), or given back ("-"); "h <owner> <digest>",
// the form an earlier version gave a claim by hand (`byHand`), is still read.
bool ReadClaim(const std::string& text, std::string& digest, std::string& owner, bool& byHand);
// A text naming an owner as an import by hand: "c - <owner><tag>", a claim
// given back on a digest no patient's data have (the owner's 16 hex digits
// then a tag of 48), which a reader that does not know it passes over.
bool ReadHandOwner(const std::string& text, std::string& owner);
// A text naming the version of the database's notes of merged data that
// every patient's data settled as taken before it were found among:
// "c - <version><tag>", a claim given back on a digest no patient's data
// have (the version's 32 hex digits then a tag of 32), which a reader that
// does not know it passes over.
bool ReadNotesChecked(const std::string& text, std::string& version);
// Texts naming a file's bytes to be looked at again when they are listed
// (their file was away at a start that forgot data taken), and data
// forgotten so: "c - <head><tag>", a claim given back on a digest no
// patient's data have (the first 32 hex digits of the bytes' or the data's
// digest, then a tag of 32 of its own for each kind), which a reader that
// does not know it passes over.
bool ReadLookAgain(const std::string& text, std::string& head);
bool ReadForgotten(const std::string& text, std::string& head);
// Whether a text written by this program reads back as one of the texts above.
bool ReadsBack(const std::string& text);

std::string PathText(const std::string& path, const AutoImportLedger::Entry& entry);
std::string BytesText(const std::string& digest, const AutoImportLedger::Bytes& taken);
std::string PatientText(const std::string& digest, char state);
std::string ClaimText(const std::string& digest, const std::string& owner);
std::string HandOwnerText(const std::string& owner);
std::string NotesCheckedText(const std::string& version);
std::string LookAgainText(const std::string& head);
std::string ForgottenText(const std::string& head);
// The head such a text keeps of a digest.
std::string HeadOf(const std::string& digest);

// A text as one line of the journal (line ends and backslashes escaped,
// the line's end added), and the text of a line (without its end).
std::string AsLine(const std::string& text);
std::string FromLine(std::string_view line);

} // namespace ledger_text
