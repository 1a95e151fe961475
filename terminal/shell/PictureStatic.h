#pragma once
// CPictureStatic: a static control that shows a bitmap resource stretched over
// its client area. The bitmap id is set before the control is attached to a
// template control; attaching sizes the control to the bitmap.
#include "Static.h"

class CPictureStatic : public CStatic
{
public:
    CPictureStatic();
    virtual ~CPictureStatic();

    void SetBitmapId(UINT nBitmapId) { m_nBitmapId = nBitmapId; }
    UINT GetBitmapId() const { return m_nBitmapId; }
    HBITMAP GetBitmap() const { return m_hBitmap; }

protected:
    UINT m_nBitmapId;
    HBITMAP m_hBitmap;

    virtual void PreSubclassWindow() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
