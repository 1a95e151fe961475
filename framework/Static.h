#pragma once
// CStatic: a static control (label, frame, icon, bitmap, owner-drawn).
#include "FrameworkDefs.h"
#include "Wnd.h"

class FWAPI CStatic : public CWnd
{
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic();
    virtual ~CStatic();

    // dwStyle: WS_ and SS_ styles; the text is GBK.
    virtual BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);

    // Picture styles (SS_ICON, SS_BITMAP, SS_ENHMETAFILE): each returns the previous image.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    HCURSOR SetCursor(HCURSOR hCursor);
    HCURSOR GetCursor();
    HENHMETAFILE SetEnhMetaFile(HENHMETAFILE hMetaFile);
    HENHMETAFILE GetEnhMetaFile() const;

    // SS_OWNERDRAW: called when the parent hands WM_DRAWITEM back to the control.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
