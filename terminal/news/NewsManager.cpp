/*
 * Keeps news titles in a local database: title records become table rows, and a query becomes an
 * SQL condition whose rows are packed back into title records. Row sets are replaced rather than
 * reused, so each read sets g_strNewsSetCommand first, then calls RecreateNewsSet, then opens the
 * new set. Statements that change the table and the title query run under the mutex
 * m_hmtxNewsDbKey. If the database or a set cannot be opened at construction, the set pointers
 * stay NULL and the methods that need them return early.
 */
#include "NewsManager.h"

#include "AdoConnection.h"
#include "NewsDirectory.h"
#include "NewsSchema.h"
#include "NewsSet.h"

#include "Database.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "TimerSource.h"
#include "Ulvestra.h"

#include "ClientInfo.h"

#include <string.h>

#include <string>

const char* const NEWS_DB_MUTEX_TIMER = "CNewsManager.m_hmtxNewsDbKey";
// While FALSE, the next GetNewsTitles asks the server for its day list, which also marks all
// listed days as not yet fetched.
BOOL g_bNewsDaysLoaded = FALSE;
CNewsManager* GpNewsMgr = NULL;

namespace
{
const char* const NEWS_DB_FILE = "\\content\\Zozaduve.kdf";

// A text field of fixed size read up to its zero or its end, cut between
// characters to fit nSize bytes with the zero.
int CopyField(const char* pszField, int nFieldSize, char* pszOut, int nSize)
{
    // A field filled to its last byte has no closing zero, so the length is bounded by the field's
    // size.
    std::string strText(pszField, strnlen(pszField, nFieldSize));
    return AfxCopyGbk(strText, pszOut, nSize);
}

CString FieldText(const char* pszField, int nFieldSize)
{
    return CString(pszField, (int)strnlen(pszField, nFieldSize));
}

// Fills a row from a title record (read into aligned memory) and its title text.
void FillRow(NewsRecord& row, const NewsTitleRecord& head, const char* pTitle, int nTitleLength)
{
    // Zeroing first leaves the title empty when the record brings none.
    memset(&row, 0, sizeof(row));
    row.daydate = head.daydate;
    row.daytime = head.daytime;
    row.num = head.num;
    // The table keeps the low 16 bits, signed: bit 0 (the key's flag) survives.
    row.important = (short)(head.important & 0xFFFF);
    row.contentmark = (short)(head.contentmark & 0xFFFF);
    row.newssource = head.newssource;
    CopyField(head.type, sizeof(head.type), row.type, sizeof(row.type));
    CopyField(head.stkcode, sizeof(head.stkcode), row.stkcode, sizeof(row.stkcode));
    if (pTitle != NULL && nTitleLength > 0)
        CopyField(pTitle, nTitleLength, row.title, sizeof(row.title));
}
} // namespace

// The directory has to be built before the path, and the path before OpenNewsDatabase, which reads
// it from g_szNewsDbPath.
CNewsManager::CNewsManager()
    : m_pSourceTexts(NULL), m_bSourcesPending(1), m_nDayCount(0), m_nCurDayIndex(0), m_nOldestDay(0), m_pAdoConn(NULL),
      m_pNewsSet(NULL), m_hmtxNewsDbKey(NULL), m_pDateSet(NULL)
{
    memset(m_nFetchIndex, 0, sizeof(m_nFetchIndex));
    memset(m_nFetchDays, 0, sizeof(m_nFetchDays));
    memset(m_nServerDays, 0, sizeof(m_nServerDays));
    InitNewsDirectory();
    char szDirectory[NEWS_DIRECTORY_SIZE];
    GetNewsDirectory(szDirectory);
    g_szNewsDbPath[0] = '\0';
    // The strict comparison leaves a byte for the closing zero; a path that does not fit stays
    // empty.
    if (strlen(szDirectory) + strlen(NEWS_DB_FILE) < sizeof(g_szNewsDbPath))
    {
        strcpy(g_szNewsDbPath, szDirectory);
        strcat(g_szNewsDbPath, NEWS_DB_FILE);
    }
    m_hmtxNewsDbKey = ::CreateMutexA(NULL, FALSE, NULL);
    OpenNewsDatabase();
}

