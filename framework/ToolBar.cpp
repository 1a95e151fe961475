/*
 * Wraps the system toolbar control as a control bar: it fills the control from a toolbar resource,
 * measures it for docking and refreshes its buttons at idle. Loading goes from the parsed resource
 * to SetButtons, then SetSizes, then LoadBitmap and SetBitmap, and that order matters because the
 * image width is used to count the images. The control itself holds the buttons; the object keeps
 * the sizes, the orientation and the image bitmap. Style changes read a button with GetButton and
 * write it back through SetButton, which picks the cheapest way to apply the difference.
 */
#include "ToolBar.h"
#include "CmdUI.h"
#include "ControlHelpers.h"
#include "FrameWnd.h"
#include "ResourceChain.h"
#include "TextConvert.h"
#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A button asked for its state at idle.
class CToolCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        CToolBar* pBar = static_cast<CToolBar*>(m_pOther);
        // The other style and state bits are read back and kept, so a checked button stays checked
        // while it is enabled or disabled.
        UINT nStyle = pBar->GetButtonStyle((int)m_nIndex) & ~TBBS_DISABLED;
        if (!bOn)
        {
            // A button disabled while pressed would stay down.
            nStyle |= TBBS_DISABLED;
            nStyle &= ~TBBS_PRESSED;
        }
        pBar->SetButtonStyle((int)m_nIndex, nStyle);
    }
    void SetCheck(int nCheck) override
    {
        CToolBar* pBar = static_cast<CToolBar*>(m_pOther);
        // Down and indeterminate exclude each other, so both bits are cleared before one is set; a
        // value other than 1 or 2 leaves the button up.
        UINT nStyle = pBar->GetButtonStyle((int)m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            nStyle |= TBBS_CHECKED;
        else if (nCheck == 2)
            nStyle |= TBBS_INDETERMINATE;
        // A plain button turns into a check button the first time it is asked, which makes
        // SetButton replace it; later calls change at most the state.
        pBar->SetButtonStyle((int)m_nIndex, nStyle | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR) override
    {
        // Buttons show images; their texts are not updated this way.
    }
};

// The command ids of a TOOLBAR resource, in whichever layout it was compiled.
BOOL ParseToolBarResource(const BYTE* pData, DWORD cbData, int& nWidth, int& nHeight, std::vector<UINT>& ids)
{
    ids.clear();
    auto word = [pData](DWORD nOffset) { return (UINT)(pData[nOffset] | (pData[nOffset + 1] << 8)); };
    auto dword = [pData](DWORD nOffset)
    {
        return (UINT)pData[nOffset] | ((UINT)pData[nOffset + 1] << 8) | ((UINT)pData[nOffset + 2] << 16) |
               ((UINT)pData[nOffset + 3] << 24);
    };
    // 16-bit fields: version 1, width, height, count, ids.
    if (cbData >= 8 && word(0) == 1)
    {
        UINT nCount = word(6);
        // A 32-bit resource whose width is 1 also begins with the word 1; when the size does not
        // match here, the second layout is still tried.
        if (cbData == 8 + 2 * nCount)
        {
            nWidth = (int)word(2);
            nHeight = (int)word(4);
            for (UINT i = 0; i < nCount; i++)
                ids.push_back(word(8 + 2 * i));
            return nWidth > 0 && nHeight > 0;
        }
    }
    // 32-bit fields: width, height, count, ids.
    if (cbData >= 12)
    {
        UINT nCount = dword(8);
        // The division comes first, so a huge count is refused before 4 * nCount could wrap around
        // and match the size by accident.
        if (nCount <= (cbData - 12) / 4 && cbData == 12 + 4 * nCount)
        {
            nWidth = (int)dword(0);
            nHeight = (int)dword(4);
            for (UINT i = 0; i < nCount; i++)
                ids.push_back(dword(12 + 4 * i) & 0xFFFF);
            return nWidth > 0 && nHeight > 0 && nWidth < 0x8000 && nHeight < 0x8000;
        }
    }
    return FALSE;
}
} // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
END_MESSAGE_MAP()

CToolBar::CToolBar()
    : m_hbmImageWell(NULL), m_sizeButton(23, 22), m_sizeImage(16, 15), m_cyHeight(0), m_bVertical(FALSE)
{
    m_cxLeftBorder = m_cxRightBorder = 0;
    m_cyTopBorder = m_cyBottomBorder = 2;
}

