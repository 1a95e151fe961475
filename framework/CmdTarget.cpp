/*
 * Finds and runs the handler for a command, update request or notification in an object's message
 * maps, and keeps a nested hourglass cursor. OnCmdMsg works out message and code, searches the
 * maps from the object's own towards the base with AfxFindMessageEntry, and passes the first match
 * to DispatchCmdMsg, which calls it by its signature. The wait-cursor methods share a count and a
 * saved cursor per thread, not per object, so begins and ends must balance within a thread.
 */
#include "CmdTarget.h"
#include "CmdUI.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace
{
thread_local int t_nWaitCursorCount = 0;
thread_local HCURSOR t_hcurWaitRestore = NULL;

// A handler pointer must be cast back to its real type before the call. The map entry's signature
// alone picks that type, so a signature that does not fit the handler means undefined behaviour.
template <class TFunction>
TFunction CmdHandler(AFX_PMSG pfn)
{
    return reinterpret_cast<TFunction>(pfn);
}
} // namespace

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    // The AfxSig_end entry stops the loop in AfxFindMessageEntry, and the NULL base map ends the
    // walk in OnCmdMsg.
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {{0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0, 0}};
    static const AFX_MSGMAP messageMap = {NULL, &_messageEntries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

CCmdTarget::CCmdTarget() {}

CCmdTarget::~CCmdTarget() {}

const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID)
{
    for (; lpEntry->nSig != AfxSig_end; ++lpEntry)
    {
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return NULL;
}

BOOL PASCAL CCmdTarget::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                       UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A lookup returns before pExtra is read. CCmdUI::DoUpdate relies on this: it passes itself as
    // pExtra together with CN_COMMAND.
    if (pHandlerInfo != NULL)
    {
        pHandlerInfo->pTarget = pTarget;
        pHandlerInfo->pmf = pfn;
        return TRUE;
    }

    switch (nSig)
    {
    case AfxSigCmd_v:
        (pTarget->*CmdHandler<void (CCmdTarget::*)()>(pfn))();
        return TRUE;
    case AfxSigCmd_b:
        return (pTarget->*CmdHandler<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSigCmd_EX:
        return (pTarget->*CmdHandler<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
    case AfxSigCmd_RANGE:
        (pTarget->*CmdHandler<void (CCmdTarget::*)(UINT)>(pfn))(nID);
        return TRUE;
    case AfxSigCmd_UI:
    {
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared first so that a request left by an earlier target does not count. If the handler
        // calls ContinueRouting, the result is FALSE and an override can try further targets.
        pCmdUI->m_bContinueRouting = FALSE;
        (pTarget->*CmdHandler<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
        BOOL bHandled = !pCmdUI->m_bContinueRouting;
        pCmdUI->m_bContinueRouting = FALSE;
        return bHandled;
    }
    case AfxSigNotify_v:
    {
        AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        (pTarget->*CmdHandler<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pNotify->pResult);
        return TRUE;
    }
    case AfxSigNotify_b:
    {
        AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        return (pTarget->*CmdHandler<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pNotify->pResult);
    }
    case AfxSigNotify_RANGE:
    {
        AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        (pTarget->*CmdHandler<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR,
                                                                                  pNotify->pResult);
        return TRUE;
    }
    case AfxSigNotify_EX:
    {
        AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        return (pTarget->*CmdHandler<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR,
                                                                                         pNotify->pResult);
    }
    default:
        // A window-message entry in a command position: not a command handler.
        return FALSE;
    }
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = 0;
    UINT nNotifyCode = (UINT)nCode;
    if (nNotifyCode != CN_UPDATE_COMMAND_UI)
    {
        // MAKELONG(5, WM_NOTIFY) splits into message WM_NOTIFY and code 5. A code of -2 packed
        // this way is searched as 0xFFFE, so an entry matches only in that 16-bit form.
        nMsg = HIWORD(nNotifyCode);
        nNotifyCode = LOWORD(nNotifyCode);
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;

    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL;
         pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL)
    {
        const AFX_MSGMAP_ENTRY* lpEntry = AfxFindMessageEntry(pMap->lpEntries, nMsg, nNotifyCode, nID);
        // The first match settles the result: even if its handler returns FALSE, the base maps are
        // not tried.
        if (lpEntry != NULL)
            return DispatchCmdMsg(this, nID, (int)nNotifyCode, lpEntry->pfn, pExtra, lpEntry->nSig, pHandlerInfo);
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    HCURSOR hcurPrev = ::SetCursor(::LoadCursorW(NULL, (LPCWSTR)IDC_WAIT));
    // Only the outermost begin saves the cursor; a nested one would save the hourglass.
    if (t_nWaitCursorCount++ == 0)
        t_hcurWaitRestore = hcurPrev;
}

void CCmdTarget::EndWaitCursor()
{
    // An end without a begin is ignored, so the count never drops below zero.
    if (t_nWaitCursorCount == 0)
        return;
    if (--t_nWaitCursorCount == 0)
    {
        ::SetCursor(t_hcurWaitRestore != NULL ? t_hcurWaitRestore : ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW));
        t_hcurWaitRestore = NULL;
    }
}

void CCmdTarget::RestoreWaitCursor()
{
    if (t_nWaitCursorCount > 0)
        ::SetCursor(::LoadCursorW(NULL, (LPCWSTR)IDC_WAIT));
}
