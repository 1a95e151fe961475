#pragma once
// The page bar: a tool bar holding the page tab window, filled from the page
// definition file of the current language (data\system\PageBar.txt,
// PageBarTW.txt, PageBarEN.txt) and the user's rights, with the colour style
// files and the My Page tab's saved pages.
#include "BCGFolvix.h"
#include "FolvixDefs.h"
#include "ToolBar.h"

#include <vector>

// The directory handed to SetPath (ending with a backslash) and the user
// settings file; every path of the library starts from the first.
extern FOLVIX_API char g_szBarProgramDir[260];
extern FOLVIX_API char g_szBarUserIni[260];

// Names the definition file can hold as a My Page entry or caption: no "{",
// "}" or ";" (they would end the line's item part or look like a block
// header), and parentheses balanced (the menu grammar reads the last group as
// attributes). Checked character by character, so GBK trail bytes never count.
FOLVIX_API BOOL Gf_IsWritablePageName(LPCTSTR lpszName);
// A plain file name: not empty, no "\", "/", ":", control characters, and not
// "." or ".." (trail bytes of double-byte characters are not separators).
FOLVIX_API BOOL Gf_IsPlainFileName(LPCTSTR lpszName);
// g_szBarProgramDir with its final backslash replaced by "\Data".
FOLVIX_API CString Gf_GetBarDataDir();

class FOLVIX_API CTabBar : public CToolBar
{
    DECLARE_DYNAMIC(CTabBar)

public:
    explicit CTabBar(CWnd* pOwner = NULL);
    virtual ~CTabBar();

    void CreateFolvix(UINT nID);
    int IsCreated() const { return m_bCreated; }
    static void GetVersion(char* pszBuffer);
    void SetPath(LPCTSTR lpszProgramDir, LPCTSTR lpszUserIni);
    void SetRight(const BYTE* pbyExchange, int nExchangeLength, const BYTE* pbyNews, int nNewsLength,
                  const BYTE* pbyFunction, int nFunctionLength, int bNewsRight);
    void SetLanguageType(int nType);
    int GetLanguageType() const { return m_nLanguageType; }
    int GetActiveTab() const; // the active tab's message number, not an index
    void AddTab(CWnd* pTarget, LPCTSTR lpszCaption, UINT nImage = (UINT)-1);
    int SetActiveByName(LPCTSTR lpszName);

    void SetPageBarStyle(int nStyle);
    void SavePageBarStyle(int nStyle);
    void SavePageBarColorToFile();
    COLORREF GetActiveTabTextColor() const { return m_wndTab.GetActiveTabTextColor(); }
    COLORREF GetTabTextColor() const { return m_wndTab.GetTabTextColor(); }
    COLORREF GetTabColor() const { return m_wndTab.GetTabColor(); }
    COLORREF GetTrigonColor() const { return m_wndTab.GetTrigonColor(); }
    COLORREF GetActiveTrigonColor() const { return m_wndTab.GetActiveTrigonColor(); }
    void SetTabColor(COLORREF crActiveText, COLORREF crText, COLORREF crTab, COLORREF crTrigon,
                     COLORREF crActiveTrigon);

    void AddToMyPageTab(CString strPath);
    int WriteAddMenuItemToFile();
    int CreateTabFromFile();
    void CreateTabInfo(CString& strLine, WORD wFirstId);
    void ExtractString(CString& strList, CString& strValue);
    void ParseString(const CString& strLine, CString& strItem, CString& strPage);

    // The definition file of a language type, NULL for another type.
    static LPCTSTR GetDefinitionFile(int nType);
    CBCGFolvix& GetTabWindow() { return m_wndTab; }

public:
    CWnd* m_pOwner;
    int m_bCreated;
    CBCGFolvix m_wndTab;
    int m_nLanguageType;
    BYTE m_byExchangeRight[8];
    BYTE m_byNewsRight[8];
    BYTE m_byFunctionRight;
    int m_bNewsRight;
    std::vector<CString> m_vecTabLines;
    std::vector<CString> m_vecMenuLines;
    std::vector<CString> m_vecAllMenuLines;
    WORD m_wNextMenuId;
    // The file as read, each line with its own line end, so the rewrite keeps
    // every line it does not change byte for byte; for each prepared line the
    // file line it came from; the My Page tab's own line and block lines.
    std::vector<CString> m_vecRawLines;
    std::vector<size_t> m_vecTabLineRaw;
    std::vector<size_t> m_vecMenuLineRaw;
    std::vector<size_t> m_vecAllMenuLineRaw;
    size_t m_nCreatingTabRaw;
    size_t m_nMyPageTabRaw;
    std::vector<size_t> m_vecMyPageBlockRaw;
    std::vector<CString> m_vecMyPageBlockRead; // its header and menu lines as read

protected:
    int HaveRights(int nKind, const CString& strList) const;
    void SizeBar();
    CString BuildDefinitionText();
    // The My Page tab the rewrite writes (NULL when its lines are not known).
    CBCGTabInfo* WritableMyPageTab();
    // The caption the rewrite writes My Page under; bNewCaption: its tab line changes.
    CString MyPageCaptionToWrite(CBCGTabInfo* pMyPage, BOOL& bNewCaption) const;
    BOOL IsMyPageHeaderRewritable() const;
    BOOL MyPageBlockUnchanged(CBCGTabInfo* pMyPage, const CString& strCaption) const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    DECLARE_MESSAGE_MAP()
};
