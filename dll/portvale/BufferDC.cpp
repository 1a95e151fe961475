/*
 * Off screen, the constructor sizes a bitmap to the target's clip box and the destructor blits it
 * back; when printing, the object borrows the target's handles instead.
 */
#include "BufferDC.h"

CBufferDC::CBufferDC(CDC* pDC) : m_pOldBitmap(NULL), m_pDC(pDC), m_bMemDC(!pDC->IsPrinting())
{
    if (m_bMemDC)
    {
        pDC->GetClipBox(&m_rect);
        CreateCompatibleDC(pDC);
        m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height());
        m_pOldBitmap = SelectObject(&m_bitmap);
        // Shifts the origin so callers keep using the target's coordinates: with a clip box
        // starting at (50, 20), drawing there lands on bitmap pixel (0, 0).
        SetWindowOrg(m_rect.left, m_rect.top);
    }
    else
    {
        m_bPrinting = pDC->m_bPrinting;
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }
}

CBufferDC::~CBufferDC()
{
    if (m_bMemDC)
    {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        if (m_pOldBitmap != NULL)
            SelectObject(m_pOldBitmap);
        m_bitmap.DeleteObject();
        DeleteDC();
    }
    else
    {
        // The target's handles are the target's: not deleted here.
        m_hDC = NULL;
        m_hAttribDC = NULL;
    }
}
