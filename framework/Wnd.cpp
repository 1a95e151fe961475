/*
 * Ties window handles to C++ objects and routes messages to them. A per-thread CBT hook catches a
 * window as it is created, enters it in the process-wide permanent map and makes AfxWndProc its
 * procedure. Its messages then run through AfxCallWndProc, WindowProc, OnWndMsg and the message
 * map; what no handler takes goes to the procedure the window had before. Default and reflection
 * read the current message back from per-thread state, so they work only while one is being
 * handled. WM_NCDESTROY ends the tie and calls PostNcDestroy, after which the object may be gone.
 */
#include "Wnd.h"
#include "ChildLookup.h"
#include "CmdUI.h"
#include "ControlHelpers.h"
#include "DataExchange.h"
#include "Dc.h"
#include "Exception.h"
#include "GdiObject.h"
#include "ImageList.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "WinApp.h"
#include "WinThread.h"
#include <set>
#include <string>
#include <unordered_map>

// The constants below stand for SetWindowPos insert-after values, not for windows. They are built
// with the CWnd(HWND) constructor, which makes no map entry, so their destructor finds no entry
// for them and neither destroys nor detaches anything.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace
{
// Window property holding the procedure a hooked window had before, so its
// messages still reach it once the object has let go of the window.
const wchar_t kOldProcProperty[] = L"AfxOldWndProc";

// The permanent map is shared by every thread of the process.
struct PermanentMap
{
    // Lookups take the lock shared, Attach and Detach take it exclusively. An SRW lock cannot be
    // taken again by the thread that holds it, so nothing that might come back to the map may be
    // called while it is held.
    SRWLOCK lock = SRWLOCK_INIT;
    std::unordered_map<HWND, CWnd*> map;
};

PermanentMap& GetPermanentMap()
{
    static PermanentMap* pMap = new PermanentMap; // never freed: windows may outlive static destruction
    return *pMap;
}

// One slot of the cache used by FindWndEntry. A slot holds one answer and a newer one overwrites
// it; a NULL pEntry is a valid answer too and records that the map chain has no handler for the
// message.
struct MessageCacheEntry
{
    const AFX_MSGMAP* pMap;
    UINT nMsg;
    const AFX_MSGMAP_ENTRY* pEntry;
};
// Has to stay a power of two: FindWndEntry picks the slot by masking with this value minus one.
const int kMessageCacheSize = 256;

// One remembered answer of AfxFindChildWindow. It is a hint that gets checked against the live
// window before use, so nothing has to clear it when a child goes away.
struct ChildMemoEntry
{
    HWND hWndParent;
    int nID;
    HWND hWndChild;
};
const int kChildMemoSize = 64;

// State of one thread. A window's messages are handled on the thread that created it, so none of
// this needs a lock.
struct WndThreadState
{
    // Set by AfxHookWindowCreate and cleared by the hook when it takes the window.
    // AfxUnhookWindowCreate reads NULL here as proof that the hook did its work.
    CWnd* pWndInit = nullptr;      // the window being created
    std::wstring strExpectedClass; // its class (empty: any)
    HHOOK hHookCbt = nullptr;
    // Describes the innermost message in progress. AfxCallWndProc saves and restores it around
    // nested messages.
    MSG lastSentMsg = {}; // for Default / GetCurrentMessage
    int nCharPart = 0;    // 1: lead byte of a split WM_CHAR is being handled
    // Objects made by FromHandle for windows that have no object of their own. The map owns them.
    std::unordered_map<HWND, CWnd*> tempMap;
    // Counts the messages in progress and the calls of AfxLockTempMaps. AfxDeleteTempMaps refuses
    // to work while it is above zero, because a handler up the stack may still hold a temporary
    // pointer.
    int nTempMapLock = 0;
    MessageCacheEntry cache[kMessageCacheSize] = {};
    ChildMemoEntry childMemo[kChildMemoSize] = {}; // AfxFindChildWindow's children found

    // The handle is cleared before each temporary object is deleted, so that the CWnd destructor
    // sees no window and leaves the real one alone.
    ~WndThreadState()
    {
        for (auto& item : tempMap)
        {
            item.second->m_hWnd = NULL;
            delete item.second;
        }
        tempMap.clear();
        if (hHookCbt != nullptr)
            ::UnhookWindowsHookEx(hHookCbt);
    }
};

// The state lives on the heap and goes when its thread ends (a fiber-local
// slot's callback): C++ thread_local objects with destructors are not torn
// down reliably in a DLL at thread and process exit.
void NTAPI FreeThreadState(PVOID pState)
{
    delete static_cast<WndThreadState*>(pState);
}

// The slot is allocated once for the process, by whichever thread comes first. A failed allocation
// is kept as well, so ThreadState then uses its fallback for every thread.
DWORD ThreadStateSlot()
{
    static const DWORD dwSlot = ::FlsAlloc(&FreeThreadState);
    return dwSlot;
}

// The calling thread's state, made on first use. The reference stays valid until the thread ends,
// but it must not be handed to another thread.
WndThreadState& ThreadState()
{
    DWORD dwSlot = ThreadStateSlot();
    if (dwSlot == FLS_OUT_OF_INDEXES)
    {
        // No slot to be had: the state stays for the process.
        thread_local WndThreadState* t_pFallback = nullptr;
        if (t_pFallback == nullptr)
            t_pFallback = new WndThreadState;
        return *t_pFallback;
    }
    WndThreadState* pState = static_cast<WndThreadState*>(::FlsGetValue(dwSlot));
    if (pState == nullptr)
    {
        pState = new WndThreadState;
        ::FlsSetValue(dwSlot, pState);
    }
    return *pState;
}

} // namespace

// Finds a direct child by its id, with a small per-thread memory in front of GetDlgItem. Returns
// NULL when there is no parent or no such child; a miss is not remembered, so a child created
// later is found at once.
HWND AFXAPI AfxFindChildWindow(HWND hWndParent, int nID)
{
    if (hWndParent == NULL)
        return NULL;
    // Parent and id pick the slot. A parent handle 0x10060 with id 5 gives 0x1006 ^ 5 = 0x1003,
    // and 0x1003 % 64 is slot 3. Other pairs can share that slot, which is why the parent and id
    // are stored and compared.
    ChildMemoEntry& entry =
        ThreadState().childMemo[(((UINT_PTR)hWndParent >> 4) ^ (UINT_PTR)(UINT)nID) % kChildMemoSize];
    // The window's own records answer these without a search (a destroyed child is no window,
    // a child moved or renumbered no longer matches).
    if (entry.hWndParent == hWndParent && entry.nID == nID && entry.hWndChild != NULL && ::IsWindow(entry.hWndChild) &&
        ::GetAncestor(entry.hWndChild, GA_PARENT) == hWndParent && ::GetDlgCtrlID(entry.hWndChild) == nID)
        return entry.hWndChild;
    HWND hWndChild = ::GetDlgItem(hWndParent, nID);
    if (hWndChild != NULL)
        entry = ChildMemoEntry{hWndParent, nID, hWndChild};
    return hWndChild;
}

namespace
{
// A class or resource name: ids pass as they are, names are converted.
struct WideName
{
    // Backing store for a converted name. lpsz may point into it, so the WideName has to outlive
    // the system call that uses lpsz and must not be copied.
    std::wstring strName;
    LPCWSTR lpsz = NULL;
    explicit WideName(LPCTSTR lpszName)
    {
        // NULL and integer atoms carry no text. They are passed through unchanged, since
        // converting them would read from an address that is really a small number.
        if (lpszName == NULL || IS_INTRESOURCE(lpszName))
            lpsz = reinterpret_cast<LPCWSTR>(lpszName);
        else
        {
            strName = AfxGbkToWide(lpszName);
            lpsz = strName.c_str();
        }
    }
};

// Reads a window's text as GBK bytes. A missing window and an empty text both give an empty
// string, so callers cannot tell the two apart.
std::string WindowTextGbk(HWND hWnd)
{
    if (hWnd == NULL)
        return std::string();
    int nLen = ::GetWindowTextLengthW(hWnd);
    if (nLen <= 0)
        return std::string();
    // One extra character leaves room for the terminator. The length asked for beforehand can be
    // larger than the real text, so the count returned by GetWindowTextW is the one that limits
    // the conversion.
    std::wstring strText(nLen + 1, L'\0');
    nLen = ::GetWindowTextW(hWnd, &strText[0], nLen + 1);
    return AfxWideToGbk(strText.c_str(), nLen);
}

// One step up the window tree: a child goes to its parent, any other window to its owner. NULL
// means the top has been reached. GetTopLevelParent repeats this step.
HWND GetParentOwnerHandle(HWND hWnd)
{
    if (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD)
        return ::GetParent(hWnd);
    return ::GetWindow(hWnd, GW_OWNER);
}

// Converts a Unicode window's CREATESTRUCT for the narrow handlers.
struct NarrowCreateStruct
{
    // Points into strName and strClass after the conversion, so it is valid only as long as this
    // object lives and is not copied. A handler that wants to keep a name has to copy the text.
    CREATESTRUCTA cs;
    std::string strName;
    std::string strClass;
    explicit NarrowCreateStruct(const CREATESTRUCTW* pcs)
    {
        // The wide and narrow structures have the same layout and differ only in the type of their
        // string pointers. All fields are copied first, then the two strings are replaced; a NULL
        // name or a class atom stays as it was copied.
        memcpy(&cs, pcs, sizeof(cs));
        if (pcs->lpszName != NULL)
        {
            strName = AfxWideToGbk(pcs->lpszName);
            cs.lpszName = strName.c_str();
        }
        if (pcs->lpszClass != NULL && !IS_INTRESOURCE(pcs->lpszClass))
        {
            strClass = AfxWideToGbk(pcs->lpszClass);
            cs.lpszClass = strClass.c_str();
        }
    }
};

template <class TFunction>
inline TFunction WndHandler(AFX_PMSG pfn)
{
    // Gives the handler back its real signature before the call. The cast checks nothing: the
    // entry's nSig is the sole record of that signature, so TFunction must match the handler
    // exactly or the call passes wrong arguments.
    return reinterpret_cast<TFunction>(static_cast<AFX_PMSGW>(pfn));
}

// True for map entries that belong to commands and notifications. The test is a range, so the
// signature constants between AfxSigCmd_v and AfxSigNotify_EX have to remain contiguous.
BOOL IsCommandSignature(UINT_PTR nSig)
{
    return nSig >= AfxSigCmd_v && nSig <= AfxSigNotify_EX;
}

// The window-message entry of the map chain for a message; registered
// messages are found through their id variables.
const AFX_MSGMAP_ENTRY* FindWndEntry(const AFX_MSGMAP* pMap, UINT nMsg)
{
    // Searches the most derived map first and then its bases, so a derived handler hides a base
    // one. The answer is cached under the starting map, which lets an inherited handler be found
    // without walking the chain again. The maps must not change afterwards, as a cached answer is
    // not checked against them.
    WndThreadState& state = ThreadState();
    // The low four bits of the map's address are dropped before mixing. With an address ending in
    // 0x1230 and message 0x0F, 0x123 ^ 0x0F = 0x12C, and masking with 255 leaves slot 0x2C, which
    // is 44.
    UINT nSlot = (nMsg ^ (UINT)((UINT_PTR)pMap >> 4)) & (kMessageCacheSize - 1);
    MessageCacheEntry& slot = state.cache[nSlot];
    if (slot.pMap == pMap && slot.nMsg == nMsg)
        return slot.pEntry;

    const AFX_MSGMAP_ENTRY* pFound = NULL;
    for (const AFX_MSGMAP* pCur = pMap; pCur != NULL && pFound == NULL;
         pCur = pCur->pfnGetBaseMap != NULL ? pCur->pfnGetBaseMap() : NULL)
    {
        // A table has no stored length: the entry with signature AfxSig_end ends it, and without
        // that entry the loop would run past the table.
        for (const AFX_MSGMAP_ENTRY* lpEntry = pCur->lpEntries; lpEntry->nSig != AfxSig_end; ++lpEntry)
        {
            // Command and notification entries are looked up by OnCmdMsg with other keys. They are
            // skipped so that a message number cannot match one of them by chance.
            if (IsCommandSignature(lpEntry->nSig))
                continue;
            // Numbers from 0xC000 up come from RegisterWindowMessage and differ between sessions.
            // The entry therefore holds a pointer to the variable with the number, which is read
            // at the time of the search.
            if (nMsg >= 0xC000)
            {
                if (lpEntry->nMessage == AFX_REGISTERED_MESSAGE && lpEntry->pnRegisteredMessage != NULL &&
                    *lpEntry->pnRegisteredMessage == nMsg)
                {
                    pFound = lpEntry;
                    break;
                }
            }
            else if (lpEntry->nMessage == nMsg)
            {
                pFound = lpEntry;
                break;
            }
        }
    }
    // Registered ids are only known once registered: never cache a miss for them.
    if (pFound != NULL || nMsg < 0xC000)
    {
        slot.pMap = pMap;
        slot.nMsg = nMsg;
        slot.pEntry = pFound;
    }
    return pFound;
}

// Empties the map by swapping it into a local one first. A destructor that comes back to
// FromHandle then fills the fresh map and does not disturb the one being walked.
void DeleteWndTempMap(WndThreadState& state)
{
    std::unordered_map<HWND, CWnd*> temps;
    temps.swap(state.tempMap);
    for (auto& item : temps)
    {
        item.second->m_hWnd = NULL;
        delete item.second;
    }
}

// Properties have to be removed before their window is gone, so this is called both when a window
// is let go and while it handles WM_NCDESTROY.
void RemoveOldProcProperty(HWND hWnd)
{
    if (::GetPropW(hWnd, kOldProcProperty) != NULL)
        ::RemovePropW(hWnd, kOldProcProperty);
}

// Hooks the window to AfxWndProc; the procedure it had goes to m_pfnSuper.
WNDPROC HookWindowProc(HWND hWnd)
{
    // Returns the procedure to be stored in m_pfnSuper. A window that already runs AfxWndProc
    // gives NULL, and callers then keep the value they have: storing AfxWndProc there would make
    // DefWindowProc call back into itself without end.
    WNDPROC pfnOld =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (pfnOld == &AfxWndProc)
        return NULL;
    if (pfnOld != NULL)
        ::SetPropW(hWnd, kOldProcProperty, reinterpret_cast<HANDLE>(pfnOld));
    return pfnOld;
}
} // namespace

