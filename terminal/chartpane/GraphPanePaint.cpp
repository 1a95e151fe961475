// The chart pane's painting (through a client-sized off-screen bitmap, the XOR
// overlays drawn again on top) and printing (one page per copy, scaled to the paper).
#include "GraphPane.h"

#include "CmdUI.h"
#include "GoodsManager.h"
#include "Graph.h"
#include "ModalAnswerer.h"
#include "PrintDialog.h"
#include "Wnd.h"

#include <string.h>

namespace
{
// The print job's document name (the system keeps the pointer during StartDoc).
char s_szPrintDocName[128];

// Top and bottom exchanged: a rectangle of y-upwards logical coordinates made normal.
CRect Flipped(const CRect& rect)
{
    // With y growing upwards a rectangle's top is the larger value, and IntersectRect takes such a
    // rectangle for empty. Top 0 and bottom -300 become top -300 and bottom 0.
    CRect r(rect.left, rect.bottom, rect.right, rect.top);
    r.NormalizeRect();
    return r;
}
} // namespace

// Touching is enough: a graph that rect covers only in part counts, since DrawGraphs draws it too.
// A pane without graphs gives TRUE.
BOOL CGraphPane::DrawsEveryGraph(const CRect& rect) const
{
    const CRect rcClip = Flipped(rect);
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
    {
        CRect rcMeet;
        if (!rcMeet.IntersectRect(&rcClip, Flipped(((CGraph*)m_arGraphs[i])->m_rectGraph)))
            return FALSE;
    }
    return TRUE;
}

void CGraphPane::DrawGraphs(const CRect* pRect, CDC* pDC)
{
    if (pRect == NULL || pDC == NULL)
        return;
    const CRect rcClip = Flipped(*pRect);
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
    {
        CGraph* pGraph = (CGraph*)m_arGraphs[i];
        CRect rcMeet;
        if (!rcMeet.IntersectRect(&rcClip, Flipped(pGraph->m_rectGraph)))
            continue;
        // Graphs below the first lose their period title; the switch has to be off before Draw. It
        // is only cleared here, never set again.
        if (i > 0)
            pGraph->SetShowPeriodTitle(FALSE);
        pGraph->Draw(pDC, 0);
    }
}

void CGraphPane::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc, NULL);
    CRect rcClient;
    GetClientRect(&rcClient);
    // Both objects are rebuilt for the present client size. The old bitmap can be deleted because
    // each paint selects it out of m_dcMem again. If either creation fails, the handle test below
    // sends the paint straight to the screen.
    if (!m_bMemValid)
    {
        m_bMemValid = 1;
        m_dcMem.DeleteDC();
        m_bmpMem.DeleteObject();
        m_dcMem.CreateCompatibleDC(&dc);
        CreatePictureBitmap(&dc, rcClient.Width(), rcClient.Height());
    }
    CRect rc = dc.m_ps.rcPaint;
    // The extra row is added while rc is still in pixels; after DPtoLP, with y upwards, adding 1
    // would shrink the rectangle instead.
    rc.bottom += 1;
    dc.DPtoLP(&rc);

    if ((dc.GetDeviceCaps(RASTERCAPS) & RC_BITBLT) != 0 && m_dcMem.GetSafeHdc() != NULL &&
        m_bmpMem.GetSafeHandle() != NULL)
    {
        CBitmap* pOld = m_dcMem.SelectObject(&m_bmpMem);
        // The memory DC needs the same mapping as the screen's, because the BitBlt below uses one
        // set of logical coordinates for both.
        OnPrepareDC(&m_dcMem, NULL);
        // A paint that draws every graph draws them over the whole picture (the screen still
        // gets the painted part only): the cursor's moves can use that picture.
        CRect rcDraw = rc;
        if (DrawsEveryGraph(rc))
        {
            rcDraw = rcClient;
            rcDraw.bottom += 1;
            dc.DPtoLP(&rcDraw);
            BeginPictureCapture();
        }
        else
            ForgetPicture();
        m_dcMem.FillSolidRect(&rcDraw, m_crBackground);
        DrawGraphs(&rcDraw, &m_dcMem);
        // Does nothing when no capture was begun. It compares the bitmap's pixels, so it must
        // follow the last graph drawn into it.
        EndPictureCapture();
        dc.BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &m_dcMem, rc.left, rc.top, SRCCOPY);
        m_dcMem.SelectObject(pOld);
    }
    else
    {
        ForgetPicture();
        dc.FillSolidRect(&rc, m_crBackground);
        DrawGraphs(&rc, &dc);
    }

    // The cross-hairs go to the screen only. The bitmap stays free of them, so
    // MoveCursorOverPicture can wipe the old lines by copying from it.
    if (m_nMouseMode == 1 && m_bCursorValues && m_nCursorBar >= 0)
        DrawCrossHair(m_ptCursor.x, m_ptCursor.y, &dc);
    if (!m_bKeyboardCrossOff)
        DrawKeyboardCross(&dc);
}

