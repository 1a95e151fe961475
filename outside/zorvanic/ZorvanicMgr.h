#pragma once
// CZorvanicMgr: the bars of the terminal's main frame, built on the
// framework's control bars and docked in the frame:
// - the main toolbar (control id 59392) and the K-line toolbar (59394),
//   made by CreateToolBar, and the analysis toolbar (59395, the line tools
//   34050 to 34056 and 33950), made hidden by CreateAnalysisTb;
// - the status bar (the frame's AFX_IDW_STATUS_BAR): pane 0 the message
//   text (the bar's window text), then the four panes of the widths given to
//   CreateStatusBar: the percent text, the receive and heartbeat lights, the
//   network state and the scrolling line;
// - the stock bar (59396), a strip of text fields: 8 in the index style, 2 x
//   count in the goods-list style, each drawn in the rise, fall or equal
//   colour by the sign of its change.
//
// Settings go to the section [ZorvanicBars] of the per-user settings file
// (SetQuovexIniFileName): MainBar, KLineBar, AnalysisBar = "shown,side"
// (shown 0 or 1; side T, B, L or R) and StatusBar = 0 or 1.
//
// Prompt style file (LoadOrSavePromptStyle, 28 bytes, little-endian):
//   "ZPRS", u16 version 1, u16 style (2 to 5, or 0 for colours of the
//   user's own), u32 background, u32 light, u32 text colour (COLORREF),
//   u32 check: the sum of bytes 0-23 times 16777619, plus 0x5A5A5A5A.
// A missing, short or damaged file gives the built-in colours of style 2.
// The file is written to a temporary file beside it and moved over it.
//
// TransferClrSet opens the library's colour dialog (CZorvanicColorDlg).
//
// Prompt colours: m_crPromptBack, m_crPromptLight and m_crPromptText, in
// this order; the frame passes the first, third and second on to
// SetStatusBarColor and SetStockBarColor (background, text, light).
// All calls belong to the user-interface thread.
#include "ZorvanicDefs.h"
#include "ControlBar.h"
#include "StatusBar.h"
#include "String.h"
#include "ToolBar.h"

#include <vector>

class CFrameWnd;

// Control ids of the bars.
const UINT ZORVANIC_ID_MAINBAR = 0xE800;
const UINT ZORVANIC_ID_KLINEBAR = 0xE802;
const UINT ZORVANIC_ID_ANALYSISBAR = 0xE803;
const UINT ZORVANIC_ID_STOCKBAR = 0xE804;
// The command that clears the stock bar's fields (sent to its window).
const UINT ZORVANIC_CMD_CLEARSTOCKBAR = 32843;

// Network states of the status bar.
enum ZorvanicNetState
{
    ZORVANIC_NET_UNKNOWN = -1,
    ZORVANIC_NET_OFFLINE = 0,
    ZORVANIC_NET_BROKEN = 1,
    ZORVANIC_NET_NORMAL = 2
};

// The status bar: the panes above, the lights going out on a window timer and
// the scrolling line moving one character per tick.
class ZORVANIC_API CZorvanicStatusBar : public CStatusBar
{
public:
    CZorvanicStatusBar();
    virtual ~CZorvanicStatusBar() override;

    BOOL CreateBar(CWnd* pParent, const int* pWidths);

    void SetPercentText(LPCTSTR lpszText);
    void LightReceive();
    void LightHeart();
    void SetNetState(int nState);
    void SetScrollLine(LPCTSTR lpszText);
    void SetColors(COLORREF crBack, COLORREF crText, COLORREF crLight);

    // What the bar was told, for its users and tests.
    CString m_strPercent;
    int m_nReceiveCount;
    int m_nHeartCount;
    BOOL m_bReceiveLit;
    BOOL m_bHeartLit;
    int m_nNetState;
    DWORD m_dwLastReceive; // tick count of the last packet
    CString m_strScrollLine;
    int m_nScrollOffset; // bytes of the line scrolled off the pane's left
    COLORREF m_crBack, m_crText, m_crLight;

    // Timers of the bar window.
    enum
    {
        TIMER_SCROLL = 1,
        TIMER_RECEIVE = 2,
        TIMER_HEART = 3
    };
    // Milliseconds.
    enum
    {
        SCROLL_INTERVAL = 200,
        RECEIVE_LIGHT_TIME = 300,
        HEART_LIGHT_TIME = 1000
    };

protected:
    void ShowLights();
    void ShowScroll();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
};

// The stock bar: fields of text drawn by the bar itself.
class ZORVANIC_API CZorvanicStockBar : public CControlBar
{
public:
    CZorvanicStockBar();
    virtual ~CZorvanicStockBar() override;

    BOOL CreateBar(CFrameWnd* pParent, int nDisplayMode, int nGoodsCount);

    struct Field
    {
        CString strText;
        int nFlag;    // kept only
        long nChange; // sign chooses the colour
    };

