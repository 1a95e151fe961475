/*
 * Builds the page bar's tabs and popup menus from a text definition file and writes the user's
 * changes to the My Page tab back to it. Reading splits the file into tab lines and the lines
 * after [MENU]; a tab line then takes its own block out of the menu lines and is shown only when
 * the stored rights grant it. The raw lines are kept with index lists pointing into them, so the
 * rewrite can replace My Page's line and block alone. SetPath and SetRight must run before
 * CreateFolvix, which reads the paths and tests the rights while it builds the tabs.
 */
#include "TabBar.h"

#include "CreateDynamicMenu.h"
#include "File.h"
#include "FrameWnd.h"
#include "Profile.h"
#include "SafeFile.h"
#include "WinThread.h"

#include <stdlib.h>
#include <string.h>
#include <algorithm>

// Both paths are process-wide, so a later SetPath changes them for every bar. BarPath joins the
// program directory to a relative name without adding a separator, so the directory has to end in
// a backslash.
char g_szBarProgramDir[260] = {0};
char g_szBarUserIni[260] = {0};

namespace
{
const char* const DEFINITION_HEADER = "[PageBar Ver:1.0 E:Exchange N:News M:Message]";
// Written after the caption, this gives a line such as "ABC*MYPAGE{E:-1,M:60}". On the next read
// the marker between "*" and "{" is cut off, E:-1 grants the tab whatever the rights are, and 60
// becomes its message number.
const char* const MYPAGE_TAB_FIELDS = "*MYPAGE{E:-1,M:60}";
const char* const TEMP_DEFINITION_FILE = "data\\system\\PageBarTemp.txt";
const char* const STYLE_FILE = "Data\\SYSTEM\\PageBarStyle.dat";

// Copies at most 259 bytes of lpszText, cut at a character boundary.
void CopyPath(char* pszTarget, LPCTSTR lpszText)
{
    Gf_CopyPageString(pszTarget, lpszText);
}

CString BarPath(LPCTSTR lpszRelative)
{
    return CString(g_szBarProgramDir) + lpszRelative;
}

LPCTSTR StyleFileName(int nStyle)
{
    static const char* const s_names[] = {"Data\\SYSTEM\\PageBarStyle1.dat", "Data\\SYSTEM\\PageBarStyle2.dat",
                                          "Data\\SYSTEM\\PageBarStyle3.dat", "Data\\SYSTEM\\PageBarStyle4.dat"};
    // Styles are numbered from 2 while the array starts at 0: style 2 takes PageBarStyle1.dat and
    // style 5 takes PageBarStyle4.dat. Other numbers give NULL, on which the callers do nothing.
    if (nStyle < 2 || nStyle > 5)
        return NULL;
    return s_names[nStyle - 2];
}

// A decimal integer read from the start of the text (after blanks); 0 when
// there is none; clamped to the int range.
int ReadInteger(const CString& strText)
{
    CString strValue = strText;
    strValue.Trim();
    // strtoll stops at the first character that is no digit, so "12AB" gives 12, and it saturates
    // on overflow, so an overlong number still reaches the clamps below.
    long long nValue = strtoll(strValue, NULL, 10);
    if (nValue > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (nValue < -0x7FFFFFFFLL - 1)
        return (int)(-0x7FFFFFFFLL - 1);
    return (int)nValue;
}

// "{" stands before the first "}" (a block header of the menu section).
BOOL IsHeaderLine(const CString& strLine)
{
    int nOpen = strLine.Find('{');
    int nClose = strLine.Find('}');
    return nOpen >= 0 && (nClose < 0 || nOpen < nClose);
}

// The text between the first "{" and the first "}" of a header line.
CString HeaderText(const CString& strLine)
{
    int nOpen = strLine.Find('{');
    int nClose = strLine.Find('}');
    if (nClose < 0)
        return strLine.Mid(nOpen + 1);
    return strLine.Mid(nOpen + 1, nClose - nOpen - 1);
}

// The text of an item line before its first ";" holds a "{": it ends a block.
BOOL EndsBlock(const CString& strLine)
{
    // Only the part before the semicolon counts, so a brace in the page part does not end the
    // block: "ITEM;A{B" is still an item, while "{NEXT:MYPAGE}" starts the next block.
    int nSemicolon = strLine.Find(';');
    CString strItem = nSemicolon >= 0 ? strLine.Left(nSemicolon) : strLine;
    return strItem.Find('{') >= 0;
}

// The caption part of a tab line: the text before the first "{", trimmed.
CString CaptionPart(const CString& strLine)
{
    int nOpen = strLine.Find('{');
    CString strCaption = nOpen >= 0 ? strLine.Left(nOpen) : strLine;
    strCaption.Trim();
    return strCaption;
}

BOOL IsMyPageTabLine(const CString& strLine)
{
    CString strCaption = CaptionPart(strLine);
    int nStar = strCaption.Find('*');
    return nStar >= 0 && strCaption.Mid(nStar + 1).CompareNoCase("MYPAGE") == 0;
}
} // namespace

// Braces and semicolons are refused because the reader splits lines at them. The walk goes by
// whole GBK characters, since the second byte of a double-byte character can equal a brace.
// Brackets must pair in order: "A(B)" passes, while ")A(" fails at its first character, where the
// depth drops to -1. An empty name passes, so callers test for that themselves.
BOOL Gf_IsWritablePageName(LPCTSTR lpszName)
{
    if (lpszName == NULL)
        return FALSE;
    int nDepth = 0;
    for (LPCTSTR p = lpszName; *p != 0;)
    {
        int n = AfxGbkCharLength(p);
        if (n == 1)
        {
            if (*p == '{' || *p == '}' || *p == ';')
                return FALSE;
            if (*p == '(')
                ++nDepth;
            else if (*p == ')' && --nDepth < 0)
                return FALSE;
        }
        p += n;
    }
    return nDepth == 0;
}

BOOL Gf_IsPlainFileName(LPCTSTR lpszName)
{
    if (lpszName == NULL || lpszName[0] == 0)
        return FALSE;
    if (strcmp(lpszName, ".") == 0 || strcmp(lpszName, "..") == 0)
        return FALSE;
    for (LPCTSTR p = lpszName; *p != 0;)
    {
        // In GBK a second byte may have the value of a backslash, so only one-byte characters are
        // tested for separators.
        int n = AfxGbkCharLength(p);
        if (n == 1)
        {
            // The unsigned copy keeps bytes above 0x7F from comparing as negative numbers, which
            // would count as control characters.
            BYTE by = (BYTE)*p;
            if (by < 0x20 || by == 0x7F || by == '\\' || by == '/' || by == ':')
                return FALSE;
        }
        p += n;
    }
    return TRUE;
}

CString Gf_GetBarDataDir()
{
    CString strDir = g_szBarProgramDir;
    // Removing one trailing backslash makes "C:\P" and "C:\P\" give the same "C:\P\Data", which
    // AddToMyPageTab relies on when it compares directories as text.
    if (!strDir.IsEmpty() && strDir.Right(1) == "\\")
        strDir = strDir.Left(strDir.GetLength() - 1);
    return strDir + "\\Data";
}

IMPLEMENT_DYNAMIC(CTabBar, CToolBar)

// clang-format off
BEGIN_MESSAGE_MAP(CTabBar, CToolBar)
    ON_WM_SIZE()
    ON_WM_MOVE()
END_MESSAGE_MAP()
// clang-format on

CTabBar::CTabBar(CWnd* pOwner)
    : m_pOwner(pOwner), m_bCreated(0), m_nLanguageType(0), m_byFunctionRight(0), m_bNewsRight(0),
      m_wNextMenuId(FOLVIX_FIRST_MENU_ID), m_nCreatingTabRaw(SIZE_MAX), m_nMyPageTabRaw(SIZE_MAX)
{
    // With all masks zero, the only entry HaveRights grants is -1 in an E list.
    memset(m_byExchangeRight, 0, sizeof(m_byExchangeRight));
    memset(m_byNewsRight, 0, sizeof(m_byNewsRight));
}

CTabBar::~CTabBar() {}

void CTabBar::GetVersion(char* pszBuffer)
{
    // The copy includes the terminating zero, so the caller's buffer needs at least four bytes.
    if (pszBuffer != NULL)
        memcpy(pszBuffer, "2.9", 4);
}

void CTabBar::SetPath(LPCTSTR lpszProgramDir, LPCTSTR lpszUserIni)
{
    CopyPath(g_szBarProgramDir, lpszProgramDir);
    CopyPath(g_szBarUserIni, lpszUserIni);
}

void CTabBar::SetRight(const BYTE* pbyExchange, int nExchangeLength, const BYTE* pbyNews, int nNewsLength,
                       const BYTE* pbyFunction, int nFunctionLength, int bNewsRight)
{
    // A null array keeps the mask set earlier, while a non-null one with length 0 clears it.
    // Shorter arrays leave the remaining rights off, and bytes past the eighth are ignored, which
    // gives 64 rights. Tabs already built are not touched; the new masks count at the next read of
    // the definitions.
    if (pbyExchange != NULL)
    {
        memset(m_byExchangeRight, 0, sizeof(m_byExchangeRight));
        if (nExchangeLength > 0)
            memcpy(m_byExchangeRight, pbyExchange, nExchangeLength < 8 ? nExchangeLength : 8);
    }
    if (pbyNews != NULL)
    {
        memset(m_byNewsRight, 0, sizeof(m_byNewsRight));
        if (nNewsLength > 0)
            memcpy(m_byNewsRight, pbyNews, nNewsLength < 8 ? nNewsLength : 8);
    }
    if (pbyFunction != NULL)
    {
        m_byFunctionRight = 0;
        if (nFunctionLength > 0)
            m_byFunctionRight = pbyFunction[0];
    }
    m_bNewsRight = bNewsRight;
}

LPCTSTR CTabBar::GetDefinitionFile(int nType)
{
    switch (nType)
    {
    case 0:
        return "data\\system\\PageBar.txt";
    case 1:
        return "data\\system\\PageBarTW.txt";
    case 2:
        return "data\\system\\PageBarEN.txt";
    default:
        return NULL;
    }
}

void CTabBar::SizeBar()
{
    int nWidth = m_wndTab.GetAllTabsWidth();
    int nMax = ::GetSystemMetrics(SM_CXMAXIMIZED);
    if (nWidth > nMax)
        nWidth = nMax;
    SetSizes(CSize(nWidth, ::GetSystemMetrics(SM_CYHSCROLL) + 2), CSize(1, 1));
}

void CTabBar::CreateFolvix(UINT nID)
{
    CRect rcClient(0, 0, 0, 0);
    if (GetSafeHwnd() != NULL)
        GetClientRect(&rcClient);
    if (!m_wndTab.Create(CBCGFolvix::TAB_STYLE_FLAT, rcClient, this, nID, CBCGFolvix::TAB_BOTTOM))
        return;
    m_bCreated = 1;
    // The language must be known before the definitions are read, because it picks the file, and
    // SizeBar must follow the read, because it measures the tabs. The value from the ini replaces
    // whatever m_nLanguageType held before.
    m_nLanguageType = (int)AfxGetProfileIntFromFile(g_szBarUserIni, "login", "QuovexLang", 0);
    CreateTabFromFile();
    m_wndTab.GetDefaultSetting();
    SizeBar();
    m_wndTab.LoadOrSaveTabColor(TRUE, BarPath(STYLE_FILE));
}

int CTabBar::GetActiveTab() const
{
    return m_wndTab.GetActiveTabMessage();
}

void CTabBar::AddTab(CWnd* pTarget, LPCTSTR lpszCaption, UINT nImage)
{
    m_wndTab.AddTab(pTarget, lpszCaption, nImage);
}

// Returns 0 when no tab has the name, 2 when the tab made active is the My Page tab and 1 for
// another tab.
int CTabBar::SetActiveByName(LPCTSTR lpszName)
{
    int nTab = m_wndTab.GetTabByString(lpszName);
    if (nTab < 0)
        return 0;
    m_wndTab.SetActiveTab(nTab);
    return nTab == m_wndTab.GetMyPageTab() ? 2 : 1;
}

void CTabBar::SetTabColor(COLORREF crActiveText, COLORREF crText, COLORREF crTab, COLORREF crTrigon,
                          COLORREF crActiveTrigon)
{
    m_wndTab.SetActiveTabTextColor(crActiveText);
    m_wndTab.SetTabTextColor(crText);
    m_wndTab.SetTabColor(crTab);
    m_wndTab.SetTabTrigonColor(crTrigon);
    m_wndTab.SetActiveTrigonColor(crActiveTrigon);
    m_wndTab.SetColorInure();
}

void CTabBar::SetPageBarStyle(int nStyle)
{
    LPCTSTR lpszFile = StyleFileName(nStyle);
    if (lpszFile == NULL)
        return;
    // This changes the colours on screen only. CreateFolvix loads STYLE_FILE, so a style lasts to
    // the next start only once SavePageBarStyle has copied its file there.
    m_wndTab.LoadOrSaveTabColor(TRUE, BarPath(lpszFile));
    m_wndTab.SetColorInure();
}

void CTabBar::SavePageBarStyle(int nStyle)
{
    LPCTSTR lpszFile = StyleFileName(nStyle);
    if (lpszFile == NULL)
        return;
    CString strSource = BarPath(lpszFile);
    if (!Gf_FileExists(strSource))
        return;
    Gf_CopyFileOver(strSource, BarPath(STYLE_FILE));
}

void CTabBar::SavePageBarColorToFile()
{
    m_wndTab.LoadOrSaveTabColor(FALSE, BarPath(STYLE_FILE));
}

// ---------------------------------------------------------------------------
// Reading the definitions

int CTabBar::CreateTabFromFile()
{
    // The failure returns below all come before the stored line lists are cleared, so a file that
    // cannot be read leaves them as they were.
    LPCTSTR lpszFile = GetDefinitionFile(m_nLanguageType);
    if (lpszFile == NULL)
        return 0;
    CFile file;
    if (!file.Open(BarPath(lpszFile), CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    std::vector<char> bytes;
    try
    {
        ULONGLONG nLength = file.GetLength();
        // The limit is tested before the buffer is allocated and keeps the length well inside the
        // UINT and int casts that follow.
        if (nLength > 16 * 1024 * 1024)
        {
            file.Abort();
            return 0;
        }
        bytes.resize((size_t)nLength);
        if (nLength > 0 && file.Read(bytes.data(), (UINT)nLength) != (UINT)nLength)
        {
            file.Abort();
            return 0;
        }
        file.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        file.Abort();
        return 0;
    }

    // Lines end in LF, CR LF or a CR alone; the first is the header. Each
    // line is kept as read for the rewrite.
    std::vector<CString> lines;
    std::vector<size_t> linesRaw;
    m_vecRawLines.clear();
    size_t nStart = 0;
    while (nStart < bytes.size())
    {
        size_t nEnd = nStart;
        while (nEnd < bytes.size() && bytes[nEnd] != '\n' && bytes[nEnd] != '\r')
            ++nEnd;
        size_t nNext = nEnd;
        // Steps over the line end: two bytes for CR LF, one for a lone CR or LF. For "AB" with CR
        // LF at the start, nEnd is 2 and nNext is 4; the raw line takes all four bytes and the
        // parsed line only "AB".
        if (nNext < bytes.size())
            nNext += (bytes[nNext] == '\r' && nNext + 1 < bytes.size() && bytes[nNext + 1] == '\n') ? 2 : 1;
        m_vecRawLines.push_back(CString(bytes.data() + nStart, (int)(nNext - nStart)));
        if (m_vecRawLines.size() > 1)
        {
            CString strLine(bytes.data() + nStart, (int)(nEnd - nStart));
            strLine.Trim();
            strLine.MakeUpper();
            if (!strLine.IsEmpty())
            {
                lines.push_back(strLine);
                // Blank lines are dropped from the parsed list but stay in the raw one, so the two
                // need this index. With the header at raw 0, a tab at 1, a blank at 2 and a tab at
                // 3, linesRaw holds 1 and 3.
                linesRaw.push_back(m_vecRawLines.size() - 1);
            }
        }
        nStart = nNext;
    }

    m_vecTabLines.clear();
    m_vecMenuLines.clear();
    m_vecTabLineRaw.clear();
    m_vecMenuLineRaw.clear();
    m_nMyPageTabRaw = SIZE_MAX;
    m_vecMyPageBlockRaw.clear();
    size_t nMenu = 0;
    for (; nMenu < lines.size(); ++nMenu)
    {
        if (lines[nMenu] == "[MENU]")
            break;
    }
    m_vecTabLines.assign(lines.begin(), lines.begin() + nMenu);
    m_vecTabLineRaw.assign(linesRaw.begin(), linesRaw.begin() + nMenu);
    if (nMenu < lines.size())
    {
        m_vecMenuLines.assign(lines.begin() + nMenu + 1, lines.end());
        m_vecMenuLineRaw.assign(linesRaw.begin() + nMenu + 1, linesRaw.end());
    }
    // CreateTabInfo erases the blocks it uses from m_vecMenuLines, so the whole menu section is
    // copied first.
    m_vecAllMenuLines = m_vecMenuLines;
    m_vecAllMenuLineRaw = m_vecMenuLineRaw;
    m_wNextMenuId = FOLVIX_FIRST_MENU_ID;

    for (size_t i = 0; i < m_vecTabLines.size(); ++i)
    {
        CString strLine = m_vecTabLines[i];
        CString strCaption = CaptionPart(strLine);
        int nStar = strCaption.Find('*');
        if (nStar >= 0)
        {
            int nOpen = strLine.Find('{');
            // Cuts the marker out so that the caption matches the block's key: "ABC*MYPAGE{E:-1}"
            // becomes "ABC{E:-1}". A line without a brace keeps only the text before the star, and
            // CreateTabInfo then makes no tab of it.
            strLine = strCaption.Left(nStar) + (nOpen >= 0 ? strLine.Mid(nOpen) : CString());
        }
        // Tells CreateTabInfo which raw line the tab comes from, for the rewrite. It is set back
        // to SIZE_MAX after the loop so that no stale index is left behind.
        m_nCreatingTabRaw = m_vecTabLineRaw[i];
        CreateTabInfo(strLine, m_wNextMenuId);
    }
    m_nCreatingTabRaw = SIZE_MAX;
    m_wndTab.SetLastMenuItem(m_wNextMenuId - 1);
    return 1;
}

// The list must start with a two-character key such as "E:", which the callers check first. From
// "E:1+2,M:60" the value is "1+2" and the list becomes "M:60"; the last field leaves the list
// empty and so ends the caller's loop.
void CTabBar::ExtractString(CString& strList, CString& strValue)
{
    int nComma = strList.Find(',');
    if (nComma >= 0)
    {
        strValue = strList.Mid(2, nComma - 2);
        strList = strList.Mid(nComma + 1);
    }
    else
    {
        strValue = strList.Mid(2);
        strList.Empty();
    }
}

void CTabBar::ParseString(const CString& strLine, CString& strItem, CString& strPage)
{
    int nSemicolon = strLine.Find(';');
    if (nSemicolon >= 0)
    {
        // The item keeps its semicolon, so item and page joined give the line again, without
        // blanks around the page: "AB;CD" splits into "AB;" and "CD".
        strItem = strLine.Left(nSemicolon + 1);
        strPage = strLine.Mid(nSemicolon + 1);
        strPage.Trim();
    }
    else
    {
        strItem = strLine;
        strPage.Empty();
    }
}

// The list is joined by "+" and one granted entry is enough. For kind 0, "3+9" tests bit 3 of byte
// 0 and then bit 1 of byte 1. The range tests keep the index inside the eight-byte masks. Kind 1
// also needs m_bNewsRight and has no -1 entry that grants everyone. An empty list grants nothing,
// and an entry without a number reads as 0.
int CTabBar::HaveRights(int nKind, const CString& strList) const
{
    CString strRest = strList;
    for (;;)
    {
        strRest.TrimRight();
        if (strRest.IsEmpty())
            return 0;
        // The right trim has already ruled out a string of blanks, so this one cannot empty it and
        // reading the first character is valid.
        strRest.TrimLeft();
        if (strRest[0] == '+')
        {
            strRest = strRest.Mid(1);
            continue;
        }
        CString strEntry;
        int nPlus = strRest.Find('+');
        if (nPlus >= 0)
        {
            strEntry = strRest.Left(nPlus);
            strRest = strRest.Mid(nPlus + 1);
        }
        else
        {
            strEntry = strRest;
            strRest.Empty();
        }
        int n = ReadInteger(strEntry);
        switch (nKind)
        {
        case 0:
            if (n == -1)
                return 1;
            if (n >= 0 && n <= 63 && (m_byExchangeRight[n / 8] & (1 << (n % 8))) != 0)
                return 1;
            break;
        case 1:
            if (n >= 0 && n <= 63 && m_bNewsRight != 0 && (m_byNewsRight[n / 8] & (1 << (n % 8))) != 0)
                return 1;
            break;
        case 2:
            if (n >= 0 && n <= 7 && (m_byFunctionRight & (1 << n)) != 0)
                return 1;
            break;
        default:
            break;
        }
    }
}

// Changes the caller's line by trimming and upper-casing it. wFirstId is the id of the block's
// first item, while the member m_wNextMenuId is advanced as items are read. A record that is not
// added to the tab window is deleted here together with its menu.
void CTabBar::CreateTabInfo(CString& strLine, WORD wFirstId)
{
    strLine.Trim();
    strLine.MakeUpper();
    int nOpen = strLine.Find('{');
    if (nOpen < 0)
        return;
    CString strCaption = strLine.Left(nOpen);
    strCaption.Trim();

    CBCGTabInfo* pTab = new CBCGTabInfo(strCaption, (UINT)-1, m_pOwner);
    pTab->m_strName = strCaption;
    pTab->m_pMenu = new CMenu;

    int nClose = strLine.Find('}');
    if (nClose < 0 || nClose < nOpen)
    {
        delete pTab->m_pMenu;
        delete pTab;
        return;
    }

    CString strFields = strLine.Mid(nOpen + 1, nClose - nOpen - 1);
    BOOL bGranted = FALSE;
    for (;;)
    {
        strFields.Trim();
        if (strFields.IsEmpty())
            break;
        CString strValue;
        if (strFields.Left(2).CompareNoCase("E:") == 0)
        {
            ExtractString(strFields, strValue);
            // Grants add up: once an E or N list has granted the tab, later lists are only stepped
            // over and cannot take the grant back.
            if (!bGranted)
                bGranted = HaveRights(0, strValue);
        }
        else if (strFields.Left(2).CompareNoCase("N:") == 0)
        {
            ExtractString(strFields, strValue);
            if (!bGranted)
                bGranted = HaveRights(1, strValue);
        }
        else if (strFields.Left(2).CompareNoCase("M:") == 0)
        {
            ExtractString(strFields, strValue);
            pTab->m_nMessage = ReadInteger(strValue);
        }
        else
        {
            // An unknown field hides the tab even if an earlier one granted it, and ends the
            // parsing: "E:-1,X:1,M:60" gives no tab.
            bGranted = FALSE;
            break;
        }
    }

    // The tab's own block, whether or not the tab is shown: it is consumed and
    // its ids are used either way.
    for (size_t i = 0; i + 1 < m_vecMenuLines.size(); ++i)
    {
        // This has to be a copy: the erase below removes the element, and the text is used again
        // after it for m_vecMyPageBlockRead.
        const CString strHeader = m_vecMenuLines[i];
        if (!IsHeaderLine(strHeader))
            continue;
        CString strText = HeaderText(strHeader);
        CString strKey = strText;
        CString strValue;
        int nColon = strText.Find(':');
        if (nColon >= 0)
        {
            strKey = strText.Left(nColon);
            strValue = strText.Mid(nColon + 1);
        }
        // Both sides are upper case by now, but the key is not trimmed, so "{ABC :MYPAGE}" does
        // not match the caption "ABC". The first matching block is used and removed; a second one
        // with the same key is left for a later tab line of that caption.
        if (strKey != strCaption)
            continue;
        if (strValue.CompareNoCase("MYPAGE") == 0)
            pTab->m_strKind = "MYPAGE";
        std::vector<size_t> blockRaw;
        size_t nEnd = i + 1;
        {
            CCreateDynamicMenu menuMaker(pTab->m_pMenu, m_byExchangeRight, m_byNewsRight, m_bNewsRight, wFirstId);
            // The three arrays get one element for each line, so an index means the same item in
            // all of them. Each line also uses up one id: a block of three lines starting at id N
            // makes the next block start at N + 3.
            for (; nEnd < m_vecMenuLines.size() && !EndsBlock(m_vecMenuLines[nEnd]); ++nEnd)
            {
                CString strItem;
                CString strPage;
                ParseString(m_vecMenuLines[nEnd], strItem, strPage);
                pTab->m_arMenuLine.Add(strItem + strPage);
                char szText[PAGEBAR_TEXT_SIZE];
                memset(szText, 0, sizeof(szText));
                menuMaker.CreatePageBarMenu(strItem, szText);
                // Clearing the buffer first and closing its last byte makes the text end inside
                // the buffer whatever was put there.
                szText[PAGEBAR_TEXT_SIZE - 1] = 0;
                pTab->m_arMenuText.Add(CString(szText));
                pTab->m_arMenuPage.Add(strPage);
                ++m_wNextMenuId;
            }
        }
        if (i < m_vecMenuLineRaw.size() && nEnd <= m_vecMenuLineRaw.size())
        {
            blockRaw.assign(m_vecMenuLineRaw.begin() + i, m_vecMenuLineRaw.begin() + nEnd);
            // The raw indexes are erased over the same range as the menu lines, or they would
            // point at the wrong raw lines for the blocks still to be read.
            m_vecMenuLineRaw.erase(m_vecMenuLineRaw.begin() + i, m_vecMenuLineRaw.begin() + nEnd);
        }
        m_vecMenuLines.erase(m_vecMenuLines.begin() + i, m_vecMenuLines.begin() + nEnd);
        // The tab window's My Page tab is the last one added: its lines are
        // the ones the rewrite replaces.
        if (bGranted && pTab->m_strKind == "MYPAGE")
        {
            m_nMyPageTabRaw = m_nCreatingTabRaw;
            m_vecMyPageBlockRaw = blockRaw;
            // Element 0 is the header and element j + 1 is item j, the layout MyPageBlockUnchanged
            // compares against.
            m_vecMyPageBlockRead.assign(1, strHeader);
            for (int j = 0; j < pTab->m_arMenuLine.GetSize(); ++j)
                m_vecMyPageBlockRead.push_back(pTab->m_arMenuLine.GetAt(j));
        }
        break;
    }

    if (bGranted)
        m_wndTab.AddTab(pTab);
    else
    {
        if (pTab->m_pMenu != NULL)
        {
            pTab->m_pMenu->DestroyMenu();
            delete pTab->m_pMenu;
        }
        delete pTab;
    }
}

void CTabBar::SetLanguageType(int nType)
{
    // A language without a definition file is refused before anything changes, so the present tabs
    // stay. Otherwise the tabs are rebuilt and the active one is chosen again by its position, not
    // its caption.
    LPCTSTR lpszFile = GetDefinitionFile(nType);
    if (lpszFile == NULL || !Gf_FileExists(BarPath(lpszFile)))
        return;
    m_nLanguageType = nType;
    if (!m_bCreated || m_wndTab.GetSafeHwnd() == NULL)
        return;
    int nActive = m_wndTab.GetActiveTab();
    m_wndTab.RemoveAllTabs();
    CreateTabFromFile();
    m_wndTab.SetActiveTab(nActive);
    SizeBar();
}

// ---------------------------------------------------------------------------
// Writing the definitions back

CString CTabBar::MyPageCaptionToWrite(CBCGTabInfo* pMyPage, BOOL& bNewCaption) const
{
    // The caption My Page is written under: the one the user left it with,
    // unless the file's grammar cannot hold it, its tab line has no marker
    // the rewrite may replace or its block's header line holds more than the
    // header and stays as it is (then the tab's own name, which the block's
    // key must keep matching).
    CString strMyCaption = pMyPage->m_strShown;
    // Names are upper-cased when read, so a difference in case alone is not taken as a new
    // caption.
    bNewCaption = strMyCaption.CompareNoCase(pMyPage->m_strName) != 0;
    // Indexes without a check: the caller must have got pMyPage from WritableMyPageTab, which has
    // tested the index.
    CString strTabLine = m_vecRawLines[m_nMyPageTabRaw];
    strTabLine.Trim();
    strTabLine.MakeUpper();
    // A "*" would be read back as the start of the marker, and a ":" would cut the block's key
    // short: "A:B" would come back as key "A", which no longer matches the tab.
    if (strMyCaption.IsEmpty() || !Gf_IsWritablePageName(strMyCaption) || strMyCaption.Find('*') >= 0 ||
        strMyCaption.Find(':') >= 0 || !IsMyPageTabLine(strTabLine) || !IsMyPageHeaderRewritable())
    {
        strMyCaption = pMyPage->m_strName;
        bNewCaption = FALSE;
    }
    return strMyCaption;
}

CBCGTabInfo* CTabBar::WritableMyPageTab()
{
    CBCGTabInfo* pMyPage = m_wndTab.GetTab(m_wndTab.GetMyPageTab());
    // SIZE_MAX, the mark for no My Page line, fails the size test too. With NULL the rewrite
    // returns the raw lines unchanged.
    if (pMyPage != NULL && (m_nMyPageTabRaw >= m_vecRawLines.size() || m_vecMyPageBlockRaw.empty() ||
                            m_vecMyPageBlockRaw.front() >= m_vecRawLines.size()))
        pMyPage = NULL;
    return pMyPage;
}

CString CTabBar::BuildDefinitionText()
{
    // Only the My Page tab's own line and block change; every other line of
    // the file is written back as it was read, its line end included.
    CBCGTabInfo* pMyPage = WritableMyPageTab();
    CString strMyCaption;
    BOOL bNewCaption = FALSE;
    const BOOL bHeaderKept = !IsMyPageHeaderRewritable();
    if (pMyPage != NULL)
        strMyCaption = MyPageCaptionToWrite(pMyPage, bNewCaption);
    const BOOL bBlockChanged = pMyPage != NULL && !MyPageBlockUnchanged(pMyPage, strMyCaption);

    CString strText;
    if (m_vecRawLines.empty())
        strText = CString(DEFINITION_HEADER) + "\r\n";
    for (size_t r = 0; r < m_vecRawLines.size(); ++r)
    {
        const CString& strLine = m_vecRawLines[r];
        // Lines written anew end as the line they replace.
        CString strEnd = "\r\n";
        const BOOL bLineEnds = strLine.Right(1) == "\r" || strLine.Right(1) == "\n";
        // Lines ending in a lone CR or LF pass that end on; a last line without one keeps CR LF
        // for the text written in its place.
        if (strLine.Right(2) != "\r\n" && bLineEnds)
            strEnd = strLine.Right(1);
        if (pMyPage != NULL && r == m_nMyPageTabRaw && bNewCaption)
        {
            strText += strMyCaption + MYPAGE_TAB_FIELDS + strEnd;
            continue;
        }
        // The whole new block goes out at the place of its first raw line, and the test further
        // down drops the old item lines. Blank lines inside the block are not in
        // m_vecMyPageBlockRaw, so they are copied and end up after the new entries.
        if (bBlockChanged && r == m_vecMyPageBlockRaw.front())
        {
            // A header line holding more than the header stays as it is (its
            // key is the tab's name); the entries follow it.
            if (bHeaderKept)
                strText += bLineEnds ? strLine : strLine + strEnd;
            else
                strText += "{" + strMyCaption + ":" + pMyPage->m_strKind + "}" + strEnd;
            for (int j = 0; j < pMyPage->m_arMenuLine.GetSize(); ++j)
                strText += pMyPage->m_arMenuLine.GetAt(j) + strEnd;
            continue;
        }
        if (bBlockChanged &&
            std::find(m_vecMyPageBlockRaw.begin(), m_vecMyPageBlockRaw.end(), r) != m_vecMyPageBlockRaw.end())
            continue;
        strText += strLine;
    }
    return strText;
}

// The block as the rewrite would write it is the block as read: its lines stay as they were.
BOOL CTabBar::MyPageBlockUnchanged(CBCGTabInfo* pMyPage, const CString& strCaption) const
{
    // The lines as read are trimmed and upper case, so an equal block means the raw lines can
    // stay, with their own case and spacing. The count test adds one for the header.
    if (m_vecMyPageBlockRead.empty())
        return FALSE;
    // A header line kept as it is cannot differ.
    if (IsMyPageHeaderRewritable() && m_vecMyPageBlockRead[0] != "{" + strCaption + ":" + pMyPage->m_strKind + "}")
        return FALSE;
    if ((size_t)pMyPage->m_arMenuLine.GetSize() + 1 != m_vecMyPageBlockRead.size())
        return FALSE;
    for (int j = 0; j < pMyPage->m_arMenuLine.GetSize(); ++j)
        if (pMyPage->m_arMenuLine.GetAt(j) != m_vecMyPageBlockRead[(size_t)j + 1])
            return FALSE;
    return TRUE;
}

// The My Page block's header line can be written anew only when it is
// nothing but the header: a line holding more (items run into it) is kept
// as it is, and the block's entries are written after it.
BOOL CTabBar::IsMyPageHeaderRewritable() const
{
    if (m_vecMyPageBlockRaw.empty() || m_vecMyPageBlockRaw.front() >= m_vecRawLines.size())
        return TRUE;
    CString strHeader = m_vecRawLines[m_vecMyPageBlockRaw.front()];
    strHeader.Trim();
    // True for "{ABC:MYPAGE}", whose only closing brace is its last character. "{ABC:MYPAGE}ITEM"
    // fails, because writing the header anew would lose the text after it.
    return strHeader.Left(1) == "{" && strHeader.Right(1) == "}" && strHeader.Find('{', 1) < 0 &&
           strHeader.Find('}') == strHeader.GetLength() - 1;
}

int CTabBar::WriteAddMenuItemToFile()
{
    LPCTSTR lpszFile = GetDefinitionFile(m_nLanguageType);
    if (lpszFile == NULL)
        return 0;
    CString strTarget = BarPath(lpszFile);
    CString strTemp = BarPath(TEMP_DEFINITION_FILE);
    try
    {
        // The text is built before the work file is opened, and the definition file is touched
        // only by the final move, so a failed write leaves the old definitions in place. The
        // result is 1 only when that move succeeds.
        CString strText = BuildDefinitionText();
        CFile file;
        if (!file.Open(strTemp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
            return 0;
        BOOL bWritten = FALSE;
        try
        {
            file.Write((LPCTSTR)strText, strText.GetLength());
            file.Flush();
            file.Close();
            bWritten = TRUE;
        }
        catch (CException* e)
        {
            e->Delete();
        }
        if (!bWritten)
        {
            file.Abort();
            Gf_RemoveFile(strTemp);
            return 0;
        }
        // One move replaces the file: the old one stays when it fails.
        return Gf_ReplaceWithWorkFile(strTemp, strTarget) ? 1 : 0;
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
    // Reached only after an exception, to remove a work file that may have been left half done.
    Gf_RemoveFile(strTemp);
    return 0;
}

void CTabBar::AddToMyPageTab(CString strPath)
{
    CString strDataDir = Gf_GetBarDataDir();
    int nSlash = strPath.ReverseFind('\\');
    CString strDir = nSlash >= 0 ? strPath.Left(nSlash) : CString();
    CString strFile = nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
    // The name is cut at the first dot, so "A.B.PAG" gives the page "A", and that is also the name
    // of the copy in the Data directory.
    int nDot = strFile.Find('.');
    CString strPage = nDot >= 0 ? strFile.Left(nDot) : strFile;
    strPage.Trim();
    if (strPage.IsEmpty() || !Gf_IsPlainFileName(strPage))
        return;
    // A page already in the Data directory is not copied onto itself. A path without a backslash
    // has an empty directory and is therefore copied.
    if (strDir.CompareNoCase(strDataDir) != 0)
        Gf_CopyFileOver(strPath, strDataDir + "\\" + strPage + ".pag");
    // A name the definition file cannot hold is copied but made no entry.
    // The tab shows the page's name only when the file can keep that caption:
    // on definitions whose My Page line or header the rewrite must leave as
    // they are, the tab keeps the label it has (and the next start shows).
    CBCGTabInfo* pMyPage = WritableMyPageTab();
    // The label is saved before the page is added, because adding may change it. If the rewrite
    // would then write a different caption, all three values are put back and the tabs are laid
    // out again for the old text.
    const CString strCaption = pMyPage != NULL ? pMyPage->m_strCaption : CString();
    const CString strShown = pMyPage != NULL ? pMyPage->m_strShown : CString();
    const CString strOpened = pMyPage != NULL ? CString(pMyPage->m_szPage) : CString();
    m_wndTab.AddSavePageToMyPageTab(strPage);
    BOOL bNewCaption = FALSE;
    if (pMyPage != NULL && pMyPage->m_strShown != strShown &&
        MyPageCaptionToWrite(pMyPage, bNewCaption).CompareNoCase(pMyPage->m_strShown) != 0)
    {
        pMyPage->m_strCaption = strCaption;
        pMyPage->m_strShown = strShown;
        Gf_CopyPageString(pMyPage->m_szPage, strOpened);
        m_wndTab.SetTabsHeight();
        m_wndTab.RecalcLayout();
        if (m_wndTab.GetSafeHwnd() != NULL)
            m_wndTab.Invalidate(TRUE);
    }
    WriteAddMenuItemToFile();
}

// ---------------------------------------------------------------------------
// Keeping the tab window over the bar

void CTabBar::OnSize(UINT nType, int cx, int cy)
{
    CToolBar::OnSize(nType, cx, cy);
    // Size messages can come before the tab window exists. A floating bar or an empty size leaves
    // the tab window as it is.
    if (m_wndTab.GetSafeHwnd() == NULL || IsFloating() || cx <= 0 || cy <= 0)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    int nWidth = m_wndTab.GetAllTabsWidth();
    if (nWidth > cx)
        nWidth = cx;
    m_wndTab.SetWindowPos(NULL, rcClient.left, rcClient.top, nWidth, rcClient.Height(),
                          SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CTabBar::OnMove(int x, int y)
{
    CToolBar::OnMove(x, y);
    if (m_wndTab.GetSafeHwnd() == NULL)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    int nWidth = rcClient.Width();
    // When docked, the tab window is kept no wider than the main window's client area; when
    // floating, it takes the bar's full client width.
    if (!IsFloating())
    {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
        {
            CRect rcMain;
            pMain->GetClientRect(&rcMain);
            if (rcMain.Width() < nWidth)
                nWidth = rcMain.Width();
        }
    }
    m_wndTab.SetWindowPos(NULL, 0, 0, nWidth, rcClient.Height(), SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}