// ---- Window procedure --------------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // Entry point for messages of hooked windows. The object is looked up again for every message,
    // so a window detached in the meantime falls through to its old procedure, or to the system's
    // when it has none on record.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == NULL)
    {
        // A window whose object let go of it (Detach) without unhooking.
        WNDPROC pfnOld = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kOldProcProperty));
        if (pfnOld != NULL)
            return ::CallWindowProcW(pfnOld, hWnd, nMsg, wParam, lParam);
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// Runs one message through its object with the thread's state set up for it. The state is saved in
// locals and put back at the end, so a handler that sends another message finds its own message in
// Default afterwards.
LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    WndThreadState& state = ThreadState();
    MSG oldState = state.lastSentMsg;
    int nOldCharPart = state.nCharPart;
    state.lastSentMsg.hwnd = hWnd;
    state.lastSentMsg.message = nMsg;
    state.lastSentMsg.wParam = wParam;
    state.lastSentMsg.lParam = lParam;
    // A message sent from within the first half of a split character is a message of its own.
    // Without the reset, its Default would return 0 and do nothing.
    state.nCharPart = 0;
    // Keeps temporary objects alive while this message is handled, since the handler may have been
    // given some of them as arguments.
    ++state.nTempMapLock;

    LRESULT lResult = 0;
    try
    {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    }
    catch (CException* e)
    {
        CWinThread* pThread = AfxGetThread();
        // Still the message that failed: nested messages put the state back before they return
        // here.
        MSG msg = state.lastSentMsg;
        if (pThread != NULL)
            lResult = pThread->ProcessWndProcException(e, &msg);
        else
        {
            // Result -1 makes the creation of the window fail. For WM_PAINT the region has to be
            // validated, otherwise the system would keep asking for the same painting and the same
            // exception would follow.
            lResult = (nMsg == WM_CREATE) ? -1 : 0;
            if (nMsg == WM_PAINT)
                ::ValidateRect(hWnd, NULL);
        }
        // The exception was thrown as a pointer and is owned here. Deleting it comes after
        // ProcessWndProcException, which still reads it.
        e->Delete();
    }
    catch (...)
    {
        // Nothing may unwind through the system's window procedure.
        lResult = (nMsg == WM_CREATE) ? -1 : 0;
        if (nMsg == WM_PAINT)
            ::ValidateRect(hWnd, NULL);
    }

    // By now the object may have been deleted by PostNcDestroy. The pointer is therefore just
    // compared with the map's entry and is used only when the map still holds it.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd)
    {
        // The object's map swallowed WM_NCDESTROY: let go of the window anyway.
        RemoveOldProcProperty(hWnd);
        // Detach comes first, because PostNcDestroy may delete the object.
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }

    --state.nTempMapLock;
    state.lastSentMsg = oldState;
    // Also covers a handler that threw in the middle of a split character and left the mark set.
    state.nCharPart = nOldCharPart;
    return lResult;
}

// ---- Creation hook ------------------------------------------------------------------------

LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The system calls this before the new window gets its first message, so an object hooked here
    // sees the creation messages too. Whatever is not the awaited window is passed on to the next
    // hook untouched.
    WndThreadState& state = ThreadState();
    if (code != HCBT_CREATEWND || state.pWndInit == NULL)
        return ::CallNextHookEx(state.hHookCbt, code, wParam, lParam);

    const CBT_CREATEWNDW* pCbt = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    LPCWSTR lpszClass = pCbt->lpcs != NULL ? pCbt->lpcs->lpszClass : NULL;
    if (lpszClass != NULL && !IS_INTRESOURCE(lpszClass))
    {
        // The input method's own window may be made on the way: not ours.
        if (::lstrcmpiW(lpszClass, L"IME") == 0)
            return ::CallNextHookEx(state.hHookCbt, code, wParam, lParam);
        // A window of another class can be created on the way to the awaited one. It is let
        // through and pWndInit stays set for the right one. A class given as an atom cannot be
        // compared and is accepted.
        if (!state.strExpectedClass.empty() && ::lstrcmpiW(lpszClass, state.strExpectedClass.c_str()) != 0)
            return ::CallNextHookEx(state.hHookCbt, code, wParam, lParam);
    }

    HWND hWnd = reinterpret_cast<HWND>(wParam);
    CWnd* pWndInit = state.pWndInit;
    // Cleared before the object is attached, so that a window created from PreSubclassWindow is
    // not mistaken for this one.
    state.pWndInit = NULL;
    state.strExpectedClass.clear();
    // The object has to be in the map before the window is hooked, as AfxWndProc finds it there.
    // If Attach refuses, the window goes on without an object.
    if (pWndInit->Attach(hWnd))
    {
        pWndInit->PreSubclassWindow();
        WNDPROC pfnOld = HookWindowProc(hWnd);
        if (pfnOld != NULL)
            pWndInit->m_pfnSuper = pfnOld;
    }
    return ::CallNextHookEx(state.hHookCbt, code, wParam, lParam);
}

// Announces that the next matching window created on this thread belongs to pWnd. There is room
// for one object at a time; a second call replaces the first. Pair it with AfxUnhookWindowCreate.
void AFXAPI AfxHookWindowCreate(CWnd* pWnd)
{
    WndThreadState& state = ThreadState();
    if (state.hHookCbt == NULL)
        state.hHookCbt = ::SetWindowsHookExW(WH_CBT, AfxCbtFilterHook, NULL, ::GetCurrentThreadId());
    state.pWndInit = pWnd;
    state.strExpectedClass.clear();
}

static void HookWindowCreateOfClass(CWnd* pWnd, LPCTSTR lpszClass)
{
    AfxHookWindowCreate(pWnd);
    // Comes after AfxHookWindowCreate, which empties the expected class. Atoms and NULL leave it
    // empty, so the first window that is not an input method's is taken.
    if (lpszClass != NULL && !IS_INTRESOURCE(lpszClass))
        ThreadState().strExpectedClass = AfxGbkToWide(lpszClass);
}

// Ends the wait and tells whether the hook took a window: TRUE when pWndInit had been used up.
// When a WM_CREATE handler creates a child, the child's call removes the hook, but the outer
// window was taken before that, so the outer call still returns TRUE.
BOOL AFXAPI AfxUnhookWindowCreate()
{
    WndThreadState& state = ThreadState();
    if (state.hHookCbt != NULL)
    {
        ::UnhookWindowsHookEx(state.hHookCbt);
        state.hHookCbt = NULL;
    }
    BOOL bHooked = state.pWndInit == NULL;
    state.pWndInit = NULL;
    state.strExpectedClass.clear();
    return bHooked;
}

// ---- Window classes -----------------------------------------------------------------------