    // 1 the index style (8 fields), 0 the goods-list style (2 x count fields).
    void SetDisplayMode(int nDisplayMode);
    int GetDisplayMode() const { return m_nDisplayMode; }
    // Goods of the goods-list style, 1 to 5.
    void SetGoodsCount(int nCount);
    int GetGoodsCount() const { return m_nGoodsCount; }
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    const Field* GetField(int nField) const;
    // Ignores a field beyond the count.
    void SetField(int nField, LPCTSTR lpszText, int nFlag, long nChange);
    void ClearFields();
    void SetColors(COLORREF crBack, COLORREF crText, COLORREF crLight);
    void SetRiseFallColors(COLORREF crRise, COLORREF crFall);
    COLORREF GetRiseColor() const { return m_crRise; }
    COLORREF GetFallColor() const { return m_crFall; }
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBackColor() const { return m_crBack; }
    // The field's rectangle in client coordinates.
    CRect GetFieldRect(int nField) const;
    // Draws the bar into any device context of its client size.
    void Draw(CDC* pDC);

    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    enum
    {
        BAR_HEIGHT = 22
    };

protected:
    void Resize();
    std::vector<Field> m_fields;
    std::vector<int> m_widths;
    int m_nDisplayMode;
    int m_nGoodsCount;
    COLORREF m_crBack, m_crText, m_crLight, m_crRise, m_crFall;
    HFONT m_hFont;

    afx_msg void OnPaint();
    afx_msg void OnClearFields();
    DECLARE_MESSAGE_MAP()
};

class ZORVANIC_API CZorvanicMgr
{
public:
    // Makes no window.
    CZorvanicMgr(CFrameWnd* pParent = NULL);
    virtual ~CZorvanicMgr();

    // The library's version text (at most 15 characters); nothing for NULL.
    static void GetVersion(char* pszBuffer);

    // The user's exchange rights, 8 bytes (right n: bit n mod 8 of byte n / 8).
    void SetRight(const BYTE* pbyRight);
    // The user directory, with or without its closing backslash.
    void SetPath(LPCTSTR lpszPath);
    void SetQuovexIniFileName(LPCTSTR lpszFile);
    // "code,exchange": non-zero when the exchange's right is set; 0 without a
    // comma, without a number after it or for an exchange outside 0 to 63.
    int HaveExRight(LPCTSTR lpszEntry) const;

    // Each 1, or 0 when the parent is no frame window or the bar cannot be made.
    int CreateAnalysisTb();
    int CreateStatusBar(int nOsKind, int nWidth1, int nWidth2, int nWidth3, int nWidth4);
    // The goods count of the goods-list style (1 to 5).
    void DynamicCreateWidth(int nCount);
    int CreateStockBar(int nDisplayMode);
    int CreateToolBar(int nStyle);

    // Status bar.
    CStatusBar* GetXStatusBar();
    void SetPercent(LPCTSTR lpszPercent);
    void SetMoveText(LPCTSTR lpszText);
    void SetScrollText(LPCTSTR lpszText);
    void SetRecvFlagValue();
    void SetFullHeart();
    // 1 the link is broken, 0 offline.
    void SetNetBreak(int nState);
    void ShowStatusBar(BOOL bShow);
    void SaveStatusBarSet();

    // Stock bar.
    CWnd* GetXStockBar();
    void ExSetStockBarData(int nField, LPCTSTR lpszText, int nFlag, long nChange);
    void SetCoteWidth(int nDisplayMode);
    void SetIsStock(int nDisplayMode);
    void ShowStockBar(BOOL bShow);
    BOOL IsStockBarVisible() const;

    // Prompt colours.
    BOOL LoadOrSavePromptStyle(BOOL bLoad, LPCTSTR lpszPath);
    void SetStatusBarColor(COLORREF crBack, COLORREF crText, COLORREF crLight);
    void SetStockBarColor(COLORREF crBack, COLORREF crText, COLORREF crLight);
    // Styles 2 to 5; other numbers are ignored.
    void SetPropmtColorStyle(int nStyle);
    BOOL SavePromptColorStyle(int nStyle);
    // The colour dialog for the three colours: TRUE when they were changed.
    BOOL TransferClrSet();
    COLORREF m_crPromptBack;
    COLORREF m_crPromptLight;
    COLORREF m_crPromptText;

    // Toolbars.
    CToolBar* GetMainToolBar();
    CToolBar* GetKToolBar();
    CToolBar* GetAnalysisBar();
    void ShowAnalysisBar(BOOL bShow);
    // The main and K-line toolbars.
    void ShowAllToolBar(BOOL bShow);
    void LoadToolBarSet();
    void SaveToolBarSet();

    CZorvanicStatusBar* GetStatusBarObject() { return m_pStatusBar; }
    CZorvanicStockBar* GetStockBarObject() { return m_pStockBar; }
    int GetPromptStyle() const { return m_nPromptStyle; }
    CString GetPromptFile() const { return m_strPromptFile; }

private:
    CZorvanicMgr(const CZorvanicMgr&) = delete;
    CZorvanicMgr& operator=(const CZorvanicMgr&) = delete;

    CFrameWnd* FrameParent() const;
    CToolBar* MakeToolBar(UINT nId, UINT nBitmapId, const UINT* pCommands, int nCount);
    void ApplyPromptColors();
    BOOL WritePromptFile(LPCTSTR lpszPath, int nStyle) const;

    CFrameWnd* m_pParent;
    BYTE m_byRight[8];
    CString m_strPath;
    CString m_strIniFile;
    CString m_strPromptFile;
    CString m_strScrollText;
    int m_nGoodsCount;
    int m_nPromptStyle;
    CZorvanicStatusBar* m_pStatusBar;
    CZorvanicStockBar* m_pStockBar;
    CToolBar* m_pMainBar;
    CToolBar* m_pKLineBar;
    CToolBar* m_pAnalysisBar;
};