CToolBar::~CToolBar()
{
    // Going now: the window's end must not delete the object again.
    m_bAutoDelete = FALSE;
    // The window is destroyed before the bitmap is deleted, because the control draws from that
    // bitmap as long as it exists.
    if (m_hWnd != NULL)
        DestroyWindow();
    if (m_hbmImageWell != NULL)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, GetBorders(), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    if (pParentWnd == NULL || pParentWnd->GetSafeHwnd() == NULL)
        return FALSE;
    AfxInitCommonControls(ICC_BAR_CLASSES);
    SetBorders(rcBorders);
    // No window exists yet, so this call skips ArrangeButtons; the first CalcLayout for a vertical
    // edge puts the row breaks in.
    SetBarStyle(dwStyle & CBRS_ALL);
    // The CCS_ styles stop the control from aligning itself to the parent, choosing its own size
    // or drawing a divider, which would work against the layout computed by CalcLayout.
    DWORD dwWindowStyle =
        WindowStyleOf(dwStyle) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (dwStyle & CBRS_TOOLTIPS)
        dwWindowStyle |= TBSTYLE_TOOLTIPS;
    if (!CWnd::CreateEx(0, "ToolbarWindow32", NULL, dwWindowStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    ::SendMessageW(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The control has to know the button structure's size before the first button is added, hence
    // the message above. Sizes given to SetSizes before creation were just stored, and reach the
    // control now.
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    // The sizes are stored even without a window. The image size has to be set before the bitmap
    // is added, since SetBitmap divides the bitmap's width by it.
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    if (m_hWnd == NULL)
        return;
    ::SendMessageW(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
    ::SendMessageW(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
    Invalidate();
}

void CToolBar::SetHeight(int cyHeight)
{
    m_cyHeight = cyHeight > 0 ? cyHeight : 0;
}

void CToolBar::SetBarStyle(DWORD dwStyle)
{
    CControlBar::SetBarStyle(dwStyle);
    // Buttons go one per row when the style names the vertical orientation alone; a style with
    // both orientations keeps a single row.
    if (m_hWnd != NULL)
        ArrangeButtons((m_dwStyle & CBRS_ORIENT_VERT) != 0 && (m_dwStyle & CBRS_ORIENT_HORZ) == 0);
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    if (m_hWnd == NULL || lpszResourceName == NULL)
        return FALSE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR);
    std::wstring strName;
    // strName is declared outside the expression so that the converted name stays alive for the
    // FindResourceW call; an integer id is passed through as it is.
    LPCWSTR lpszWideName = IS_INTRESOURCE(lpszResourceName) ? reinterpret_cast<LPCWSTR>(lpszResourceName)
                                                            : (strName = AfxGbkToWide(lpszResourceName)).c_str();
    HRSRC hRsrc = ::FindResourceW(hInst, lpszWideName, MAKEINTRESOURCEW(241));
    if (hRsrc == NULL)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    const BYTE* pData = hGlobal != NULL ? static_cast<const BYTE*>(::LockResource(hGlobal)) : NULL;
    DWORD cbData = ::SizeofResource(hInst, hRsrc);
    if (pData == NULL)
        return FALSE;

    int nWidth = 0, nHeight = 0;
    std::vector<UINT> ids;
    if (!ParseToolBarResource(pData, cbData, nWidth, nHeight, ids))
        return FALSE;
    // An empty resource is valid and just removes the old buttons. From here on the old buttons
    // are gone, even if the bitmap fails to load afterwards.
    if (!SetButtons(ids.empty() ? NULL : ids.data(), (int)ids.size()))
        return FALSE;
    // The button is 7 pixels larger than its image each way, so a 16 x 15 image gives the 23 x 22
    // button that the constructor also starts with.
    SetSizes(CSize(nWidth + 7, nHeight + 7), CSize(nWidth, nHeight));
    return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    if (m_hWnd == NULL || lpszResourceName == NULL)
        return FALSE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    std::wstring strName;
    INT_PTR nBitmapID = IS_INTRESOURCE(lpszResourceName)
                            ? reinterpret_cast<INT_PTR>(lpszResourceName)
                            : reinterpret_cast<INT_PTR>((strName = AfxGbkToWide(lpszResourceName)).c_str());
    // The greys, black and white of the picture take the system's button colours.
    HBITMAP hbm = ::CreateMappedBitmap(hInst, nBitmapID, 0, NULL, 0);
    if (hbm == NULL)
        return FALSE;
    // SetBitmap takes the bitmap over when it succeeds; after a failure it still belongs to this
    // method and has to be freed here.
    if (!SetBitmap(hbm))
    {
        ::DeleteObject(hbm);
        return FALSE;
    }
    return TRUE;
}

// On success the bar owns the bitmap and deletes it later; on failure the caller keeps it and the
// previous images stay in use.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    if (m_hWnd == NULL || hbmImageWell == NULL)
        return FALSE;
    BITMAP bm = {};
    if (!::GetObjectW(hbmImageWell, sizeof(bm), &bm) || m_sizeImage.cx <= 0)
        return FALSE;
    // The images lie side by side, so a bitmap 80 pixels wide with 16-pixel images holds 5; a
    // bitmap narrower than one image is refused.
    int nImages = bm.bmWidth / m_sizeImage.cx;
    if (nImages <= 0)
        return FALSE;
    BOOL bResult;
    // The first bitmap is added and later ones replace it, so the image indexes of the buttons
    // keep counting from the first image.
    if (m_hbmImageWell != NULL)
    {
        TBREPLACEBITMAP replace = {};
        replace.hInstOld = NULL;
        replace.nIDOld = reinterpret_cast<UINT_PTR>(m_hbmImageWell);
        replace.hInstNew = NULL;
        replace.nIDNew = reinterpret_cast<UINT_PTR>(hbmImageWell);
        replace.nButtons = nImages;
        bResult = (BOOL)::SendMessageW(m_hWnd, TB_REPLACEBITMAP, 0, reinterpret_cast<LPARAM>(&replace));
    }
    else
    {
        TBADDBITMAP add = {};
        add.hInst = NULL;
        add.nID = reinterpret_cast<UINT_PTR>(hbmImageWell);
        bResult = ::SendMessageW(m_hWnd, TB_ADDBITMAP, (WPARAM)nImages, reinterpret_cast<LPARAM>(&add)) != -1;
    }
    if (!bResult)
        return FALSE;
    // The old bitmap is deleted after the control has switched to the new one. Setting the same
    // bitmap again must not delete it, as it stays in use.
    if (m_hbmImageWell != NULL && m_hbmImageWell != hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbmImageWell;
    Invalidate();
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (m_hWnd == NULL || nIDCount < 0)
        return FALSE;
    int nOld = (int)::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0);
    // Index 0 is deleted each time because the remaining buttons move down by one.
    while (nOld-- > 0)
        ::SendMessageW(m_hWnd, TB_DELETEBUTTON, 0, 0);

    int nSeparatorWidth = (GetStyle() & TBSTYLE_FLAT) ? 6 : 8;
    int iImage = 0;
    for (int i = 0; i < nIDCount; i++)
    {
        TBBUTTON button = {};
        // -1 means the button has no text; a 0 would refer to the first string of the control's
        // list.
        button.iString = -1;
        button.fsState = TBSTATE_ENABLED;
        button.idCommand = lpIDArray != NULL ? (int)lpIDArray[i] : 0;
        // Without ids, idCommand is 0 and would look like ID_SEPARATOR, so the pointer is tested
        // too and placeholders become ordinary buttons.
        if (lpIDArray != NULL && button.idCommand == ID_SEPARATOR)
        {
            button.fsStyle = TBSTYLE_SEP;
            button.iBitmap = nSeparatorWidth;
        }
        else
        {
            button.fsStyle = TBSTYLE_BUTTON;
            // Gaps use up no image: the ids 100, ID_SEPARATOR, 101 give the two buttons images 0
            // and 1.
            button.iBitmap = lpIDArray != NULL ? iImage++ : 0;
        }
        if (m_bVertical)
            button.fsState |= TBSTATE_WRAP;
        if (!::SendMessageW(m_hWnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button)))
            return FALSE;
    }
    Invalidate();
    return TRUE;
}

int CToolBar::GetCount() const
{
    return m_hWnd != NULL ? (int)::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0) : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    if (m_hWnd == NULL)
        return -1;
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        TBBUTTON button;
        // Separators are skipped, so a search for 0 does not find a gap. When several buttons
        // share the id, the first one wins.
        if (GetButton(i, &button) && !(button.fsStyle & TBSTYLE_SEP) && (UINT)button.idCommand == nIDFind)
            return i;
    }
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button;
    // 0 is returned for a bad index and for a separator alike.
    return GetButton(nIndex, &button) ? (UINT)button.idCommand : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == NULL)
        return;
    ::SetRectEmpty(lpRect);
    if (m_hWnd == NULL || nIndex < 0 || nIndex >= GetCount())
        return;
    ::SendMessageW(m_hWnd, TB_GETITEMRECT, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpRect));
}

