/*
 * Shows a bitmap in a window sized to fit it, with an optional progress bar below. OnInitDialog
 * loads the picture into global memory that stays locked while OnPaint draws from it, and FreeDib
 * releases it before the next load or at destruction. Progress positions arrive as window
 * messages, while the bar's text is set by a direct call. A click closes the window.
 */
#include "EmpetyDialog.h"

#include "DataExchange.h"
#include "Dc.h"
#include "DibHelpers.h"
#include "File.h"
#include "GdiObject.h"
#include "PortvaleIds.h"

CEmpetydialog g_EmpetyDlg;

namespace
{
// The picture that the splash shows, and whose presence lets any splash paint.
const char SPLASH_PICTURE_FILE[] = "splsh16.bmp";
// Differs from the name above in letter case alone, which Windows file lookup ignores, so both
// find the same file.
const char SPLASH_PRESENCE_FILE[] = "Splsh16.bmp";
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CEmpetydialog, CDialog)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_TEXTPROGRESS_SETPOS, CEmpetydialog::OnRecvGuage)
END_MESSAGE_MAP()
// clang-format on

CEmpetydialog::CEmpetydialog(CWnd* pParent)
    : CDialog(IDD_EMPETY_DIALOG, pParent), m_bDibValid(TRUE), m_hDib(NULL), m_pDib(NULL), m_bShowProgress(TRUE),
      m_nBarHeight(20)
{
}

// A null file name is stored as an empty one, which OnInitDialog replaces with the standard splash
// picture.
CEmpetydialog::CEmpetydialog(const char* lpszBitmapFile, int bShowProgress, CWnd* pParent)
    : CDialog(IDD_EMPETY_DIALOG, pParent), m_bDibValid(TRUE), m_hDib(NULL), m_pDib(NULL),
      m_strBitmapFile(lpszBitmapFile != NULL ? lpszBitmapFile : ""), m_bShowProgress(bShowProgress), m_nBarHeight(20)
{
}

CEmpetydialog::~CEmpetydialog()
{
    FreeDib();
}

// Both fields are cleared together because m_pDib points into m_hDib's memory. That also makes a
// second call do nothing, which OnInitDialog and the destructor rely on.
void CEmpetydialog::FreeDib()
{
    if (m_hDib != NULL)
    {
        ::GlobalUnlock(m_hDib);
        ::GlobalFree(m_hDib);
    }
    m_hDib = NULL;
    m_pDib = NULL;
}

void CEmpetydialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EMPETY_PROGRESS, m_progress);
}

BOOL CEmpetydialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_strBitmapFile.IsEmpty())
        m_strBitmapFile = SPLASH_PICTURE_FILE;
    // The window is made again for every login: the picture is read anew.
    FreeDib();
    m_bDibValid = TRUE;
    CFile file;
    if (!file.Open(m_strBitmapFile, CFile::modeRead | CFile::shareDenyWrite))
    {
        // FALSE does not stop the dialog; it just tells Windows not to set the focus. The window
        // opens at its template size, and OnPaint leaves the picture out.
        m_bDibValid = FALSE;
        return FALSE;
    }
    m_hDib = Gf_DibReadFile(&file);
    file.Close();
    if (m_hDib == NULL)
    {
        m_bDibValid = FALSE;
        return FALSE;
    }
    // Stays locked until FreeDib, since OnPaint reads the size through this pointer.
    m_pDib = (LPSTR)::GlobalLock(m_hDib);
    int nWidth = (int)Gf_DibWidth(m_pDib);
    int nHeight = (int)Gf_DibHeight(m_pDib);
    if (m_bShowProgress)
    {
        // The bar adds its height below the picture: 400 by 300 with a bar of 20 makes a window
        // 400 by 320, with the bar starting at y 300.
        SetWindowPos(NULL, 0, 0, nWidth, nHeight + m_nBarHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_progress.MoveWindow(0, nHeight, nWidth, m_nBarHeight);
        m_progress.SetBackColor(RGB(0, 0, 0));
    }
    else
    {
        m_progress.ShowWindow(SW_HIDE);
        SetWindowPos(NULL, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Centred last, because the sizing above keeps the upper left corner in place.
    CenterWindow();
    return TRUE;
}

void CEmpetydialog::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (m_bShowProgress)
    {
        CRect rcBar(0, rcClient.bottom - m_nBarHeight, rcClient.right, rcClient.bottom);
        CBrush brush(RGB(0, 0, 0));
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CBrush* pOldBrush = dc.SelectObject(&brush);
        CPen* pOldPen = dc.SelectObject(&pen);
        dc.Rectangle(&rcBar);
        // The old pen and brush go back before the local ones are destroyed at the end of the
        // block.
        dc.SelectObject(pOldPen);
        dc.SelectObject(pOldBrush);
    }
    if (::GetFileAttributesA(SPLASH_PRESENCE_FILE) != INVALID_FILE_ATTRIBUTES && m_bDibValid && m_pDib != NULL)
    {
        CPalette palette;
        // Without a palette of its own the picture is painted with a null one.
        CPalette* pPalette = Gf_DibCreatePalette(m_hDib, &palette) ? &palette : NULL;
        // The same rectangle serves as source and target, so the picture is not scaled.
        CRect rc(0, 0, (int)Gf_DibWidth(m_pDib), (int)Gf_DibHeight(m_pDib));
        Gf_DibPaint(dc.GetSafeHdc(), &rc, m_hDib, &rc, pPalette);
    }
}

void CEmpetydialog::OnLButtonDown(UINT, CPoint)
{
    EndDialog(1);
}

LRESULT CEmpetydialog::OnRecvGuage(WPARAM, LPARAM lParam)
{
    // The position comes in lParam. It is dropped when the bar is switched off or its window does
    // not exist yet.
    if (m_bShowProgress && m_progress.GetSafeHwnd() != NULL)
        m_progress.SetPos((int)lParam);
    return 0;
}

void CEmpetydialog::SetProgressBarText(const char* lpszText)
{
    if (m_bShowProgress)
        m_progress.SetText(lpszText);
}