namespace
{
// Names of the window classes known to be registered. Entries are not removed and the registry is
// not freed, so the name pointers handed out stay valid for the process.
struct ClassRegistry
{
    SRWLOCK lock = SRWLOCK_INIT;
    std::set<std::string> names;
};

ClassRegistry& GetClassRegistry()
{
    static ClassRegistry* pRegistry = new ClassRegistry;
    return *pRegistry;
}

// Returns a lasting name for the class, registering it on first use, or NULL when registration
// fails. The name alone identifies the class: once it is known, the style, cursor, brush and icon
// passed in are ignored.
LPCTSTR RegisterNamedClass(const std::string& strName, UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground,
                           HICON hIcon)
{
    // Held over the search and the registration, so two threads asking for the same new class
    // cannot both try to register it.
    ClassRegistry& registry = GetClassRegistry();
    ::AcquireSRWLockExclusive(&registry.lock);
    auto it = registry.names.find(strName);
    if (it == registry.names.end())
    {
        HINSTANCE hInst = AfxGetInstanceHandle();
        std::wstring strWide = AfxGbkToWide(strName.c_str());
        WNDCLASSW wc = {};
        // A class of that name may already exist in this module. It is then taken as it is and
        // just entered in the registry.
        if (!::GetClassInfoW(hInst, strWide.c_str(), &wc))
        {
            wc.style = nClassStyle;
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = hInst;
            wc.hCursor = hCursor;
            wc.hbrBackground = hbrBackground;
            wc.hIcon = hIcon;
            wc.lpszClassName = strWide.c_str();
            if (!::RegisterClassW(&wc))
            {
                ::ReleaseSRWLockExclusive(&registry.lock);
                return NULL;
            }
        }
        it = registry.names.insert(strName).first;
    }
    // Points into the string stored in the set. A std::set does not move its elements when others
    // are inserted, so the pointer stays good after the lock is released.
    LPCTSTR lpszName = it->c_str();
    ::ReleaseSRWLockExclusive(&registry.lock);
    return lpszName;
}
} // namespace

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The name is built from the parameters, so equal requests share one class and different ones
    // get different names. Style 8 with no cursor, brush or icon gives a name ending in ":8"; with
    // any of the three present, all three handles are appended.
    char szName[96];
    if (hCursor == NULL && hbrBackground == NULL && hIcon == NULL)
        wsprintfA(szName, "Afx:%p:%x", (void*)AfxGetInstanceHandle(), nClassStyle);
    else
        wsprintfA(szName, "Afx:%p:%x:%p:%p:%p", (void*)AfxGetInstanceHandle(), nClassStyle, (void*)hCursor,
                  (void*)hbrBackground, (void*)hIcon);
    return RegisterNamedClass(szName, nClassStyle, hCursor, hbrBackground, hIcon);
}

LPCTSTR AFXAPI AfxGetStandardWndClass(AfxStandardWndClass nKind)
{
    // A shared system cursor, which needs no freeing however often this is called.
    HCURSOR hArrow = ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    switch (nKind)
    {
    // Redraws in full on a size change and has the window colour as its background. The + 1 is how
    // the system tells a colour index from a brush handle, and it keeps index 0 from looking like
    // no brush.
    case afxFrameOrViewClass:
        return RegisterNamedClass("AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, hArrow,
                                  (HBRUSH)(COLOR_WINDOW + 1), NULL);
    case afxControlBarClass:
        return RegisterNamedClass("AfxControlBar", CS_DBLCLKS, hArrow, (HBRUSH)(COLOR_BTNFACE + 1), NULL);
    // Also the answer for an unknown kind. It has no background brush, so default erasing paints
    // nothing and the window has to draw its whole area.
    case afxWndClass:
    default:
        return RegisterNamedClass("AfxWnd", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, hArrow, NULL, NULL);
    }
}

// ---- Temporary maps -----------------------------------------------------------------------

void AFXAPI AfxLockTempMaps()
{
    ++ThreadState().nTempMapLock;
}

// Undoes one AfxLockTempMaps and empties the maps when the last lock goes. From 2 the count falls
// to 1 and the result is FALSE; from 1 it falls to 0 and the maps are emptied. A count already at
// 0 is not lowered further.
BOOL AFXAPI AfxUnlockTempMaps()
{
    WndThreadState& state = ThreadState();
    if (state.nTempMapLock > 0 && --state.nTempMapLock > 0)
        return FALSE;
    return AfxDeleteTempMaps();
}

// Frees the calling thread's temporary objects of every kind listed here. Pointers from the
// FromHandle functions end with it, so it does nothing and returns FALSE while a lock is held.
BOOL AFXAPI AfxDeleteTempMaps()
{
    WndThreadState& state = ThreadState();
    if (state.nTempMapLock > 0)
        return FALSE;
    DeleteWndTempMap(state);
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
    CImageList::DeleteTempMap();
    return TRUE;
}

// ---- Construction and maps ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_PARENTNOTIFY()
    ON_WM_VKEYTOITEM()
    ON_WM_CHARTOITEM()
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(NULL), m_pfnSuper(NULL), m_nFlags(0), m_nModalResult(0) {}

// Wraps a handle without entering it in the permanent map. The object does not own the window and
// receives none of its messages.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd), m_pfnSuper(NULL), m_nFlags(0), m_nModalResult(0) {}

CWnd::~CWnd()
{
    // The map test tells an object that owns its window from a mere wrapper. A wrapper's window is
    // left alone when the wrapper is deleted.
    if (m_hWnd != NULL && FromHandlePermanent(m_hWnd) == this)
    {
        // Only this class's handlers run from here on (the derived parts are gone).
        DestroyWindow();
    }
    // True when the window is still mapped after DestroyWindow, for example when it belongs to
    // another thread and could not be destroyed. The entry has to go, or the map would keep a
    // pointer to a deleted object.
    if (m_hWnd != NULL && FromHandlePermanent(m_hWnd) == this)
        Detach();
}

// Finds the object attached to a window, from any thread, and returns NULL when there is none. It
// makes no temporary object, which is why dispatch, reflection and the ownership tests use it. The
// lock covers the lookup and not the life of the object returned.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    PermanentMap& map = GetPermanentMap();
    ::AcquireSRWLockShared(&map.lock);
    auto it = map.map.find(hWnd);
    CWnd* pWnd = it != map.map.end() ? it->second : NULL;
    ::ReleaseSRWLockShared(&map.lock);
    return pWnd;
}

// Finds the window's object or makes a temporary one; NULL only for a NULL handle. Temporary
// objects are plain CWnd objects and last until the thread's maps are emptied, so keep the handle
// rather than the pointer.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd != NULL)
        return pWnd;
    WndThreadState& state = ThreadState();
    auto it = state.tempMap.find(hWnd);
    if (it != state.tempMap.end())
        return it->second;
    pWnd = new CWnd;
    // Set directly and not through Attach. A permanent entry for a temporary object would send the
    // window's messages to it.
    pWnd->m_hWnd = hWnd;
    state.tempMap[hWnd] = pWnd;
    return pWnd;
}

void PASCAL CWnd::DeleteTempMap()
{
    // Does not look at the lock count; AfxDeleteTempMaps is the call that checks it first.
    DeleteWndTempMap(ThreadState());
}

// Ties the object to a window without hooking it. Fails for a NULL handle, for an object that
// already has a window and for a window that already has another object.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (hWndNew == NULL || m_hWnd != NULL)
        return FALSE;
    PermanentMap& map = GetPermanentMap();
    ::AcquireSRWLockExclusive(&map.lock);
    // Inserting does not replace an existing entry. The second test accepts an entry that already
    // names this object.
    auto result = map.map.emplace(hWndNew, this);
    BOOL bAttached = result.second || result.first->second == this;
    ::ReleaseSRWLockExclusive(&map.lock);
    if (bAttached)
        m_hWnd = hWndNew;
    return bAttached;
}

// Cuts the tie and returns the handle, leaving the window and its procedure as they are. A window
// that is still hooked then reaches its old procedure through the property read by AfxWndProc.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != NULL)
    {
        PermanentMap& map = GetPermanentMap();
        ::AcquireSRWLockExclusive(&map.lock);
        auto it = map.map.find(hWnd);
        // An entry of another object is left in place, so detaching a wrapper does not cut off the
        // window's real owner.
        if (it != map.map.end() && it->second == this)
            map.map.erase(it);
        ::ReleaseSRWLockExclusive(&map.lock);
    }
    m_hWnd = NULL;
    return hWnd;
}

void CWnd::PreSubclassWindow() {}

// Takes over an existing window. Attach comes before the hook so that the first message arriving
// in AfxWndProc finds its object; PreSubclassWindow runs in between, with m_hWnd set and the old
// procedure still in charge.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC pfnOld = HookWindowProc(hWnd);
    // NULL means the window was already hooked. The stored procedure is then kept.
    if (pfnOld != NULL)
        m_pfnSuper = pfnOld;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nID);
    if (hWndControl == NULL)
        return FALSE;
    return SubclassWindow(hWndControl);
}

// Reverses SubclassWindow: the old procedure goes back, the property is removed and the object is
// detached. Returns the handle, which is still a live window, or NULL when there was none.
HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd == NULL)
        return NULL;
    if (m_pfnSuper != NULL)
    {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = NULL;
    }
    RemoveOldProcProperty(m_hWnd);
    return Detach();
}

// ---- Creation -----------------------------------------------------------------------------

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // The rectangle holds edges while the system wants a size: left 10 and right 110 become a
    // width of 100. For a child window the menu argument carries the control id. WS_CHILD is added
    // whether or not the caller gave it.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>((UINT_PTR)nID),
                    static_cast<LPVOID>(pContext));
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

// The other creation functions end here. On failure PostNcDestroy has usually been called, so an
// object that deletes itself there may be gone when FALSE comes back; an object that already has a
// window is refused without that call.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd != NULL)
        return FALSE;

    // Collected in a structure so that PreCreateWindow can change any of it. Everything below
    // reads from it and no longer from the parameters.
    CREATESTRUCTA cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = (LONG)dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;

    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }

    // Both converted strings have to live until CreateWindowExW returns, so they are locals here.
    WideName className(cs.lpszClass);
    std::wstring strName = AfxGbkToWide(cs.lpszName);
    // Directly before the creation, so that no other window of this thread comes between.
    HookWindowCreateOfClass(this, cs.lpszClass);
    HWND hWnd =
        ::CreateWindowExW(cs.dwExStyle, className.lpsz, cs.lpszName != NULL ? strName.c_str() : NULL, (DWORD)cs.style,
                          cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // FALSE means the hook did not take a window. When it returns TRUE and hWnd is NULL, the
    // object was attached and the creation failed later; WM_NCDESTROY has then dealt with the
    // object, and a second PostNcDestroy here could delete it twice.
    if (!AfxUnhookWindowCreate())
    {
        // The window was never made (or never reached us).
        if (hWnd != NULL && m_hWnd == NULL)
        {
            // Created without passing the hook: take it over now.
            SubclassWindow(hWnd);
            return TRUE;
        }
        PostNcDestroy();
    }
    // Uses the local handle, since the object may no longer exist at this point.
    return hWnd != NULL;
}

// Last chance to change the creation parameters; returning FALSE cancels the creation. Without a
// class name the general class is registered and used, and a failure to register it cancels as
// well.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxGetStandardWndClass(afxWndClass);
    return cs.lpszClass != NULL;
}

// Destroys the window and brings the object up to date. FALSE when there is no window or the
// system refuses.
BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == NULL)
        return FALSE;
    HWND hWndOrig = m_hWnd;
    // Both values are read before the call, because a mapped object may delete itself while the
    // window is destroyed. Nothing of the object may be touched afterwards until the map has
    // confirmed it.
    const BOOL bMapped = FromHandlePermanent(hWndOrig) == this;
    BOOL bResult = ::DestroyWindow(hWndOrig);
    // A mapped object may be gone now (PostNcDestroy deleting it): only the
    // map says whether it is still there. It still is when the window was
    // attached without being hooked, so it never saw WM_NCDESTROY.
    if (bMapped)
    {
        // The window test matters as well: when the system refused to destroy it, the object has
        // to stay attached.
        if (FromHandlePermanent(hWndOrig) == this && !::IsWindow(hWndOrig))
            Detach();
    }
    else if (!::IsWindow(hWndOrig) && m_hWnd == hWndOrig)
    {
        // Not the mapped object (a temporary one): the window's end left it alone.
        m_hWnd = NULL;
    }
    return bResult;
}

