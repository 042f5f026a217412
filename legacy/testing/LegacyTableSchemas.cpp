/*
 * Holds the legacy tables as SQL-like scripts in one static list and turns a script into the field
 * list, key and block size of a Paradox table. FindTableSchema picks an entry of the list by name,
 * and ParadoxShape takes such an entry and parses its text. The parser is no SQL parser: it cuts
 * at exact character sequences, so the spelling and spacing of the scripts are part of the
 * contract between the list and ParadoxShape. The scripts know only INTEGER, REAL and TEXT, so the
 * finer Paradox types of text columns come from column and table names.
 */
#include "legacy/testing/LegacyTableSchemas.h"

#include <strings.h>

#include <set>
#include <stdexcept>

namespace legacy::testing {

// Each script must keep the form ParadoxShape cuts up: one space between column name and type, a
// comma and one space between columns, and a closing UNIQUE list after the last column. Where a
// script is split over several literals, the comma ends one literal and the space begins the next;
// losing that space would join two columns into one.
const std::vector<TableSchema>& LegacyTableSchemas()
{
    // Built on the first call and kept until the program ends, so references and pointers into the
    // list stay valid. The order of columns matters as well as their names, because ParadoxShape
    // makes a primary key only when the UNIQUE columns come first and in the same order.
    static const std::vector<TableSchema> schemas = {
        {"GIDTAB", true, "CREATE TABLE GIDTAB (Name TEXT, NextID INTEGER, UNIQUE (Name));"},
        {"LPUSERS", true,
         "CREATE TABLE LPUSERS (UID INTEGER, Title TEXT, LastName TEXT, FirstName TEXT, UserName TEXT, PassWd TEXT,"
         " Admin INTEGER, Deleted INTEGER, Street1 TEXT, Street2 TEXT, Postal TEXT, City TEXT, State TEXT,"
         " Country TEXT, OperatorID TEXT, Phone TEXT, Fax TEXT, Mobile TEXT, Pager TEXT, Emergency TEXT, Modem TEXT,"
         " EMail TEXT, Department INTEGER, DirectNumber TEXT, KindOf INTEGER, UNIQUE (UID));"},
        {"DATABASE", true,
         "CREATE TABLE DATABASE (DBID INTEGER, UID INTEGER, KurzText TEXT, LangText TEXT, Alle INTEGER, Gast INTEGER,"
         " UNIQUE (DBID));"},
        {"USEDB", true, "CREATE TABLE USEDB (DBID INTEGER, UID INTEGER, UNIQUE (DBID, UID));"},
        {"GROUPREP", true, "CREATE TABLE GROUPREP (ID INTEGER, Report TEXT, DocTemplate TEXT, UNIQUE (ID));"},
        {"LOCKS", true, "CREATE TABLE LOCKS (ID INTEGER, UserID INTEGER, Timestmp INTEGER, UNIQUE (ID));"},
        {"MEALCLAS", true,
         "CREATE TABLE MEALCLAS (ID INTEGER, MealFlag INTEGER, BBFrom TEXT, BBTo TEXT, ABFrom TEXT, ABTo TEXT,"
         " BLFrom TEXT, BLTo TEXT, ALFrom TEXT, ALTo TEXT, BDFrom TEXT, BDTo TEXT, ADFrom TEXT, ADTo TEXT,"
         " SleepFrom TEXT, SleepTo TEXT, NightFrom TEXT, NightTo TEXT, UNIQUE (ID));"},
        {"PUMP", true,
         "CREATE TABLE PUMP (ID INTEGER, Dat TEXT, Tim TEXT, Soll INTEGER, PPID TEXT, InsType INTEGER,"
         " NumBasalRate INTEGER, BDDdefined REAL, BDDactual REAL, h1 REAL, h2 REAL, h3 REAL, h4 REAL, h5 REAL,"
         " h6 REAL, h7 REAL, h8 REAL, h9 REAL, h10 REAL, h11 REAL, h12 REAL, h13 REAL, h14 REAL, h15 REAL, h16 REAL,"
         " h17 REAL, h18 REAL, h19 REAL, h20 REAL, h21 REAL, h22 REAL, h23 REAL, h24 REAL, UID INTEGER, Comment TEXT,"
         " UNIQUE (ID, Dat, Tim, Soll));"},
        {"CODING", true,
         "CREATE TABLE CODING (CID INTEGER, PCID INTEGER, Lev INTEGER, Pos INTEGER, Flags INTEGER, Text TEXT,"
         " UNIQUE (CID));"},
        {"UNIT", true,
         "CREATE TABLE UNIT (MID INTEGER, QualKz INTEGER, Unit1 TEXT, Format1 TEXT, Unit2 TEXT, Format2 TEXT,"
         " Factor2 REAL, Unit3 TEXT, Format3 TEXT, Factor3 REAL, DefaultU INTEGER, SPMin1 REAL, SPMax1 REAL,"
         " SPMin2 REAL, SPMax2 REAL, DefaultSP INTEGER, TRMin REAL, TRMax REAL, HB INTEGER, Method TEXT,"
         " Qual1 TEXT, Qual2 TEXT, Qual3 TEXT, Qual4 TEXT, Qual5 TEXT, Qual6 TEXT, Qual7 TEXT, Qual8 TEXT,"
         " UNIQUE (MID));"},
        {"RECALL", true, "CREATE TABLE RECALL (Type INTEGER, CID INTEGER, Interval INTEGER, Comment TEXT, UNIQUE (Type, CID));"},
        {"PATIENT", false,
         "CREATE TABLE PATIENT (ID INTEGER, PID TEXT, DOB TEXT, GPID INTEGER, HPID INTEGER, LastName TEXT,"
         " FirstName TEXT, Gender INTEGER, Ethnic INTEGER, DiabType INTEGER, SinceYear INTEGER, FirstInsulin INTEGER,"
         " Transplantation TEXT, DietSinceYear INTEGER, OralSinceYear INTEGER, Low REAL, High REAL, Hypo REAL,"
         " DOD TEXT, Cause INTEGER, Indigestible TEXT, Allergy TEXT, SocialSeqNo TEXT, GroupCID INTEGER,"
         " Report TEXT, UNIQUE (ID));"},
        {"ADDRESS", false,
         "CREATE TABLE ADDRESS (ID INTEGER, Title TEXT, Street1 TEXT, Street2 TEXT, Postal TEXT, City TEXT,"
         " State TEXT, Country TEXT, Telephone TEXT, Telefax TEXT, Mobile TEXT, EMail TEXT, SOSName TEXT,"
         " SOSTelephone TEXT, SOSAddress TEXT, UNIQUE (ID));"},
        {"DEVICE", false,
         "CREATE TABLE DEVICE (ID INTEGER, DID1 INTEGER, DID2 INTEGER, DID3 INTEGER, PPID1 TEXT, DType1 TEXT,"
         " DType2 TEXT, DType3 TEXT, PType1 TEXT, MeterName1 TEXT, MeterName2 TEXT, MeterName3 TEXT,"
         " Parameter1 INTEGER, Parameter2 INTEGER, Parameter3 INTEGER, ParameterEvent1 TEXT, ParameterEvent2 TEXT,"
         " ParameterEvent3 TEXT, MeterFeatures1 INTEGER, MeterFeatures2 INTEGER, MeterFeatures3 INTEGER,"
         " UNIQUE (ID));"},
        {"INSURANC", false,
         "CREATE TABLE INSURANC (ID INTEGER, PrivIncName TEXT, PrivIncPatId TEXT, PrivIncPlanType TEXT,"
         " PrivIncGroupId TEXT, StaIncName TEXT, StaIncPatId TEXT, StaIncPlanType TEXT, StaIncGroupId TEXT,"
         " UNIQUE (ID));"},
        {"TARGET", false,
         "CREATE TABLE TARGET (ID INTEGER, KindOfPerson INTEGER, Weight REAL, Height REAL, HeavyHypoQuad INTEGER,"
         " SomeAid INTEGER, Unconsciousness INTEGER, HbA1 REAL, HbA1c REAL, Cholesterol REAL, HDL REAL, LDL REAL,"
         " Triglyceride REAL, BPDia REAL, BPSys REAL, BG1 REAL, Creatinin REAL, FreqSMWeek INTEGER,"
         " MicroAlbuminurie REAL, BodyExamination INTEGER, PubertyState TEXT, InjectionLocation TEXT,"
         " FreqSMBG INTEGER, NotAtSchoolDays INTEGER, HospitalDays INTEGER, UNIQUE (ID));"},
        {"EREF", false,
         "CREATE TABLE EREF (ID INTEGER, DID INTEGER, MID INTEGER, ENR INTEGER, EID INTEGER,"
         " UNIQUE (ID, DID, MID, ENR));"},
        {"LOGBOOK", false,
         "CREATE TABLE LOGBOOK (ID INTEGER, Dat TEXT, Tim TEXT, BG REAL, Range INTEGER, Control INTEGER,"
         " Hypo INTEGER, I1 REAL, I2 REAL, I3 REAL, IType1 INTEGER, IType2 INTEGER, IType3 INTEGER, MT INTEGER,"
         " BE INTEGER, SportKind INTEGER, SportIntensity INTEGER, SportDuration INTEGER, E1 INTEGER, E2 INTEGER,"
         " E3 INTEGER, E4 INTEGER, Flags INTEGER, UNIQUE (ID, Dat, Tim));"},
        {"MEASURE", false,
         "CREATE TABLE MEASURE (ID INTEGER, MID INTEGER, Dat TEXT, Tim TEXT, Val REAL, Range INTEGER,"
         " Control INTEGER, MT INTEGER, BE INTEGER, E1 INTEGER, E2 INTEGER, E3 INTEGER, E4 INTEGER, UID INTEGER,"
         " Flags INTEGER, Comment TEXT, UNIQUE (ID, MID, Dat, Tim));"},
        {"NOTE", false, "CREATE TABLE NOTE (ID INTEGER, Dat TEXT, Tim TEXT, Text TEXT, UNIQUE (ID, Dat, Tim));"},
        {"VISIT", false, "CREATE TABLE VISIT (ID INTEGER, Dat TEXT, UID INTEGER, UNIQUE (ID, Dat));"},
        {"THERAPY", false,
         "CREATE TABLE THERAPY (ID INTEGER, Dat TEXT, KindOfTherapy INTEGER, SMBG INTEGER, SMPlus INTEGER,"
         " Ins1 INTEGER, Ins2 INTEGER, Ins3 INTEGER, InsType1 INTEGER, InsType2 INTEGER, InsType3 INTEGER,"
         " InsDesc1 TEXT, InsDesc2 TEXT, InsDesc3 TEXT, Injection1 TEXT, Injection2 TEXT, Injection3 TEXT,"
         " UID INTEGER, Comment TEXT, UNIQUE (ID, Dat));"},
        {"THERPLAN", false,
         "CREATE TABLE THERPLAN (ID INTEGER, Dat TEXT, Diet1 REAL, Diet2 REAL, Diet3 REAL, Diet4 REAL, Diet5 REAL,"
         " Diet6 REAL, Diet7 REAL, Diet8 REAL, DietUnit TEXT, Ins1_1 REAL, Ins1_2 REAL, Ins1_3 REAL, Ins1_4 REAL,"
         " Ins1_5 REAL, Ins1_6 REAL, Ins1_7 REAL, Ins1_8 REAL, Ins2_1 REAL, Ins2_2 REAL, Ins2_3 REAL, Ins2_4 REAL,"
         " Ins2_5 REAL, Ins2_6 REAL, Ins2_7 REAL, Ins2_8 REAL, Ins3_1 REAL, Ins3_2 REAL, Ins3_3 REAL, Ins3_4 REAL,"
         " Ins3_5 REAL, Ins3_6 REAL, Ins3_7 REAL, Ins3_8 REAL, SMBG INTEGER, Ketones INTEGER, CorrInjMeal1 TEXT,"
         " CorrInjMeal2 TEXT, CorrInjMeal3 TEXT, CorrInjMeal4 TEXT, CorrInjMeal5 TEXT, CorrInjMeal6 TEXT,"
         " CorrIns1 TEXT, CorrIns2 TEXT, CorrIns3 TEXT, CorrIns4 TEXT, CorrIns5 TEXT, CorrIns6 TEXT,"
         " CorrAddKH1 TEXT, CorrAddKH2 TEXT, CorrAddKH3 TEXT, CorrAddKH4 TEXT, CorrAddKH5 TEXT, CorrAddKH6 TEXT,"
         " Sport1 TEXT, Sport2 TEXT, Sport3 TEXT, Sport4 TEXT, Sport5 TEXT, Sport6 TEXT, Hint1 TEXT, Hint2 TEXT,"
         " Hint3 TEXT, Hint4 TEXT, Hint5 TEXT, Hint6 TEXT, UID INTEGER, Comment TEXT, UNIQUE (ID, Dat));"},
        {"MEDICATN", false,
         "CREATE TABLE MEDICATN (ID INTEGER, Dat TEXT, EID INTEGER, TCID INTEGER, UID INTEGER, Comment TEXT,"
         " UNIQUE (EID));"},
        {"MEDIDATA", false,
         "CREATE TABLE MEDIDATA (EID INTEGER, MCID INTEGER, Dose1 REAL, Dose2 REAL, Dose3 REAL, Dose4 REAL,"
         " Dose5 REAL, Dose6 REAL, Dose7 REAL, Dose8 REAL, Unit TEXT, UNIQUE (EID, MCID));"},
        {"COMPLIC", false,
         "CREATE TABLE COMPLIC (ID INTEGER, Dat TEXT, EID INTEGER, RCID INTEGER, UID INTEGER, Comment TEXT,"
         " UNIQUE (EID));"},
        {"COMPDATA", false,
         "CREATE TABLE COMPDATA (EID INTEGER, Type INTEGER, CID INTEGER, Side INTEGER, UNIQUE (EID, Type, CID));"},
        {"EDUCATN", false,
         "CREATE TABLE EDUCATN (ID INTEGER, Dat TEXT, Start TEXT, Type INTEGER, Duration TEXT, Organizer TEXT,"
         " UID INTEGER, Comment TEXT, UNIQUE (ID, Dat, Start, Type));"},
        {"QOL", false,
         "CREATE TABLE QOL (ID INTEGER, Dat TEXT, Activity INTEGER, Daily INTEGER, Health INTEGER, Outlook INTEGER,"
         " Support INTEGER, HypoMonth INTEGER, HypoYear INTEGER, HospRel INTEGER, HospUnRel INTEGER,"
         " SickRel INTEGER, SickUnRel INTEGER, Cigarettes INTEGER, Alcohol REAL, PregnancyDate TEXT, Event INTEGER,"
         " Mother INTEGER, Child INTEGER, UID INTEGER, Comment TEXT, UNIQUE (ID, Dat));"},
    };
    return schemas;
}

// Walks the script twice, first over the columns to make the fields and then over the UNIQUE list
// to decide on a key. The result holds no rows. GIDTAB, for example, becomes an alpha field Name
// and a long field NextID, with one key field.
platform::legacydb::ParadoxTable ParadoxShape(const TableSchema& schema)
{
    using platform::legacydb::MakeField;
    using platform::legacydb::ParadoxType;
    // The scripts declare dates as TEXT, so only this list of names makes them date fields. A new
    // date column missing here would become an alpha field of 255 without any error. Names are
    // compared with case.
    static const std::set<std::string> dates = {"Dat", "DOB", "DOD", "Transplantation", "PregnancyDate"};
    // The same holds for times of day: a TEXT column becomes a time field only when its name is
    // listed here.
    static const std::set<std::string> times = {"Tim",  "BBFrom",    "BBTo",    "ABFrom",    "ABTo",   "BLFrom",
                                                "BLTo", "ALFrom",    "ALTo",    "BDFrom",    "BDTo",   "ADFrom",
                                                "ADTo", "SleepFrom", "SleepTo", "NightFrom", "NightTo"};
    const std::string script = schema.script;
    const std::string table = schema.name;
    // The column list lies between these two positions. In the GIDTAB script the opening
    // parenthesis is at 20 and the UNIQUE marker at 46, so the columns are the text from 21 up to
    // 46.
    const std::size_t open = script.find('('), unique = script.find(", UNIQUE (");
    // Without both marks the loops below would have no bounds, so a malformed script ends here
    // with an exception naming the table.
    if (open == std::string::npos || unique == std::string::npos) throw std::runtime_error("schema of " + table);
    platform::legacydb::ParadoxTable shape;
    std::size_t width = 0;
    // For GIDTAB the first pass cuts 21 to 30, "Name TEXT", and the second 32 to 46, "NextID
    // INTEGER"; the next start, 48, lies past the marker and ends the loop.
    for (std::size_t at = open + 1; at < unique;) {
        // The marker itself begins with a comma and a space, so the last column ends at it just
        // like the others.
        std::size_t end = std::min(script.find(", ", at), unique);
        const std::string column = script.substr(at, end - at);
        // Everything after the first space is the type and must match INTEGER or REAL exactly; any
        // other text falls through to the choices for TEXT columns.
        const std::size_t space = column.find(' ');
        const std::string name = column.substr(0, space), type = column.substr(space + 1);
        // The order of the tests matters. The declared number types come first, so the ID of
        // GROUPREP stays a long although that table's other columns become memos. Table names
        // settle columns whose name alone is ambiguous: Text is a memo in NOTE but alpha in
        // CODING, and Report is a memo in GROUPREP but alpha in PATIENT. Alpha is the fallback for
        // every text not claimed before.
        if (type == "INTEGER")
            shape.fields.push_back(MakeField(name, ParadoxType::Long));
        else if (type == "REAL")
            shape.fields.push_back(MakeField(name, ParadoxType::Number));
        else if (dates.count(name) || (table == "EDUCATN" && name == "Start"))
            shape.fields.push_back(MakeField(name, ParadoxType::Date));
        else if (times.count(name))
            shape.fields.push_back(MakeField(name, ParadoxType::Time));
        else if (name == "Comment" || (table == "NOTE" && name == "Text") || table == "GROUPREP")
            shape.fields.push_back(MakeField(name, ParadoxType::Memo, 20));
        else
            shape.fields.push_back(MakeField(name, ParadoxType::Alpha, 255));
        // Sums the sizes that MakeField gave the fields; the total decides the block size at the
        // end.
        width += static_cast<std::size_t>(shape.fields.back().size);
        // Steps over the comma and the space to the next column name.
        at = end + 2;
    }
    // The leading identity columns form the primary key, as the older program keyed its tables.
    std::vector<std::string> key;
    // The marker is 10 characters long, so the first key column starts 10 after it: at 56 for
    // GIDTAB, with the closing parenthesis at 60.
    const std::size_t keyEnd = script.find(')', unique + 10);
    for (std::size_t at = unique + 10; at < keyEnd;) {
        // After the last key column no further separator is found, and the minimum then stops at
        // the parenthesis.
        std::size_t end = std::min(script.find(", ", at), keyEnd);
        key.push_back(script.substr(at, end - at));
        at = end + 2;
    }
    // The size check keeps the loop below from indexing past the fields when a key names more
    // columns than the table has.
    bool leading = key.size() <= shape.fields.size();
    // Compares position by position. LOGBOOK passes with ID, Dat, Tim as its first three columns;
    // MEDICATN and COMPLIC fail, since their UNIQUE column EID is the third one, after ID and Dat.
    for (std::size_t i = 0; leading && i < key.size(); ++i) leading = shape.fields[i].name == key[i];
    // The key is stored only as a count of leading fields, so a UNIQUE column further back cannot
    // be expressed and the table gets no key at all.
    shape.keyFields = leading ? static_cast<int>(key.size()) : 0;
    // The file type has to agree with the key count: 0 goes with a keyed table, 2 with one without
    // a key.
    shape.fileType = leading ? 0 : 2;
    // Starts at 4 KB and doubles until one record and 6 more bytes fit into a block. The 20 alpha
    // columns of LPUSERS alone take 5100 bytes at 255 each, more than 4096, so that table gets 8
    // KB blocks.
    shape.blockKb = 4;
    while (width + 6 > static_cast<std::size_t>(shape.blockKb) * 1024) shape.blockKb *= 2;
    return shape;
}

// Ignores case, so "logbook" finds LOGBOOK. The pointer leads into the static list and must not be
// freed.
const TableSchema* FindTableSchema(const std::string& name)
{
    // Binding by reference is needed here, because the address of the element is returned.
    for (const TableSchema& schema : LegacyTableSchemas())
        if (strcasecmp(schema.name, name.c_str()) == 0) return &schema;
    // An unknown name is no error at this point; callers have to check for null before using the
    // result.
    return nullptr;
}

} // namespace legacy::testing
