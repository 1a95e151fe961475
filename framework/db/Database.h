#pragma once
// The database layer: an engine file opened read-write (never created),
// statements with bound integers and texts, row stepping, one transaction at a
// time and the engine's error text. The engine is SQLite, reached only here.
//
// Texts: the programs' texts are GBK; they are bound and read as GBK and kept
// in the file as UTF-8, so LIKE and = compare by character. Paths are in the
// ANSI code page and reach the engine in UTF-8.
//
// One engine connection serves every CDbConnection of the same file in the
// process (shared and counted), so statements of two users of a file never
// lock each other out. A statement is reset as soon as its rows end, so a
// statement left at its end holds no read lock.
//
// All calls belong to one thread at a time; the engine is built serialized.
#include "FrameworkDefs.h"
#include "String.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;
class CDbSharedFile;

class CDbConnection
{
public:
    CDbConnection();
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // Opens an existing engine file read-write and checks that the engine can
    // read it (a text file or a damaged one fails here, untouched). With
    // pszRequiredTable the file must also hold that table. FALSE with the
    // engine's text in GetLastError.
    BOOL Open(LPCTSTR lpszPath, LPCTSTR pszRequiredTable = NULL);
    void Close();
    BOOL IsOpen() const { return m_pFile != NULL; }

    // Runs statements without parameters or rows; FALSE with the error text.
    BOOL Execute(LPCTSTR lpszSql);
    // How long a statement waits for a lock held by another process (2 s at the open).
    void SetBusyTimeout(int nMilliseconds);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int GetChanges() const;

    // One transaction at a time.
    BOOL BeginTransaction();
    BOOL CommitTransaction();
    // Undoes the open transaction; nothing when there is none.
    void RollbackTransaction();
    BOOL InTransaction() const;

    // The text of the last failure (GBK), "" when none.
    const CString& GetLastError() const { return m_strLastError; }
    // Sets the error text from the engine's current message.
    void TakeEngineError();
    void SetLastError(LPCTSTR lpszText) { m_strLastError = lpszText; }

    sqlite3* GetHandle() const;

private:
    CDbSharedFile* m_pFile;
    CString m_strLastError;
};

class CDbStatement
{
public:
    CDbStatement();
    ~CDbStatement();
    CDbStatement(const CDbStatement&) = delete;
    CDbStatement& operator=(const CDbStatement&) = delete;

    // Prepares one statement (GBK text); FALSE with the error in the connection.
    BOOL Prepare(CDbConnection& connection, LPCTSTR lpszSql);
    void Finalize();
    BOOL IsPrepared() const { return m_pStatement != NULL; }

    // Parameters are numbered from 1. Texts are GBK; nLength -1 up to the zero.
    BOOL BindInt(int nIndex, long long nValue);
    BOOL BindText(int nIndex, const char* pszText, int nLength = -1);
    BOOL BindNull(int nIndex);
    // Back to the first row, with the bindings kept.
    void Reset();
    void ClearBindings();

    // Steps to the next row: 1 a row, 0 the rows ended (the statement is reset
    // then), -1 an error (text in the connection; the statement is reset).
    int Step();
    // Steps a statement without rows: TRUE when it ran.
    BOOL Execute();

    int GetColumnCount() const;
    CString GetColumnName(int nColumn) const;
    // Column of the current row, numbered from 0.
    BOOL IsNull(int nColumn) const;
    long long GetInt(int nColumn) const;
    // The text of the column in GBK ("" for NULL); numbers in their text form.
    CString GetText(int nColumn) const;
    // The same into a buffer of nSize bytes, cut between characters; the bytes.
    int GetText(int nColumn, char* pszBuffer, int nSize) const;
    // The index of a column by name (ASCII case ignored), -1 when none.
    int FindColumn(LPCTSTR lpszName) const;

private:
    sqlite3_stmt* m_pStatement;
    CDbConnection* m_pConnection;
};

// GBK and UTF-8 of the engine.
std::string Gf_DbGbkToUtf8(const char* pszText, int nLength = -1);
std::string Gf_DbUtf8ToGbk(const char* pszText, int nLength = -1);
// An ANSI code page path as the engine takes it.
std::string Gf_DbAnsiPathToUtf8(const char* pszPath);

// Makes a new engine file at the path (ANSI code page) and runs the statements
// of pszSchema in it; FALSE (with the text in strError) when the file exists
// already or cannot be made. A half-made file is removed.
BOOL Gf_DbCreateFile(LPCTSTR lpszPath, const char* pszSchema, CString& strError);
