#pragma once
// CCmdTarget: the base of every object that takes commands through a message
// map (windows, and objects a window routes its commands to).
#include "FrameworkDefs.h"
#include "Object.h"
#include "MessageMap.h"

class CCmdUI;

// Filled by OnCmdMsg when asked whether a handler exists (pHandlerInfo != NULL).
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

class FWAPI CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    virtual ~CCmdTarget();

    // Routes a command, an update request or a notification to the handler in
    // this object's map. nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI, a control
    // notification, or MAKELONG(code, WM_NOTIFY) (pExtra: AFX_NOTIFY*), and
    // the reflected forms (WM_REFLECT_BASE + WM_COMMAND / WM_NOTIFY in the
    // high word). With pHandlerInfo the handler is only looked up: TRUE and
    // *pHandlerInfo filled when one exists, nothing is called.
    // Override to send the command on to other targets first or afterwards.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Hourglass cursor while a long operation runs.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Calls the handler of a map entry; TRUE when the command counts as handled.
    static BOOL PASCAL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                      UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The first entry of one map's table for the message nMsg, the code nCode and
// an id within the entry's [nID, nLastID]; NULL when none.
FWAPI const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode,
                                                         UINT nID);
