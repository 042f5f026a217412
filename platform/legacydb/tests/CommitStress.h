#pragma once
// Readers, one-table writers and two-table writers on one data folder, in
// processes of their own, the writers killed at random points and started
// anew. Two keyed tables with memo files: LOGBOOK of the data folder and
// LOGBOOK of its database folder DB000001. Every row of a table holds the
// table's version (each commit adds one) with a memo text of that version,
// and the number of two-table transactions so far, which a transaction
// writes into both tables. Found wrong (each a violation):
// - a read (of one table, or of both in one statement) that is not one
//   whole committed version of each table and of each transaction, or is
//   older than one read before it;
// - two writers holding one table at once (told through shared memory
//   from the start of a transaction to its commit record);
// - a version acknowledged twice, and an acknowledged update lost (the
//   versions at the end fewer than those acknowledged, or more than one
//   unacknowledged commit per kill);
// - a writer or reader refused, a writer that ends wrongly.
#include <string>
#include <vector>

namespace platform::legacydb::stress {

struct Options {
    double seconds = 3;
    int oneTableWriters = 2; // one for each table
    int twoTableWriters = 2;
    int readers = 2;         // besides the process that kills
    bool kill = true;
};

struct Counts {
    long long reads = 0;
    long long commits = 0; // acknowledged
    long long kills = 0;
    long long violations = 0;
    std::vector<std::string> firstViolations; // the first few, told
};

// Runs the processes on a new folder for the time given.
Counts RunCommitStress(const Options& options);

// One line of the counts.
std::string Describe(const Options& options, const Counts& counts);

} // namespace platform::legacydb::stress
