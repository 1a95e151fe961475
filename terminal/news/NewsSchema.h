#pragma once
// The news database's schema: table News with its nine columns in the order
// the program reads them, and its keys. A title is one row whatever way it
// came (pushed, or fetched with its day): day, number and importance are the
// key, and the program inserts with INSERT OR REPLACE. The rows lie in the
// order of their key, so a range of days is read in one sweep (a title query
// reads days, sorting the rows it keeps by time). Plain C, shared by
// the program, the tests and the host tool that writes the empty database the
// program folder ships.
#define NEWS_DATABASE_SCHEMA                                                                                           \
    "CREATE TABLE News ("                                                                                              \
    " daydate INTEGER NOT NULL,"                                                                                       \
    " daytime INTEGER NOT NULL DEFAULT 0,"                                                                             \
    " num INTEGER NOT NULL,"                                                                                           \
    " important INTEGER NOT NULL DEFAULT 0,"                                                                           \
    " type TEXT NOT NULL DEFAULT '',"                                                                                  \
    " title TEXT NOT NULL DEFAULT '',"                                                                                 \
    " contentmark INTEGER NOT NULL DEFAULT 0,"                                                                         \
    " newssource INTEGER NOT NULL DEFAULT 0,"                                                                          \
    " stkcode TEXT NOT NULL DEFAULT '',"                                                                               \
    " PRIMARY KEY (daydate, num, important)) WITHOUT ROWID;"

// The insert of one row; parameters 1 to 9 in column order.
#define NEWS_INSERT_STATEMENT                                                                                          \
    "INSERT OR REPLACE INTO News (daydate, daytime, num, important, type, title, contentmark, newssource, "            \
    "stkcode) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