// Each step needs the one before it: without a connection neither set is made, and without the
// news set there is no date set. The connection object is kept even when opening failed, so the
// destructor asks IsOpened before closing it.
void CNewsManager::OpenNewsDatabase()
{
    m_pAdoConn = new CAdoConnection;
    if (!m_pAdoConn->Open(g_szNewsDbPath, -1))
    {
        AfxMessageBox("Open news database error!");
        return;
    }
    // A manager made again (after the one of an earlier login) starts from the start command too.
    g_strNewsSetCommand = NEWS_SET_START_COMMAND;
    m_pNewsSet = new CNewsSet;
    if (m_pNewsSet->Open() != NEWS_SET_OK)
    {
        delete m_pNewsSet;
        m_pNewsSet = NULL;
        return;
    }
    m_pDateSet = new CNewsDateSet;
    if (m_pDateSet->Open() != NEWS_SET_OK)
    {
        delete m_pDateSet;
        m_pDateSet = NULL;
    }
}

CNewsManager::~CNewsManager()
{
    // The array holds bare pointers to records the manager owns; RemoveAll alone would drop the
    // pointers without freeing the records.
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete static_cast<NewsSourceRecord*>(GetAt(i));
    RemoveAll();
    delete m_pSourceTexts;
    m_pSourceTexts = NULL;
    delete m_pNewsSet;
    m_pNewsSet = NULL;
    if (m_pAdoConn != NULL)
    {
        if (m_pAdoConn->IsOpened())
            m_pAdoConn->Close();
        delete m_pAdoConn;
        m_pAdoConn = NULL;
    }
    delete m_pDateSet;
    m_pDateSet = NULL;
    if (m_hmtxNewsDbKey != NULL)
        ::CloseHandle(m_hmtxNewsDbKey);
}

// TRUE obliges the caller to call UnlockDatabase once; after FALSE it must not. The wait is
// bounded, so a busy database makes the operation fail instead of hanging.
BOOL CNewsManager::LockDatabase()
{
    if (m_hmtxNewsDbKey == NULL)
        return FALSE;
    DWORD dwWait = ::WaitForSingleObject(m_hmtxNewsDbKey, AfxGetTimerPeriod(NEWS_DB_MUTEX_TIMER, NEWS_DB_MUTEX_WAIT));
    // An abandoned mutex, whose holder ended without releasing it, is owned after the wait as
    // well. Treated as a failure it would never be released.
    return dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;
}

void CNewsManager::UnlockDatabase()
{
    ::ReleaseMutex(m_hmtxNewsDbKey);
}

// Replaces the set but carries its query over, bound values included, so a statement with other
// placeholders must clear them first. Pointers into the old set, such as to its m_record, are
// invalid afterwards.
void CNewsManager::RecreateNewsSet()
{
    CNewsSet* pNew = new CNewsSet;
    if (m_pNewsSet != NULL)
        pNew->CopyQueryFrom(*m_pNewsSet);
    delete m_pNewsSet;
    m_pNewsSet = pNew;
}

// Inserts a single title. With bLock FALSE no lock is taken and the caller answers for it.
int CNewsManager::WriteNews(const NewsTitleRecord* pRecord, const char* pszTitle, int nTitleLength, BOOL bLock)
{
    if (pRecord == NULL || m_pAdoConn == NULL)
        return 0;
    NewsTitleRecord head;
    memcpy(&head, pRecord, sizeof(head));
    NewsRecord row;
    FillRow(row, head, pszTitle, nTitleLength);
    CAdoParameters parameters;
    // The values are bound by position, so this order has to follow the placeholders of
    // NEWS_INSERT_STATEMENT.
    parameters.AddInt(row.daydate);
    parameters.AddInt(row.daytime);
    parameters.AddInt(row.num);
    parameters.AddInt(row.important);
    parameters.AddText(row.type);
    parameters.AddText(row.title);
    parameters.AddInt(row.contentmark);
    parameters.AddInt(row.newssource);
    parameters.AddText(row.stkcode);
    if (bLock && !LockDatabase())
        return 0;
    BOOL bDone = m_pAdoConn->ExecuteCommand(NEWS_INSERT_STATEMENT, -1, NULL, parameters);
    if (bLock)
        UnlockDatabase();
    return bDone ? 1 : 0;
}

