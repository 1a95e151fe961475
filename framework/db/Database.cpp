/*
 * Runs SQL on SQLite files, turning GBK text into UTF-8 on the way in and back on the way out.
 * Open folds a path into a key of a mutex-guarded map, so connections to one file share a counted
 * engine handle, which the last Close releases. Statements borrow that handle and go through
 * prepare, bind, step and column reads in that order; engine failures end up as text in the
 * connection. Since the handle is shared, so are its transaction, busy timeout and change count.
 */
#include "Database.h"

#include "TextConvert.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string.h>

// One engine connection per file, shared by every CDbConnection of the file.
class CDbSharedFile
{
public:
    // Copy of the map key, so Close can erase the entry without working the path out again; a
    // relative path could resolve differently by then.
    std::string m_strKey;
    sqlite3* m_pDb = NULL;
    // Open raises it after all its checks have passed, so 0 marks an entry that the current Open
    // has just made.
    int m_nUsers = 0;
};

namespace
{
// Guards s_files and the user counts of its entries. It is not recursive, so Open has to call
// Close before taking it.
std::mutex s_filesLock;
std::map<std::string, CDbSharedFile*> s_files;

std::wstring ToWide(const char* pszText, int nLength, UINT nCodePage)
{
    if (pszText == NULL)
        return std::wstring();
    if (nLength < 0)
        nLength = (int)strlen(pszText);
    if (nLength == 0)
        return std::wstring();
    // The first call measures, the second fills. With an explicit length no terminating zero is
    // counted, so the string gets exactly the converted characters.
    int nWide = ::MultiByteToWideChar(nCodePage, 0, pszText, nLength, NULL, 0);
    if (nWide <= 0)
        return std::wstring();
    std::wstring strWide(nWide, L'\0');
    ::MultiByteToWideChar(nCodePage, 0, pszText, nLength, &strWide[0], nWide);
    return strWide;
}

std::string FromWide(const std::wstring& strWide, UINT nCodePage)
{
    if (strWide.empty())
        return std::string();
    int nOut = ::WideCharToMultiByte(nCodePage, 0, strWide.c_str(), (int)strWide.size(), NULL, 0, NULL, NULL);
    if (nOut <= 0)
        return std::string();
    std::string strOut(nOut, '\0');
    ::WideCharToMultiByte(nCodePage, 0, strWide.c_str(), (int)strWide.size(), &strOut[0], nOut, NULL, NULL);
    return strOut;
}

// The key of a file among the shared connections: its full path, case folded.
std::string FileKey(const char* pszAnsiPath)
{
    std::wstring strWide = ToWide(pszAnsiPath, -1, CP_ACP);
    wchar_t szFull[1024];
    // A relative and an absolute spelling of one file must give the same key. When the full path
    // does not fit the buffer, the path as given is used.
    DWORD n = ::GetFullPathNameW(strWide.c_str(), 1024, szFull, NULL);
    if (n > 0 && n < 1024)
        strWide = szFull;
    // Windows paths ignore case: C:\Data\A.db and c:\data\a.db both become c:\data\a.db and share
    // one connection.
    if (!strWide.empty())
        ::CharLowerBuffW(&strWide[0], (DWORD)strWide.size());
    return FromWide(strWide, CP_UTF8);
}

CString EngineText(const char* pszUtf8)
{
    return CString(Gf_DbUtf8ToGbk(pszUtf8 != NULL ? pszUtf8 : "").c_str());
}
} // namespace

namespace
{
// ASCII is the same in GBK and UTF-8: most codes, types and statements need no conversion.
bool IsAscii(const char* pszText, int& nLength)
{
    // nLength is also an output: a negative length is replaced by the measured one, which the
    // callers then use to build their string.
    if (nLength < 0)
        nLength = (int)strlen(pszText);
    for (int i = 0; i < nLength; i++)
        if ((BYTE)pszText[i] >= 0x80)
            return false;
    return true;
}
} // namespace

std::string Gf_DbGbkToUtf8(const char* pszText, int nLength)
{
    if (pszText == NULL)
        return std::string();
    if (IsAscii(pszText, nLength))
        return std::string(pszText, nLength);
    // Goes through UTF-16: two Chinese characters are 4 bytes in GBK, 2 wide characters, then 6
    // bytes in UTF-8.
    return FromWide(ToWide(pszText, nLength, 936), CP_UTF8);
}

