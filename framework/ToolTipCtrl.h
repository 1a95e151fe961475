#pragma once
// CToolTipCtrl: a tooltip window with GBK tip texts.
//
// A tool is a window (nIDTool 0: the tool is the window itself, its id is
// the window handle) or a rectangle of a window (nIDTool non-zero). The
// owner passes the mouse messages of its tools through RelayEvent (from its
// PreTranslateMessage). LPSTR_TEXTCALLBACK tools ask the tool's window for
// their text with TTN_GETDISPINFO (narrow structure, GBK text).
#include "FrameworkDefs.h"
#include "Wnd.h"
#include <commctrl.h>

class FWAPI CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    virtual ~CToolTipCtrl();

    // dwStyle: TTS_ styles (a popup owned by pParentWnd).
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle = 0, DWORD dwStyleEx = 0);

    // A string resource (through the current resource module) as the text.
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    // The tool's information without its text.
    BOOL GetToolInfo(TOOLINFO* pToolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    void SetToolInfo(LPTOOLINFO lpToolInfo);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    int GetToolCount() const;
    // nDuration: TTDT_ part; the delay in milliseconds.
    int GetDelayTime(DWORD dwDuration) const;
    void SetDelayTime(UINT nDelay);
    void SetDelayTime(DWORD dwDuration, int iTime);
    COLORREF GetTipBkColor() const;
    void SetTipBkColor(COLORREF clr);
    COLORREF GetTipTextColor() const;
    void SetTipTextColor(COLORREF clr);
    int GetMaxTipWidth() const;
    int SetMaxTipWidth(int iWidth);
    void GetMargin(LPRECT lprc) const;
    void SetMargin(LPRECT lprc);
    BOOL SetTitle(UINT uIcon, LPCTSTR lpstrTitle);

    void Activate(BOOL bActivate);
    BOOL HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;
    void Pop();
    void Popup();
    void RelayEvent(LPMSG lpMsg);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void Update();

    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // The tool's window, id and flags (text and rectangle left empty).
    void FillInToolInfo(TTTOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};
