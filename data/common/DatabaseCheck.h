#pragma once
// Whether an open database is one this program can work with. The broker
// asks it of every database it opens and restore of every file before it
// takes the database's place, so both refuse the same files for the same
// reasons. Each check answers with what is wrong, in words for the error
// log, or an empty text when nothing is.
#include <string>

#include "platform/db/Connection.h"

class DatabaseCheck {
public:
    // A database of this program: a schema version this program has scripts
    // for and a DATABASE_INFO row. Raises platform::db::DbError when the file cannot be
    // read at all.
    static std::string ForeignFault(platform::db::Connection& connection);
    // Every table the schema scripts up to the database's version create is
    // there with the same columns in the same order (name, declared type,
    // not-null, default, key) and the same indexes (name, uniqueness,
    // columns, collations) and the same definition (comments and blanks
    // aside: collations, CHECKs, foreign keys). Extra tables are let be; triggers and views
    // the scripts do not make are not. The reference database
    // is built beside the checked file under a name no file has yet, and
    // removed again. Raises platform::db::DbError
    // when either database cannot be read or the reference cannot be made.
    static std::string SchemaFault(platform::db::Connection& connection);
};