// Last call after the window is gone. The base does nothing; an object made with new can delete
// itself in an override, and callers treat the object as possibly gone after this.
void CWnd::PostNcDestroy() {}

// ---- Window procedure and default handling ------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message map gets the message first. What it does not take goes to DefWindowProc, and the
    // result of whichever handled it goes back to the sender.
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// Calls the procedure the window had before it was hooked, which is how a subclassed system
// control keeps its behaviour. Windows without one get the system's default.
LRESULT CWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != NULL)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, nMsg, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, nMsg, wParam, lParam);
}

// The message now being handled. The pointer leads into the thread's state and its content changes
// with the next message, so copy what has to last. Time and position are those of the last message
// taken from the queue.
const MSG* PASCAL CWnd::GetCurrentMessage()
{
    WndThreadState& state = ThreadState();
    state.lastSentMsg.time = ::GetMessageTime();
    DWORD dwPos = ::GetMessagePos();
    // The halves are signed: a monitor left of the main one has negative positions, and 0xFFF6 has
    // to become -10 and not 65526.
    state.lastSentMsg.pt.x = (short)LOWORD(dwPos);
    state.lastSentMsg.pt.y = (short)HIWORD(dwPos);
    return &state.lastSentMsg;
}

// Passes on the message as it arrived, with its original wide text and parameters. Changing a
// handler's arguments before calling the base handler therefore has no effect on what the window
// does.
LRESULT CWnd::Default()
{
    WndThreadState& state = ThreadState();
    // The lead byte of a split character: the character goes on with the trail byte.
    if (state.nCharPart == 1)
        return 0;
    return DefWindowProc(state.lastSentMsg.message, state.lastSentMsg.wParam, state.lastSentMsg.lParam);
}

