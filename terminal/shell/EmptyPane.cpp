/*
 * Reads the text, font and colours of the placeholder pane from a binary file once, when the pane
 * is constructed, and paints them from memory afterwards. The file counts as valid only when the
 * setting asks for it and its magic and version match; otherwise nothing is painted, but the
 * commands still work. Commands take one of two ways: some are passed to the parent frame as
 * WM_COMMAND under another number, the goods-group ones go to GpPaneFrameService. The chart-group
 * item depends on a walk over the main frame's page, repeated at each menu preparation and update.
 */
#include "EmptyPane.h"
#include "CmdUI.h"
#include "Coordinator.h"
#include "Page.h"
#include "Dc.h"
#include "File.h"
#include "FrameWnd.h"
#include "PaneServices.h"
#include "UserDir.h"
#include "WinApp.h"
#include <cstring>

IMPLEMENT_SERIAL(CEmptyPane, CPane, 0)

namespace
{
const char kEmptyPaneFile[] = "Data\\System\\Emptypane.dat";
const char kMagic[] = "PelmarEmpty";
const char kVersion[] = "1.0";

// A text field of the file, cut at its field when it has no terminator.
CString FieldText(const char* pField, size_t nSize)
{
    size_t nLength = 0;
    while (nLength < nSize && pField[nLength] != '\0')
        nLength++;
    return CString(pField, (int)nLength);
}

// To the frame this looks like a menu choice, as the high word and lParam are 0. A sent command
// has been handled when the call returns; a posted one waits until the current message is done.
void SendFrameCommand(CWnd* pPane, UINT nCommand, BOOL bPost)
{
    CFrameWnd* pFrame = pPane->GetParentFrame();
    if (pFrame == NULL)
        return;
    if (bPost)
        pFrame->PostMessage(WM_COMMAND, nCommand, 0);
    else
        pFrame->SendMessage(WM_COMMAND, nCommand, 0);
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CEmptyPane, CPane)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_PAINT()
    ON_COMMAND(34044, OnDialogRequest)
    ON_COMMAND(34046, OnSendCommand33774)
    ON_COMMAND(34047, OnSendCommand19999)
    ON_COMMAND(33230, OnPostCommand32938)
    ON_UPDATE_COMMAND_UI(33230, OnUpdateChartGroup)
    ON_COMMAND(57607, OnPrint)
    ON_COMMAND_RANGE(34084, 34094, OnForwardRange)
    // The user groups and the group choice have their own handlers; the range
    // takes the other group commands.
    ON_COMMAND_RANGE(40201, 40203, OnUserGroup)
    ON_COMMAND(40204, OnSelectGroup)
    ON_COMMAND_RANGE(40159, 40209, OnGroupRange)
END_MESSAGE_MAP()
// clang-format on

CEmptyPane::CEmptyPane() : CPane(EMPTY_PANE_TEMPLATE)
{
    // Zeroed first, since ReadDisplayFile builds m_logFont and the text from m_display even when
    // no file was read.
    memset(&m_display, 0, sizeof(m_display));
    memset(&m_logFont, 0, sizeof(m_logFont));
    m_bFileValid = FALSE;
    ReadDisplayFile();
}

CEmptyPane::~CEmptyPane() {}

void CEmptyPane::ReadDisplayFile()
{
    CWinApp* pApp = AfxGetApp();
    // With the setting missing, or at 0 or less, the file is not even opened.
    int nDisplay = pApp != NULL ? (int)pApp->GetProfileInt("EmptyPane", "DisplayText", 0) : 0;
    if (nDisplay > 0)
    {
        CFile file;
        if (file.Open(Gf_GetUserFilePath(kEmptyPaneFile), CFile::modeRead | CFile::shareDenyNone))
        {
            try
            {
                if (file.GetLength() >= sizeof(EmptyPaneFileHeader))
                {
                    EmptyPaneFileHeader header;
                    if (file.Read(&header, sizeof(header)) == sizeof(header) &&
                        FieldText(header.szMagic, sizeof(header.szMagic)).CompareNoCase(kMagic) == 0 &&
                        FieldText(header.szVersion, sizeof(header.szVersion)).CompareNoCase(kVersion) == 0)
                    {
                        // Set before the record is read; an exception from that read takes it
                        // back.
                        m_bFileValid = TRUE;
                        file.Read(&m_display, sizeof(m_display));
                    }
                }
            }
            catch (CException* e)
            {
                e->Delete();
                m_bFileValid = FALSE;
            }
            file.Close();
        }
    }
    // A height of 16.7 becomes 16. The style flags combine: 5 gives weight 700 and strike-out.
    m_logFont.lfHeight = (LONG)m_display.fHeight;
    m_logFont.lfWeight = (m_display.dwStyleFlags & 1) ? 700 : 400;
    m_logFont.lfItalic = (m_display.dwStyleFlags & 2) ? 1 : 0;
    m_logFont.lfStrikeOut = (m_display.dwStyleFlags & 4) ? 1 : 0;
    m_logFont.lfUnderline = (m_display.dwStyleFlags & 8) ? 1 : 0;
    m_logFont.lfCharSet = m_display.byCharSet;
    m_logFont.lfOutPrecision = 3;
    m_logFont.lfClipPrecision = 2;
    m_logFont.lfQuality = 1;
    m_logFont.lfPitchAndFamily = 0x32;
    CString strFace = FieldText(m_display.szFaceName, sizeof(m_display.szFaceName));
    // LF_FACESIZE, 32, counts the terminator: a name that fills the whole 32-byte field is cut to
    // 31 characters.
    lstrcpynA(m_logFont.lfFaceName, strFace, LF_FACESIZE);
    m_strDisplayText = FieldText(m_display.szText, sizeof(m_display.szText));
}

BOOL CEmptyPane::PreTranslateMessage(MSG* pMsg)
{
    // (The framework's frames have no context-help mode.)
    if (pMsg->message == WM_CHAR)
    {
        // Sent straight to this pane and reported as handled, so characters bypass
        // PreTranslateToFrames.
        SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    return PreTranslateToFrames(pMsg);
}

void CEmptyPane::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CPane::OnChar(nChar, nRepCnt, nFlags);
}

void CEmptyPane::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CPane::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CEmptyPane::OnPaint()
{
    // Built before the early return: its constructor validates the window, without which WM_PAINT
    // would come again and again.
    CPaintDC dc(this);
    if (!m_bFileValid)
        return;
    CRect rect;
    GetClientRect(&rect);
    HBRUSH hBrush = ::CreateSolidBrush(m_display.crBackground);
    ::FillRect(dc.m_hDC, &rect, hBrush);
    ::DeleteObject(hBrush);
    HFONT hFont = ::CreateFontIndirectA(&m_logFont);
    HGDIOBJ hOld = ::SelectObject(dc.m_hDC, hFont);
    ::SetTextColor(dc.m_hDC, m_display.crText);
    ::SetBkMode(dc.m_hDC, TRANSPARENT);
    ::DrawTextA(dc.m_hDC, m_strDisplayText, m_strDisplayText.GetLength(), &rect, m_display.byFormat);
    ::SelectObject(dc.m_hDC, hOld);
    ::DeleteObject(hFont);
}

void CEmptyPane::OnDialogRequest()
{
    SendFrameCommand(this, 32777, TRUE);
}

void CEmptyPane::OnSendCommand33774()
{
    SendFrameCommand(this, 33774, FALSE);
}

void CEmptyPane::OnSendCommand19999()
{
    SendFrameCommand(this, 19999, FALSE);
}

void CEmptyPane::OnPostCommand32938()
{
    SendFrameCommand(this, 32938, TRUE);
}

namespace
{
// Whether the main frame's page holds a chart pane.
BOOL PageHasChartPane()
{
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd());
    if (pFrame == NULL)
        return FALSE;
    CPage* pPage = pFrame->GetPage();
    for (int i = 0; i < pPage->GetSplitterCount(); i++)
        for (int j = 0; j < pPage->GetPaneCount(i); j++)
        {
            CPane* pPane = pPage->GetPaneAt(i, j);
            if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_CHART)
                return TRUE;
        }
    return FALSE;
}
} // namespace

