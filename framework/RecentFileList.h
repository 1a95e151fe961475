#pragma once
// CRecentFileList: the most recently used files, newest first, kept in the
// application's profile (section lpszSection, entries lpszEntryFormat with
// 1, 2, ...) and shown in a menu in place of the item whose id is the
// first of the list's command ids (ID_FILE_MRU_FILE1 ...).
//
// Menu texts are "&<n> <name>": n counts from nStart + 1 (modulo 10); the
// name is the file's name alone when it lies in the current folder, else its
// path shortened to nMaxDispLen bytes as "<volume>\...\<last folders>\<name>"
// (the name alone when even that does not fit); '&' is doubled.
#include "FrameworkDefs.h"
#include "String.h"

class CCmdUI;

#define AFX_ABBREV_FILENAME_LEN 30

class FWAPI CRecentFileList
{
public:
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = AFX_ABBREV_FILENAME_LEN);
    virtual ~CRecentFileList();

    int GetSize() const { return m_nSize; }
    // Entry nIndex (empty when unused); nIndex must lie in [0, GetSize()).
    CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
    const CString& operator[](int nIndex) const { return m_arrNames[nIndex]; }

    // Puts the file (as a full path) at the top; an entry of the same file
    // (compared without regard to case) moves up instead of repeating.
    virtual void Add(LPCTSTR lpszPathName);
    // Removes entry nIndex; the later ones move up.
    virtual void Remove(int nIndex);
    // The menu text of entry nIndex without its number; FALSE when the entry is empty.
    BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir, BOOL bAtLeastName = TRUE) const;
    // Replaces the menu's items of the list's ids by the current entries
    // (the original item, greyed, when the list is empty).
    virtual void UpdateMenu(CCmdUI* pCmdUI);
    // Through the application's profile; nothing without an application.
    virtual void ReadList();
    virtual void WriteList();

    // A path shortened to at most cchMax bytes (see above); folders are dropped whole.
    static CString PASCAL AbbreviateName(LPCTSTR lpszPath, int cchMax, BOOL bAtLeastName);

protected:
    CString* m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    int m_nSize;
    int m_nMaxDisplayLength;
    CString m_strOriginal; // the menu item the entries replace

private:
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;
};