// Finds and calls the handler of a message. TRUE means it was handled and *pResult is set; FALSE
// sends it on to default handling. Commands and notifications have routes of their own, since they
// are matched by control id and code too.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND)
    {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        // The sender of a handled command gets 1, as command handlers deliver no result of their
        // own.
        lResult = 1;
    }
    else if (message == WM_NOTIFY)
    {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        if (pNMHDR == NULL || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
    }
    else
    {
        // The seven colour messages from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC share one map
        // entry. Only the lookup uses the common number; the real one is passed on so the control
        // type can be derived from it.
        UINT nLookup = message;
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            nLookup = WM_CTLCOLOR;
        const AFX_MSGMAP_ENTRY* lpEntry = FindWndEntry(GetMessageMap(), nLookup);
        if (lpEntry == NULL || !DispatchWndMsg(lpEntry, message, wParam, lParam, &lResult))
            return FALSE;
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

// Unpacks the message into the arguments named by the entry's signature and calls the handler.
// Void handlers give result 0 unless their case sets another. An unknown signature or a missing
// structure returns FALSE, which leads to default handling.
BOOL CWnd::DispatchWndMsg(const AFX_MSGMAP_ENTRY* lpEntry, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    AFX_PMSG pfn = lpEntry->pfn;
    LRESULT lResult = 0;
    // Sign-extended, so points left of or above the origin come out negative: 0xFFFB becomes -5.
    const CPoint ptLParam((short)LOWORD(lParam), (short)HIWORD(lParam));

    switch (lpEntry->nSig)
    {
    case AfxSig_lwl:
        lResult = (this->*WndHandler<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_vv:
        (this->*WndHandler<void (CWnd::*)()>(pfn))();
        break;
    case AfxSig_bv:
        lResult = (this->*WndHandler<BOOL (CWnd::*)()>(pfn))();
        break;
    case AfxSig_bb:
        lResult = (this->*WndHandler<BOOL (CWnd::*)(BOOL)>(pfn))((BOOL)wParam);
        break;
    case AfxSig_wv:
        lResult = (this->*WndHandler<UINT (CWnd::*)()>(pfn))();
        break;
    // The window is a Unicode one and the handlers take narrow structures. The converted copy ends
    // with the call, so changes a handler makes to it do not reach the system.
    case AfxSig_is:
    case AfxSig_bs:
    {
        const CREATESTRUCTW* pcs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (pcs == NULL)
            return FALSE;
        NarrowCreateStruct narrow(pcs);
        if (lpEntry->nSig == AfxSig_is)
            lResult = (this->*WndHandler<int (CWnd::*)(LPCREATESTRUCT)>(pfn))(&narrow.cs);
        else
            lResult = (this->*WndHandler<BOOL (CWnd::*)(LPCREATESTRUCT)>(pfn))(&narrow.cs);
        break;
    }
    // CDC::FromHandle wraps the handle for the handler's use. The wrapper is not to be kept after
    // the message.
    case AfxSig_bD:
        lResult = (this->*WndHandler<BOOL (CWnd::*)(CDC*)>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_vD:
        (this->*WndHandler<void (CWnd::*)(CDC*)>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    // The halves of lParam stay unsigned here, 0 to 65535, while the next case passes them as
    // signed coordinates.
    case AfxSig_vwii:
        (this->*WndHandler<void (CWnd::*)(UINT, int, int)>(pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vii:
        (this->*WndHandler<void (CWnd::*)(int, int)>(pfn))(ptLParam.x, ptLParam.y);
        break;
    case AfxSig_vt:
        (this->*WndHandler<void (CWnd::*)(UINT_PTR)>(pfn))((UINT_PTR)wParam);
        break;
    case AfxSig_vwp:
        (this->*WndHandler<void (CWnd::*)(UINT, CPoint)>(pfn))((UINT)wParam, ptLParam);
        break;
    case AfxSig_vp:
        (this->*WndHandler<void (CWnd::*)(CPoint)>(pfn))(ptLParam);
        break;
    case AfxSig_bwsp:
        lResult = (this->*WndHandler<BOOL (CWnd::*)(UINT, short, CPoint)>(pfn))(LOWORD(wParam), (short)HIWORD(wParam),
                                                                                ptLParam);
        break;
    case AfxSig_bWww:
        lResult = (this->*WndHandler<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_iWww:
        lResult = (this->*WndHandler<int (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    // Characters from 0x80 up are converted and delivered byte by byte; other keys go straight to
    // the last call of this case.
    case AfxSig_vwww:
    {
        auto pfnKey = WndHandler<void (CWnd::*)(UINT, UINT, UINT)>(pfn);
        if ((message == WM_CHAR || message == WM_SYSCHAR) && wParam >= 0x80 && wParam <= 0xFFFF)
        {
            // A narrow window gets the GBK bytes of the character one by one.
            wchar_t wch = (wchar_t)wParam;
            std::string strBytes = AfxWideToGbk(&wch, 1);
            if (strBytes.size() == 2)
            {
                // U+4E2D becomes the GBK bytes 0xD6 and 0xD0, so the handler runs twice. During
                // the first call nCharPart is 1 and Default does nothing; during the second it
                // passes on the stored message with the whole character. The window thus receives
                // it once and not as two halves.
                WndThreadState& state = ThreadState();
                state.nCharPart = 1;
                (this->*pfnKey)((BYTE)strBytes[0], LOWORD(lParam), HIWORD(lParam));
                state.nCharPart = 0;
                (this->*pfnKey)((BYTE)strBytes[1], LOWORD(lParam), HIWORD(lParam));
                break;
            }
            if (strBytes.size() == 1)
            {
                (this->*pfnKey)((BYTE)strBytes[0], LOWORD(lParam), HIWORD(lParam));
                break;
            }
        }
        (this->*pfnKey)((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    }
    case AfxSig_vW:
    {
        // WM_CAPTURECHANGED names the new capture window in lParam.
        HWND hWndOther = reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? (WPARAM)lParam : wParam);
        (this->*WndHandler<void (CWnd::*)(CWnd*)>(pfn))(CWnd::FromHandle(hWndOther));
        break;
    }
    case AfxSig_vWp:
        (this->*WndHandler<void (CWnd::*)(CWnd*, CPoint)>(pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                ptLParam);
        break;
    // The cast only changes the pointer's type: a bar without an object of its own arrives as a
    // plain temporary CWnd. For the window's own bars lParam is 0 and the handler gets NULL.
    case AfxSig_vwwx:
        (this->*WndHandler<void (CWnd::*)(UINT, UINT, CScrollBar*)>(pfn))(
            LOWORD(wParam), HIWORD(wParam),
            reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_vww:
        (this->*WndHandler<void (CWnd::*)(UINT, UINT)>(pfn))(LOWORD(wParam), HIWORD(wParam));
        break;
    case AfxSig_vMwb:
        (this->*WndHandler<void (CWnd::*)(CMenu*, UINT, BOOL)>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                                                                     LOWORD(lParam), (BOOL)HIWORD(lParam));
        break;
    case AfxSig_vM:
        (this->*WndHandler<void (CWnd::*)(CMenu*)>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
        break;
    case AfxSig_vwwh:
        (this->*WndHandler<void (CWnd::*)(UINT, UINT, HMENU)>(pfn))(LOWORD(wParam), HIWORD(wParam),
                                                                    reinterpret_cast<HMENU>(lParam));
        break;
    case AfxSig_lwwM:
        lResult = (this->*WndHandler<LRESULT (CWnd::*)(UINT, UINT, CMenu*)>(pfn))(
            LOWORD(wParam), HIWORD(wParam), CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
        break;
    // TRUE tells the system that the item was processed. The handlers return nothing, so the
    // result is set here, as in the related cases below.
    case AfxSig_vMEASUREITEM:
        (this->*WndHandler<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(pfn))(
            (int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vDRAWITEM:
        (this->*WndHandler<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(pfn))((int)wParam,
                                                                        reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_iCOMPAREITEM:
        lResult = (this->*WndHandler<int (CWnd::*)(int, LPCOMPAREITEMSTRUCT)>(pfn))(
            (int)wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    // Like the drawing cases, reports the message as processed whatever the handler does.
    case AfxSig_vDELETEITEM:
        (this->*WndHandler<void (CWnd::*)(int, LPDELETEITEMSTRUCT)>(pfn))((int)wParam,
                                                                          reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vMEASUREITEM_REFLECT:
        (this->*WndHandler<void (CWnd::*)(LPMEASUREITEMSTRUCT)>(pfn))(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vDRAWITEM_REFLECT:
        (this->*WndHandler<void (CWnd::*)(LPDRAWITEMSTRUCT)>(pfn))(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_iCOMPAREITEM_REFLECT:
        lResult =
            (this->*WndHandler<int (CWnd::*)(LPCOMPAREITEMSTRUCT)>(pfn))(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case AfxSig_vDELETEITEM_REFLECT:
        (this->*WndHandler<void (CWnd::*)(LPDELETEITEMSTRUCT)>(pfn))(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_hDWw:
    {
        // The control type is the distance from the first colour message: WM_CTLCOLOREDIT is 0x133
        // and WM_CTLCOLORMSGBOX 0x132, which gives 1, CTLCOLOR_EDIT.
        UINT nCtlType = (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ? message - WM_CTLCOLORMSGBOX
                                                                                       : CTLCOLOR_MSGBOX;
        HBRUSH hbr = (this->*WndHandler<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), nCtlType);
        lResult = reinterpret_cast<LRESULT>(hbr);
        break;
    }
    // Reflected form of the colour message. lParam is not a window here but the structure built by
    // ReflectChildNotify.
    case AfxSig_hDw:
    {
        const AFX_CTLCOLOR* pCtl = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
        if (pCtl == NULL)
            return FALSE;
        HBRUSH hbr = (this->*WndHandler<HBRUSH (CWnd::*)(CDC*, UINT)>(pfn))(CDC::FromHandle(pCtl->hDC), pCtl->nCtlType);
        lResult = reinterpret_cast<LRESULT>(hbr);
        break;
    }
    case AfxSig_vMINMAX:
        (this->*WndHandler<void (CWnd::*)(MINMAXINFO*)>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_lp:
        lResult = (this->*WndHandler<LRESULT (CWnd::*)(CPoint)>(pfn))(ptLParam);
        break;
    case AfxSig_vNCCALCSIZE:
        (this->*WndHandler<void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*)>(pfn))(
            (BOOL)wParam, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        break;
    case AfxSig_vwWb:
        (this->*WndHandler<void (CWnd::*)(UINT, CWnd*, BOOL)>(pfn))(
            LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), (BOOL)HIWORD(wParam));
        break;
    case AfxSig_vbh:
        (this->*WndHandler<void (CWnd::*)(BOOL, DWORD)>(pfn))((BOOL)wParam, (DWORD)lParam);
        break;
    case AfxSig_vbw:
        (this->*WndHandler<void (CWnd::*)(BOOL, UINT)>(pfn))((BOOL)wParam, (UINT)lParam);
        break;
    case AfxSig_vPOS:
        (this->*WndHandler<void (CWnd::*)(WINDOWPOS*)>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    // The handler changes the rectangle in place. TRUE tells the system that the message was
    // processed.
    case AfxSig_vwr:
        (this->*WndHandler<void (CWnd::*)(UINT, LPRECT)>(pfn))((UINT)wParam, reinterpret_cast<LPRECT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_vwl:
        (this->*WndHandler<void (CWnd::*)(UINT, LPARAM)>(pfn))((UINT)wParam, lParam);
        break;
    case AfxSig_vb:
        (this->*WndHandler<void (CWnd::*)(BOOL)>(pfn))((BOOL)wParam);
        break;
    // The text arrives wide and is converted for the handler. A missing text stays NULL, so the
    // handler can tell it from an empty one. The string lives only as long as the call.
    case AfxSig_vws:
    {
        std::string strSection;
        LPCTSTR lpszSection = NULL;
        if (lParam != 0)
        {
            strSection = AfxWideToGbk(reinterpret_cast<LPCWSTR>(lParam));
            lpszSection = strSection.c_str();
        }
        (this->*WndHandler<void (CWnd::*)(UINT, LPCTSTR)>(pfn))((UINT)wParam, lpszSection);
        break;
    }
    case AfxSig_vs:
    {
        std::string strText;
        if (lParam != 0)
            strText = AfxWideToGbk(reinterpret_cast<LPCWSTR>(lParam));
        (this->*WndHandler<void (CWnd::*)(LPCTSTR)>(pfn))(lParam != 0 ? strText.c_str() : NULL);
        break;
    }
    case AfxSig_vHDROP:
        (this->*WndHandler<void (CWnd::*)(HDROP)>(pfn))(reinterpret_cast<HDROP>(wParam));
        break;
    case AfxSig_bWCDS:
        lResult = (this->*WndHandler<BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*)>(pfn))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), reinterpret_cast<COPYDATASTRUCT*>(lParam));
        break;
    case AfxSig_bHELPINFO:
        lResult = (this->*WndHandler<BOOL (CWnd::*)(HELPINFO*)>(pfn))(reinterpret_cast<HELPINFO*>(lParam));
        break;
    case AfxSig_vwSTYLE:
        (this->*WndHandler<void (CWnd::*)(int, LPSTYLESTRUCT)>(pfn))((int)wParam,
                                                                     reinterpret_cast<LPSTYLESTRUCT>(lParam));
        break;
    case AfxSig_vwh:
        (this->*WndHandler<void (CWnd::*)(UINT, HWND)>(pfn))((UINT)wParam, reinterpret_cast<HWND>(lParam));
        break;
    case AfxSig_iwWw:
        lResult = (this->*WndHandler<int (CWnd::*)(UINT, CListBox*, UINT)>(pfn))(
            LOWORD(wParam), reinterpret_cast<CListBox*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))),
            HIWORD(wParam));
        break;
    // FALSE leaves *pResult alone, and the message goes on to DefWindowProc.
    default:
        return FALSE;
    }
    *pResult = lResult;
    return TRUE;
}

// ---- Commands, notifications and reflection -----------------------------------------------

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the id and the high word the notification code; lParam is the control's
    // window, or 0 for menus and accelerators. TRUE ends the matter and FALSE leaves the message
    // to default handling.
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);

    if (hWndCtrl == NULL)
    {
        // A menu item or accelerator: refuse a command its update handler disables.
        if (nID == 0)
            return FALSE;
        CTestCmdUI state;
        state.m_nID = nID;
        // Asks the command's update handler first, with a test object in place of a real menu
        // item. A shortcut key is thus held back when its menu item would be grey, even though the
        // menu was never opened.
        OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &state, NULL);
        if (!state.m_bEnabled)
            return TRUE;
        // Menus send 0 in the high word and accelerators 1. Both are brought to the same code so
        // that one map entry serves them.
        nCode = CN_COMMAND;
    }
    else
    {
        // While the window's controls are being filled (UpdateData) their notifications are dropped.
        if (AfxGetLockoutNotifyWindow() == m_hWnd)
            return TRUE;
        // The control's own map first (ON_CONTROL_REFLECT).
        if (ReflectLastMsg(hWndCtrl))
            return TRUE;
        // A control without an id cannot be matched by the parent's map. The test comes after
        // reflection, which does not need an id.
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, NULL, NULL);
}

// Offers a WM_NOTIFY to the sending control's object first and then to this window's map. The
// result the control waits for is written through pResult by whoever handles it.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    HWND hWndCtrl = pNMHDR->hwndFrom;
    UINT nID = (UINT)pNMHDR->idFrom;
    int nCode = (int)pNMHDR->code;

    if (AfxGetLockoutNotifyWindow() == m_hWnd)
        return TRUE;
    if (hWndCtrl != NULL && ReflectLastMsg(hWndCtrl, pResult))
        return TRUE;

    // Carries the notification and the place for its result through OnCmdMsg, which has a single
    // pointer for extra data.
    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = pNMHDR;
    if (hWndCtrl != NULL && FromHandlePermanent(hWndCtrl) == NULL)
    {
        // A plain control (no object of ours to translate it) sends the wide
        // form; a handler in the maps names the narrow one, so it gets that.
        UINT nNarrowCode = AfxGetNarrowNotifyCode((UINT)nCode);
        AFX_CMDHANDLERINFO handlerInfo;
        if (nNarrowCode != 0 && OnCmdMsg(nID, MAKELONG(nNarrowCode, WM_NOTIFY), &notify, &handlerInfo) &&
            AfxSendNarrowNotify(hWndCtrl, wParam, lParam, pResult))
            return TRUE;
    }
    // Code and message share one number: code -2 with WM_NOTIFY 0x4E gives 0x004EFFFE. The high
    // word keeps a notification apart from a command that has the same code.
    return OnCmdMsg(nID, MAKELONG(nCode, WM_NOTIFY), &notify, NULL);
}

// Where a parent's message arrives at the child's object. An override can handle it here before
// the child's message map is searched.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks up a parent's message in the child's own map, with the message number raised by
// WM_REFLECT_BASE to keep it apart from the child's own messages. FALSE returns the message to the
// parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_COMMAND:
    {
        int nCode = HIWORD(wParam);
        // Calls the CWnd version by name, so an override that routes commands further is not
        // entered. The id is 0 because the control is this very object.
        if (CWnd::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), NULL, NULL))
        {
            if (pResult != NULL)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY:
    {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        int nCode = (int)pNMHDR->code;
        // Handlers write their result without asking whether anyone wants it, so there has to be a
        // place for it when the caller passed none.
        LRESULT lDummy = 0;
        AFX_NOTIFY notify;
        notify.pResult = pResult != NULL ? pResult : &lDummy;
        notify.pNMHDR = pNMHDR;
        return CWnd::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_NOTIFY), &notify, NULL);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    {
        // Device context and control type are packed into one structure, since the reflected
        // handler has no need of the child window: it is the object itself. DispatchWndMsg unpacks
        // it again.
        AFX_CTLCOLOR ctl;
        ctl.hWnd = m_hWnd;
        ctl.hDC = reinterpret_cast<HDC>(wParam);
        ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
        LRESULT lResult = 0;
        if (!CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), &lResult))
            return FALSE;
        // A NULL brush: the parent decides.
        if (lResult == 0)
            return FALSE;
        if (pResult != NULL)
            *pResult = lResult;
        return TRUE;
    }
    // Owner-drawing, scrolling and other messages keep their parameters, and just the number
    // changes.
    default:
    {
        LRESULT lResult = 0;
        if (!CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &lResult))
            return FALSE;
        if (pResult != NULL)
            *pResult = lResult;
        return TRUE;
    }
    }
}

// Offers the message now being handled to the child's object. FALSE when the child has no
// permanent object or did not take it, and the caller then carries on itself.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    if (pWnd == NULL)
        return FALSE;
    return pWnd->SendChildNotifyLastMsg(pResult);
}

// Takes the message from the thread's state and not from arguments, so it has to be called while
// the parent's message is being handled.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    const MSG& msg = ThreadState().lastSentMsg;
    return OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Shows a queued message to the window it is meant for and then to each parent, up to and
// including hWndStop; NULL goes to the top. The first object to return TRUE has used it up, and it
// must not be dispatched. Windows without an object are passed over.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd))
    {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != NULL && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

// Lets the dialog keyboard handling see keyboard and mouse messages only. Others are refused
// before the system call. TRUE means the message has been processed and must not be dispatched
// again.
BOOL CWnd::PreTranslateInput(LPMSG lpMsg)
{
    if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
        (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
        return FALSE;
    return IsDialogMessage(lpMsg);
}

BOOL CWnd::IsDialogMessage(LPMSG lpMsg)
{
    return ::IsDialogMessageW(m_hWnd, lpMsg);
}

// ---- Default handlers ---------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // This handler and the plain ones that follow end in Default, so calling the base from an
    // override continues the normal handling. Their parameters are unnamed because Default takes
    // them from the thread's state.
    return (int)Default();
}
// FALSE from here stops the creation of the window.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
    return (BOOL)Default();
}
void CWnd::OnDestroy()
{
    Default();
}

// Ends the tie between window and object. An override has to call the base as its last step,
// because PostNcDestroy may delete the object.
void CWnd::OnNcDestroy()
{
    // The main window going away ends the thread's message loop.
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL && pThread->m_pMainWnd == this)
    {
        ::PostQuitMessage(0);
        pThread->m_pMainWnd = NULL;
    }
    if (pThread != NULL && pThread->m_pActiveWnd == this)
        pThread->m_pActiveWnd = NULL;

    // Needs m_hWnd and m_pfnSuper, so it runs before the object is detached.
    Default();
    HWND hWnd = m_hWnd;
    if (hWnd != NULL)
        RemoveOldProcProperty(hWnd);
    Detach();
    PostNcDestroy();
}

void CWnd::OnPaint()
{
    Default();
}
// The result tells whether the background was erased. The system's default returns 0 for a class
// without a background brush, such as the general AfxWnd class.
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return (BOOL)Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
// The system's default answer to WM_CLOSE is to destroy the window, so the object may be gone when
// this returns. An override that does not call it keeps the window open.
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return (BOOL)Default();
}
void CWnd::OnMouseHover(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return (BOOL)Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return (int)Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
// For a character split into two bytes this runs twice. Default ignores the first call and passes
// the whole character on with the second, so an override should call the base for both or for
// neither.
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

// A scroll bar control is asked first, through its own map. A window's own bars come without a
// control and go to Default. OnVScroll works the same way.
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    HWND hWndBar = reinterpret_cast<CWnd*>(pScrollBar)->GetSafeHwnd();
    if (hWndBar != NULL && ReflectLastMsg(hWndBar))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    HWND hWndBar = reinterpret_cast<CWnd*>(pScrollBar)->GetSafeHwnd();
    if (hWndBar != NULL && ReflectLastMsg(hWndBar))
        return;
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnInitMenu(CMenu*)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
    Default();
}
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*)
{
    return Default();
}

// Finds who can measure an owner-drawn item. The message names no menu, so the menu has to be
// searched for by item id; controls answer through reflection.
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct->CtlType == ODT_MENU)
    {
        // The menu that holds the item: the window's menu bar, else the popup being tracked.
        CMenu* pMenu = NULL;
        HMENU hMenuBar = ::GetMenu(m_hWnd);
        // For a child window GetMenu does not give a menu, since the same field holds the control
        // id. The style test keeps that value from being used as one.
        if (hMenuBar != NULL && !(GetStyle() & WS_CHILD))
            pMenu = CMenu::FindPopupMenuFromID(hMenuBar, lpMeasureItemStruct->itemID);
        if (pMenu == NULL)
        {
            // A context menu is not part of the menu bar. The menu now being tracked for this
            // window is the second place to look.
            HMENU hTracking = CMenu::GetTrackingMenu(m_hWnd);
            if (hTracking != NULL)
                pMenu = CMenu::FindPopupMenuFromID(hTracking, lpMeasureItemStruct->itemID);
        }
        if (pMenu != NULL)
        {
            pMenu->MeasureItem(lpMeasureItemStruct);
            return;
        }
    }
    else
    {
        // The request names the control by id alone.
        HWND hWndChild = AfxFindChildWindow(m_hWnd, (int)lpMeasureItemStruct->CtlID);
        if (hWndChild != NULL && ReflectLastMsg(hWndChild))
            return;
    }
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct->CtlType == ODT_MENU)
    {
        // For menus hwndItem holds the menu handle and not a window. Only a menu with a permanent
        // object has drawing code to call; others go to Default.
        CMenu* pMenu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem));
        if (pMenu != NULL)
        {
            pMenu->DrawItem(lpDrawItemStruct);
            return;
        }
    }
    else if (ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

// The reflected result gives the order of the two items, so it is handed back as it is.
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    LRESULT lResult = 0;
    if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult))
        return (int)lResult;
    return (int)Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}

