/*
 * Creates the bars of a frame window, passes data and colours on to them and keeps their settings.
 * The bars are made on request and stay null until then, so calls for a bar that is not there do
 * nothing. Texts, colours and the goods count are held here as well and given to a bar created
 * later. Visibility and docking side go through an ini file, the prompt colours through a small
 * checked binary file; both need their path set first.
 */
#include "ZorvanicMgr.h"

#include "ZorvanicColorDlg.h"
#include "FrameWnd.h"
#include "Profile.h"
#include "TextConvert.h"
#include "ZorvanicRes.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char PROMPT_MAGIC[4] = {'Z', 'P', 'R', 'S'};
// Magic in bytes 0-3, version in 4-5, style in 6-7, three colours in 8-19, zeros in 20-23,
// checksum in 24-27.
const size_t PROMPT_FILE_SIZE = 28;
const char* const SETTINGS_SECTION = "ZorvanicBars";

// The order here is back, light, text, as in the file, while SetColors and the colour dialog take
// back, text, light.
struct PromptStyle
{
    COLORREF crBack, crLight, crText, crRise, crFall;
};

// Styles 2 to 5; style 2 also stands for colours of the user's own.
const PromptStyle s_styles[4] = {
    {RGB(212, 208, 200), RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 128, 0)},
    {RGB(0, 0, 0), RGB(255, 255, 0), RGB(255, 255, 255), RGB(255, 80, 80), RGB(0, 255, 0)},
    {RGB(0, 0, 128), RGB(0, 255, 255), RGB(255, 255, 255), RGB(255, 96, 96), RGB(96, 255, 96)},
    {RGB(255, 255, 240), RGB(255, 0, 255), RGB(0, 0, 128), RGB(220, 0, 0), RGB(0, 140, 0)},
};

// Style 4 gives entry 2. A number outside 2 to 5, including 0 for the user's own colours, falls
// back to the first entry, so the index stays inside the table.
const PromptStyle& StyleOf(int nStyle)
{
    return s_styles[(nStyle >= 2 && nStyle <= 5) ? nStyle - 2 : 0];
}

// Low byte first, written byte by byte, so the file layout does not depend on alignment.
void PutU16(BYTE* p, unsigned n)
{
    p[0] = static_cast<BYTE>(n);
    p[1] = static_cast<BYTE>(n >> 8);
}

void PutU32(BYTE* p, DWORD n)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<BYTE>(n >> (8 * i));
}

DWORD GetU32(const BYTE* p)
{
    // The top byte is widened to DWORD before the shift, because shifting it as an int could reach
    // the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Covers bytes 0 to 23, everything before the checksum itself, so it must run after those are
// filled in. Unsigned arithmetic wraps at 32 bits, which gives the same result on writing and on
// reading.
DWORD PromptCheck(const BYTE* p)
{
    DWORD nSum = 0;
    for (size_t i = 0; i < 24; i++)
        nSum += p[i];
    return nSum * 16777619u + 0x5A5A5A5Au;
}

// Finds the module that holds this very function, so the bitmaps are loaded from the library and
// not from the program. The reference count is left alone, so there is nothing to release.
HMODULE ThisModule()
{
    HMODULE hModule = NULL;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &hModule);
    return hModule;
}

// Side letters of the settings, by the bar's docking edge.
char SideOf(const CControlBar* pBar)
{
    // A bar with none of these three edge bits counts as docked at the top.
    const DWORD dwStyle = pBar->GetBarStyle();
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        return 'B';
    if (dwStyle & CBRS_ALIGN_LEFT)
        return 'L';
    if (dwStyle & CBRS_ALIGN_RIGHT)
        return 'R';
    return 'T';
}

// The way back from SideOf: turns a saved side letter into the dock bar's id, with top as the
// default.
UINT DockBarOf(char cSide)
{
    switch (cSide)
    {
    case 'B':
        return AFX_IDW_DOCKBAR_BOTTOM;
    case 'L':
        return AFX_IDW_DOCKBAR_LEFT;
    case 'R':
        return AFX_IDW_DOCKBAR_RIGHT;
    default:
        return AFX_IDW_DOCKBAR_TOP;
    }
}

