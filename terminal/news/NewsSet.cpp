/*
 * Reads and writes the rows of the SQLite table News, and lists the days that have rows.
 * Parameters are added first; Open then prepares the shared command text and binds them, and
 * MoveFirst and MoveNext bring one row at a time into m_record. The same m_record is the source of
 * Insert, which runs between BeginInsert and Commit or Rollback. The day list works alike with a
 * fixed command and no parameters. Failures come back as codes, and the end of the rows has a code
 * of its own.
 */
#include "NewsSet.h"

#include "NewsSchema.h"

#include <string.h>

const char* const NEWS_SET_START_COMMAND = "SELECT \t\tdaydate, \t\tdaytime, \t\tnum, \t\timportant, \t\ttype, "
                                           "\t\ttitle, \t\tcontentmark, \t\tnewssource, \t\tstkcode FROM News";
// Shared by all sets and read at each Open, so its placeholders must fit the parameters of the set
// being opened.
CString g_strNewsSetCommand = NEWS_SET_START_COMMAND;
char g_szNewsDbPath[260] = "";

namespace
{
const char* const NEWS_TABLE = "News";
// ReadRow addresses these columns by position, 0 for daydate to 8 for stkcode; a change of order
// here must be made there too.
const char* const NEWS_COLUMNS[9] = {"daydate", "daytime",     "num",        "important", "type",
                                     "title",   "contentmark", "newssource", "stkcode"};
} // namespace

// ---- CNewsSet ---------------------------------------------------------------------------------

CNewsSet::CNewsSet()
{
    memset(&m_record, 0, sizeof(m_record));
    for (int& n : m_nColumns)
        n = -1;
}

CNewsSet::~CNewsSet()
{
    Close();
}

// Reads no row yet. The parameters survive, so a second Open binds them again; call
// ClearParameters before building another query. After a failure a connection already opened stays
// until Close or the next Open.
int CNewsSet::Open()
{
    Close();
    if (!m_connection.Open(g_szNewsDbPath, NEWS_TABLE))
        return NEWS_SET_E_OPEN;
    if (!m_command.Prepare(m_connection, g_strNewsSetCommand))
        return NEWS_SET_E_COMMAND;
    for (size_t i = 0; i < m_parameters.size(); i++)
    {
        const Parameter& parameter = m_parameters[i];
        // Statement parameters count from 1, the vector from 0.
        BOOL bBound = parameter.bText ? m_command.BindText((int)i + 1, parameter.strText)
                                      : m_command.BindInt((int)i + 1, parameter.nValue);
        if (!bBound)
            return NEWS_SET_E_COMMAND;
    }
    // Columns are looked up by name, so the command may list them in another order. A field with a
    // negative index stays zero or empty.
    for (int i = 0; i < 9; i++)
        m_nColumns[i] = m_command.FindColumn(NEWS_COLUMNS[i]);
    return NEWS_SET_OK;
}

// The statements belong to the connection and go before it. A transaction still open is rolled
// back, so rows inserted without Commit are lost.
void CNewsSet::Close()
{
    m_insert.Finalize();
    m_command.Finalize();
    if (m_connection.InTransaction())
        m_connection.RollbackTransaction();
    m_connection.Close();
}

void CNewsSet::ClearParameters()
{
    m_parameters.clear();
}

void CNewsSet::AddTextParameter(const char* pszText)
{
    m_parameters.push_back(Parameter{TRUE, 0, CString(pszText != NULL ? pszText : "")});
}

void CNewsSet::AddIntParameter(long long nValue)
{
    m_parameters.push_back(Parameter{FALSE, nValue, CString()});
}

// Open uses only the parameters of these three; its command text comes from g_strNewsSetCommand.
void CNewsSet::CopyQueryFrom(const CNewsSet& other)
{
    m_strCondition = other.m_strCondition;
    m_strOrder = other.m_strOrder;
    m_parameters = other.m_parameters;
}

// At the end or on a failure m_record still holds the previous row, so callers must go by the
// result.
int CNewsSet::ReadRow()
{
    int nStep = m_command.Step();
    if (nStep < 0)
        return NEWS_SET_E_FAIL;
    if (nStep == 0)
        return NEWS_SET_END;
    memset(&m_record, 0, sizeof(m_record));
    auto number = [this](int nIndex) -> long long
    { return m_nColumns[nIndex] >= 0 ? m_command.GetInt(m_nColumns[nIndex]) : 0; };
    auto text = [this](int nIndex, char* pszBuffer, int nSize)
    {
        if (m_nColumns[nIndex] >= 0)
            m_command.GetText(m_nColumns[nIndex], pszBuffer, nSize);
    };
    m_record.daydate = (INT32)number(0);
    m_record.daytime = (INT32)number(1);
    m_record.num = (INT32)number(2);
    // Keeps the low 16 bits, the width of the record's field: 65537 would become 1.
    m_record.important = (short)number(3);
    text(4, m_record.type, sizeof(m_record.type));
    text(5, m_record.title, sizeof(m_record.title));
    m_record.contentmark = (short)number(6);
    m_record.newssource = (BYTE)number(7);
    text(8, m_record.stkcode, sizeof(m_record.stkcode));
    return NEWS_SET_OK;
}

