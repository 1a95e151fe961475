// Writes the empty news database of the program folder (table News and its
// keys), which the first login copies into each user's directory:
//   MakeNewsDatabase <file>
// A build tool of this machine, over the machine's SQLite (libsqlite3-dev).
// The file is made under a work name beside it and moved over the old one.
#include "NewsSchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeNewsDatabase <file>\n");
        return 2;
    }
    const std::string strTarget = argv[1];
    const std::string strWork = strTarget + ".new";
    std::remove(strWork.c_str());
    sqlite3* pDb = nullptr;
    int nResult = sqlite3_open_v2(strWork.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* pszError = nullptr;
    if (nResult == SQLITE_OK)
        nResult = sqlite3_exec(pDb, NEWS_DATABASE_SCHEMA, nullptr, nullptr, &pszError);
    if (nResult != SQLITE_OK)
        std::fprintf(stderr, "MakeNewsDatabase: %s\n", pszError != nullptr ? pszError : sqlite3_errmsg(pDb));
    sqlite3_free(pszError);
    sqlite3_close(pDb);
    if (nResult != SQLITE_OK || std::rename(strWork.c_str(), strTarget.c_str()) != 0)
    {
        std::remove(strWork.c_str());
        return 1;
    }
    return 0;
}
