#pragma once
// A memory device context that collects drawing off screen and copies it to
// the target when it is destroyed; onto a printing target it draws directly.
#include "Dc.h"
#include "GdiObject.h"
#include "PortvaleDefs.h"

class PORTVALE_API CBufferDC : public CDC
{
public:
    explicit CBufferDC(CDC* pDC);
    virtual ~CBufferDC();

    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap;
    CDC* m_pDC;
    CRect m_rect;
    BOOL m_bMemDC;

    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;
};
