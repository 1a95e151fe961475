// The main frame's tool, setting and help commands: the analysis tools'
// dialogs, the stock selection by formula, the colour styles, program-wide
// switches, the clearing of local data, help, the company background and the
// self-study information window with the server's version.
#include "Coordinator.h"
#include "EmpetyDialog.h"
#include "FrameToolServices.h"
#include "GlobalObjects.h"
#include "GraphDisplaySwitch.h"
#include "GoodsManager.h"
#include "GoodsGroupItem.h"
#include "GroupDialogServices.h"
#include "GraphDataMgr.h"
#include "GroupManager.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "NeighbourServices.h"
#include "NetRequestManager.h"
#include "PtrArray.h"
#include "ShellSettings.h"
#include "TabBar.h"
#include "ToolsIds.h"
#include "UserDir.h"
#include "WinApp.h"
#include "ZorvanicMgr.h"

#include <string.h>

const char* const QUOVEX_HELP_FILE = "quovex_help.chm";

namespace
{
const BYTE REQUEST_KIND_INFO = 105;
const BYTE REQUEST_SUB_VERSION = 7;
const BYTE REQUEST_KIND_DOCUMENTS = 103;
const BYTE REQUEST_SUB_SELF_STUDY = 2;
// Bytes before a reply's content: kind at 0, sub-kind at 1 and the 4-byte stated length at 4. The
// stated length includes this head.
const int REPLY_HEAD = 10;
const int REQUEST_TIMEOUT = 30;
// Server 2.18.12 is the first with the self-study documents.
const int SELF_STUDY_VERSION = 21812;
const UINT HH_DISPLAY_TOPIC_COMMAND = 0x0000;
const UINT HH_HELP_CONTEXT_COMMAND = 0x000F;

// The stock selection dialog and the server information window, made on first use.
CWnd* s_pStockSelectDlg = NULL;
IServerInfoWindow* s_pServerInfo = NULL;

// The stated length of a reply, bounded by the bytes received (0 when it does not fit).
unsigned long ReplyLength(const char* pReply, unsigned long nReceived)
{
    // With at least 10 bytes received, the length field at 4 to 7 can be read.
    if (pReply == NULL || nReceived < (unsigned long)REPLY_HEAD)
        return 0;
    DWORD dwStated = 0;
    // Copied rather than read through a DWORD pointer, since the buffer's alignment is not known
    // here.
    memcpy(&dwStated, pReply + 4, sizeof(dwStated));
    // Of 200 bytes received, a stated 150 is accepted, while 5 or 300 gives 0.
    if (dwStated < (DWORD)REPLY_HEAD || dwStated > nReceived)
        return 0;
    return dwStated;
}

// A 2-byte request sent synchronously with the frame as window; KELVORA_OK with the reply.
int SendShortRequest(CWnd* pFrame, BYTE byKind, BYTE bySub, char*& pReply, unsigned long& nLength)
{
    // Cleared first, so a caller finds no reply when the function returns before sending.
    pReply = NULL;
    nLength = 0;
    if (GpKelvora == NULL)
        return 0;
    char* pRequest = static_cast<char*>(NetMemAlloc(2, 1));
    if (pRequest == NULL)
        return 0;
    pRequest[0] = char(byKind);
    pRequest[1] = char(bySub);
    int nResult = GpKelvora->SendReq(pFrame, pRequest, 2, pReply, nLength, REQUEST_TIMEOUT, 1);
    // The call is synchronous and the request is not needed after it, so it is freed here whatever
    // the result.
    NetMemFree(pRequest);
    return nResult;
}
} // namespace

// ---- Analysis tools -------------------------------------------------------------------------

void CCoordinator::OnAlarmSet()
{
    // If GetCurrentGoods leaves this untouched, the dialog receives 65535 after the cast to WORD.
    short nGoodsId = -1;
    CGoodsGroupItem group;
    GetCurrentGoods(nGoodsId, group);
    // The services are function pointers that may be unset; the command then does nothing. The
    // other commands here follow the same rule.
    if (g_NeighbourServices.pfnRunAlarmSetDialog != NULL)
        g_NeighbourServices.pfnRunAlarmSetDialog((WORD)nGoodsId);
}

