#pragma once
// CQuovexDoc: the terminal's one document. It holds no market data: it stands
// for the page the main frame shows, remembers the page files used in this run
// (a map of 520-byte entries: the file name in bytes 0-259, the full path in
// bytes 260-519, both zero-terminated; at most 100), the snapshot names and
// three display settings.
#include "Document.h"
#include "MapStringToPtr.h"
#include "String.h"
#include "StringArray.h"

// Page name record: two 65-byte texts, stored as raw bytes.
class CPageNameStruct : public CObject
{
    DECLARE_SERIAL(CPageNameStruct)
public:
    CPageNameStruct();
    CPageNameStruct(LPCTSTR lpszName, LPCTSTR lpszName2);
    char m_szName[65];
    char m_szName2[65];
    virtual void Serialize(CArchive& ar) override;
};

const int PAGE_MAP_MAX_ENTRIES = 100;
const int PAGE_MAP_ENTRY_SIZE = 520;
const int PAGE_MAP_TEXT_SIZE = 260;

class CQuovexDoc : public CDocument
{
    DECLARE_DYNCREATE(CQuovexDoc)
public:
    CQuovexDoc();
    virtual ~CQuovexDoc();

    CPageNameStruct m_PageName;
    int m_bNewPage;
    CString m_astrSnapshot[260];
    int m_bLinkWnd;
    BYTE m_bPageMode;
    CString m_strLastDir;
    int m_nTempCount;
    CMapStringToPtr m_mapPages;
    int m_bHasPageFile;
    CString m_strPagePath;
    BYTE m_nFileDlgMode;
    int m_bKeepPageFile;
    BYTE m_bScreenMode;

    void SetLinkWnd(BOOL bLink);
    BOOL GetLinkWnd() const { return m_bLinkWnd; }
    void SetPageMode(BOOL bPageMode);
    BOOL IsPageMode() const { return m_bPageMode != 0; }
    void GetPageNames(CStringArray& arNames);
    int GetSnapshotIndex() const { return m_nTempCount; }
    int GetFileDlgMode() const { return m_nFileDlgMode; }
    // Adds an entry for the page file unless its file name is a key already or
    // the map is full; the texts are cut to 259 bytes. TRUE when added.
    BOOL AddPageEntry(LPCTSTR lpszPageFile);
    // The entry's full path, empty when the file name has none.
    CString GetPageEntryPath(LPCTSTR lpszFileName);
    // Opens a page file by path through the frame; FALSE when it cannot be read.
    BOOL OpenPage(LPCTSTR lpszPath);

    // ---- Snapshots: the frame's back function --------------------------------------------------
    void SaveSnapshotPage(LPCTSTR lpszText);
    BOOL RestoreSnapshotPage();
    void SaveSnapshotPage2();
    void PromoteSnapshot2();
    BOOL OpenLastTempPage();
    // The snapshot (TPG) or temporary (TEMP) page file of the index in the user directory.
    static CString SnapshotFilePath(LPCTSTR lpszKind, int nIndex);
    // The page name of m_strPagePath (after the last backslash, before ".pag");
    // FALSE when the path has no backslash or no ".pag".
    BOOL GetCurrentPageName(CString& strName) const;
    // Whether the name can be a page file's name: no folder separators, "..",
    // drive colon or characters a file name cannot hold.
    static BOOL IsPlainFileName(const CString& strName);

    BOOL IsActivePaneEmpty();
    BOOL DoSaveAs();

    virtual BOOL OnNewDocument() override;
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    virtual BOOL SaveModified() override;
    virtual void Serialize(CArchive& ar) override;

protected:
    // Page-file commands.
    afx_msg void OnPageNew();
    afx_msg void OnPageOpen();
    afx_msg void OnPageSave();
    afx_msg void OnPageSaveAs();
    afx_msg void OnPageRename();
    afx_msg void OnPageDelete();
    afx_msg void OnPageNothing();
    DECLARE_MESSAGE_MAP()
};