// The manager owns its bars: they are created with m_bAutoDelete set to FALSE, so destroying the
// window does not delete the object and the delete here is the only one.
void DestroyBar(CWnd* pBar)
{
    if (pBar == nullptr)
        return;
    // The frame may have destroyed the bar's window already.
    if (pBar->m_hWnd != NULL && ::IsWindow(pBar->m_hWnd))
        pBar->DestroyWindow();
    delete pBar;
}

// clang-format off
const UINT s_mainCommands[] = {33490, 33799, 33788, 33789, 33787, 33515, 33785};
const UINT s_kLineCommands[] = {33965, 60000, 60001, 60002, 60003, 60004};
const UINT s_analysisCommands[] = {34050, 34051, 34052, 34053, 34054, 34055, 34056, 33950};
// clang-format on
}

// Starts with the colours of style 2 and no bars. The frame is only referred to and is not deleted
// by the manager.
CZorvanicMgr::CZorvanicMgr(CFrameWnd* pParent)
    : m_crPromptBack(StyleOf(2).crBack), m_crPromptLight(StyleOf(2).crLight), m_crPromptText(StyleOf(2).crText),
      m_pParent(pParent), m_nGoodsCount(3), m_nPromptStyle(2), m_pStatusBar(nullptr), m_pStockBar(nullptr),
      m_pMainBar(nullptr), m_pKLineBar(nullptr), m_pAnalysisBar(nullptr)
{
    memset(m_byRight, 0, sizeof(m_byRight));
}

CZorvanicMgr::~CZorvanicMgr()
{
    DestroyBar(m_pAnalysisBar);
    DestroyBar(m_pKLineBar);
    DestroyBar(m_pMainBar);
    DestroyBar(m_pStockBar);
    DestroyBar(m_pStatusBar);
}

// The buffer needs room for at least 4 bytes, counting the closing zero.
void CZorvanicMgr::GetVersion(char* pszBuffer)
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "5.0");
}

// The source must hold as many bytes as m_byRight. Null takes away all rights.
void CZorvanicMgr::SetRight(const BYTE* pbyRight)
{
    if (pbyRight != nullptr)
        memcpy(m_byRight, pbyRight, sizeof(m_byRight));
    else
        memset(m_byRight, 0, sizeof(m_byRight));
}

void CZorvanicMgr::SetPath(LPCTSTR lpszPath)
{
    m_strPath = lpszPath != NULL ? lpszPath : "";
    // The closing backslash lets file names be appended directly. An empty path stays empty, which
    // SavePromptColorStyle tests for.
    if (!m_strPath.IsEmpty() && m_strPath[m_strPath.GetLength() - 1] != '\\')
        m_strPath += "\\";
}

void CZorvanicMgr::SetQuovexIniFileName(LPCTSTR lpszFile)
{
    m_strIniFile = lpszFile != NULL ? lpszFile : "";
}

// Reads the number after the first comma and looks up its bit. For "600000,9" that is byte 9 / 8 =
// 1, bit 9 % 8 = 1. A missing comma, a missing number, a minus sign or a number above 63 gives 0.
int CZorvanicMgr::HaveExRight(LPCTSTR lpszEntry) const
{
    if (lpszEntry == NULL)
        return 0;
    const char* pszComma = strchr(lpszEntry, ',');
    if (pszComma == nullptr)
        return 0;
    const char* p = pszComma + 1;
    while (*p == ' ' || *p == '\t')
        p++;
    const char* pszDigits = (*p == '-' || *p == '+') ? p + 1 : p;
    if (*pszDigits < '0' || *pszDigits > '9')
        return 0;
    long nExchange = 0;
    bool bNegative = *p == '-';
    for (const char* q = pszDigits; *q >= '0' && *q <= '9'; q++)
    {
        nExchange = nExchange * 10 + (*q - '0');
        // Stops long before the number could overflow; anything this large is out of range anyway.
        if (nExchange > 1000)
            return 0;
    }
    if (bNegative || nExchange > 63)
        return 0;
    return (m_byRight[nExchange / 8] >> (nExchange % 8)) & 1;
}