std::string Gf_DbUtf8ToGbk(const char* pszText, int nLength)
{
    if (pszText == NULL)
        return std::string();
    if (IsAscii(pszText, nLength))
        return std::string(pszText, nLength);
    return FromWide(ToWide(pszText, nLength, CP_UTF8), 936);
}

std::string Gf_DbAnsiPathToUtf8(const char* pszPath)
{
    return FromWide(ToWide(pszPath, -1, CP_ACP), CP_UTF8);
}

// ---- CDbConnection ----------------------------------------------------------------------------

CDbConnection::CDbConnection() : m_pFile(NULL) {}

CDbConnection::~CDbConnection()
{
    Close();
}

BOOL CDbConnection::Open(LPCTSTR lpszPath, LPCTSTR pszRequiredTable)
{
    // Drops the previous file first, so after a failed Open the object is closed, not still on the
    // old file.
    Close();
    m_strLastError.Empty();
    if (lpszPath == NULL || lpszPath[0] == '\0')
    {
        m_strLastError = "unable to open database file";
        return FALSE;
    }
    const std::string strKey = FileKey(lpszPath);
    std::lock_guard<std::mutex> lock(s_filesLock);
    auto it = s_files.find(strKey);
    // A file already in the map is reused with its handle as it stands, skipping the header check
    // and the default timeout.
    CDbSharedFile* pFile = it != s_files.end() ? it->second : NULL;
    if (pFile == NULL)
    {
        sqlite3* pDb = NULL;
        // Read-write, never created: a missing file is an error.
        int nResult = sqlite3_open_v2(Gf_DbAnsiPathToUtf8(lpszPath).c_str(), &pDb, SQLITE_OPEN_READWRITE, NULL);
        if (nResult == SQLITE_OK)
        {
            // The engine reads a file's header at the first statement: a text
            // file or a damaged one fails here, before anything is written.
            sqlite3_extended_result_codes(pDb, 0);
            sqlite3_busy_timeout(pDb, 2000);
            nResult = sqlite3_exec(pDb, "SELECT count(*) FROM sqlite_master", NULL, NULL, NULL);
        }
        if (nResult != SQLITE_OK)
        {
            // The message belongs to the handle, so it is copied before the close. Without a
            // handle the text comes from the result code.
            m_strLastError = EngineText(pDb != NULL ? sqlite3_errmsg(pDb) : sqlite3_errstr(nResult));
            sqlite3_close(pDb);
            return FALSE;
        }
        pFile = new CDbSharedFile;
        pFile->m_strKey = strKey;
        pFile->m_pDb = pDb;
        s_files[strKey] = pFile;
    }
    if (pszRequiredTable != NULL)
    {
        sqlite3_stmt* pStatement = NULL;
        int nResult = sqlite3_prepare_v2(pFile->m_pDb,
                                         "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE",
                                         -1, &pStatement, NULL);
        if (nResult == SQLITE_OK)
        {
            std::string strTable = Gf_DbGbkToUtf8(pszRequiredTable);
            // Binding the name, rather than pasting it into the SQL, means quotes in it need no
            // escaping.
            sqlite3_bind_text(pStatement, 1, strTable.c_str(), (int)strTable.size(), SQLITE_TRANSIENT);
            nResult = sqlite3_step(pStatement);
        }
        if (nResult != SQLITE_ROW)
        {
            // SQLITE_DONE means the query ran and found no such table, so the engine has no error
            // to report and the text is made here.
            if (nResult == SQLITE_DONE)
                m_strLastError.Format("no such table: %s", pszRequiredTable);
            else
                m_strLastError = EngineText(sqlite3_errmsg(pFile->m_pDb));
        }
        // Must come before the close below: sqlite3_close refuses a handle that still has
        // statements.
        sqlite3_finalize(pStatement);
        if (nResult != SQLITE_ROW)
        {
            // Undoes an entry made by this call. With other users counted, the shared handle stays
            // open for them.
            if (pFile->m_nUsers == 0)
            {
                sqlite3_close(pFile->m_pDb);
                s_files.erase(strKey);
                delete pFile;
            }
            return FALSE;
        }
    }
    pFile->m_nUsers++;
    m_pFile = pFile;
    return TRUE;
}