// The reset rewinds the command, whose bound parameters stay, and the query runs again from its
// first row.
int CNewsSet::MoveFirst()
{
    if (!m_command.IsPrepared())
        return NEWS_SET_E_FAIL;
    m_command.Reset();
    return ReadRow();
}

int CNewsSet::MoveNext()
{
    if (!m_command.IsPrepared())
        return NEWS_SET_E_FAIL;
    return ReadRow();
}

// Needs an open set. Its reset also ends the reading position: a later MoveNext starts again at
// the first row. The insert statement is prepared once and kept until Close.
int CNewsSet::BeginInsert()
{
    if (!m_connection.IsOpen())
        return NEWS_SET_E_OPEN;
    // The rows read so far are let go: the insert runs without a pending read.
    m_command.Reset();
    if (!m_insert.IsPrepared() && !m_insert.Prepare(m_connection, NEWS_INSERT_STATEMENT))
        return NEWS_SET_E_COMMAND;
    return m_connection.BeginTransaction() ? NEWS_SET_OK : NEWS_SET_E_FAIL;
}

// A row with the same day, number and importance is replaced. Number 7 of one day with importance
// 0 and with -1 makes two rows.
int CNewsSet::Insert()
{
    if (!m_insert.IsPrepared())
        return NEWS_SET_E_COMMAND;
    m_insert.BindInt(1, m_record.daydate);
    m_insert.BindInt(2, m_record.daytime);
    m_insert.BindInt(3, m_record.num);
    m_insert.BindInt(4, m_record.important);
    // The length stops at the zero or at the end of the buffer, so a text without a zero is not
    // read past its field.
    m_insert.BindText(5, m_record.type, (int)strnlen(m_record.type, sizeof(m_record.type)));
    m_insert.BindText(6, m_record.title, (int)strnlen(m_record.title, sizeof(m_record.title)));
    m_insert.BindInt(7, m_record.contentmark);
    m_insert.BindInt(8, m_record.newssource);
    m_insert.BindText(9, m_record.stkcode, (int)strnlen(m_record.stkcode, sizeof(m_record.stkcode)));
    return m_insert.Execute() ? NEWS_SET_OK : NEWS_SET_E_FAIL;
}

int CNewsSet::Commit()
{
    return m_connection.CommitTransaction() ? NEWS_SET_OK : NEWS_SET_E_FAIL;
}

void CNewsSet::Rollback()
{
    m_connection.RollbackTransaction();
}

// ---- CNewsDateSet -----------------------------------------------------------------------------

CNewsDateSet::CNewsDateSet() : m_daydate(0) {}

CNewsDateSet::~CNewsDateSet()
{
    Close();
}

int CNewsDateSet::Open()
{
    Close();
    if (!m_connection.Open(g_szNewsDbPath, NEWS_TABLE))
        return NEWS_SET_E_OPEN;
    // Each day comes once, newest first. SQLite ignores case in table names, so news is the table
    // News.
    if (!m_command.Prepare(m_connection, "SELECT DISTINCT daydate FROM news ORDER BY daydate DESC"))
        return NEWS_SET_E_COMMAND;
    return NEWS_SET_OK;
}

void CNewsDateSet::Close()
{
    m_command.Finalize();
    m_connection.Close();
}

int CNewsDateSet::ReadRow()
{
    int nStep = m_command.Step();
    if (nStep < 0)
        return NEWS_SET_E_FAIL;
    if (nStep == 0)
        return NEWS_SET_END;
    m_daydate = (INT32)m_command.GetInt(0);
    return NEWS_SET_OK;
}

int CNewsDateSet::MoveFirst()
{
    if (!m_command.IsPrepared())
        return NEWS_SET_E_FAIL;
    m_command.Reset();
    return ReadRow();
}

int CNewsDateSet::MoveNext()
{
    if (!m_command.IsPrepared())
        return NEWS_SET_E_FAIL;
    return ReadRow();
}