// Used before the frame is touched. It returns null unless the parent has a live window and really
// is a CFrameWnd, because docking and layout need the frame's own methods.
CFrameWnd* CZorvanicMgr::FrameParent() const
{
    if (m_pParent == nullptr || m_pParent->GetSafeHwnd() == NULL || !::IsWindow(m_pParent->m_hWnd) ||
        !m_pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return nullptr;
    return m_pParent;
}

// Returns a docked toolbar or null; on failure nothing is left behind. The caller owns the result
// and frees it through DestroyBar.
CToolBar* CZorvanicMgr::MakeToolBar(UINT nId, UINT nBitmapId, const UINT* pCommands, int nCount)
{
    CFrameWnd* pFrame = FrameParent();
    if (pFrame == nullptr)
        return nullptr;
    CToolBar* pBar = new CToolBar;
    pBar->m_bAutoDelete = FALSE;
    HBITMAP hBitmap = static_cast<HBITMAP>(
        ::LoadImageW(ThisModule(), MAKEINTRESOURCEW(nBitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!pBar->CreateEx(pFrame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                        CRect(0, 0, 0, 0), nId) ||
        hBitmap == NULL)
    {
        // Until SetBitmap succeeds the bitmap belongs to this method and must be freed here. After
        // that the toolbar has it, so the later failure path destroys only the bar.
        if (hBitmap != NULL)
            ::DeleteObject(hBitmap);
        DestroyBar(pBar);
        return nullptr;
    }
    // The button is 7 pixels wider and higher than its image, which leaves room for the border.
    pBar->SetSizes(CSize(23, 22), CSize(16, 15));
    if (!pBar->SetBitmap(hBitmap))
    {
        ::DeleteObject(hBitmap);
        DestroyBar(pBar);
        return nullptr;
    }
    if (!pBar->SetButtons(pCommands, nCount))
    {
        DestroyBar(pBar);
        return nullptr;
    }
    pBar->EnableDocking(CBRS_ALIGN_ANY);
    // Adds to the sides already enabled, so docking set up by the program is kept.
    pFrame->EnableDocking(pFrame->GetEnabledDocking() | CBRS_ALIGN_ANY);
    pFrame->DockControlBar(pBar, AFX_IDW_DOCKBAR_TOP);
    return pBar;
}

// A second call finds the bar and reports success without making another.
int CZorvanicMgr::CreateAnalysisTb()
{
    if (m_pAnalysisBar != nullptr)
        return 1;
    m_pAnalysisBar = MakeToolBar(ZORVANIC_ID_ANALYSISBAR, IDB_ZORVANIC_ANALYSISBAR, s_analysisCommands,
                                 static_cast<int>(sizeof(s_analysisCommands) / sizeof(UINT)));
    if (m_pAnalysisBar == nullptr)
        return 0;
    // The bar starts hidden; ShowAnalysisBar or LoadToolBarSet brings it up. m_pParent needs no
    // check here, as MakeToolBar has succeeded with it.
    m_pParent->ShowControlBar(m_pAnalysisBar, FALSE, FALSE);
    return 1;
}

// The first argument is not used; the four widths go to panes 1 to 4. Returns 1 if the bar exists
// afterwards, otherwise 0.
int CZorvanicMgr::CreateStatusBar(int, int nWidth1, int nWidth2, int nWidth3, int nWidth4)
{
    if (m_pStatusBar != nullptr)
        return 1;
    CFrameWnd* pFrame = FrameParent();
    if (pFrame == nullptr)
        return 0;
    CZorvanicStatusBar* pBar = new CZorvanicStatusBar;
    pBar->m_bAutoDelete = FALSE;
    // Set before CreateBar, which shows the line and starts the scroll timer only if it is not
    // empty.
    pBar->m_strScrollLine = m_strScrollText;
    const int widths[4] = {nWidth1, nWidth2, nWidth3, nWidth4};
    if (!pBar->CreateBar(pFrame, widths))
    {
        DestroyBar(pBar);
        return 0;
    }
    // Stored only after success, so a failed attempt can be repeated.
    m_pStatusBar = pBar;
    m_pStatusBar->SetColors(m_crPromptBack, m_crPromptText, m_crPromptLight);
    // Without an entry the default 1 applies, so the bar is hidden only by a saved 0.
    if (!m_strIniFile.IsEmpty() && AfxGetProfileIntFromFile(m_strIniFile, SETTINGS_SECTION, "StatusBar", 1) == 0)
        pFrame->ShowControlBar(m_pStatusBar, FALSE, FALSE);
    pFrame->RecalcLayout();
    return 1;
}

void CZorvanicMgr::DynamicCreateWidth(int nCount)
{
    // Kept within 1 to 5 and remembered even without a stock bar, since CreateStockBar uses it
    // later.
    m_nGoodsCount = nCount < 1 ? 1 : nCount > 5 ? 5 : nCount;
    if (m_pStockBar != nullptr)
    {
        m_pStockBar->SetGoodsCount(m_nGoodsCount);
        if (FrameParent() != nullptr)
            m_pParent->RecalcLayout();
    }
}

int CZorvanicMgr::CreateStockBar(int nDisplayMode)
{
    if (m_pStockBar != nullptr)
    {
        // An existing bar only changes its mode; its fields are not made anew.
        m_pStockBar->SetDisplayMode(nDisplayMode);
        return 1;
    }
    CFrameWnd* pFrame = FrameParent();
    if (pFrame == nullptr)
        return 0;
    CZorvanicStockBar* pBar = new CZorvanicStockBar;
    pBar->m_bAutoDelete = FALSE;
    if (!pBar->CreateBar(pFrame, nDisplayMode, m_nGoodsCount))
    {
        DestroyBar(pBar);
        return 0;
    }
    m_pStockBar = pBar;
    const PromptStyle& style = StyleOf(m_nPromptStyle);
    // The rise and fall colours come from the style table, because the three prompt colours held
    // here do not include them.
    m_pStockBar->SetRiseFallColors(style.crRise, style.crFall);
    m_pStockBar->SetColors(m_crPromptBack, m_crPromptText, m_crPromptLight);
    pFrame->DockControlBar(m_pStockBar, AFX_IDW_DOCKBAR_TOP);
    pFrame->RecalcLayout();
    return 1;
}

// Returns 1 only when both bars exist. If the second one fails, the first is kept and a later call
// makes just the missing one.
int CZorvanicMgr::CreateToolBar(int)
{
    if (m_pMainBar == nullptr)
        m_pMainBar = MakeToolBar(ZORVANIC_ID_MAINBAR, IDB_ZORVANIC_MAINBAR, s_mainCommands,
                                 static_cast<int>(sizeof(s_mainCommands) / sizeof(UINT)));
    if (m_pMainBar != nullptr && m_pKLineBar == nullptr)
        m_pKLineBar = MakeToolBar(ZORVANIC_ID_KLINEBAR, IDB_ZORVANIC_KLINEBAR, s_kLineCommands,
                                  static_cast<int>(sizeof(s_kLineCommands) / sizeof(UINT)));
    if (m_pMainBar == nullptr || m_pKLineBar == nullptr)
        return 0;
    m_pParent->RecalcLayout();
    return 1;
}

CStatusBar* CZorvanicMgr::GetXStatusBar()
{
    return m_pStatusBar;
}

void CZorvanicMgr::SetPercent(LPCTSTR lpszPercent)
{
    if (m_pStatusBar != nullptr)
        m_pStatusBar->SetPercentText(lpszPercent);
}

void CZorvanicMgr::SetMoveText(LPCTSTR lpszText)
{
    // Kept here so that CreateStatusBar can give it to a bar made later.
    m_strScrollText = lpszText != NULL ? lpszText : "";
    if (m_pStatusBar != nullptr)
        m_pStatusBar->SetScrollLine(m_strScrollText);
}

void CZorvanicMgr::SetScrollText(LPCTSTR lpszText)
{
    SetMoveText(lpszText);
}

void CZorvanicMgr::SetRecvFlagValue()
{
    if (m_pStatusBar != nullptr)
        m_pStatusBar->LightReceive();
}

void CZorvanicMgr::SetFullHeart()
{
    if (m_pStatusBar != nullptr)
        m_pStatusBar->LightHeart();
}

// Nonzero means broken, zero means offline. The normal state is not set here: it returns by itself
// when LightReceive or LightHeart is next called.
void CZorvanicMgr::SetNetBreak(int nState)
{
    if (m_pStatusBar != nullptr)
        m_pStatusBar->SetNetState(nState != 0 ? ZORVANIC_NET_BROKEN : ZORVANIC_NET_OFFLINE);
}

void CZorvanicMgr::ShowStatusBar(BOOL bShow)
{
    if (m_pStatusBar != nullptr && FrameParent() != nullptr)
        m_pParent->ShowControlBar(m_pStatusBar, bShow, FALSE);
}

// Needs a live window, since visibility is asked from it; call it before the frame is destroyed.
// CreateStatusBar reads the value back.
void CZorvanicMgr::SaveStatusBarSet()
{
    if (m_pStatusBar == nullptr || m_strIniFile.IsEmpty() || !::IsWindow(m_pStatusBar->m_hWnd))
        return;
    AfxWriteProfileIntToFile(m_strIniFile, SETTINGS_SECTION, "StatusBar", m_pStatusBar->IsVisible() ? 1 : 0);
}

CWnd* CZorvanicMgr::GetXStockBar()
{
    return m_pStockBar;
}

void CZorvanicMgr::ExSetStockBarData(int nField, LPCTSTR lpszText, int nFlag, long nChange)
{
    if (m_pStockBar != nullptr)
        m_pStockBar->SetField(nField, lpszText, nFlag, nChange);
}

void CZorvanicMgr::SetCoteWidth(int nDisplayMode)
{
    if (m_pStockBar == nullptr)
        return;
    // The field widths follow the style; the goods-list style by its count.
    m_pStockBar->SetGoodsCount(m_nGoodsCount);
    // Each of these two calls rebuilds the widths; the last one decides the mode, and the frame is
    // laid out after both.
    m_pStockBar->SetDisplayMode(nDisplayMode);
    if (FrameParent() != nullptr)
        m_pParent->RecalcLayout();
}

void CZorvanicMgr::SetIsStock(int nDisplayMode)
{
    if (m_pStockBar != nullptr)
        m_pStockBar->SetDisplayMode(nDisplayMode);
}

void CZorvanicMgr::ShowStockBar(BOOL bShow)
{
    if (m_pStockBar != nullptr && FrameParent() != nullptr)
        m_pParent->ShowControlBar(m_pStockBar, bShow, FALSE);
}

BOOL CZorvanicMgr::IsStockBarVisible() const
{
    return m_pStockBar != nullptr && m_pStockBar->m_hWnd != NULL && m_pStockBar->IsVisible();
}

// Loading returns TRUE only for a valid file; saving writes the current colours and style.
BOOL CZorvanicMgr::LoadOrSavePromptStyle(BOOL bLoad, LPCTSTR lpszPath)
{
    if (lpszPath == NULL || *lpszPath == '\0')
        return FALSE;
    // Remembered for loading and saving alike, even if the file cannot be read, so later colour
    // changes are written to this path.
    m_strPromptFile = lpszPath;
    if (!bLoad)
        return WritePromptFile(lpszPath, m_nPromptStyle);

    // Built-in colours unless the file is whole.
    const PromptStyle& fallback = StyleOf(2);
    m_nPromptStyle = 2;
    m_crPromptBack = fallback.crBack;
    m_crPromptLight = fallback.crLight;
    m_crPromptText = fallback.crText;
    BOOL bRead = FALSE;
    const std::wstring strPath = AfxGbkToWide(lpszPath);
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile != INVALID_HANDLE_VALUE)
    {
        // One byte more than the file should have: a longer file then reads as 29 bytes and fails
        // the size test, instead of passing as a whole one.
        BYTE by[PROMPT_FILE_SIZE + 1] = {};
        DWORD dwRead = 0;
        // Size, magic, version 1 and checksum must all agree before a value is used. The size
        // comes first, so the later tests look only at bytes really read.
        if (::ReadFile(hFile, by, sizeof(by), &dwRead, NULL) && dwRead == PROMPT_FILE_SIZE &&
            memcmp(by, PROMPT_MAGIC, 4) == 0 && (by[4] | (by[5] << 8)) == 1 && GetU32(by + 24) == PromptCheck(by))
        {
            const int nStyle = by[6] | (by[7] << 8);
            // 0 stands for the user's own colours. Other numbers without a table entry, such as 1,
            // are refused even when the checksum fits.
            if (nStyle == 0 || (nStyle >= 2 && nStyle <= 5))
            {
                m_nPromptStyle = nStyle;
                m_crPromptBack = GetU32(by + 8) & 0xFFFFFF;
                m_crPromptLight = GetU32(by + 12) & 0xFFFFFF;
                m_crPromptText = GetU32(by + 16) & 0xFFFFFF;
                bRead = TRUE;
            }
        }
        ::CloseHandle(hFile);
    }
    // Also done after a failed read, so the bars then show the built-in colours.
    ApplyPromptColors();
    return bRead;
}

BOOL CZorvanicMgr::WritePromptFile(LPCTSTR lpszPath, int nStyle) const
{
    BYTE by[PROMPT_FILE_SIZE] = {};
    memcpy(by, PROMPT_MAGIC, 4);
    PutU16(by + 4, 1);
    PutU16(by + 6, static_cast<unsigned>(nStyle));
    PutU32(by + 8, m_crPromptBack);
    PutU32(by + 12, m_crPromptLight);
    PutU32(by + 16, m_crPromptText);
    // Comes last because the sum covers the 24 bytes before it, including the zero bytes 20 to 23.
    PutU32(by + 24, PromptCheck(by));
    const std::wstring strPath = AfxGbkToWide(lpszPath);
    // The data goes to a neighbouring file that then takes the real name, so a failed write leaves
    // the previous file as it was.
    const std::wstring strTemp = strPath + L".tmp";
    HANDLE hFile = ::CreateFileW(strTemp.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD dwWritten = 0;
    // Flushed before the rename, so the old file is not replaced while the new data is still in
    // the cache.
    const BOOL bWritten =
        ::WriteFile(hFile, by, sizeof(by), &dwWritten, NULL) && dwWritten == sizeof(by) && ::FlushFileBuffers(hFile);
    ::CloseHandle(hFile);
    if (!bWritten || !::MoveFileExW(strTemp.c_str(), strPath.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        ::DeleteFileW(strTemp.c_str());
        return FALSE;
    }
    return TRUE;
}

void CZorvanicMgr::ApplyPromptColors()
{
    // With style 0 the rise and fall colours are those of style 2, while the other three are the
    // user's own.
    const PromptStyle& style = StyleOf(m_nPromptStyle);
    if (m_pStatusBar != nullptr)
        m_pStatusBar->SetColors(m_crPromptBack, m_crPromptText, m_crPromptLight);
    if (m_pStockBar != nullptr)
    {
        m_pStockBar->SetRiseFallColors(style.crRise, style.crFall);
        m_pStockBar->SetColors(m_crPromptBack, m_crPromptText, m_crPromptLight);
    }
}

// Colours the bar without changing the stored prompt colours, so the next ApplyPromptColors
// overrides it.
void CZorvanicMgr::SetStatusBarColor(COLORREF crBack, COLORREF crText, COLORREF crLight)
{
    if (m_pStatusBar != nullptr)
        m_pStatusBar->SetColors(crBack, crText, crLight);
}

void CZorvanicMgr::SetStockBarColor(COLORREF crBack, COLORREF crText, COLORREF crLight)
{
    if (m_pStockBar != nullptr)
        m_pStockBar->SetColors(crBack, crText, crLight);
}

void CZorvanicMgr::SetPropmtColorStyle(int nStyle)
{
    // Style 0 is refused too: own colours come only from TransferClrSet or from a file.
    if (nStyle < 2 || nStyle > 5)
        return;
    const PromptStyle& style = StyleOf(nStyle);
    m_nPromptStyle = nStyle;
    m_crPromptBack = style.crBack;
    m_crPromptLight = style.crLight;
    m_crPromptText = style.crText;
    ApplyPromptColors();
}

BOOL CZorvanicMgr::SavePromptColorStyle(int nStyle)
{
    if (nStyle < 2 || nStyle > 5)
        return FALSE;
    // The style takes effect on the bars even if writing the file fails afterwards; FALSE then
    // speaks of the saving.
    SetPropmtColorStyle(nStyle);
    CString strFile = m_strPromptFile;
    // A file given to LoadOrSavePromptStyle wins; otherwise the default name below the path from
    // SetPath is used, and without either nothing is saved.
    if (strFile.IsEmpty())
    {
        if (m_strPath.IsEmpty())
            return FALSE;
        strFile = m_strPath + "Data\\SYSTEM\\Promptstyles.dat";
    }
    return WritePromptFile(strFile, nStyle);
}

BOOL CZorvanicMgr::TransferClrSet()
{
    // The library's colour dialog; a cancel keeps all three as they were.
    CZorvanicColorDlg dialog(m_crPromptBack, m_crPromptText, m_crPromptLight, m_pParent);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    m_crPromptBack = dialog.m_crColors[0];
    m_crPromptText = dialog.m_crColors[1];
    m_crPromptLight = dialog.m_crColors[2];
    // Marks the colours as the user's own, so that a later load takes them from the file and not
    // from a table entry.
    m_nPromptStyle = 0;
    ApplyPromptColors();
    // The result of the write is not passed on: TRUE means the user confirmed the choice.
    if (!m_strPromptFile.IsEmpty())
        WritePromptFile(m_strPromptFile, 0);
    return TRUE;
}

CToolBar* CZorvanicMgr::GetMainToolBar()
{
    return m_pMainBar;
}

CToolBar* CZorvanicMgr::GetKToolBar()
{
    return m_pKLineBar;
}

CToolBar* CZorvanicMgr::GetAnalysisBar()
{
    return m_pAnalysisBar;
}

void CZorvanicMgr::ShowAnalysisBar(BOOL bShow)
{
    if (m_pAnalysisBar != nullptr && FrameParent() != nullptr)
        m_pParent->ShowControlBar(m_pAnalysisBar, bShow, FALSE);
}

// Handles m_pMainBar and m_pKLineBar; the analysis bar has its own switch in ShowAnalysisBar.
void CZorvanicMgr::ShowAllToolBar(BOOL bShow)
{
    if (FrameParent() == nullptr)
        return;
    if (m_pMainBar != nullptr)
        m_pParent->ShowControlBar(m_pMainBar, bShow, FALSE);
    if (m_pKLineBar != nullptr)
        m_pParent->ShowControlBar(m_pKLineBar, bShow, FALSE);
}

// Call it after the toolbars are created, as missing ones are skipped. A saved "0,L" docks the bar
// at the left and hides it.
void CZorvanicMgr::LoadToolBarSet()
{
    if (m_strIniFile.IsEmpty() || FrameParent() == nullptr)
        return;
    struct
    {
        CToolBar* pBar;
        LPCTSTR lpszKey;
        // Used when the entry is missing: at the top, with the analysis bar hidden, as
        // CreateAnalysisTb leaves it.
        LPCTSTR lpszDefault;
    } bars[3] = {
        {m_pMainBar, "MainBar", "1,T"}, {m_pKLineBar, "KLineBar", "1,T"}, {m_pAnalysisBar, "AnalysisBar", "0,T"}};
    for (const auto& bar : bars)
    {
        if (bar.pBar == nullptr)
            continue;
        const CString strValue =
            AfxGetProfileStringFromFile(m_strIniFile, SETTINGS_SECTION, bar.lpszKey, bar.lpszDefault);
        // "shown,side"; anything else keeps the bar as it is.
        if (strValue.GetLength() != 3 || (strValue[0] != '0' && strValue[0] != '1') || strValue[1] != ',' ||
            strchr("TBLR", strValue[2]) == nullptr)
            continue;
        // A bar already on its saved side is not docked again, so it keeps its place there.
        if (SideOf(bar.pBar) != strValue[2])
            m_pParent->DockControlBar(bar.pBar, DockBarOf(strValue[2]));
        m_pParent->ShowControlBar(bar.pBar, strValue[0] == '1', FALSE);
    }
    // One layout at the end serves all the bars moved or hidden above.
    m_pParent->RecalcLayout();
}

// Writes what LoadToolBarSet reads, so keys and format must match there. Bars whose window is gone
// are skipped and their old entry stays.
void CZorvanicMgr::SaveToolBarSet()
{
    if (m_strIniFile.IsEmpty())
        return;
    struct
    {
        CToolBar* pBar;
        LPCTSTR lpszKey;
    } bars[3] = {{m_pMainBar, "MainBar"}, {m_pKLineBar, "KLineBar"}, {m_pAnalysisBar, "AnalysisBar"}};
    for (const auto& bar : bars)
    {
        if (bar.pBar == nullptr || bar.pBar->m_hWnd == NULL || !::IsWindow(bar.pBar->m_hWnd))
            continue;
        // Three characters and the closing zero; a visible bar docked at the bottom gives "1,B".
        char szValue[4] = {bar.pBar->IsVisible() ? '1' : '0', ',', SideOf(bar.pBar), '\0'};
        AfxWriteProfileStringToFile(m_strIniFile, SETTINGS_SECTION, bar.lpszKey, szValue);
    }
}