void CDbConnection::Close()
{
    if (m_pFile == NULL)
        return;
    std::lock_guard<std::mutex> lock(s_filesLock);
    CDbSharedFile* pFile = m_pFile;
    m_pFile = NULL;
    // With two connections on a file, the first Close takes the count from 2 to 1 and stops here;
    // the second reaches 0 and goes on to release the handle.
    if (--pFile->m_nUsers > 0)
        return;
    // Autocommit is off while a transaction is open. Without the rollback, a leftover statement
    // that keeps the handle alive would keep the transaction and its locks too.
    if (!sqlite3_get_autocommit(pFile->m_pDb))
        sqlite3_exec(pFile->m_pDb, "ROLLBACK", NULL, NULL, NULL);
    // sqlite3_close_v2 waits for statements still prepared elsewhere.
    sqlite3_close_v2(pFile->m_pDb);
    // The entry has to go before the object is deleted, or the next Open of this file would find a
    // dangling pointer.
    s_files.erase(pFile->m_strKey);
    delete pFile;
}

sqlite3* CDbConnection::GetHandle() const
{
    return m_pFile != NULL ? m_pFile->m_pDb : NULL;
}

void CDbConnection::TakeEngineError()
{
    // Call it right after the failure: the next engine call on the shared handle can replace the
    // message.
    m_strLastError = m_pFile != NULL ? EngineText(sqlite3_errmsg(m_pFile->m_pDb)) : CString("database not open");
}

void CDbConnection::SetBusyTimeout(int nMilliseconds)
{
    // Acts on the shared handle, so it changes the wait for the other connections of this file as
    // well.
    if (m_pFile != NULL)
        sqlite3_busy_timeout(m_pFile->m_pDb, nMilliseconds);
}

BOOL CDbConnection::Execute(LPCTSTR lpszSql)
{
    if (m_pFile == NULL)
    {
        m_strLastError = "database not open";
        return FALSE;
    }
    char* pszError = NULL;
    // Runs the statements in turn and stops at the first failure. Those before it keep their
    // effect unless a transaction is open and rolled back.
    int nResult = sqlite3_exec(m_pFile->m_pDb, Gf_DbGbkToUtf8(lpszSql).c_str(), NULL, NULL, &pszError);
    if (nResult != SQLITE_OK)
    {
        m_strLastError = EngineText(pszError != NULL ? pszError : sqlite3_errstr(nResult));
        // The engine allocated this text, so it is released here, after the copy; freeing NULL
        // does nothing.
        sqlite3_free(pszError);
        return FALSE;
    }
    return TRUE;
}

int CDbConnection::GetChanges() const
{
    // The count is per handle, so read it before another user of the same file changes rows.
    return m_pFile != NULL ? sqlite3_changes(m_pFile->m_pDb) : 0;
}

BOOL CDbConnection::BeginTransaction()
{
    // The state is that of the shared handle: a transaction begun through another connection to
    // this file is refused here too.
    if (InTransaction())
    {
        m_strLastError = "cannot start a transaction within a transaction";
        return FALSE;
    }
    // IMMEDIATE takes the write lock now, so a conflict with another process shows up here and not
    // at the first write.
    return Execute("BEGIN IMMEDIATE");
}

BOOL CDbConnection::CommitTransaction()
{
    if (!InTransaction())
    {
        m_strLastError = "cannot commit - no transaction is active";
        return FALSE;
    }
    // A COMMIT refused because the file is busy leaves the transaction open, so the caller can
    // retry or roll back.
    return Execute("COMMIT");
}

void CDbConnection::RollbackTransaction()
{
    // The result is dropped, so the error text still tells of the failure that led to the
    // rollback.
    if (InTransaction())
        sqlite3_exec(m_pFile->m_pDb, "ROLLBACK", NULL, NULL, NULL);
}

BOOL CDbConnection::InTransaction() const
{
    return m_pFile != NULL && !sqlite3_get_autocommit(m_pFile->m_pDb);
}

// ---- CDbStatement -----------------------------------------------------------------------------

CDbStatement::CDbStatement() : m_pStatement(NULL), m_pConnection(NULL) {}

CDbStatement::~CDbStatement()
{
    Finalize();
}

