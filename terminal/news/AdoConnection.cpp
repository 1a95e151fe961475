/*
 * Runs SQL statements on the news database through CDbConnection and CDbStatement behind an
 * ADO-like interface. Opening wraps the path in a Jet connection string and takes it out again for
 * the engine; commands are then rewritten, prepared, bound and executed on one reused statement. A
 * recordset prepares a statement of its own and copies the whole result into memory, so moving
 * through rows no longer touches the database. A connection must be open before a command or
 * recordset starts, and failures to open, prepare or execute are also written to a log file.
 */
#include "AdoConnection.h"

#include "Clock.h"
#include "Database.h"
#include "TextConvert.h"

#include <new>
#include <stdio.h>
#include <string.h>

const char* const NEWS_DB_LOG_FILE = "CorvilNews.log";

namespace
{
const char* const CONNECTION_PREFIX = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
const char* const CONNECTION_SUFFIX = ";Persist Security Info=False";
const char* const DATA_SOURCE_KEY = "Data Source=";
// The connection is the news database's: a file without this table is foreign.
const char* const NEWS_TABLE = "News";

// "DELETE * FROM" is the older dialect's form of "DELETE FROM".
CString EngineStatement(LPCTSTR lpszStatement)
{
    CString strStatement = lpszStatement != NULL ? lpszStatement : "";
    CString strUpper = strStatement;
    strUpper.MakeUpper();
    // The search runs on the upper-case copy, so any letter case matches, and the position found
    // is then applied to the original text. 13 is the length of "DELETE * FROM"; "delete * from
    // News" becomes "DELETE FROM News".
    int nDelete = strUpper.Find("DELETE * FROM");
    if (nDelete >= 0)
        strStatement = strStatement.Left(nDelete) + "DELETE FROM" + strStatement.Mid(nDelete + 13);
    return strStatement;
}
} // namespace

