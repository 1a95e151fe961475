#pragma once
// CPictureStatic: an owner-drawn button that shows a bitmap resource stretched
// over its client area. SetBitmap chooses the bitmap (before or after the
// control is attached to a template control); SizeToBitmap gives the control
// the bitmap's size without moving it.
#include "Button.h"

class CPictureStatic : public CButton
{
public:
    CPictureStatic();
    virtual ~CPictureStatic();

    void SetBitmap(UINT nBitmapId);
    void SizeToBitmap();
    UINT GetBitmapId() const { return m_nBitmapId; }
    HBITMAP GetBitmap() const { return m_hBitmap; }

protected:
    UINT m_nBitmapId;
    HBITMAP m_hBitmap;

    void LoadBitmap();
    virtual void PreSubclassWindow() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