BOOL CDbStatement::Prepare(CDbConnection& connection, LPCTSTR lpszSql)
{
    Finalize();
    // A plain pointer, not owned: Step reports errors through it, so the connection object has to
    // outlive the stepping.
    m_pConnection = &connection;
    if (!connection.IsOpen())
    {
        connection.SetLastError("database not open");
        return FALSE;
    }
    // Kept in a named variable because pszTail points into it until the check at the end.
    const std::string strSql = Gf_DbGbkToUtf8(lpszSql);
    const char* pszTail = NULL;
    int nResult =
        sqlite3_prepare_v2(connection.GetHandle(), strSql.c_str(), (int)strSql.size(), &m_pStatement, &pszTail);
    if (nResult != SQLITE_OK)
    {
        connection.TakeEngineError();
        Finalize();
        return FALSE;
    }
    // Empty text or a lone comment compiles without error but gives no statement.
    if (m_pStatement == NULL)
    {
        connection.SetLastError("not a statement");
        return FALSE;
    }
    // One statement only: text after it is refused rather than ignored.
    while (pszTail != NULL &&
           (*pszTail == ' ' || *pszTail == '\t' || *pszTail == '\r' || *pszTail == '\n' || *pszTail == ';'))
        pszTail++;
    // "SELECT 1; " leaves just a space and passes; "SELECT 1; SELECT 2" stops at the second S and
    // is refused. A trailing comment is refused as well.
    if (pszTail != NULL && *pszTail != '\0')
    {
        connection.SetLastError("more than one statement");
        Finalize();
        return FALSE;
    }
    return TRUE;
}

void CDbStatement::Finalize()
{
    if (m_pStatement != NULL)
        sqlite3_finalize(m_pStatement);
    // Cleared so that a second call, or the destructor after it, does not free the statement
    // twice.
    m_pStatement = NULL;
}

BOOL CDbStatement::BindInt(int nIndex, long long nValue)
{
    // The engine refuses a bind while a statement stands on a row, so call Reset first. This holds
    // for the other binds too.
    return m_pStatement != NULL && sqlite3_bind_int64(m_pStatement, nIndex, nValue) == SQLITE_OK;
}