BOOL CToolBar::GetButton(int nIndex, TBBUTTON* pButton) const
{
    // Cleared first, so a caller's uninitialised structure has defined contents even when the
    // index is bad or there is no window.
    memset(pButton, 0, sizeof(TBBUTTON));
    if (m_hWnd == NULL || nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    return (BOOL)::SendMessageW(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, reinterpret_cast<LPARAM>(pButton));
}

// Applies the smallest change that makes the button match pNew: nothing, the state alone, or a new
// button in the same place. Idle updates come through here again and again, so the early return
// for an equal button avoids needless repainting.
void CToolBar::SetButton(int nIndex, const TBBUTTON* pNew)
{
    TBBUTTON old;
    if (!GetButton(nIndex, &old))
        return;
    if (old.fsStyle == pNew->fsStyle && old.fsState == pNew->fsState && old.idCommand == pNew->idCommand &&
        old.iBitmap == pNew->iBitmap)
        return;
    if (old.fsStyle == pNew->fsStyle && old.idCommand == pNew->idCommand && old.iBitmap == pNew->iBitmap)
    {
        // Only the state: changed in place.
        TBBUTTONINFOW info = {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_BYINDEX | TBIF_STATE;
        info.fsState = pNew->fsState;
        ::SendMessageW(m_hWnd, TB_SETBUTTONINFOW, (WPARAM)nIndex, reinterpret_cast<LPARAM>(&info));
        return;
    }
    // Another kind of button: replaced, without showing the bar half-done.
    TBBUTTON button = *pNew;
    // The new button takes over the text and the application data, which the comparison above does
    // not look at and callers are not expected to supply.
    button.iString = old.iString;
    button.dwData = old.dwData;
    // WM_SETREDRAW with TRUE makes a hidden window visible, so redrawing is switched off and on
    // just for a bar that is already shown.
    BOOL bVisible = (GetStyle() & WS_VISIBLE) != 0;
    if (bVisible)
        ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(m_hWnd, TB_DELETEBUTTON, (WPARAM)nIndex, 0);
    ::SendMessageW(m_hWnd, TB_INSERTBUTTONW, (WPARAM)nIndex, reinterpret_cast<LPARAM>(&button));
    if (bVisible)
    {
        ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
        Invalidate();
    }
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON button;
    if (!GetButton(nIndex, &button))
        return 0;
    // The enabled bit is turned over, so an ordinary enabled button has state 0 here and a
    // disabled one has TBBS_DISABLED. SetButtonStyle turns the same bit back. A bad index gives 0,
    // which equals the style of an enabled push button.
    return MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTON button;
    if (!GetButton(nIndex, &button))
        return;
    // The low word is the control's style and the high word its state; each has to fit a byte, as
    // the control stores them that way.
    button.fsStyle = (BYTE)LOWORD(nStyle);
    button.fsState = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    // The vertical arrangement keeps its row breaks.
    if (m_bVertical)
        button.fsState |= TBSTATE_WRAP;
    SetButton(nIndex, &button);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    TBBUTTON button;
    if (!GetButton(nIndex, &button))
    {
        nID = 0;
        nStyle = 0;
        iImage = 0;
        return;
    }
    nID = (UINT)button.idCommand;
    nStyle = MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
    iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTON button;
    if (!GetButton(nIndex, &button))
        return;
    // Id, image, style and state are gathered in one structure so that SetButton replaces the
    // button at most once.
    button.idCommand = (int)nID;
    button.iBitmap = iImage;
    button.fsStyle = (BYTE)LOWORD(nStyle);
    button.fsState = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    if (m_bVertical)
        button.fsState |= TBSTATE_WRAP;
    SetButton(nIndex, &button);
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    if (m_hWnd == NULL || nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    std::wstring strText = AfxGbkToWide(lpszText != NULL ? lpszText : "");
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    // The address is valid for an empty text too, where it points to the terminator, so passing
    // NULL clears the button's text.
    info.pszText = &strText[0];
    return (BOOL)::SendMessageW(m_hWnd, TB_SETBUTTONINFOW, (WPARAM)nIndex, reinterpret_cast<LPARAM>(&info));
}

CString CToolBar::GetButtonText(int nIndex) const
{
    if (m_hWnd == NULL || nIndex < 0 || nIndex >= GetCount())
        return CString();
    wchar_t szText[260] = {};
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    info.pszText = szText;
    // One character less than the buffer holds, so the zeroed last element ends the text in every
    // case.
    info.cchText = 259;
    if (::SendMessageW(m_hWnd, TB_GETBUTTONINFOW, (WPARAM)nIndex, reinterpret_cast<LPARAM>(&info)) < 0)
        return CString();
    return CString(AfxWideToGbk(szText).c_str());
}

void CToolBar::ArrangeButtons(BOOL bVertical)
{
    if (m_hWnd == NULL)
        return;
    // Remembered because SetButtons, SetButtonStyle and SetButtonInfo add the row break themselves
    // while the bar is vertical.
    m_bVertical = bVertical;
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        TBBUTTON button;
        if (!GetButton(i, &button))
            continue;
        BYTE fsState = bVertical ? (BYTE)(button.fsState | TBSTATE_WRAP) : (BYTE)(button.fsState & ~TBSTATE_WRAP);
        // Buttons that already have the right row break get no message, so arranging twice the
        // same way changes nothing.
        if (fsState == button.fsState)
            continue;
        TBBUTTONINFOW info = {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_BYINDEX | TBIF_STATE;
        info.fsState = fsState;
        ::SendMessageW(m_hWnd, TB_SETBUTTONINFOW, (WPARAM)i, reinterpret_cast<LPARAM>(&info));
    }
}

CSize CToolBar::CalcLayout(BOOL bStretch, BOOL bHorz)
{
    // The row breaks have to match the wanted direction before the buttons are measured, so asking
    // for a layout can rearrange the bar.
    if (m_hWnd != NULL && m_bVertical != !bHorz)
        ArrangeButtons(!bHorz);
    // The extent of the buttons as the control placed them.
    int cxButtons = 0, cyButtons = 0;
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        TBBUTTON button;
        // Hidden buttons take no room and do not count towards the extent.
        if (!GetButton(i, &button) || (button.fsState & TBSTATE_HIDDEN))
            continue;
        RECT rect;
        if (::SendMessageW(m_hWnd, TB_GETITEMRECT, (WPARAM)i, reinterpret_cast<LPARAM>(&rect)))
        {
            cxButtons = std::max(cxButtons, (int)rect.right);
            cyButtons = std::max(cyButtons, (int)rect.bottom);
        }
    }
    CSize size;
    if (bHorz)
    {
        // A height given to SetHeight wins. Otherwise an empty bar still gets one button's height:
        // with the default sizes and borders, 22 + 2 + 2 = 26.
        size.cy = m_cyHeight > 0
                      ? m_cyHeight
                      : std::max(cyButtons + m_cyBottomBorder, (int)m_sizeButton.cy + m_cyTopBorder + m_cyBottomBorder);
        // A stretched bar asks for 32767, more than a parent is expected to have, as its length.
        size.cx = bStretch ? 32767 : cxButtons + m_cxLeftBorder + m_cxRightBorder;
    }
    else
    {
        // The borders turn with the bar: the top and bottom ones now add to the width, the left
        // and right ones to the height. SetHeight has no effect here.
        size.cx = std::max(cxButtons + m_cyBottomBorder, (int)m_sizeButton.cx + m_cyTopBorder + m_cyBottomBorder);
        size.cy = bStretch ? 32767 : cyButtons + m_cxLeftBorder + m_cxRightBorder;
    }
    return size;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    return CalcLayout(bStretch, bHorz);
}

CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // One state object serves all the buttons in turn; its overrides find the button through
    // m_pOther and m_nIndex, so both have to be set before a handler runs.
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)GetCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++)
    {
        TBBUTTON button;
        if (!GetButton((int)state.m_nIndex, &button) || (button.fsStyle & TBSTYLE_SEP))
            continue;
        state.m_nID = (UINT)button.idCommand;
        // The bar's own handlers first, then the frame's route.
        if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, NULL))
            continue;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // Controls placed on the bar.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