// Asks the control for its brush, then falls back to the default colours. A control whose handler
// returned NULL counts as not having answered.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT lResult = 0;
    // A dialog's own background request names the dialog itself. Reflecting that would treat the
    // window as its own child, so it goes to Default.
    if (pWnd->GetSafeHwnd() != NULL && pWnd->GetSafeHwnd() != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult))
        return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
    return (BOOL)Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
    Default();
}
void CWnd::OnEnterSizeMove()
{
    Default();
}
void CWnd::OnExitSizeMove()
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
BOOL CWnd::OnQueryEndSession()
{
    return (BOOL)Default();
}
void CWnd::OnEndSession(BOOL)
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnSettingChange(UINT, LPCTSTR)
{
    Default();
}
void CWnd::OnTimeChange()
{
    Default();
}
void CWnd::OnSysColorChange()
{
    Default();
}
void CWnd::OnFontChange()
{
    Default();
}
void CWnd::OnDropFiles(HDROP)
{
    Default();
}
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*)
{
    return (BOOL)Default();
}
UINT CWnd::OnGetDlgCode()
{
    return (UINT)Default();
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    return (BOOL)Default();
}

// The low word of message tells what happened. For creation and destruction lParam is the child's
// handle, but for mouse clicks it holds coordinates, so nothing else may be reflected.
void CWnd::OnParentNotify(UINT message, LPARAM lParam)
{
    // Creation and destruction of a child: the child may want to know (reflection).
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) &&
        ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
        return;
    Default();
}

void CWnd::OnChildActivate()
{
    Default();
}
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT)
{
    Default();
}
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT)
{
    Default();
}
void CWnd::OnPaletteChanged(CWnd*)
{
    Default();
}
BOOL CWnd::OnQueryNewPalette()
{
    return (BOOL)Default();
}
void CWnd::OnEnterIdle(UINT, HWND)
{
    Default();
}

// The list's own object is asked first and its answer is returned unchanged. OnCharToItem follows
// the same pattern.
int CWnd::OnVKeyToItem(UINT, CListBox* pListBox, UINT)
{
    LRESULT lResult = 0;
    HWND hWndList = reinterpret_cast<CWnd*>(pListBox)->GetSafeHwnd();
    if (hWndList != NULL && ReflectLastMsg(hWndList, &lResult))
        return (int)lResult;
    return (int)Default();
}

int CWnd::OnCharToItem(UINT, CListBox* pListBox, UINT)
{
    LRESULT lResult = 0;
    HWND hWndList = reinterpret_cast<CWnd*>(pListBox)->GetSafeHwnd();
    if (hWndList != NULL && ReflectLastMsg(hWndList, &lResult))
        return (int)lResult;
    return (int)Default();
}

// ---- Styles -------------------------------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    return (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE);
}

