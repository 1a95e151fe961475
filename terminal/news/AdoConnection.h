#pragma once
// The news database's statement wrapper and its log. CAdoConnection runs the
// news database manager's INSERT, DELETE and ALTER statements, CAdoRecordset
// reads the rows of a query (nothing in the terminal makes one), and every
// failure of either goes to the text log CorvilNews.log in the current
// directory (Gf_WriteNewsDbLog). The engine behind them is the database layer
// (framework/db); the connection string keeps its ADO form and only its
// "Data Source=" is read.
//
// Every failure ends in a log line and a FALSE result; nothing is shown.
#include "FrameworkDefs.h"
#include "String.h"

#include <vector>

class CDbConnection;
class CDbStatement;

// Appends "<message> %Y-%m-%d %H:%M'%S\r\n" (local time of the framework's
// clock) to CorvilNews.log in the current directory. The line is built in 260
// bytes: a longer message is cut between characters. A log that cannot be
// opened (read-only, say) is left alone and nothing is reported.
void Gf_WriteNewsDbLog(LPCTSTR lpszMessage);
// The log's name and its line buffer.
extern const char* const NEWS_DB_LOG_FILE; // "CorvilNews.log"
const int NEWS_DB_LOG_LINE_SIZE = 260;

// Values bound to a statement's parameters ?1, ?2, ... in order.
class CAdoParameters
{
public:
    void AddInt(long long nValue);
    // GBK text of nLength bytes (-1: up to the zero).
    void AddText(const char* pszText, int nLength = -1);
    int GetCount() const { return (int)m_values.size(); }
    BOOL BindTo(CDbStatement& statement) const;

private:
    struct Value
    {
        BOOL bText;
        long long nValue;
        CString strText;
    };
    std::vector<Value> m_values;
};

class CAdoConnection
{
public:
    // Makes the connection and command objects; not open.
    CAdoConnection();
    // Makes both and opens at once ("Error to Open database!" when that fails).
    CAdoConnection(LPCTSTR lpszDataSource, long lOptions);
    virtual ~CAdoConnection();

    // Opens "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Persist
    // Security Info=False" as user "Admin" with no password. The file must
    // exist and be a news database (table News): a missing, damaged or
    // foreign file logs the engine's text and gives FALSE, the file untouched.
    BOOL Open(LPCTSTR lpszDataSource, long lOptions);
    BOOL Close();
    // Runs one statement; "DELETE * FROM" runs as "DELETE FROM". lTimeout > 0
    // sets the command's time-out in seconds; plAffectedRows (may be NULL)
    // receives the rows changed. The engine's error text is logged.
    BOOL ExecuteCommand(LPCTSTR lpszStatement, long lTimeout, long* plAffectedRows);
    // The same with values bound to the statement's parameters.
    BOOL ExecuteCommand(LPCTSTR lpszStatement, long lTimeout, long* plAffectedRows, const CAdoParameters& parameters);

    BOOL IsOpened() const { return m_bOpened != 0; }
    // The connection string of the last Open.
    const CString& GetConnectionString() const { return m_strConnectionString; }
    // The path taken from a connection string's "Data Source=" ("" when none).
    static CString GetDataSourcePath(LPCTSTR lpszConnectionString);
    // The engine connection (CAdoRecordset and the news record sets read through it).
    CDbConnection* GetDbConnection() const { return m_pConnection; }

private:
    BOOL CreateObjects();
    // The command and the engine connection let go; not open.
    void Release();

    CDbConnection* m_pConnection;
    BYTE m_bOpened;
    BYTE m_bCommandCreated;
    BYTE m_bConnectionCreated;
    CDbStatement* m_pCommand;
    CString m_strCommandText; // the statement m_pCommand holds prepared
    CString m_strConnectionString;
};

// The rows of a query, read at its open (a static cursor).
class CAdoRecordset
{
public:
    explicit CAdoRecordset(CAdoConnection* pConnection);
    virtual ~CAdoRecordset();

    BOOL Open(LPCTSTR lpszStatement);
    void Close();

    // Rows are numbered from 1; a row below 1 or above the record count gives
    // FALSE. NULL reads as "", other values as their text.
    BOOL GetFieldValue(int nRow, int nField, CString& strValue);
    BOOL GetFieldValue(int nRow, LPCTSTR lpszField, CString& strValue);
    // The index of a named field of the row, -1 when there is none (or the row is wrong).
    int FindField(int nRow, LPCTSTR lpszField);
    // The field nField of row nRow: its name, whether it is NULL, its text; FALSE for a wrong row or field.
    BOOL GetField(int nRow, int nField, CString& strName, BOOL& bNull, CString& strValue);

    void MoveFirst();
    void MoveNext();
    void MoveLast();
    BOOL IsBOF() const;
    BOOL IsEOF() const;
    int GetRecordCount() const { return m_nRecordCount; }
    int GetFieldCount() const { return m_nFieldCount; }
    BOOL IsOpened() const { return m_bOpened; }

private:
    BOOL MoveToRow(int nRow);

    CAdoConnection* m_pConnection;
    std::vector<CString> m_fieldNames;
    std::vector<std::vector<CString>> m_rows;
    std::vector<std::vector<bool>> m_nulls;
    int m_nRecordCount;
    int m_nFieldCount;
    BOOL m_bOpened;
    int m_nPosition; // 0-based; -1 before the first, count past the last
};