// Stores a packed run of titles, each a head followed directly by its text. Returns 1 when
// committed, 0 on failure and -1 when the lock was not had. nDay only selects the rows the set is
// opened on; each stored row takes the day in its own head.
int CNewsManager::SaveDayTitles(int nDay, const BYTE* pSequence, int nLength)
{
    if (m_pNewsSet == NULL)
        return 0;
    g_strNewsSetCommand = "Select * from News where daydate = ?";
    RecreateNewsSet();
    m_pNewsSet->ClearParameters();
    m_pNewsSet->AddIntParameter(nDay);
    if (m_pNewsSet->Open() != NEWS_SET_OK)
        return 0;
    m_pNewsSet->MoveFirst();
    if (!LockDatabase())
        return -1;
    if (m_pNewsSet->BeginInsert() != NEWS_SET_OK)
    {
        Gf_WriteNewsDbLog(m_pNewsSet->GetLastError());
        UnlockDatabase();
        return 0;
    }
    // Only whole records: a head and its title must lie within the sequence.
    int nOffset = 0;
    while (pSequence != NULL && nOffset < nLength - 1)
    {
        if (nLength - nOffset < NEWS_TITLE_HEAD_SIZE)
            break;
        NewsTitleRecord head;
        memcpy(&head, pSequence + nOffset, sizeof(head));
        const int nTitle = head.titleLength;
        // The length comes from the data, so it is measured against the bytes left. A negative or
        // too long one ends the loop, and the records before it are still committed.
        if (nTitle < 0 || nTitle > nLength - nOffset - NEWS_TITLE_HEAD_SIZE)
            break;
        FillRow(m_pNewsSet->m_record, head, reinterpret_cast<const char*>(pSequence + nOffset + NEWS_TITLE_HEAD_SIZE),
                nTitle);
        // A refused row is logged and the loop goes on, so one bad title does not cost the others.
        if (m_pNewsSet->Insert() != NEWS_SET_OK)
            Gf_WriteNewsDbLog(m_pNewsSet->GetLastError());
        nOffset += NEWS_TITLE_HEAD_SIZE + nTitle;
    }
    int nResult = 1;
    // The rows become permanent together here; when that fails they are rolled back and the result
    // is 0.
    if (m_pNewsSet->Commit() != NEWS_SET_OK)
    {
        Gf_WriteNewsDbLog(m_pNewsSet->GetLastError());
        m_pNewsSet->Rollback();
        nResult = 0;
    }
    UnlockDatabase();
    return nResult;
}

// nDay itself goes only with bFromDay: for 20240305, TRUE deletes 5 March and later, FALSE deletes
// up to 4 March.
int CNewsManager::DeleteNews(int nDay, BOOL bFromDay)
{
    if (m_pAdoConn == NULL || !LockDatabase())
        return 0;
    CString strStatement;
    strStatement.Format(bFromDay ? "DELETE * FROM news WHERE daydate >= %d" : "DELETE * FROM news WHERE daydate < %d",
                        nDay);
    BOOL bDone = m_pAdoConn->ExecuteCommand(strStatement, -1, NULL);
    UnlockDatabase();
    return bDone ? 1 : 0;
}

int CNewsManager::ClearNewsDatabase()
{
    int nResult = 0;
    if (m_pAdoConn != NULL && LockDatabase())
    {
        nResult = m_pAdoConn->ExecuteCommand("DELETE * FROM news", -1, NULL) ? 1 : 0;
        UnlockDatabase();
    }
    // Cleared whether or not the deletion worked, so the next query loads the day list anew and
    // can fetch the days again.
    g_bNewsDaysLoaded = FALSE;
    return nResult;
}