DWORD CWnd::GetExStyle() const
{
    return (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
}

// Bits in dwRemove are cleared before those in dwAdd are set, so a bit named in both ends up set.
// Removing WS_VISIBLE from 0x50000000 and adding WS_BORDER gives 0x40800000. FALSE means that
// nothing had to change.
static BOOL ModifyStyleOf(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = (DWORD)::GetWindowLongW(hWnd, nStyleOffset);
    DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongW(hWnd, nStyleOffset, (LONG)dwNewStyle);
    // The system keeps some frame data, so a changed border shows up only after SetWindowPos with
    // SWP_FRAMECHANGED in nFlags. The fixed flags leave size, position, order and activation
    // alone. With nFlags 0 the style is merely stored.
    if (nFlags != 0)
        ::SetWindowPos(hWnd, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleOf(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleOf(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleOf(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleOf(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// ---- Window tree --------------------------------------------------------------------------

CWnd* CWnd::GetParent() const
{
    // For a window that is not a child, the system's GetParent can return its owner. Loops built
    // on this may thus leave a dialog for the window that owns it.
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd()));
}

// The real owner if there is one. A child window has none, so its parent stands in.
CWnd* CWnd::GetOwner() const
{
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hWndOwner == NULL && (GetStyle() & WS_CHILD))
        hWndOwner = ::GetParent(m_hWnd);
    return FromHandle(hWndOwner);
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pOwnerWnd->GetSafeHwnd()));
}

// Climbs through parents and owners alike until neither is left. A button in a dialog owned by the
// main window leads to the main window.
CWnd* CWnd::GetTopLevelParent() const
{
    if (m_hWnd == NULL)
        return NULL;
    HWND hWndTop = m_hWnd;
    for (HWND hWndNext; (hWndNext = GetParentOwnerHandle(hWndTop)) != NULL;)
        hWndTop = hWndNext;
    return FromHandle(hWndTop);
}

// Follows owners only. A child window has no owner, so for a child the result is the window
// itself.
CWnd* CWnd::GetTopLevelOwner() const
{
    if (m_hWnd == NULL)
        return NULL;
    HWND hWndOwner = m_hWnd;
    for (HWND hWndNext; (hWndNext = ::GetWindow(hWndOwner, GW_OWNER)) != NULL;)
        hWndOwner = hWndNext;
    return FromHandle(hWndOwner);
}

// Climbs as long as the window is a child and stops at the first one that is not. The owner of
// that window is not visited, unlike in GetTopLevelParent.
CWnd* CWnd::GetParentOwner() const
{
    if (m_hWnd == NULL)
        return NULL;
    HWND hWndParent = m_hWnd;
    for (HWND hWndNext;
         (::GetWindowLongW(hWndParent, GWL_STYLE) & WS_CHILD) && (hWndNext = ::GetParent(hWndParent)) != NULL;)
        hWndParent = hWndNext;
    return FromHandle(hWndParent);
}

// The nearest frame above this window, not counting the window itself. Parents without a permanent
// object are plain CWnd wrappers, so they do not pass as frames and the climb goes on past them.
CFrameWnd* CWnd::GetParentFrame() const
{
    // Looked up by name, which spares this code the frame class's declaration. When the class is
    // not known at run time there can be no frame.
    CRuntimeClass* pFrameClass = CRuntimeClass::FromName("CFrameWnd");
    if (m_hWnd == NULL || pFrameClass == NULL)
        return NULL;
    for (CWnd* pParent = GetParent(); pParent != NULL; pParent = pParent->GetParent())
    {
        if (pParent->IsKindOf(pFrameClass))
            return reinterpret_cast<CFrameWnd*>(pParent);
    }
    return NULL;
}

// Starts from this window if it is a frame, else from its nearest frame, and climbs until no frame
// lies above. NULL when there is none at all.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CRuntimeClass* pFrameClass = CRuntimeClass::FromName("CFrameWnd");
    if (m_hWnd == NULL || pFrameClass == NULL)
        return NULL;
    const CWnd* pFrame = IsKindOf(pFrameClass) ? this : reinterpret_cast<const CWnd*>(GetParentFrame());
    while (pFrame != NULL)
    {
        const CWnd* pParentFrame = reinterpret_cast<const CWnd*>(pFrame->GetParentFrame());
        if (pParentFrame == NULL)
            break;
        pFrame = pParentFrame;
    }
    return reinterpret_cast<CFrameWnd*>(const_cast<CWnd*>(pFrame));
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

CWnd* CWnd::GetNextWindow(UINT nFlag) const
{
    return FromHandle(::GetWindow(m_hWnd, nFlag));
}

CWnd* CWnd::GetTopWindow() const
{
    return FromHandle(::GetTopWindow(m_hWnd));
}

CWnd* CWnd::GetLastActivePopup() const
{
    return FromHandle(::GetLastActivePopup(m_hWnd));
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return ::IsChild(m_hWnd, pWnd->GetSafeHwnd());
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

// Delivers the bare handle and makes no temporary object.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    *phWnd = ::GetDlgItem(m_hWnd, nID);
}

// Searches the whole tree below hWnd. A match deeper inside a matching child is preferred: if a
// panel with id 5 holds a control with id 5, the control is returned. With bOnlyPerm, matches
// without a permanent object are passed over and the search continues.
static HWND FindDescendant(HWND hWnd, int nID, BOOL bOnlyPerm)
{
    HWND hWndChild = ::GetDlgItem(hWnd, nID);
    if (hWndChild != NULL)
    {
        if (::GetTopWindow(hWndChild) != NULL)
        {
            HWND hWndDeeper = FindDescendant(hWndChild, nID, bOnlyPerm);
            if (hWndDeeper != NULL)
                return hWndDeeper;
        }
        if (!bOnlyPerm || CWnd::FromHandlePermanent(hWndChild) != NULL)
            return hWndChild;
    }
    for (hWndChild = ::GetTopWindow(hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        if (::GetTopWindow(hWndChild) != NULL)
        {
            HWND hWndFound = FindDescendant(hWndChild, nID, bOnlyPerm);
            if (hWndFound != NULL)
                return hWndFound;
        }
    }
    return NULL;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    HWND hWnd = FindDescendant(m_hWnd, nID, bOnlyPerm);
    return bOnlyPerm ? FromHandlePermanent(hWnd) : FromHandle(hWnd);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

// Returns the id the window had before.
int CWnd::SetDlgCtrlID(int nID)
{
    return (int)::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
}

CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}

CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const
{
    return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
}

CWnd* PASCAL CWnd::WindowFromPoint(POINT point)
{
    return FromHandle(::WindowFromPoint(point));
}

CWnd* PASCAL CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}

CWnd* PASCAL CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}

CWnd* PASCAL CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

// For both names NULL means that anything matches, which is why WideName keeps NULL and does not
// turn it into an empty string.
CWnd* PASCAL CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
{
    WideName className(lpszClassName);
    WideName windowName(lpszWindowName);
    return FromHandle(::FindWindowW(className.lpsz, windowName.lpsz));
}

CWnd* PASCAL CWnd::FindWindowEx(HWND hwndParent, HWND hwndChildAfter, LPCTSTR lpszClass, LPCTSTR lpszWindow)
{
    WideName className(lpszClass);
    WideName windowName(lpszWindow);
    return FromHandle(::FindWindowExW(hwndParent, hwndChildAfter, className.lpsz, windowName.lpsz));
}

// Picks the owner for a dialog or message box: the given parent, else the main window, raised to
// the nearest window that is not a child. The result can be NULL when there is no main window.
CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    HWND hWnd = pParent->GetSafeHwnd();
    if (hWnd == NULL)
    {
        CWnd* pMain = AfxGetMainWnd();
        hWnd = pMain->GetSafeHwnd();
    }
    while (hWnd != NULL && (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    // Goes on through parents and owners to the topmost window, which the caller receives
    // separately through pWndTop.
    HWND hWndTop = hWnd;
    for (HWND hWndNext; hWndTop != NULL && (hWndNext = ::GetParent(hWndTop)) != NULL;)
        hWndTop = hWndNext;
    if (pWndTop != NULL)
        *pWndTop = hWndTop;
    // Only when the owner was chosen here: if the main window already has a popup open, that popup
    // becomes the owner, so the new window appears above it.
    if (pParent == NULL && hWnd != NULL)
        hWnd = ::GetLastActivePopup(hWnd);
    return FromHandle(hWnd);
}

// ---- Text ---------------------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowTextW(m_hWnd, AfxGbkToWide(lpszString).c_str());
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    // nMaxCount is the size of the caller's buffer in GBK bytes and not in characters.
    return AfxCopyGbk(WindowTextGbk(m_hWnd), lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    std::string strText = WindowTextGbk(m_hWnd);
    rString = CString(strText.c_str(), (int)strText.size());
}

// Counts GBK bytes, as the narrow callers need for their buffers. The system counts wide
// characters, so the text has to be converted first: U+4E2D followed by "a" is 2 there and 3 here.
int CWnd::GetWindowTextLength() const
{
    return (int)WindowTextGbk(m_hWnd).size();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // A window using the system font reports no handle, and the caller gets NULL.
    return hFont != NULL ? CFont::FromHandle(hFont) : NULL;
}

// ---- Dialog items -------------------------------------------------------------------------

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    ::SetDlgItemTextW(m_hWnd, nID, AfxGbkToWide(lpszString).c_str());
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    return AfxCopyGbk(WindowTextGbk(::GetDlgItem(m_hWnd, nID)), lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    std::string strText = WindowTextGbk(::GetDlgItem(m_hWnd, nID));
    rString = CString(strText.c_str(), (int)strText.size());
    return (int)strText.size();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

// The first checked button in the id range, both ends included. 0 means none, so 0 is of no use as
// the id of such a button.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int nID = nIDFirstButton; nID <= nIDLastButton; nID++)
    {
        if (::IsDlgButtonChecked(m_hWnd, nID))
            return nID;
    }
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Uses the narrow call, so text in the parameters is expected in the narrow form.
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

// ---- Size and position --------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                 bRepaint);
}

// pWndInsertAfter may be one of the constants such as wndTopMost, whose handle is the special
// value the system expects.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter->GetSafeHwnd(), x, y, cx, cy, nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

// A RECT is laid out as two points, upper left and then lower right, so each corner can be
// converted in place.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount);
}

// Passes the rectangle as two points in a single call.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), reinterpret_cast<LPPOINT>(lpRect), 2);
}

// Centres the window over the given window, its parent or its owner and then keeps it inside the
// usable area. Child windows are placed in their parent's client coordinates, others in screen
// coordinates.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    DWORD dwStyle = GetStyle();
    HWND hWndCenter = pAlternateOwner->GetSafeHwnd();
    if (hWndCenter == NULL)
    {
        hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
        if (hWndCenter != NULL)
        {
            // A hidden or minimised owner is no place to centre over.
            if (!::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter))
                hWndCenter = NULL;
        }
    }

    CRect rcDlg;
    GetWindowRect(&rcDlg);
    CRect rcArea;
    CRect rcCenter;
    if (!(dwStyle & WS_CHILD))
    {
        // The work area is that of the monitor showing the window to centre over, so a dialog
        // opens on the same screen and clear of the taskbar.
        HMONITOR hMonitor = ::MonitorFromWindow(hWndCenter != NULL ? hWndCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        ::GetMonitorInfoW(hMonitor, &mi);
        rcArea = mi.rcWork;
        if (hWndCenter != NULL)
            ::GetWindowRect(hWndCenter, &rcCenter);
        else
            rcCenter = rcArea;
    }
    else
    {
        HWND hWndParent = ::GetParent(m_hWnd);
        ::GetClientRect(hWndParent, &rcArea);
        // Another reference window has coordinates of its own. They are converted to the parent's,
        // in which the child is positioned.
        if (hWndCenter != NULL && hWndCenter != hWndParent)
        {
            ::GetClientRect(hWndCenter, &rcCenter);
            ::MapWindowPoints(hWndCenter, hWndParent, reinterpret_cast<LPPOINT>(&rcCenter), 2);
        }
        else
            rcCenter = rcArea;
    }

    // Middle of the reference minus half the window: a reference from 100 to 500 and a width of
    // 200 give 300 - 100 = 200, so the window covers 200 to 400.
    int xLeft = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
    int yTop = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
    if (xLeft + rcDlg.Width() > rcArea.right)
        xLeft = rcArea.right - rcDlg.Width();
    // Tested after the right edge on purpose. A window wider than the area was just moved past the
    // left edge, and this brings its left side back; the caption stays reachable and the excess
    // hangs over on the right.
    if (xLeft < rcArea.left)
        xLeft = rcArea.left;
    if (yTop + rcDlg.Height() > rcArea.bottom)
        yTop = rcArea.bottom - rcDlg.Height();
    if (yTop < rcArea.top)
        yTop = rcArea.top;
    ::SetWindowPos(m_hWnd, NULL, xLeft, yTop, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    // The system refuses the structure when its length is not filled in, so callers need not do
    // it.
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    // Works on a copy, since the caller's structure is const and its length may be unset.
    WINDOWPLACEMENT wp = *lpwndpl;
    wp.length = sizeof(WINDOWPLACEMENT);
    return ::SetWindowPlacement(m_hWnd, &wp);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

int CWnd::GetWindowRgn(HRGN hRgn) const
{
    return ::GetWindowRgn(m_hWnd, hRgn);
}

// After success the region belongs to the system. The caller must neither use nor delete it.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
    return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}

// Enlarges a wanted client rectangle in place to the window rectangle around it, using the
// window's current styles. Menu height is not included. With adjustBorder the sunken client edge
// is left out of the sum.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    DWORD dwExStyle = GetExStyle();
    if (nAdjustType == adjustBorder)
        dwExStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, dwExStyle);
}

// ---- Painting and showing -----------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, NULL, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}

void CWnd::ValidateRgn(CRgn* pRgn)
{
    ::ValidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()));
}

// Paints at once if something is invalid, without waiting for the message queue.
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, static_cast<HRGN>(prgnUpdate->GetSafeHandle()), flags);
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase)
{
    return ::GetUpdateRect(m_hWnd, lpRect, bErase);
}

int CWnd::GetUpdateRgn(CRgn* pRgn, BOOL bErase)
{
    return ::GetUpdateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETREDRAW, bRedraw, 0);
}

// The system allows one locked window at a time, so this fails while another is locked. That is
// also why UnlockWindowUpdate needs no window.
BOOL CWnd::LockWindowUpdate()
{
    return ::LockWindowUpdate(m_hWnd);
}

void CWnd::UnlockWindowUpdate()
{
    ::LockWindowUpdate(NULL);
}

// Has to be matched by EndPaint with the same structure. The device context belongs to the
// painting and ends with it.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}

void CWnd::EndPaint(LPPAINTSTRUCT lpPaint)
{
    ::EndPaint(m_hWnd, lpPaint);
}

// The device context has to be given back with ReleaseDC; deleting the wrapper is not a
// substitute. The same goes for GetWindowDC and GetDCEx.
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags)
{
    return CDC::FromHandle(::GetDCEx(m_hWnd, static_cast<HRGN>(prgnClip->GetSafeHandle()), flags));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc());
}

void CWnd::Print(CDC* pDC, DWORD dwFlags) const
{
    ::SendMessageW(m_hWnd, WM_PRINT, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), dwFlags);
}

void CWnd::PrintClient(CDC* pDC, DWORD dwFlags) const
{
    ::SendMessageW(m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), dwFlags);
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

void CWnd::ShowOwnedPopups(BOOL bShow)
{
    ::ShowOwnedPopups(m_hWnd, bShow);
}

