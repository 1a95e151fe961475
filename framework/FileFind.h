#pragma once
// CFileFind: lists the files of a folder that match a pattern, through the
// wide find functions (names come back as GBK texts).
//
//   CFileFind finder;
//   BOOL bWorking = finder.FindFile("C:\\Data\\*.txt");
//   while (bWorking)
//   {
//       bWorking = finder.FindNextFile();   // FALSE on the last file, which is still valid
//       ... finder.GetFilePath() ...
//   }
#include "Object.h"
#include "String.h"
#include "Time.h"
// commdlg.h maps GetFileTitle to GetFileTitleA: included here, every user of
// the class sees the member under the same name.
#include <commdlg.h>

class FWAPI CFileFind : public CObject
{
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind();
    virtual ~CFileFind() override;

    // Starts a search; NULL is "*.*" in the current folder. FALSE when nothing
    // matches (GetLastError tells why). The first file is reached by FindNextFile.
    virtual BOOL FindFile(LPCTSTR pstrName = NULL, DWORD dwUnused = 0);
    // Moves to the next file; FALSE when that file is the last one.
    virtual BOOL FindNextFile();
    void Close();

    // Attributes of the file reached by FindNextFile.
    ULONGLONG GetLength() const;
    virtual CString GetFileName() const;  // "b.txt"
    virtual CString GetFilePath() const;  // root + name
    virtual CString GetFileTitle() const; // "b"
    virtual CString GetFileURL() const;   // "file://" + path
    virtual CString GetRoot() const;      // folder searched, ending in '\\'

    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
    BOOL GetCreationTime(FILETIME* pTimeStamp) const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;
    BOOL GetCreationTime(CTime& refTime) const;

    // Any of the FILE_ATTRIBUTE_ bits set.
    virtual BOOL MatchesMask(DWORD dwMask) const;
    // "." or "..".
    virtual BOOL IsDots() const;
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsCompressed() const { return MatchesMask(FILE_ATTRIBUTE_COMPRESSED); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }

protected:
    HANDLE m_hContext; // find handle, NULL when no search is open
    BOOL m_bHaveFound; // m_foundInfo holds a file
    BOOL m_bHaveNext;  // m_nextInfo holds the file after it
    WIN32_FIND_DATAW m_foundInfo;
    WIN32_FIND_DATAW m_nextInfo;
    CString m_strRoot;
};