void CCoordinator::OnStockSelect()
{
    // The dialog is kept between uses and made again when its window no longer exists, so a stale
    // pointer is not shown.
    if (s_pStockSelectDlg == NULL || s_pStockSelectDlg->GetSafeHwnd() == NULL)
    {
        if (g_NeighbourServices.pfnCreateStockSelectDialog == NULL)
            return;
        s_pStockSelectDlg = g_NeighbourServices.pfnCreateStockSelectDialog(this);
        if (s_pStockSelectDlg == NULL)
            return;
    }
    s_pStockSelectDlg->ShowWindow(SW_SHOW);
}

CWnd* Gf_GetStockSelectDialog()
{
    return s_pStockSelectDlg;
}

// Drops both kept windows so that the next use makes new ones. The selection dialog's pointer is
// only cleared, while the information window is deleted here; pointers obtained earlier from
// Gf_GetStockSelectDialog must not be relied on afterwards.
void Gf_ForgetFrameToolWindows()
{
    s_pStockSelectDlg = NULL;
    delete s_pServerInfo;
    s_pServerInfo = NULL;
}

void CCoordinator::OnFormulaManager()
{
    if (g_NeighbourServices.pfnRunFormulaManageDialog != NULL)
        g_NeighbourServices.pfnRunFormulaManageDialog();
}

void CCoordinator::OnSysTest()
{
    if (g_NeighbourServices.pfnRunSysTestDialog != NULL)
        g_NeighbourServices.pfnRunSysTestDialog(this);
}

// Runs the BIAS formula over one group: the user picks the group, its goods are collected, and
// goods and formula go out as one selection request. Cancelling the choice or an unknown group
// ends it without a request.
void CCoordinator::OnBiasSelect(UINT)
{
    CString strGroup;
    if (!Gf_SelectGoodsGroupByListDialog(this, strGroup))
        return;
    // The group's goods (a filter group's computed from the goods table).
    CWordArray arGoods;
    // GetGroupInfo needs these as outputs; only arGoods is used further.
    int bFilter = 0;
    CByteArray aExchanges, aKinds;
    short nCategory = -1;
    if (GpUserGoodsGroups == NULL ||
        !GpUserGoodsGroups->GetGroupInfo(strGroup, bFilter, aExchanges, aKinds, nCategory, arGoods))
        return;
    void* pFormula = g_NeighbourServices.pfnFindFormula != NULL ? g_NeighbourServices.pfnFindFormula("BIAS", 1) : NULL;
    CPtrArray arFormulas;
    arFormulas.Add(pFormula);
    if (g_NeighbourServices.pfnSendSelectRequest != NULL)
        g_NeighbourServices.pfnSendSelectRequest(arGoods, arFormulas, this);
}

// ---- Colour styles --------------------------------------------------------------------------

void CCoordinator::OnColorStyle(UINT nID)
{
    // Style 5 has its own test because its command is not taken from the run that starts at style
    // 2. In that run the offset gives the number: ID_FRAME_COLOR_STYLE2 gives 2, the next ID gives
    // 3.
    int nStyle = nID == ID_FRAME_COLOR_STYLE5 ? 5 : (int)(nID - ID_FRAME_COLOR_STYLE2) + 2;
    ApplyColorStyle(nStyle);
}

// Hands one style number to the page, the bars, the quotes, the news and the graphs. Each part is
// optional and skipped when it is absent, so a missing bar does not keep the others from changing.
void CCoordinator::ApplyColorStyle(int nStyle)
{
    if (m_Page.GetSafeHwnd() != NULL)
        m_Page.SetColorStyle(nStyle);
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->SetPropmtColorStyle(nStyle);
    // Comes after the page and the tool bar manager have the new style, so the refresh runs with
    // it in place.
    RefreshIndexQuotes();
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->SavePromptColorStyle(nStyle);
    if (m_pTabBar != NULL)
    {
        m_pTabBar->SetPageBarStyle(nStyle);
        m_pTabBar->SavePageBarStyle(nStyle);
    }
    if (Gf_SetQuoteColorStyle != NULL)
        Gf_SetQuoteColorStyle(nStyle);
    if (ApplyNewsStylePreset != NULL)
        ApplyNewsStylePreset(nStyle);
    if (Gf_SetGraphSysStyle != NULL)
        Gf_SetGraphSysStyle(nStyle);
}