BOOL CDbStatement::BindText(int nIndex, const char* pszText, int nLength)
{
    if (m_pStatement == NULL)
        return FALSE;
    const std::string strUtf8 = Gf_DbGbkToUtf8(pszText != NULL ? pszText : "", nLength);
    // SQLITE_TRANSIENT makes the engine take its own copy, needed because strUtf8 is gone when
    // this returns.
    return sqlite3_bind_text(m_pStatement, nIndex, strUtf8.c_str(), (int)strUtf8.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

BOOL CDbStatement::BindNull(int nIndex)
{
    return m_pStatement != NULL && sqlite3_bind_null(m_pStatement, nIndex) == SQLITE_OK;
}

void CDbStatement::Reset()
{
    if (m_pStatement != NULL)
        sqlite3_reset(m_pStatement);
}

void CDbStatement::ClearBindings()
{
    // Bindings survive a Reset. After this call, parameters that are not bound again count as NULL
    // instead of keeping their last value.
    if (m_pStatement != NULL)
        sqlite3_clear_bindings(m_pStatement);
}

int CDbStatement::Step()
{
    if (m_pStatement == NULL)
        return -1;
    // After 0 or -1 the statement is back at its start, so another Step runs the query again from
    // the first row; loops must stop at 0.
    int nResult = sqlite3_step(m_pStatement);
    if (nResult == SQLITE_ROW)
        return 1;
    if (nResult != SQLITE_DONE && m_pConnection != NULL)
        m_pConnection->TakeEngineError();
    // Reset at the end, so a finished statement keeps no lock.
    sqlite3_reset(m_pStatement);
    return nResult == SQLITE_DONE ? 0 : -1;
}

BOOL CDbStatement::Execute()
{
    // A row counts as success and the rest stay unread: Step gives 1, Reset lets go of the locks,
    // and the result is TRUE.
    int nResult = Step();
    if (nResult == 1)
        Reset();
    return nResult >= 0;
}

int CDbStatement::GetColumnCount() const
{
    return m_pStatement != NULL ? sqlite3_column_count(m_pStatement) : 0;
}

CString CDbStatement::GetColumnName(int nColumn) const
{
    if (m_pStatement == NULL || nColumn < 0 || nColumn >= GetColumnCount())
        return CString();
    return EngineText(sqlite3_column_name(m_pStatement, nColumn));
}

BOOL CDbStatement::IsNull(int nColumn) const
{
    // Ask this before GetInt or GetText on the same column: after a conversion the engine's type
    // is no longer reliable.
    return m_pStatement == NULL || sqlite3_column_type(m_pStatement, nColumn) == SQLITE_NULL;
}

long long CDbStatement::GetInt(int nColumn) const
{
    // NULL reads as 0, so use IsNull to tell them apart. Text yields its leading number: "12abc"
    // gives 12.
    return m_pStatement != NULL ? sqlite3_column_int64(m_pStatement, nColumn) : 0;
}

CString CDbStatement::GetText(int nColumn) const
{
    if (m_pStatement == NULL || nColumn < 0 || nColumn >= GetColumnCount())
        return CString();
    // Fetch the text before the byte count, as this call may convert the value: the integer 1234
    // becomes "1234", and the count is then 4.
    const char* pszText = reinterpret_cast<const char*>(sqlite3_column_text(m_pStatement, nColumn));
    int nBytes = sqlite3_column_bytes(m_pStatement, nColumn);
    if (pszText == NULL)
        return CString();
    // The conversion covers all nBytes, but c_str() hands over text that ends at the first zero
    // byte.
    return CString(Gf_DbUtf8ToGbk(pszText, nBytes).c_str());
}

int CDbStatement::GetText(int nColumn, char* pszBuffer, int nSize) const
{
    if (pszBuffer == NULL || nSize <= 0)
        return 0;
    // Terminated before the checks, so a caller that ignores the returned 0 still reads an empty
    // string.
    pszBuffer[0] = '\0';
    if (m_pStatement == NULL || nColumn < 0 || nColumn >= GetColumnCount())
        return 0;
    const char* pszText = reinterpret_cast<const char*>(sqlite3_column_text(m_pStatement, nColumn));
    if (pszText == NULL)
        return 0;
    // Cut between characters: a lead byte never stays without its trail byte.
    return AfxCopyGbk(Gf_DbUtf8ToGbk(pszText, sqlite3_column_bytes(m_pStatement, nColumn)), pszBuffer, nSize);
}

int CDbStatement::FindColumn(LPCTSTR lpszName) const
{
    if (lpszName == NULL)
        return -1;
    // The first match wins when names repeat. Without a prepared statement the count is 0 and the
    // result is -1.
    for (int i = 0; i < GetColumnCount(); i++)
    {
        const char* pszColumn = sqlite3_column_name(m_pStatement, i);
        if (pszColumn != NULL && sqlite3_stricmp(pszColumn, Gf_DbGbkToUtf8(lpszName).c_str()) == 0)
            return i;
    }
    return -1;
}

BOOL Gf_DbCreateFile(LPCTSTR lpszPath, const char* pszSchema, CString& strError)
{
    strError.Empty();
    // An existing file must be turned away here: the open below would accept it, and the cleanup
    // after a failed schema would delete it.
    if (lpszPath == NULL || lpszPath[0] == '\0' || ::GetFileAttributesA(lpszPath) != INVALID_FILE_ATTRIBUTES)
    {
        strError = "the file exists already";
        return FALSE;
    }
    sqlite3* pDb = NULL;
    int nResult =
        sqlite3_open_v2(Gf_DbAnsiPathToUtf8(lpszPath).c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, NULL);
    char* pszError = NULL;
    if (nResult == SQLITE_OK)
        nResult = sqlite3_exec(pDb, pszSchema, NULL, NULL, &pszError);
    if (nResult != SQLITE_OK)
        strError =
            EngineText(pszError != NULL ? pszError : (pDb != NULL ? sqlite3_errmsg(pDb) : sqlite3_errstr(nResult)));
    sqlite3_free(pszError);
    // Closed before the delete below, since Windows does not remove a file that the engine still
    // holds open.
    sqlite3_close(pDb);
    if (nResult != SQLITE_OK)
        ::DeleteFileA(lpszPath);
    return nResult == SQLITE_OK;
}