// Returns the number of bytes packed into pOutput, 0 when nothing matches or the query cannot be
// run, and -1 when the buffer is full, which ReadTitles answers by trying a shorter range.
int CNewsManager::GetNewsTitle(const NewsQueryRecord* pQuery, BYTE* pOutput, int nOutputSize, BOOL bAscending)
{
    if (pQuery == NULL || pOutput == NULL)
        return 0;
    const CString strCode = FieldText(pQuery->code, sizeof(pQuery->code));
    const CString strKeyword = FieldText(pQuery->keyword, sizeof(pQuery->keyword));
    CString strExpression = FieldText(pQuery->expression, sizeof(pQuery->expression));
    // ALL stands for no filter, so it adds nothing to the condition and is not parsed.
    if (strExpression.CompareNoCase("ALL") == 0)
        strExpression.Empty();
    const INT32 nDateFrom = pQuery->dateFrom;
    const INT32 nDateTo = pQuery->dateTo;
    if (m_pNewsSet == NULL)
        return 0;

    CString strCondition;
    if (!strExpression.IsEmpty())
    {
        CUlvestra ulvestra;
        // The parser turns the expression into SQL text; one it does not accept ends the query
        // with 0.
        if (ulvestra.Parse(strExpression, &strCondition) != 1)
            return 0;
    }
    // Keyword and code are bound values, matched as they are.
    m_pNewsSet->ClearParameters();
    // Each value is added in the same step as its placeholder, because the two are matched by
    // order. Keyword, code and range together give "(instr(title, ?) > 0) AND (stkcode = ?) AND
    // (daydate>=?) AND (daydate<=?)" and four values in that order.
    if (!strKeyword.IsEmpty())
    {
        if (!strCondition.IsEmpty())
            strCondition += " AND ";
        strCondition += "(instr(title, ?) > 0)";
        m_pNewsSet->AddTextParameter(strKeyword);
    }
    if (!strCode.IsEmpty())
    {
        if (!strCondition.IsEmpty())
            strCondition += " AND ";
        strCondition += "(stkcode = ?)";
        m_pNewsSet->AddTextParameter(strCode);
    }
    // A zero end date leaves the range out, whatever dateFrom holds.
    if (nDateTo != 0)
    {
        if (!strCondition.IsEmpty())
            strCondition += " AND ";
        strCondition += "(daydate>=?) AND (daydate<=?)";
        m_pNewsSet->AddIntParameter(nDateFrom);
        m_pNewsSet->AddIntParameter(nDateTo);
    }
    m_pNewsSet->m_strCondition = strCondition;
    m_pNewsSet->m_strOrder = bAscending ? " ORDER BY daydate ASC,daytime ASC" : " ORDER BY daydate DESC,daytime DESC";

    // Held from reopening the set to its last row, so each way out below has to unlock.
    if (!LockDatabase())
        return 0;
    if (m_pNewsSet == NULL || !ReopenNewsSet())
    {
        UnlockDatabase();
        return 0;
    }
    int nWritten = 0;
    do
    {
        // Asks for the room of a largest row before looking at the actual one, so the buffer can
        // count as full with some bytes left. Testing the size first keeps the subtraction from
        // going below zero.
        if (nOutputSize < NEWS_TITLE_ROW_ROOM || nWritten > nOutputSize - NEWS_TITLE_ROW_ROOM)
        {
            // The rows not read are let go, so no read stays pending.
            m_pNewsSet->Close();
            UnlockDatabase();
            return -1;
        }
        // Refers to the set's current record, which MoveNext overwrites, so all of it is copied
        // out within the same pass.
        const NewsRecord& row = m_pNewsSet->m_record;
        NewsTitleRecord head;
        memset(&head, 0, sizeof(head));
        head.daydate = row.daydate;
        head.daytime = row.daytime;
        head.num = row.num;
        head.important = row.important;
        head.contentmark = row.contentmark;
        head.newssource = row.newssource;
        AfxCopyGbk(row.stkcode, head.stkcode, sizeof(head.stkcode));
        AfxCopyGbk(row.type, head.type, sizeof(head.type));
        // FillRow stores no key, so it is made again from the flag bits and the number.
        head.newsKey = (INT32)Gf_MakeNewsKey((WORD)row.important, (DWORD)row.num);
        const int nTitle = (int)strnlen(row.title, NEWS_TITLE_CHARS);
        head.titleLength = (short)nTitle;
        memcpy(pOutput + nWritten, &head, sizeof(head));
        // The title is written without a closing zero and the next head follows at once. Heads can
        // therefore start at any address, and a reader has to go by titleLength.
        memcpy(pOutput + nWritten + NEWS_TITLE_HEAD_SIZE, row.title, nTitle);
        nWritten += NEWS_TITLE_HEAD_SIZE + nTitle;
    } while (m_pNewsSet->MoveNext() == NEWS_SET_OK);
    UnlockDatabase();
    return nWritten;
}

