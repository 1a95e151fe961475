#pragma once
// The news manager's record sets over table News. Each opens its own
// connection to the database file (the database layer shares one engine
// connection per file among them) and runs its command:
// - CNewsSet binds the nine columns into a NewsRecord; its command text is the
//   process-wide text at each open, with the values bound to its '?'
//   parameters; it inserts rows and commits them once;
// - CNewsDateSet binds daydate of "SELECT DISTINCT daydate FROM news ORDER BY
//   daydate DESC".
// Open gives 0 on success, else the first failure (a negative code). The
// statement is reset when its rows end, so a set left open keeps no read lock.
#include "NewsRecords.h"
#include "String.h"

#include "Database.h"

#include <vector>

// Results of the sets' operations.
const int NEWS_SET_OK = 0;
const int NEWS_SET_END = 1;        // no (more) rows
const int NEWS_SET_E_OPEN = -1;    // the data source could not be opened
const int NEWS_SET_E_COMMAND = -2; // the command could not be prepared
const int NEWS_SET_E_FAIL = -3;    // a statement failed

// The command text of the news record set (replaced before every later open);
// at start the SELECT of the nine columns (NEWS_SET_START_COMMAND).
extern CString g_strNewsSetCommand;
extern const char* const NEWS_SET_START_COMMAND;
// The database path, built once by the manager's constructor.
extern char g_szNewsDbPath[260];

class CNewsSet
{
public:
    CNewsSet();
    ~CNewsSet();

    // Opens the data source (g_szNewsDbPath), then the command g_strNewsSetCommand.
    int Open();
    void Close();
    // Values bound to the command's '?' parameters in order at the next open.
    void ClearParameters();
    void AddTextParameter(const char* pszText);
    void AddIntParameter(long long nValue);
    // Takes the condition, order clause and parameters of another set.
    void CopyQueryFrom(const CNewsSet& other);

    int MoveFirst();
    int MoveNext();

    // Inserting: BeginInsert ends the rows and starts one transaction; Insert
    // adds m_record (insert or replace); Commit ends it. The failure's text is
    // in GetLastError.
    int BeginInsert();
    int Insert();
    int Commit();
    void Rollback();
    CString GetLastError() const { return m_connection.GetLastError(); }

    NewsRecord m_record;
    // The condition and the order clause of the last query.
    CString m_strCondition;
    CString m_strOrder;

private:
    int ReadRow();

    CDbConnection m_connection;
    CDbStatement m_command;
    CDbStatement m_insert;
    struct Parameter
    {
        BOOL bText;
        long long nValue;
        CString strText;
    };
    std::vector<Parameter> m_parameters;
    int m_nColumns[9];
};

class CNewsDateSet
{
public:
    CNewsDateSet();
    ~CNewsDateSet();
    int Open();
    void Close();
    int MoveFirst();
    int MoveNext();

    INT32 m_daydate;

private:
    int ReadRow();

    CDbConnection m_connection;
    CDbStatement m_command;
};