CString CGraphPane::GetPrintDocName() const
{
    CString strName = "[Pelmar财讯] 图表: ";
    if (GpGoodsManager != NULL && m_wGoodsId != 0xFFFF)
        if (CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(m_wGoodsId))
        {
            // One zeroed byte more than the field, so a name that fills it completely still ends.
            char szName[sizeof(pInfo->m_szName) + 1] = {};
            memcpy(szName, pInfo->m_szName, sizeof(pInfo->m_szName));
            strName += szName;
        }
    return strName;
}

void CGraphPane::OnFilePrint()
{
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                PD_NOSELECTION | PD_RETURNDC,
                     this);
    if (dlg.DoModal() != IDOK)
        return;
    // Read before the DEVMODE is freed, since with PD_USEDEVMODECOPIES the count may be kept
    // there. Zero or less prints one copy.
    const int nCopies = dlg.GetCopies() > 0 ? dlg.GetCopies() : 1;
    if (dlg.m_pd.hDevMode != NULL)
    {
        ::GlobalFree(dlg.m_pd.hDevMode);
        dlg.m_pd.hDevMode = NULL;
    }
    if (dlg.m_pd.hDevNames != NULL)
    {
        ::GlobalFree(dlg.m_pd.hDevNames);
        dlg.m_pd.hDevNames = NULL;
    }
    HDC hPrinter = dlg.GetPrinterDC();
    if (hPrinter == NULL)
        return;
    // The printer DC now belongs to this method: it is attached to dc below and deleted on both
    // ways out.
    dlg.m_pd.hDC = NULL;

    CDC dc;
    dc.Attach(hPrinter);
    dc.m_bPrinting = TRUE;

    // A longer name is cut to 127 bytes and the terminator.
    lstrcpyn(s_szPrintDocName, GetPrintDocName(), sizeof(s_szPrintDocName));
    DOCINFO di;
    memset(&di, 0, sizeof(di));
    di.cbSize = sizeof(di);
    di.lpszDocName = s_szPrintDocName;
    if (dc.StartDoc(&di) <= 0)
    {
        // Fetched first, before another call can overwrite it.
        const DWORD dwError = ::GetLastError();
        char szText[512] = {};
        DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, dwError, 0,
                                   szText, sizeof(szText), NULL);
        // Codes missing from the system's message table are looked up in netmsg.dll, loaded as
        // data only. If that fails too, szText stays empty.
        if (n == 0)
        {
            HMODULE hNetMsg = ::LoadLibraryExA("netmsg.dll", NULL, LOAD_LIBRARY_AS_DATAFILE);
            if (hNetMsg != NULL)
            {
                ::FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, hNetMsg, dwError, 0,
                                 szText, sizeof(szText), NULL);
                ::FreeLibrary(hNetMsg);
            }
        }
        AfxMessageBox(szText, MB_ICONWARNING);
        dc.DeleteDC();
        return;
    }

    m_bColorPrint = 0;
    if (AfxMessageBox("是否用彩色打印?", MB_YESNO) == IDYES)
        m_bColorPrint = 1;

    PrintPages(&dc, nCopies);
    dc.EndDoc();
    dc.DeleteDC();
}

void CGraphPane::PrintPages(CDC* pDC, int nCopies)
{
    for (int i = 0; i < nCopies; i++)
    {
        pDC->StartPage();
        CRect rc(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
        // The mapping must be set before DPtoLP turns the page's pixel size into the logical
        // rectangle that DrawGraphs clips against.
        OnPrepareDC(pDC, NULL);
        pDC->DPtoLP(&rc);
        // Without colour the background is left unpainted, so the paper shows through.
        if (m_bColorPrint)
            pDC->FillSolidRect(&rc, m_crBackground);
        DrawGraphs(&rc, pDC);
        pDC->EndPage();
    }
}

void CGraphPane::OnUpdateFilePrint(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