BOOL CWnd::FlashWindow(BOOL bInvert)
{
    return ::FlashWindow(m_hWnd, bInvert);
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

// Returns the icon that was set before, which remains the caller's to free if it was the caller's.
// The window does not take over the new one either.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

// ---- Input state --------------------------------------------------------------------------

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    // TRUE means that the window was disabled before the call.
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* PASCAL CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* PASCAL CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

// The NULL bitmap asks for a solid block. A new caret is hidden until ShowCaret, and a thread's
// earlier caret is replaced.
void CWnd::CreateSolidCaret(int nWidth, int nHeight)
{
    ::CreateCaret(m_hWnd, NULL, nWidth, nHeight);
}

void PASCAL CWnd::SetCaretPos(POINT point)
{
    ::SetCaretPos(point.x, point.y);
}

CPoint PASCAL CWnd::GetCaretPos()
{
    CPoint point;
    ::GetCaretPos(&point);
    return point;
}

void CWnd::ShowCaret()
{
    ::ShowCaret(m_hWnd);
}

// Hiding adds up: after two calls it takes two of ShowCaret before the caret is seen again.
void CWnd::HideCaret()
{
    ::HideCaret(m_hWnd);
}

// ---- Timers -------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
    // Without a callback the ticks arrive as WM_TIMER and reach OnTimer. Using an id that is
    // already running on this window replaces that timer.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

// ---- Scrolling ----------------------------------------------------------------------------

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip, static_cast<HRGN>(prgnUpdate->GetSafeHandle()),
                            lpRectUpdate, flags);
}

// The window whose bar nBar means: a stand-in scroll bar control, else the window itself.
static HWND ScrollBarOwner(const CWnd* pWnd, int& nBar)
{
    // nBar is passed by reference because it has to change with the window. A scroll bar control
    // is addressed as SB_CTL, whatever direction the caller named.
    if (nBar == SB_CTL)
        return pWnd->m_hWnd;
    CScrollBar* pBar = pWnd->GetScrollBarCtrl(nBar);
    if (pBar != NULL)
    {
        nBar = SB_CTL;
        return reinterpret_cast<CWnd*>(pBar)->m_hWnd;
    }
    return pWnd->m_hWnd;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    HWND hWnd = ScrollBarOwner(this, nBar);
    return ::SetScrollPos(hWnd, nBar, nPos, bRedraw);
}

int CWnd::GetScrollPos(int nBar) const
{
    HWND hWnd = ScrollBarOwner(this, nBar);
    return ::GetScrollPos(hWnd, nBar);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    HWND hWnd = ScrollBarOwner(this, nBar);
    ::SetScrollRange(hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    HWND hWnd = ScrollBarOwner(this, nBar);
    ::GetScrollRange(hWnd, nBar, lpMinPos, lpMaxPos);
}

// Fills in the size the system requires; which fields are set is up to the caller's fMask. The
// result is TRUE in every case and does not carry the new position.
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    HWND hWnd = ScrollBarOwner(this, nBar);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}

// Replaces the caller's fMask by nMask, so only the fields named there are filled.
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    HWND hWnd = ScrollBarOwner(this, nBar);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(hWnd, nBar, lpScrollInfo);
}

// The largest position a user can scroll to. With a range of 0 to 99 and a page of 10 it is 99 - 9
// = 90, where the last page just fits. Without a page it is 99.
int CWnd::GetScrollLimit(int nBar)
{
    SCROLLINFO info = {};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    int nPage = info.nPage > 0 ? (int)info.nPage - 1 : 0;
    int nLimit = info.nMax - nPage;
    // A page larger than the range would give a limit below the start. Nothing can be scrolled
    // then, and the limit is the minimum.
    return nLimit > info.nMin ? nLimit : info.nMin;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    ::ShowScrollBar(m_hWnd, (int)nBar, bShow);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags)
{
    return ::EnableScrollBar(m_hWnd, (UINT)nSBFlags, nArrowFlags);
}

// Greys out a scroll bar control, but shows or hides a bar that belongs to the window itself.
// SB_BOTH is split up, as each direction may have a different kind of bar.
void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    if (nBar == SB_BOTH)
    {
        EnableScrollBarCtrl(SB_HORZ, bEnable);
        EnableScrollBarCtrl(SB_VERT, bEnable);
        return;
    }
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    if (pBar != NULL)
        ::EnableWindow(reinterpret_cast<CWnd*>(pBar)->m_hWnd, bEnable);
    else
        ::ShowScrollBar(m_hWnd, nBar, bEnable);
}

// NULL makes ScrollBarOwner and EnableScrollBarCtrl use the window's own bars.
CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return NULL;
}

// ---- Menus --------------------------------------------------------------------------------

CMenu* CWnd::GetMenu() const
{
    HMENU hMenu = ::GetMenu(m_hWnd);
    return hMenu != NULL ? CMenu::FromHandle(hMenu) : NULL;
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu());
}

void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}

// With bRevert the system restores its standard menu and returns no handle, so the result is NULL.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    HMENU hMenu = ::GetSystemMenu(m_hWnd, bRevert);
    return hMenu != NULL ? CMenu::FromHandle(hMenu) : NULL;
}

BOOL CWnd::HiliteMenuItem(CMenu* pMenu, UINT nIDHiliteItem, UINT nHilite)
{
    return ::HiliteMenuItem(m_hWnd, pMenu->GetSafeHmenu(), nIDHiliteItem, nHilite);
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendNotifyMessageA(m_hWnd, message, wParam, lParam);
}

// Sends a message to the children in z-order and, with bDeep, to their children as well. The next
// sibling is read after the message was handled, so a handler must not destroy or reorder its
// window during the walk.
void PASCAL CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                           BOOL bOnlyPerm)
{
    for (HWND hWndChild = ::GetTopWindow(hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        if (bOnlyPerm)
        {
            // Calls the object directly, without going through the window's procedure. Windows
            // without a permanent object get nothing, but their children are still visited.
            CWnd* pWnd = FromHandlePermanent(hWndChild);
            if (pWnd != NULL)
                AfxCallWndProc(pWnd, pWnd->m_hWnd, message, wParam, lParam);
        }
        else
            ::SendMessageA(hWndChild, message, wParam, lParam);

        if (bDeep && ::GetTopWindow(hWndChild) != NULL)
            SendMessageToDescendants(hWndChild, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

// Brings the state of the direct children up to date by asking the update handlers of pTarget, as
// is done for menu items. Grandchildren are not visited.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    state.m_nIndexMax = 0;
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        CWnd* pChild = FromHandle(hWndChild);
        state.m_pOther = pChild;
        // Cut to 16 bits, so an id of -1, common for static texts, becomes 65535, as the maps use
        // 16-bit ids.
        state.m_nID = (UINT)(WORD)::GetDlgCtrlID(hWndChild);

        // A control that answers for itself (ON_UPDATE_COMMAND_UI_REFLECT-like) wins.
        CWnd* pPermanent = FromHandlePermanent(hWndChild);
        if (pPermanent != NULL && pPermanent->OnCmdMsg(0, MAKELONG(0xFFFF, WM_COMMAND + WM_REFLECT_BASE), &state, NULL))
            continue;

        BOOL bDisable = bDisableIfNoHndler;
        if (bDisable)
        {
            // Only push buttons go grey for want of a handler.
            if (!(::SendMessageW(hWndChild, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
                bDisable = FALSE;
            else
            {
                // The low four bits of a button's style hold its type. Check boxes, radio buttons
                // and group boxes of the types listed stay enabled, because they need no command
                // handler to be useful.
                UINT nStyle = (UINT)(::GetWindowLongW(hWndChild, GWL_STYLE) & 0x0F);
                if (nStyle == (UINT)BS_AUTOCHECKBOX || nStyle == (UINT)BS_AUTO3STATE || nStyle == (UINT)BS_GROUPBOX ||
                    nStyle == (UINT)BS_AUTORADIOBUTTON)
                    bDisable = FALSE;
            }
        }
        state.DoUpdate(pTarget, bDisable);
    }
}

// ---- Modal loops --------------------------------------------------------------------------

BOOL CWnd::ContinueModal()
{
    // RunModalLoop asks this after each message and each idle step. An override can add conditions
    // of its own for staying in the loop.
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

// Ends the loop from within a handler. The flag merely asks for the end: the loop leaves after the
// current message is done. The result is stored even when no loop is running.
void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL)
    {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // Wake the loop up.
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
}

// Pumps messages until EndModalLoop is called, the window is gone or WM_QUIT arrives. The object
// has to outlive the loop, since its flags and result are used after the window may have been
// destroyed. If the window is destroyed without EndModalLoop, the result stays at what was stored
// last.
int CWnd::RunModalLoop(DWORD dwFlags)
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    // A window that is still hidden is shown at the first idle moment, when its setup messages are
    // done. One that is already visible needs no such step.
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    // A copy, because m_hWnd becomes NULL when the window is destroyed and the IsWindow tests
    // below still need the handle.
    HWND hWnd = m_hWnd;
    m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
    MSG msg;

    for (;;)
    {
        // Idle phase: runs while the queue is empty and there is idle work left. PM_NOREMOVE just
        // looks, so the message is still there for GetMessageW.
        while (bIdle && !::PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE))
        {
            if (bShowIdle)
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != NULL && lIdleCount == 0)
                ::SendMessageW(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
            // The window is told with a rising count, 0, 1, 2, and asks for another step by
            // returning nonzero. A 0, or MLF_NOKICKIDLE, ends the round, and the loop then waits
            // in GetMessageW without using the processor.
            if ((dwFlags & MLF_NOKICKIDLE) || !::SendMessageW(hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
                bIdle = FALSE;
            // The messages just sent can have ended the loop or destroyed the window.
            if (!::IsWindow(hWnd) || !ContinueModal())
                goto ExitModal;
        }

        do
        {
            // Waits here when the queue is empty and idle work is finished.
            if (!::GetMessageW(&msg, NULL, 0, 0))
            {
                // WM_QUIT goes back to the outer loop.
                ::PostQuitMessage((int)msg.wParam);
                // Tells a loop broken off by the end of the program from one ended by
                // EndModalLoop.
                m_nModalResult = -1;
                goto ExitModal;
            }
            // Fetched anew for each message. Without a thread object the windows' own
            // PreTranslateMessage functions are still called.
            CWinThread* pThread = AfxGetThread();
            BOOL bEaten = pThread != NULL ? pThread->PreTranslateMessage(&msg) : WalkPreTranslateTree(NULL, &msg);
            if (!bEaten)
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            // Checked before idle processing is prepared, so nothing more is done for a window
            // that this message closed.
            if (!::IsWindow(hWnd) || !ContinueModal())
                goto ExitModal;
            if (pThread != NULL ? pThread->IsIdleMessage(&msg) : TRUE)
            {
                // A message that may have changed something starts a new round from count 0. Those
                // that IsIdleMessage rejects do not, so a repeated mouse move to the same place
                // causes no idle work.
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE));
    }

ExitModal:
    // Both flags are cleared here for each way out, since a destroyed window or WM_QUIT leaves
    // WF_CONTINUEMODAL set.
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}