// Builds the statement from the condition and order that GetNewsTitle left in the set, then relies
// on RecreateNewsSet to carry the bound values over. No matching row also gives FALSE.
BOOL CNewsManager::ReopenNewsSet()
{
    if (m_pNewsSet == NULL)
        return FALSE;
    g_strNewsSetCommand = "Select * from News where " + m_pNewsSet->m_strCondition + m_pNewsSet->m_strOrder;
    RecreateNewsSet();
    if (m_pNewsSet->Open() != NEWS_SET_OK)
        return FALSE;
    return m_pNewsSet->MoveFirst() == NEWS_SET_OK;
}

// Returns the number of days, at most NEWS_DAY_COUNT, which is the room pDays must have; NULL just
// counts. -1 means there is no date set.
int CNewsManager::ReadLocalDays(int* pDays)
{
    if (m_pDateSet == NULL)
        return -1;
    delete m_pDateSet;
    // A new set sees rows added since the last read. It stays in place even if opening fails, so a
    // later call can try again.
    m_pDateSet = new CNewsDateSet;
    if (m_pDateSet->Open() != NEWS_SET_OK || m_pDateSet->MoveFirst() != NEWS_SET_OK)
        return 0;
    int nCount = 0;
    do
    {
        if (pDays != NULL)
            pDays[nCount] = m_pDateSet->m_daydate;
        nCount++;
    } while (nCount < NEWS_DAY_COUNT && m_pDateSet->MoveNext() == NEWS_SET_OK);
    // The rest of the rows are let go.
    m_pDateSet->Close();
    return nCount;
}

int CNewsManager::GetLatestLocalDay()
{
    if (m_pNewsSet == NULL)
        return -1;
    g_strNewsSetCommand = "SELECT * FROM News WHERE daydate IN (SELECT MAX(daydate) FROM News)";
    RecreateNewsSet();
    // This statement has no placeholders, so values carried over from an earlier title query must
    // go before it is opened.
    m_pNewsSet->ClearParameters();
    if (m_pNewsSet->Open() != NEWS_SET_OK || m_pNewsSet->MoveFirst() != NEWS_SET_OK)
        return 0;
    int nDay = m_pNewsSet->m_record.daydate;
    m_pNewsSet->Close();
    return nDay;
}

// Gives 0 as well when the column is already gone, because the statement then fails.
int CNewsManager::DropContentColumn()
{
    if (m_pAdoConn == NULL || !LockDatabase())
        return 0;
    BOOL bDone = m_pAdoConn->ExecuteCommand("ALTER TABLE News DROP COLUMN content", -1, NULL);
    UnlockDatabase();
    return bDone ? 1 : 0;
}

// Builds a database file from the schema; the reason for a failure goes to the log, and the caller
// gets only FALSE.
BOOL Gf_CreateNewsDatabase(LPCTSTR lpszPath)
{
    CString strError;
    if (!Gf_DbCreateFile(lpszPath, NEWS_DATABASE_SCHEMA, strError))
    {
        Gf_WriteNewsDbLog(strError);
        return FALSE;
    }
    return TRUE;
}