void Gf_WriteNewsDbLog(LPCTSTR lpszMessage)
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    char szTime[32];
    snprintf(szTime, sizeof(szTime), " %04d-%02d-%02d %02d:%02d'%02d\r\n", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond);
    // The time is formatted first and its length set aside, so a long message is shortened but the
    // time and line break are kept.
    char szLine[NEWS_DB_LOG_LINE_SIZE];
    // The message takes what the time leaves, cut between characters.
    const int nMessageRoom = NEWS_DB_LOG_LINE_SIZE - (int)strlen(szTime);
    int nMessage = AfxCopyGbk(lpszMessage != NULL ? lpszMessage : "", szLine, nMessageRoom);
    // The extra byte copies the closing zero, which the strlen at the write below relies on.
    memcpy(szLine + nMessage, szTime, strlen(szTime) + 1);

    // A read-only log is left alone (whatever rights the process has).
    DWORD dwAttributes = ::GetFileAttributesA(NEWS_DB_LOG_FILE);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES &&
        (dwAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return;
    // The name has no directory, so the log lies in the current directory. It is created when
    // missing, and a failed open drops the message silently.
    HANDLE hFile = ::CreateFileA(NEWS_DB_LOG_FILE, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD dwWritten = 0;
    ::SetFilePointer(hFile, 0, NULL, FILE_END);
    ::WriteFile(hFile, szLine, (DWORD)strlen(szLine), &dwWritten, NULL);
    ::CloseHandle(hFile);
}

// ---- CAdoParameters ---------------------------------------------------------------------------

void CAdoParameters::AddInt(long long nValue)
{
    m_values.push_back(Value{FALSE, nValue, CString()});
}

void CAdoParameters::AddText(const char* pszText, int nLength)
{
    if (pszText == NULL)
        pszText = "";
    // A negative length means that the text ends at its zero.
    if (nLength < 0)
        nLength = (int)strlen(pszText);
    m_values.push_back(Value{TRUE, 0, CString(pszText, nLength)});
}

BOOL CAdoParameters::BindTo(CDbStatement& statement) const
{
    for (size_t i = 0; i < m_values.size(); i++)
    {
        const Value& value = m_values[i];
        // Statement parameters count from 1 while the vector counts from 0, so values must be
        // added in the order of the statement's placeholders.
        BOOL bBound = value.bText ? statement.BindText((int)i + 1, value.strText, value.strText.GetLength())
                                  : statement.BindInt((int)i + 1, value.nValue);
        if (!bBound)
            return FALSE;
    }
    return TRUE;
}

// ---- CAdoConnection ---------------------------------------------------------------------------

CAdoConnection::CAdoConnection()
    : m_pConnection(NULL), m_bOpened(0), m_bCommandCreated(0), m_bConnectionCreated(0), m_pCommand(NULL)
{
    CreateObjects();
    // The flags return to 0 although the objects may exist; Open, Close and ExecuteCommand test
    // the pointers instead.
    m_bCommandCreated = 0;
    m_bConnectionCreated = 0;
}

CAdoConnection::CAdoConnection(LPCTSTR lpszDataSource, long lOptions)
    : m_pConnection(NULL), m_bOpened(0), m_bCommandCreated(0), m_bConnectionCreated(0), m_pCommand(NULL)
{
    // A failed Open has already logged its own reason, so this adds a second line. The object
    // remains and can be opened again later.
    if (CreateObjects() && !Open(lpszDataSource, lOptions))
        Gf_WriteNewsDbLog("Error to Open database!");
}

BOOL CAdoConnection::CreateObjects()
{
    // The nothrow form returns NULL when memory is exhausted, which makes the test below
    // meaningful. If only the command fails, the connection stays for the destructor to delete.
    m_pConnection = new (std::nothrow) CDbConnection;
    if (m_pConnection == NULL)
    {
        Gf_WriteNewsDbLog("connect to data source error!");
        return FALSE;
    }
    m_bConnectionCreated = 1;
    m_pCommand = new (std::nothrow) CDbStatement;
    if (m_pCommand == NULL)
    {
        Gf_WriteNewsDbLog("Create command object error!");
        return FALSE;
    }
    m_bCommandCreated = 1;
    return TRUE;
}

CAdoConnection::~CAdoConnection()
{
    // The statement goes before the connection it was prepared on; Release keeps the same order.
    delete m_pCommand;
    delete m_pConnection;
}

CString CAdoConnection::GetDataSourcePath(LPCTSTR lpszConnectionString)
{
    CString strConnection = lpszConnectionString != NULL ? lpszConnectionString : "";
    int nStart = strConnection.Find(DATA_SOURCE_KEY);
    if (nStart < 0)
        return CString();
    nStart += (int)strlen(DATA_SOURCE_KEY);
    // A path may hold ';': the value runs to the next known key when there is one.
    int nEnd = strConnection.Find(";Persist Security Info=", nStart);
    if (nEnd < 0)
        nEnd = strConnection.Find(';', nStart);
    if (nEnd < 0)
        nEnd = strConnection.GetLength();
    return strConnection.Mid(nStart, nEnd - nStart);
}

BOOL CAdoConnection::Open(LPCTSTR lpszDataSource, long lOptions)
{
    if (m_pConnection == NULL)
    {
        Gf_WriteNewsDbLog("access database open failed!");
        return FALSE;
    }
    // Any earlier database is closed first, so a failed open leaves the connection closed and not
    // on the old file.
    Release();
    m_strConnectionString =
        CString(CONNECTION_PREFIX) + (lpszDataSource != NULL ? lpszDataSource : "") + CONNECTION_SUFFIX;
    // The open is synchronous whatever the options ask.
    if (!m_pConnection->Open(GetDataSourcePath(m_strConnectionString), NEWS_TABLE))
    {
        const CString& strError = m_pConnection->GetLastError();
        Gf_WriteNewsDbLog(strError.IsEmpty() ? CString("access database open failed!") : strError);
        return FALSE;
    }
    m_bOpened = 1;
    return TRUE;
}

BOOL CAdoConnection::Close()
{
    if (m_pConnection == NULL)
    {
        Gf_WriteNewsDbLog("access database close failed!");
        return FALSE;
    }
    // Closing a connection that is not open also succeeds, since m_bOpened is not tested.
    Release();
    return TRUE;
}

void CAdoConnection::Release()
{
    // Callers must have checked m_pConnection, which is used below without a test. The command
    // text is emptied with the statement so that the next command is prepared afresh.
    if (m_pCommand != NULL)
        m_pCommand->Finalize();
    m_strCommandText.Empty();
    m_pConnection->Close();
    m_bOpened = 0;
}

BOOL CAdoConnection::ExecuteCommand(LPCTSTR lpszStatement, long lTimeout, long* plAffectedRows)
{
    return ExecuteCommand(lpszStatement, lTimeout, plAffectedRows, CAdoParameters());
}

BOOL CAdoConnection::ExecuteCommand(LPCTSTR lpszStatement, long lTimeout, long* plAffectedRows,
                                    const CAdoParameters& parameters)
{
    if (!m_bOpened || m_pConnection == NULL || m_pCommand == NULL)
    {
        Gf_WriteNewsDbLog("ado object didn't open,can't execute!");
        return FALSE;
    }
    // Seconds become milliseconds here; 0 or a negative value leaves the connection's present
    // timeout alone.
    if (lTimeout > 0)
        m_pConnection->SetBusyTimeout((int)(lTimeout * 1000));
    const CString strStatement = EngineStatement(lpszStatement);
    // The command is kept prepared while the same statement comes again (one per pushed title).
    if (!m_pCommand->IsPrepared() || m_strCommandText != strStatement)
    {
        // Emptied before preparing, so that after a failure the old text cannot pass for the
        // prepared statement.
        m_strCommandText.Empty();
        if (!m_pCommand->Prepare(*m_pConnection, strStatement))
        {
            Gf_WriteNewsDbLog(m_pConnection->GetLastError());
            return FALSE;
        }
        m_strCommandText = strStatement;
    }
    // Clears the values of the previous run, which would otherwise remain in any parameter this
    // call does not bind.
    m_pCommand->ClearBindings();
    if (!parameters.BindTo(*m_pCommand))
    {
        Gf_WriteNewsDbLog("bind or column index out of range");
        return FALSE;
    }
    if (!m_pCommand->Execute())
    {
        Gf_WriteNewsDbLog(m_pConnection->GetLastError());
        return FALSE;
    }
    // Written only on success; after a failure the caller's variable keeps its old value.
    if (plAffectedRows != NULL)
        *plAffectedRows = m_pConnection->GetChanges();
    return TRUE;
}

// ---- CAdoRecordset ----------------------------------------------------------------------------

CAdoRecordset::CAdoRecordset(CAdoConnection* pConnection)
    : m_pConnection(pConnection), m_nRecordCount(0), m_nFieldCount(0), m_bOpened(FALSE), m_nPosition(-1)
{
}

CAdoRecordset::~CAdoRecordset()
{
    Close();
}

BOOL CAdoRecordset::Open(LPCTSTR lpszStatement)
{
    Close();
    if (m_pConnection == NULL || !m_pConnection->IsOpened())
    {
        Gf_WriteNewsDbLog("ado object didn't open,can't execute!");
        return FALSE;
    }
    CDbConnection* pDb = m_pConnection->GetDbConnection();
    CDbStatement statement;
    // The statement is passed on as it stands, without the rewriting that ExecuteCommand applies.
    if (!statement.Prepare(*pDb, lpszStatement))
    {
        Gf_WriteNewsDbLog(pDb->GetLastError());
        return FALSE;
    }
    const int nFields = statement.GetColumnCount();
    std::vector<CString> names;
    for (int i = 0; i < nFields; i++)
        names.push_back(statement.GetColumnName(i));
    std::vector<std::vector<CString>> rows;
    // Null flags are kept beside the texts so that GetField can tell a null from an empty text.
    std::vector<std::vector<bool>> nulls;
    int nStep;
    while ((nStep = statement.Step()) == 1)
    {
        std::vector<CString> row(nFields);
        std::vector<bool> rowNulls(nFields);
        for (int i = 0; i < nFields; i++)
        {
            rowNulls[i] = statement.IsNull(i) != FALSE;
            row[i] = statement.GetText(i);
        }
        rows.push_back(row);
        nulls.push_back(rowNulls);
    }
    // Step gives 1 for a row and a negative value for an error. Rows read before an error are
    // discarded with the locals, and the recordset stays closed and empty.
    if (nStep < 0)
    {
        Gf_WriteNewsDbLog(pDb->GetLastError());
        return FALSE;
    }
    m_fieldNames.swap(names);
    m_rows.swap(rows);
    m_nulls.swap(nulls);
    m_nFieldCount = nFields;
    m_nRecordCount = (int)m_rows.size();
    // An empty result gets position -1, so IsBOF and IsEOF are both TRUE and a loop until IsEOF
    // does not start.
    m_nPosition = m_nRecordCount > 0 ? 0 : -1;
    m_bOpened = TRUE;
    return TRUE;
}

void CAdoRecordset::Close()
{
    m_fieldNames.clear();
    m_rows.clear();
    m_nulls.clear();
    m_nRecordCount = 0;
    m_nFieldCount = 0;
    m_nPosition = -1;
    m_bOpened = FALSE;
}

// Rows count from 1 and m_nPosition from 0: row 3 is the first row plus two steps, position 2. The
// field getters call this, so reading a value also moves the current row; an invalid row leaves it
// unchanged.
BOOL CAdoRecordset::MoveToRow(int nRow)
{
    if (!m_bOpened || nRow < 1 || nRow > m_nRecordCount)
        return FALSE;
    MoveFirst();
    for (int i = 1; i < nRow; i++)
        MoveNext();
    return TRUE;
}

BOOL CAdoRecordset::GetFieldValue(int nRow, int nField, CString& strValue)
{
    strValue.Empty();
    // The row is tested first, so a bad field index still moves the position. Fields count from 0,
    // unlike rows.
    if (!MoveToRow(nRow) || nField < 0 || nField >= m_nFieldCount)
        return FALSE;
    strValue = m_rows[m_nPosition][nField];
    return TRUE;
}

BOOL CAdoRecordset::GetFieldValue(int nRow, LPCTSTR lpszField, CString& strValue)
{
    strValue.Empty();
    int nField = FindField(nRow, lpszField);
    if (nField < 0)
        return FALSE;
    return GetFieldValue(nRow, nField, strValue);
}

int CAdoRecordset::FindField(int nRow, LPCTSTR lpszField)
{
    // Names are looked up only with a valid row, so an empty recordset finds no field even though
    // its names are loaded.
    if (!MoveToRow(nRow) || lpszField == NULL)
        return -1;
    for (int i = 0; i < m_nFieldCount; i++)
    {
        if (m_fieldNames[i].CompareNoCase(lpszField) == 0)
            return i;
    }
    return -1;
}

BOOL CAdoRecordset::GetField(int nRow, int nField, CString& strName, BOOL& bNull, CString& strValue)
{
    // On failure the three outputs keep their old values, whereas GetFieldValue empties its text
    // first.
    if (!MoveToRow(nRow) || nField < 0 || nField >= m_nFieldCount)
        return FALSE;
    strName = m_fieldNames[nField];
    bNull = m_nulls[m_nPosition][nField] ? TRUE : FALSE;
    strValue = m_rows[m_nPosition][nField];
    return TRUE;
}

void CAdoRecordset::MoveFirst()
{
    m_nPosition = m_nRecordCount > 0 ? 0 : -1;
}

void CAdoRecordset::MoveNext()
{
    // The position may go one past the last row, which is where IsEOF turns TRUE, and no further.
    if (m_nPosition < m_nRecordCount)
        m_nPosition++;
}

void CAdoRecordset::MoveLast()
{
    m_nPosition = m_nRecordCount - 1;
}

BOOL CAdoRecordset::IsBOF() const
{
    return !m_bOpened || m_nPosition < 0;
}

BOOL CAdoRecordset::IsEOF() const
{
    return !m_bOpened || m_nPosition >= m_nRecordCount || m_nPosition < 0;
}