// ---- Program-wide switches ------------------------------------------------------------------

void CCoordinator::OnGraphDisplay()
{
    // Changed in memory only; unlike the two switches below it is not written to the settings
    // here.
    g_bGraphDisplaySwitch = g_bGraphDisplaySwitch ? 0 : 1;
}

void CCoordinator::OnLoginVideo()
{
    m_bLoginAVI = m_bLoginAVI ? 0 : 1;
    // Without a system ini path the switch still changes, but only for this run.
    if (g_szSysIniFile[0] != '\0')
        Gf_WriteIniString(g_szSysIniFile, "login", "LoginAVI", m_bLoginAVI ? "1" : "0");
}

void CCoordinator::OnLocalBuffer()
{
    g_bLocalBuffData = g_bLocalBuffData ? FALSE : TRUE;
    Gf_WriteUserString("login", "LocalBuffData", g_bLocalBuffData ? "1" : "0");
}

void CCoordinator::OnClearLocalData()
{
    // With no user directory the path would not point into the user's data, and the deletion could
    // reach files elsewhere.
    if (g_szUserDir[0] != '\0')
    {
        CString strFolder = Gf_GetUserFilePath("Data\\");
        WIN32_FIND_DATAA data;
        HANDLE hFind = ::FindFirstFileA(strFolder + "*.dat", &data);
        if (hFind != INVALID_HANDLE_VALUE)
        {
            do
            {
                // Only .dat files directly in Data are removed; subfolders stay. The result of the
                // deletion is not looked at, so a file in use is left and the loop goes on.
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                    ::DeleteFileA(strFolder + data.cFileName);
            } while (::FindNextFileA(hFind, &data));
            ::FindClose(hFind);
        }
    }
    // Cleared even when the user directory is unset or no file was found.
    if (g_FrameToolServices.pfnClearNewsDatabase != NULL)
        g_FrameToolServices.pfnClearNewsDatabase();
}

// ---- Help -----------------------------------------------------------------------------------

void CCoordinator::OnHelpFile(UINT nID)
{
    // Zero means that no context was chosen, and the help file then opens without one.
    DWORD_PTR dwContext = 0;
    switch (nID)
    {
    case ID_FRAME_HELP_CONTEXT1:
        dwContext = 98517;
        break;
    case ID_FRAME_HELP_CONTEXT2:
        dwContext = 98513;
        break;
    case ID_FRAME_HELP_CONTEXT3:
        dwContext = 98516;
        break;
    default:
        break;
    }
    if (dwContext == 0)
        AfxHtmlHelp(m_hWnd, QUOVEX_HELP_FILE, HH_DISPLAY_TOPIC_COMMAND, 0);
    else
        AfxHtmlHelp(m_hWnd, QUOVEX_HELP_FILE, HH_HELP_CONTEXT_COMMAND, dwContext);
}

void CCoordinator::OnHelpWinHelp()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(1, HELP_CONTEXT);
}

void CCoordinator::OnHelpUsing()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(0, HELP_HELPONHELP);
}

// MFC greys a menu item that has no handler; being mapped to this empty one keeps an item enabled.
void CCoordinator::OnNoEffect() {}

// ---- Company background ---------------------------------------------------------------------

