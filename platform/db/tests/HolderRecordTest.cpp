// The record that names a database's holder: what a holder writes reads back
// whatever its host calls itself, and a record cut short or of another form
// is never read as a holder.
#include <gtest/gtest.h>

#include "platform/db/HolderRecord.h"

namespace {

using platform::db::HolderRecord;

// Everything but the workstation is fixed, so two calls with the same name give equal records. The
// round-trip test relies on this when it compares the token read back with that of a second
// sample.
HolderRecord Sample(const std::string& workstation)
{
    HolderRecord record;
    record.workstation = workstation;
    record.machineId = "0123456789abcdef";
    record.bootId = "boot-1";
    record.pid = 4711;
    record.processStart = 123456789;
    record.sinceUtc = 1765960000;
    record.token = "00112233445566778899aabbccddeeff";
    return record;
}

TEST(HolderRecord, WhatAHolderWritesReadsBack)
{
    // Besides a plain name, these try the "=" that also parts key from value, a line break that
    // would split a record made of lines, and an empty name, which must still read back as a
    // holder.
    for (const std::string& name : {std::string("FRONT-DESK"), std::string("Zimmer 2 = Empfang"),
                                    std::string("two\nlines"), std::string()}) {
        SCOPED_TRACE(name);
        std::string fault;
        const auto read = HolderRecord::parse(Sample(name).text(), fault);
        ASSERT_TRUE(read) << fault;
        // The line break alone is replaced, so "two\nlines" comes back as "two?lines", while
        // "Zimmer 2 = Empfang" keeps its spaces and its "=".
        EXPECT_EQ(read->workstation, name == "two\nlines" ? "two?lines" : name);
        EXPECT_EQ(read->pid, 4711);
        EXPECT_EQ(read->processStart, 123456789u);
        EXPECT_EQ(read->sinceUtc, 1765960000);
        EXPECT_EQ(read->token, Sample(name).token);
    }
}

struct Damaged {
    const char* name;
    std::string text;
    const char* fault;
};

TEST(HolderRecord, ARecordNotWholeIsNoHolder)
{
    const std::string whole = Sample("FRONT-DESK").text();
    // The token case puts "end" back after the cut, so the record is closed and the fault must be
    // the missing field rather than incompleteness. In the last case only "12x" is no number,
    // which shows that leading digits aren't enough.
    const Damaged cases[] = {
        {"Empty", "", "it is incomplete"},
        {"CutBeforeItsEnd", whole.substr(0, whole.size() - 4), "it is incomplete"},
        {"CutInItsFirstLine", whole.substr(0, 10), "it is incomplete"},
        {"AnotherForm", "Beacon database holder 2\nend\n", "it is not a holder record of this program"},
        {"NoToken", whole.substr(0, whole.find("token=")) + "end\n", "a field is missing or damaged"},
        {"ProcessNotANumber", "Beacon database holder 1\nworkstation=A\nmachine=m\nboot=b\nprocess=12x\n"
                              "process-start=1\nsince=1\ntoken=t\nend\n", "a field is missing or damaged"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        // A new string for each case keeps one case's fault from satisfying the next.
        std::string fault;
        EXPECT_FALSE(HolderRecord::parse(c.text, fault));
        EXPECT_EQ(fault, c.fault);
    }
}

} // namespace
