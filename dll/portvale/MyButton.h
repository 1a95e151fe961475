#pragma once
// The library's owner-drawn button: push button or check box with a flat look
// that lights up under the pointer, optional icons or bitmaps, six state
// colours, a tooltip, a popup menu, a link opened through the shell, a pointer
// shape and an optional copy of the parent's background.
#include "Button.h"
#include "Dc.h"
#include "GdiObject.h"
#include "PortvaleDefs.h"
#include "ToolTipCtrl.h"

// Result codes of the configuration operations.
enum
{
    MYBUTTON_OK = 0,
    MYBUTTON_LOAD_FAILED = 1,
    MYBUTTON_MASK_FAILED = 2,
    MYBUTTON_BAD_INDEX = 3,
    MYBUTTON_BAD_PLACE = 4,
    MYBUTTON_BAD_OFFSET = 5
};

// Value of a second icon that asks for a grey copy of the first.
#define MYBUTTON_GREY_ICON ((HICON)(LONG_PTR)-2)

class PORTVALE_API CMyButton : public CButton
{
    DECLARE_DYNCREATE(CMyButton)
public:
    CMyButton();
    virtual ~CMyButton();

    int UseIcons(HICON hIcon0, HICON hIcon1);
    int UseIcons(int nIcon0, int nIcon1);
    int UseBitmaps(HBITMAP hBitmap0, COLORREF crTransparent0, HBITMAP hBitmap1, COLORREF crTransparent1);
    int UseBitmaps(int nBitmap0, COLORREF crTransparent0, int nBitmap1, COLORREF crTransparent1);
    int SetFlatLook(BOOL bFlat, BOOL bRepaint = TRUE);
    int SetImagePlace(int nPlace, BOOL bRepaint = TRUE);
    virtual int SetCheckState(int nCheck, BOOL bRepaint = TRUE);
    int GetCheck() const { return m_nChecked; }
    int ResetColors(BOOL bRepaint = TRUE);
    int SetStateColor(int nIndex, COLORREF cr, BOOL bRepaint = TRUE);
    int GetStateColor(int nIndex, COLORREF* pcr) const;
    int ShiftStateColor(int nIndex, short nOffset, BOOL bRepaint = TRUE);
    int SetTrackAlways(BOOL bTrack);
    int SetPointerShape(int nCursorId, BOOL bRepaint = TRUE);
    int SetBorderShown(BOOL bShown, BOOL bRepaint = TRUE);
    int SetFlatFocusShown(BOOL bShown, BOOL bRepaint = TRUE);
    int SetTipText(LPCTSTR lpszText, BOOL bActivate = TRUE);
    int SetTipText(int nTextId, BOOL bActivate = TRUE);
    int EnableTip(BOOL bEnable);
    int UseParentBackground(BOOL bRepaint = TRUE);
    int SetLink(LPCTSTR lpszLink);
    int AttachMenu(UINT nMenuId, CWnd* pOwner, BOOL bRepaint = TRUE);

    struct ICON_IMAGE
    {
        HICON m_hIcon;
        DWORD m_dwWidth;
        DWORD m_dwHeight;
    };
    struct BITMAP_IMAGE
    {
        HBITMAP m_hBitmap;
        DWORD m_dwWidth;
        DWORD m_dwHeight;
        HBITMAP m_hMask;
        COLORREF m_crTransparent;
    };

    BOOL m_bFlatMode;
    BOOL m_bHot;
    BOOL m_bParentBack;
    BOOL m_bDown;
    BOOL m_bHasFocus;
    BOOL m_bInactive;
    BOOL m_bDefaultBtn;
    BOOL m_bCheckMode;
    BOOL m_bNoDefaultFrame;
    int m_nImagePlace;
    BOOL m_bShowEdge;
    BOOL m_bFlatFocusRect;
    COLORREF m_crStates[6];
    HWND m_hMenuOwner;
    BOOL m_bMenuOpen;
    int m_nChecked;
    HMENU m_hPopup;
    HCURSOR m_hPointer;
    CToolTipCtrl m_tip;
    CDC m_dcParentBack;
    CBitmap m_bmpParentBack;
    // The memory context's first bitmap, by handle: the wrapper SelectObject gives
    // back is a temporary one, freed at idle, so it is not kept.
    HGDIOBJ m_pOldParentBmp;
    BOOL m_bTrackAlways;
    char m_szLink[260];
    ICON_IMAGE m_iconPair[2];
    BITMAP_IMAGE m_bitmapPair[2];

protected:
    virtual void PreSubclassWindow() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual BOOL OnButtonClicked();
    virtual int DrawFace(CDC* pDC, CRect& r, BOOL bPressed);
    virtual int DrawOutline(CDC* pDC, CRect& r, BOOL bPressed);

    void FreeImages();
    void Repaint(BOOL bRepaint);
    void ClearHover();
    void DropParentBack();
    void PaintParentBack(CDC* pDC);
    void PlaceImage(const CRect& rcItem, CRect& rcCaption, BOOL bHasCaption, BOOL bPressed, int w, int h,
                    CPoint& pt) const;
    void DrawImage(CDC* pDC, const CRect& rcItem, CRect& rcCaption, BOOL bHasCaption, BOOL bPressed, BOOL bDisabled);
    void DrawEmbossed(CDC* pDC, const CString& strText, CRect rc, UINT nFormat);
    static HBITMAP BuildMask(HBITMAP hBitmap, COLORREF crTransparent);
    static HICON GreyIcon(HICON hIcon);

    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnSysColorChange();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnCancelMode();
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnClickedReflect();
    DECLARE_MESSAGE_MAP()
};

// A check box drawn from a strip of eight 13 x 13 images (bitmap 5028).
class PORTVALE_API CMyCheckButton : public CMyButton
{
public:
    CMyCheckButton();
    virtual ~CMyCheckButton();

protected:
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual int DrawFace(CDC* pDC, CRect& r, BOOL bPressed) override;
    virtual int DrawOutline(CDC* pDC, CRect& r, BOOL bPressed) override;
};
