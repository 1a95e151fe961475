#pragma once
// CButton: a push button, check box, radio button or group box; and
// CBitmapButton, an owner-drawn push button showing a bitmap per state.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include "GdiObject.h"

class FWAPI CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)
public:
    CButton();
    virtual ~CButton();

    // dwStyle: WS_ and BS_ styles; the caption is GBK.
    virtual BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // BST_ bits: checked, indeterminate, pushed (highlighted), focus.
    UINT GetState() const;
    // TRUE shows the button pushed (highlighted).
    void SetState(BOOL bHighlight);
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int GetCheck() const;
    void SetCheck(int nCheck);
    // The low byte of the window style: the BS_ type and its text and push-like bits.
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);

    // Images of BS_ICON / BS_BITMAP buttons; each returns the previous one.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    HCURSOR SetCursor(HCURSOR hCursor);
    HCURSOR GetCursor();

    // Sends BN_CLICKED to the parent as a click would.
    void Click();

    // BS_OWNERDRAW: called when the parent hands WM_DRAWITEM back to the button.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// An owner-drawn push button that draws one of four bitmaps: up (normal),
// down (pressed), focused and disabled; only the first is required.
class FWAPI CBitmapButton : public CButton
{
    DECLARE_DYNAMIC(CBitmapButton)
public:
    CBitmapButton();
    virtual ~CBitmapButton();

    // Bitmap resources found through the resource chain; 0 / NULL for a state
    // without its own bitmap. FALSE when the first one cannot be loaded.
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                     UINT nIDBitmapResourceDisabled = 0);
    BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = NULL,
                     LPCTSTR lpszBitmapResourceFocus = NULL, LPCTSTR lpszBitmapResourceDisabled = NULL);
    // Takes over the dialog's button nID and loads the bitmaps named after its
    // caption with "U" (up), "D" (down), "F" (focused) and "X" (disabled)
    // appended; then sizes the button to the up bitmap.
    BOOL AutoLoad(UINT nID, CWnd* pParent);
    // Resizes the button to the size of the up bitmap.
    void SizeToContent();

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
};