void CEmptyPane::OnPrepareContextMenu(HMENU hSubMenu)
{
    CPane::OnPrepareContextMenu(hSubMenu);
    ::EnableMenuItem(hSubMenu, 33230, MF_BYCOMMAND | (PageHasChartPane() ? MF_ENABLED : MF_GRAYED));
}

// The menu is tracked by the main window, whose update of the menu enables
// every command it finds a handler for: the item's update handler keeps it
// greyed there, and the command does nothing while the page holds no chart pane.
void CEmptyPane::OnUpdateChartGroup(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(PageHasChartPane());
}

// Takes the print command here and does nothing, so that it is not routed further.
void CEmptyPane::OnPrint() {}

void CEmptyPane::OnForwardRange(UINT nID)
{
    // 34084 to 34094 become 33989 to 33999, in the same order.
    SendFrameCommand(this, nID - 95, FALSE);
}

void CEmptyPane::OnGroupRange(UINT nID)
{
    // 40159 gives (40159 + 34) % 256 = 1 and 40209 gives 51. Earlier entries of the message map
    // take 40201 to 40204, so 43 to 46 do not come from here.
    if (GpPaneFrameService != NULL)
        GpPaneFrameService->ShowGoodsGroup((BYTE)((nID + 34) % 256));
}

void CEmptyPane::OnUserGroup(UINT nID)
{
    // Indexed by nID - 40201; the range test below keeps the index within the three names.
    static const char* const kGroups[] = {"自选商品1", "自选商品2", "自选商品3"};
    if (GpPaneFrameService != NULL && nID >= 40201 && nID <= 40203)
        GpPaneFrameService->ShowGoodsGroupByName(1, kGroups[nID - 40201]);
}

void CEmptyPane::OnSelectGroup()
{
    CString strGroup;
    // A group is shown only when SelectGoodsGroup returns TRUE; strGroup carries its name out.
    if (GpPaneFrameService != NULL && GpPaneFrameService->SelectGoodsGroup(strGroup))
        GpPaneFrameService->ShowGoodsGroupByName(1, strGroup);
}