LRESULT CCoordinator::OnFrameGoodsInfo(WPARAM wParam, LPARAM lParam)
{
    if (GpGoodsManager == NULL)
        return 0;
    CGoodsMainInfo* pGoods = GpGoodsManager->GetGoodsMainInfo((WORD)wParam);
    if (pGoods == NULL)
        return 0;
    // One byte longer than the field and filled with zeros, so a code that uses the full field is
    // still terminated.
    char szCode[sizeof(pGoods->m_szCode) + 1] = "";
    memcpy(szCode, pGoods->m_szCode, sizeof(pGoods->m_szCode));
    // lParam carries a window handle, or 0 for no parent window.
    CWnd* pWnd = lParam != 0 ? CWnd::FromHandle((HWND)lParam) : NULL;
    if (g_FrameToolServices.pfnShowStkInfoDlg != NULL)
        g_FrameToolServices.pfnShowStkInfoDlg(pWnd, szCode);
    return 0;
}

// ---- Server version and the self-study information window -----------------------------------

BOOL CCoordinator::RequestServerVersion()
{
    // The progress text is set only while the progress window exists.
    if (g_EmpetyDlg.GetSafeHwnd() != NULL)
        g_EmpetyDlg.SetProgressBarText("获取服务器版本");
    char* pReply = NULL;
    unsigned long nLength = 0;
    if (SendShortRequest(this, REQUEST_KIND_INFO, REQUEST_SUB_VERSION, pReply, nLength) != KELVORA_OK)
        return FALSE;
    unsigned long nStated = ReplyLength(pReply, nLength);
    // The version record must lie whole within the reply.
    if (nStated < (unsigned long)REPLY_HEAD + sizeof(VERSION_INFO) || BYTE(pReply[0]) != REQUEST_KIND_INFO ||
        BYTE(pReply[1]) != REQUEST_SUB_VERSION)
        return FALSE;
    memcpy(&m_ServerVersion, pReply + REPLY_HEAD, sizeof(VERSION_INFO));
    return TRUE;
}

// Shows the self-study text, fetching it only while the window has none. The version is checked
// just once, before the window object is made; after a failed fetch the object stays, and the next
// call goes straight to the request.
void CCoordinator::ShowServerDocuments()
{
    if (s_pServerInfo == NULL)
    {
        // Asked only while the version is unknown. The result may be ignored: after a failure the
        // version stays below the limit and the message appears.
        if (m_ServerVersion.m_wMajor == 0 && m_ServerVersion.m_wMinor == 0)
            RequestServerVersion();
        // 2.18.12 gives 20000 + 1800 + 12 = 21812, just enough; 2.17.99 gives 21799 and is
        // refused. The order holds as long as minor and release stay below 100.
        int nVersion = m_ServerVersion.m_wMajor * 10000 + m_ServerVersion.m_wMinor * 100 + m_ServerVersion.m_wRelease;
        if (nVersion < SELF_STUDY_VERSION)
        {
            AfxMessageBox("服务器版本小于2.18.12,不支持此功能!");
            return;
        }
        if (g_FrameToolServices.pfnCreateServerInfoWindow == NULL)
            return;
        s_pServerInfo = g_FrameToolServices.pfnCreateServerInfoWindow();
        if (s_pServerInfo == NULL)
            return;
    }
    if (s_pServerInfo->IsTextLoaded())
    {
        s_pServerInfo->Show();
        return;
    }
    char* pReply = NULL;
    unsigned long nLength = 0;
    if (SendShortRequest(this, REQUEST_KIND_DOCUMENTS, REQUEST_SUB_SELF_STUDY, pReply, nLength) != KELVORA_OK)
        return;
    unsigned long nStated = ReplyLength(pReply, nLength);
    // A zero length is ruled out first, which also covers a null reply.
    if (nStated == 0 || BYTE(pReply[0]) != REQUEST_KIND_DOCUMENTS || BYTE(pReply[1]) != REQUEST_SUB_SELF_STUDY)
        return;
    // The text ends at its zero or at the reply's stated end, whichever comes first.
    const char* pText = pReply + REPLY_HEAD;
    // The subtraction cannot go below zero, since an accepted length is at least REPLY_HEAD. A
    // reply of exactly 10 bytes gives an empty text.
    size_t nText = strnlen(pText, nStated - REPLY_HEAD);
    s_pServerInfo->SetServerText(CString(pText, (int)nText));
    s_pServerInfo->CreateAndShow(this);
}
