/*
 * Turns a class's list of handlers into a constant table that a dispatcher can search.
 * BEGIN_MESSAGE_MAP opens the function and its array, each ON_ macro adds an AFX_MSGMAP_ENTRY, and
 * END_MESSAGE_MAP adds the end marker and links the table to the base class's map, so a search can
 * climb from a derived class to its bases. Handlers of many types are stored as one pointer type,
 * and the AfxSig code beside the pointer is the record of how to call it. Macro, code and handler
 * type must therefore be changed together.
 */
#pragma once
// Message maps: the tables that route window messages, commands and
// notifications to member functions of a CCmdTarget-derived class.
//
// A class declares its map with DECLARE_MESSAGE_MAP() and defines it in its
// source file:
//     BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//         ON_WM_SIZE()
//         ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
//     END_MESSAGE_MAP()
// Each entry keeps the handler as a member-function pointer of a common type
// and a signature code saying how to call it; the ON_ macros check the
// handler's real type at compile time, so a handler with the wrong signature
// does not compile.
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif

// Forward declarations are enough for the types in this header. The ON_ macros need more: they
// expand in a class's source file, where the full definitions must be known for the casts between
// CWnd or CWinThread members and CCmdTarget members.
class CCmdTarget;
class CWnd;
class CWinThread;
class CCmdUI;

#ifndef afx_msg
#define afx_msg
#endif

// The common type that entries store. It only carries the pointer, which has to be cast back to
// the type named by the signature code before it is called.
typedef void (CCmdTarget::*AFX_PMSG)();
// Halfway type for window handlers: the signature is already dropped, but the pointer still
// belongs to CWnd. AFX_WND_PMSG goes through it.
typedef void (CWnd::*AFX_PMSGW)();
// The same halfway type for handlers of thread classes, used by AFX_THREAD_PMSG.
typedef void (CWinThread::*AFX_PMSGT)();

// How a map entry's handler is called (the arguments it gets, what it returns).
enum AfxSig : UINT_PTR
{
    // Zero belongs to the end marker alone, as the codes after it count up from 1. Values follow
    // from position, so a code inserted in the middle renumbers the later ones, and everything
    // built with this header must be rebuilt.
    AfxSig_end = 0, // end of a map

    // Commands and notifications (OnCmdMsg)
    AfxSigCmd_v,        // void ()
    // Takes the same arguments as the code above and differs only in its result, which a caller
    // may read for this code but not for the other.
    AfxSigCmd_b,        // BOOL ()                      ON_CONTROL_REFLECT_EX
    AfxSigCmd_EX,       // BOOL (UINT nID)              ON_COMMAND_EX(_RANGE)
    // The id is passed because one handler serves a span of ids and could not tell them apart
    // otherwise.
    AfxSigCmd_RANGE,    // void (UINT nID)              ON_COMMAND_RANGE, ON_CONTROL_RANGE
    // One code serves single ids and ranges, since the handler gets the CCmdUI pointer in both
    // cases and no separate id.
    AfxSigCmd_UI,       // void (CCmdUI*)               ON_UPDATE_COMMAND_UI(_RANGE)
    // Notification handlers give the message's answer through the LRESULT pointer. That leaves the
    // function's own result, where there is one, free to say whether the notification goes on.
    AfxSigNotify_v,     // void (NMHDR*, LRESULT*)
    AfxSigNotify_b,     // BOOL (NMHDR*, LRESULT*)      ON_NOTIFY_REFLECT_EX
    AfxSigNotify_RANGE, // void (UINT, NMHDR*, LRESULT*)
    // Used by ON_NOTIFY_EX and by its range form, so a handler for a single id receives that id as
    // well.
    AfxSigNotify_EX,    // BOOL (UINT, NMHDR*, LRESULT*)

    // Window messages (CWnd::OnWndMsg)
    AfxSig_lwl,                  // LRESULT (WPARAM, LPARAM)     ON_MESSAGE
    // A code describes a kind of call, not a message: WM_DESTROY, WM_PAINT, WM_CLOSE and others
    // share this one because their handlers take nothing and return nothing.
    AfxSig_vv,                   // void ()
    AfxSig_bv,                   // BOOL ()
    AfxSig_bb,                   // BOOL (BOOL)
    AfxSig_wv,                   // UINT ()
    AfxSig_is,                   // int (LPCREATESTRUCT)
    AfxSig_bs,                   // BOOL (LPCREATESTRUCT)
    AfxSig_bD,                   // BOOL (CDC*)
    AfxSig_vD,                   // void (CDC*)
    AfxSig_vwii,                 // void (UINT, int, int)
    AfxSig_vii,                  // void (int, int)
    // Pointer-sized, because on 64-bit Windows a timer id can be as wide as a pointer.
    AfxSig_vt,                   // void (UINT_PTR)
    // Serves client and non-client mouse messages alike. The UINT holds key flags for the former
    // and a hit-test code for the latter.
    AfxSig_vwp,                  // void (UINT, CPoint)
    AfxSig_vp,                   // void (CPoint)
    // The short is signed on purpose: a wheel turned towards the user gives a negative distance,
    // such as -120 for one notch, which an unsigned type would show as 65416.
    AfxSig_bwsp,                 // BOOL (UINT, short, CPoint)
    AfxSig_bWww,                 // BOOL (CWnd*, UINT, UINT)
    // Same arguments as the code above but another result: WM_MOUSEACTIVATE picks one of several
    // values, WM_SETCURSOR answers yes or no.
    AfxSig_iWww,                 // int (CWnd*, UINT, UINT)
    AfxSig_vwww,                 // void (UINT, UINT, UINT)
    AfxSig_vW,                   // void (CWnd*)
    AfxSig_vWp,                  // void (CWnd*, CPoint)
    AfxSig_vwwx,                 // void (UINT, UINT, CScrollBar*)
    // The reflected scroll entries use this one. It lacks the CScrollBar pointer because the
    // handler runs in the scroll bar itself.
    AfxSig_vww,                  // void (UINT, UINT)
    AfxSig_vMwb,                 // void (CMenu*, UINT, BOOL)
    AfxSig_vM,                   // void (CMenu*)
    AfxSig_vwwh,                 // void (UINT, UINT, HMENU)
    AfxSig_lwwM,                 // LRESULT (UINT, UINT, CMenu*)
    AfxSig_vMEASUREITEM,         // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_vDRAWITEM,            // void (int, LPDRAWITEMSTRUCT)
    AfxSig_iCOMPAREITEM,         // int (int, LPCOMPAREITEMSTRUCT)
    AfxSig_vDELETEITEM,          // void (int, LPDELETEITEMSTRUCT)
    // The four _REFLECT codes drop the control id that their plain forms pass, because the control
    // handles its own message and need not be told which control is meant.
    AfxSig_vMEASUREITEM_REFLECT, // void (LPMEASUREITEMSTRUCT)
    AfxSig_vDRAWITEM_REFLECT,    // void (LPDRAWITEMSTRUCT)
    AfxSig_iCOMPAREITEM_REFLECT, // int (LPCOMPAREITEMSTRUCT)
    AfxSig_vDELETEITEM_REFLECT,  // void (LPDELETEITEMSTRUCT)
    AfxSig_hDWw,                 // HBRUSH (CDC*, CWnd*, UINT)   ON_WM_CTLCOLOR
    AfxSig_hDw,                  // HBRUSH (CDC*, UINT)          ON_WM_CTLCOLOR_REFLECT
    AfxSig_vMINMAX,              // void (MINMAXINFO*)
    AfxSig_lp,                   // LRESULT (CPoint)
    AfxSig_vNCCALCSIZE,          // void (BOOL, NCCALCSIZE_PARAMS*)
    AfxSig_vwWb,                 // void (UINT, CWnd*, BOOL)
    AfxSig_vbh,                  // void (BOOL, DWORD)
    AfxSig_vbw,                  // void (BOOL, UINT)
    AfxSig_vPOS,                 // void (WINDOWPOS*)
    AfxSig_vwr,                  // void (UINT, LPRECT)
    // Shared by WM_SYSCOMMAND, WM_PARENTNOTIFY and the reflected form of the latter. The meaning
    // of the LPARAM depends on the UINT, so the handler gets it as a plain LPARAM.
    AfxSig_vwl,                  // void (UINT, LPARAM)
    AfxSig_vb,                   // void (BOOL)
    AfxSig_vws,                  // void (UINT, LPCTSTR)
    AfxSig_vs,                   // void (LPCTSTR)
    AfxSig_vHDROP,               // void (HDROP)
    AfxSig_bWCDS,                // BOOL (CWnd*, COPYDATASTRUCT*)
    AfxSig_bHELPINFO,            // BOOL (HELPINFO*)
    AfxSig_vwSTYLE,              // void (int, LPSTYLESTRUCT)
    // The window comes as a plain HWND here, where most other handlers get a CWnd pointer.
    AfxSig_vwh,                  // void (UINT, HWND)            (WM_ENTERIDLE-like)
    AfxSig_iwWw,                 // int (UINT, CListBox*, UINT)  WM_VKEYTOITEM / WM_CHARTOITEM

    // Thread messages (CWinThread::DispatchThreadMessageEx)
    AfxSigThread_vwl, // void (WPARAM, LPARAM)        ON_THREAD_MESSAGE
};

// One line of a map. The macros fill it by position, so adding or moving a field means changing
// the ON_ macros, AFX_WND_ENTRY and the end marker as well.
struct AFX_MSGMAP_ENTRY
{
    // Reflected entries have WM_REFLECT_BASE added: WM_COMMAND, 0x0111, becomes 0xBD11. Registered
    // messages hold the marker AFX_REGISTERED_MESSAGE and not their real number.
    UINT nMessage; // window message (WM_COMMAND / WM_NOTIFY for commands)
    UINT nCode;    // control notification code, CN_UPDATE_COMMAND_UI, 0
    UINT nID;      // control or command id (0 for window messages)
    // Equals nID for a single id, so one test, nID <= id <= nLastID, covers both kinds. For a
    // range of 100 to 109, id 105 is inside and 110 is not.
    UINT nLastID;  // last id of a range
    // Decides how pfn is cast back. The compiler cannot check this pairing later on, and a wrong
    // code would call the handler with the wrong arguments.
    UINT_PTR nSig; // AfxSig
    // Has lost its real signature and must not be called as it stands. It is null only in the end
    // marker.
    AFX_PMSG pfn;
    // An address and not a value, because the id is known only after RegisterWindowMessage has
    // run, while the table itself is constant. The variable must therefore live as long as the
    // map. Other entries have a null pointer here.
    const UINT* pnRegisteredMessage; // ON_REGISTERED_MESSAGE: the id variable
};

// END_MESSAGE_MAP makes one as a static inside GetThisMessageMap, so a pointer to it stays valid
// after the function returns.
struct AFX_MSGMAP
{
    // A function instead of a table address, so the base's map is fetched when a search gets that
    // far and not while this one is being initialised.
    const AFX_MSGMAP*(PASCAL* pfnGetBaseMap)();
    // First element of an array without a stored length. A reader has to go on until it meets
    // AfxSig_end.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Command notification codes handled by OnCmdMsg.
#define CN_COMMAND           0
// As a UINT this is 0xFFFFFFFF. ON_CONTROL cuts its codes to 16 bits, so no entry made by it can
// be mistaken for an update entry.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// A child's message sent back to it by its parent is message + WM_REFLECT_BASE.
#define WM_REFLECT_BASE        0xBC00
// Registered window messages (ON_REGISTERED_MESSAGE entries).
#define AFX_REGISTERED_MESSAGE 0xC000
// The 16-bit colour message: map entries for every WM_CTLCOLOR* message use it.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
// Sent to the main window and its descendants when the application goes idle.
#define WM_IDLEUPDATECMDUI 0x0363

// Reflected WM_CTLCOLOR messages carry this in lParam.
struct AFX_CTLCOLOR
{
    HWND hWnd;
    HDC hDC;
    UINT nCtlType; // CTLCOLOR_*
};

// pExtra of OnCmdMsg for WM_NOTIFY.
struct AFX_NOTIFY
{
    // Where the handler leaves the value that the notification returns to the control.
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Ends with private access, so members declared after it are private unless another label follows.
// The override makes the compiler refuse a class whose bases have no virtual GetMessageMap.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                                               \
    virtual const AFX_MSGMAP* GetMessageMap() const override;                                                          \
                                                                                                                       \
private:

// ThisClass and TheBaseClass exist only inside this function, so an ON_ macro does not compile
// outside a map. baseClass should be the direct base: naming a more distant one leaves the maps of
// the classes between them out of the chain. The sizeof counts as a use of ThisClass when a map
// has no entries.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap()                                                             \
    {                                                                                                                  \
        typedef theClass ThisClass;                                                                                    \
        typedef baseClass TheBaseClass;                                                                                \
        (void)sizeof(ThisClass*);                                                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The seven values match the fields of AFX_MSGMAP_ENTRY, with AfxSig_end in the place of nSig. No
// comma is needed before it, as each ON_ macro brings its own. The rest closes the array, joins it
// to the base's map function and closes the function that BEGIN_MESSAGE_MAP opened.
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0, 0                                                                         \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                      \
    return &messageMap;                                                                                                \
    }

// The handler checked against its expected type, stored as the common type.
#define AFX_CMD_PMSG(type, fn)            (reinterpret_cast<AFX_PMSG>(static_cast<type>(fn)))
// Three casts in a fixed order. The inner static_cast views the handler as a CWnd member and fails
// to compile if its arguments or result differ. The reinterpret_cast then drops the signature, and
// the outer static_cast moves from CWnd to CCmdTarget. A caller must undo them in reverse, because
// a cast between classes may adjust the pointer.
#define AFX_WND_PMSG(type, fn)            (static_cast<AFX_PMSG>(reinterpret_cast<AFX_PMSGW>(static_cast<type>(fn))))
// The same route through CWinThread, so the handler must be a member of a class derived from it; a
// window class's member does not compile here.
#define AFX_THREAD_PMSG(type, fn)         (static_cast<AFX_PMSG>(reinterpret_cast<AFX_PMSGT>(static_cast<type>(fn))))
// For messages told apart by their number alone, so code and ids are 0. The commas inside type are
// shielded by its parentheses, which lets a whole signature pass as one macro argument. The comma
// at the end separates this entry from the next.
#define AFX_WND_ENTRY(msg, sig, type, fn) {msg, 0, 0, 0, sig, AFX_WND_PMSG(type, &ThisClass::fn), 0},

// ---- Commands ----------------------------------------------------------------------------

#define ON_COMMAND(id, memberFxn)                                                                                      \
    {WM_COMMAND, CN_COMMAND,  (WORD)(id),                                                                              \
     (WORD)(id), AfxSigCmd_v, AFX_CMD_PMSG(void(CCmdTarget::*)(), &ThisClass::memberFxn),                              \
     0},
// The casts to WORD match the 16-bit id in a WM_COMMAND message and keep negative ids valid in a
// braced list of unsigned fields: -1 is stored as 65535. Ids above 65535 lose their upper bits, so
// 70000 would be stored as 4464.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {WM_COMMAND,                                                                                                       \
     CN_COMMAND,                                                                                                       \
     (WORD)(id),                                                                                                       \
     (WORD)(idLast),                                                                                                   \
     AfxSigCmd_RANGE,                                                                                                  \
     AFX_CMD_PMSG(void(CCmdTarget::*)(UINT), &ThisClass::memberFxn),                                                   \
     0},
// The handler returns FALSE to let the command go on to the next target.
#define ON_COMMAND_EX(id, memberFxn)                                                                                   \
    {WM_COMMAND, CN_COMMAND,   (WORD)(id),                                                                             \
     (WORD)(id), AfxSigCmd_EX, AFX_CMD_PMSG(BOOL(CCmdTarget::*)(UINT), &ThisClass::memberFxn),                         \
     0},
// Uses the same signature code as ON_COMMAND_EX, since that handler already receives the id. Here
// too FALSE lets the command go on, so a handler can take some ids of the range and leave the
// others.
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                                                     \
    {WM_COMMAND,                                                                                                       \
     CN_COMMAND,                                                                                                       \
     (WORD)(id),                                                                                                       \
     (WORD)(idLast),                                                                                                   \
     AfxSigCmd_EX,                                                                                                     \
     AFX_CMD_PMSG(BOOL(CCmdTarget::*)(UINT), &ThisClass::memberFxn),                                                   \
     0},
// Has the same message and id as ON_COMMAND and differs in nCode, so a map can hold both entries
// for one id: one to run the command, one to set its state.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id),                                                                     \
     (WORD)(id), AfxSigCmd_UI,         AFX_CMD_PMSG(void(CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn),              \
     0},
// The handler has no id parameter, so code that treats the ids of the span differently has to work
// from the CCmdUI object.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND,                                                                                                       \
     CN_UPDATE_COMMAND_UI,                                                                                             \
     (WORD)(id),                                                                                                       \
     (WORD)(idLast),                                                                                                   \
     AfxSigCmd_UI,                                                                                                     \
     AFX_CMD_PMSG(void(CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn),                                                \
     0},
// In a control's own map: its state during CWnd::UpdateDialogControls.
#define ON_UPDATE_COMMAND_UI_REFLECT(memberFxn)                                                                        \
    {WM_COMMAND + WM_REFLECT_BASE,                                                                                     \
     0xFFFF,                                                                                                           \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSigCmd_UI,                                                                                                     \
     AFX_CMD_PMSG(void(CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn),                                                \
     0},

// ---- Control notifications (WM_COMMAND from a child) -------------------------------------

#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                                         \
    {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id),                                                                      \
     (WORD)(id), AfxSigCmd_v,         AFX_CMD_PMSG(void(CCmdTarget::*)(), &ThisClass::memberFxn),                      \
     0},
// Matches the notification code as well as the id span, which sets it apart from ON_COMMAND_RANGE.
// The handler is told the id but not the code, so one that serves two codes needs two entries and
// cannot tell which of them it was called for.
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                           \
    {WM_COMMAND,                                                                                                       \
     (WORD)(wNotifyCode),                                                                                              \
     (WORD)(id),                                                                                                       \
     (WORD)(idLast),                                                                                                   \
     AfxSigCmd_RANGE,                                                                                                  \
     AFX_CMD_PMSG(void(CCmdTarget::*)(UINT), &ThisClass::memberFxn),                                                   \
     0},
// In the control's own map: the notification its parent reflected back to it.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                                     \
    {WM_COMMAND + WM_REFLECT_BASE,                                                                                     \
     (WORD)(wNotifyCode),                                                                                              \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSigCmd_v,                                                                                                      \
     AFX_CMD_PMSG(void(CCmdTarget::*)(), &ThisClass::memberFxn),                                                       \
     0},
// The handler returns FALSE to let the parent handle the notification too.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                                  \
    {WM_COMMAND + WM_REFLECT_BASE,                                                                                     \
     (WORD)(wNotifyCode),                                                                                              \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSigCmd_b,                                                                                                      \
     AFX_CMD_PMSG(BOOL(CCmdTarget::*)(), &ThisClass::memberFxn),                                                       \
     0},

// BN_CLICKED is 0, the same as CN_COMMAND, so this yields the same entry as ON_COMMAND. A button
// and a menu item with one id therefore share a handler.
#define ON_BN_CLICKED(id, memberFxn)       ON_CONTROL(BN_CLICKED, id, memberFxn)
// An ordinary push button sends this code and the two focus codes below only if it has the
// BS_NOTIFY style.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn)      ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn)     ON_CONTROL(BN_KILLFOCUS, id, memberFxn)

// Comes after the new text is on the screen. Text set by the program can raise it too, so a
// handler that writes to its own edit control should guard against being entered again.
#define ON_EN_CHANGE(id, memberFxn)    ON_CONTROL(EN_CHANGE, id, memberFxn)
// Comes before the changed text is drawn, early enough to resize the control to fit it.
#define ON_EN_UPDATE(id, memberFxn)    ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn)  ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// Tells that typed or pasted text was cut off at the control's limit, so what it holds may not be
// the whole input.
#define ON_EN_MAXTEXT(id, memberFxn)   ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn)   ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn)   ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn)  ON_CONTROL(EN_ERRSPACE, id, memberFxn)

// The list box needs the LBS_NOTIFY style to send this. A selection set by the program with
// LB_SETCURSEL does not raise it, so code that does so must update dependent state itself.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn)    ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn)  ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
// LBN_ERRSPACE is -2. Cut to 16 bits it is stored as 0xFFFE, the form in which the code arrives in
// the upper half of wParam.
#define ON_LBN_ERRSPACE(id, memberFxn)  ON_CONTROL(LBN_ERRSPACE, id, memberFxn)

// Raised by the user's choice and not by CB_SETCURSEL. The edit field may still show the former
// text at this moment, so the handler should read the selected index and not the window text.
#define ON_CBN_SELCHANGE(id, memberFxn)    ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
// Only a simple combo box, whose list stays open, can send this; in the other styles the first
// click already closes the list.
#define ON_CBN_DBLCLK(id, memberFxn)       ON_CONTROL(CBN_DBLCLK, id, memberFxn)
// Follows the redrawing of the edit field, while the EDITUPDATE code on the next line comes before
// it.
#define ON_CBN_EDITCHANGE(id, memberFxn)   ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn)   ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
// Sent just before the list opens, which makes it the place to fill the list on demand.
#define ON_CBN_DROPDOWN(id, memberFxn)     ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn)      ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn)     ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn)    ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
// Says the user's choice is to be kept, whereas the SELENDCANCEL code below says it is to be
// ignored. A handler that must act on final choices only can use this pair.
#define ON_CBN_SELENDOK(id, memberFxn)     ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// CBN_ERRSPACE is -1 and is stored as 0xFFFF after the cast in ON_CONTROL.
#define ON_CBN_ERRSPACE(id, memberFxn)     ON_CONTROL(CBN_ERRSPACE, id, memberFxn)

// STN_CLICKED is 0 as well, so this too equals an ON_COMMAND entry. A static control sends it only
// with the SS_NOTIFY style, and it needs an id of its own to be told apart from other labels.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn)  ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- WM_NOTIFY ---------------------------------------------------------------------------

#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                          \
    {WM_NOTIFY,  (WORD)(int)(wNotifyCode), (WORD)(id),                                                                 \
     (WORD)(id), AfxSigNotify_v,           AFX_CMD_PMSG(void(CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn), \
     0},
// Notification codes are negative numbers held in 32 bits. The casts keep the lower 16: NM_CLICK,
// -2, is stored as 0xFFFE. A search must cut the code from the NMHDR in the same way, or no entry
// would match.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                            \
    {WM_NOTIFY,                                                                                                        \
     (WORD)(int)(wNotifyCode),                                                                                         \
     (WORD)(id),                                                                                                       \
     (WORD)(idLast),                                                                                                   \
     AfxSigNotify_RANGE,                                                                                               \
     AFX_CMD_PMSG(void(CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn),                                 \
     0},
// The handler returns FALSE to let the notification go on.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                                       \
    {WM_NOTIFY,                                                                                                        \
     (WORD)(int)(wNotifyCode),                                                                                         \
     (WORD)(id),                                                                                                       \
     (WORD)(id),                                                                                                       \
     AfxSigNotify_EX,                                                                                                  \
     AFX_CMD_PMSG(BOOL(CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn),                                 \
     0},
// The same as ON_NOTIFY_EX with a real upper bound. The BOOL lets the handler decline single ids
// of the span, and the UINT tells it which one it has.
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                                         \
    {WM_NOTIFY,                                                                                                        \
     (WORD)(int)(wNotifyCode),                                                                                         \
     (WORD)(id),                                                                                                       \
     (WORD)(idLast),                                                                                                   \
     AfxSigNotify_EX,                                                                                                  \
     AFX_CMD_PMSG(BOOL(CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn),                                 \
     0},
// Stands in the control's own map, so both ids are 0: the notification can only be about this
// control. The message number becomes 0x004E + 0xBC00 = 0xBC4E, which keeps it apart from
// notifications sent by the control's children.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                                      \
    {WM_NOTIFY + WM_REFLECT_BASE,                                                                                      \
     (WORD)(int)(wNotifyCode),                                                                                         \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSigNotify_v,                                                                                                   \
     AFX_CMD_PMSG(void(CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn),                                       \
     0},
// Like ON_NOTIFY_REFLECT but with a BOOL result; as with ON_CONTROL_REFLECT_EX, FALSE leaves the
// notification to the parent as well.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                                   \
    {WM_NOTIFY + WM_REFLECT_BASE,                                                                                      \
     (WORD)(int)(wNotifyCode),                                                                                         \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSigNotify_b,                                                                                                   \
     AFX_CMD_PMSG(BOOL(CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn),                                       \
     0},

// ---- User and registered messages --------------------------------------------------------

#define ON_MESSAGE(message, memberFxn) AFX_WND_ENTRY(message, AfxSig_lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)
// nMessageVariable: a UINT holding the RegisterWindowMessage id.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                             \
    {                                                                                                                  \
        AFX_REGISTERED_MESSAGE,                                                                                        \
        0,                                                                                                             \
        0,                                                                                                             \
        0,                                                                                                             \
        AfxSig_lwl,                                                                                                    \
        AFX_WND_PMSG(LRESULT(CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn),                                         \
        &nMessageVariable},

// ---- Thread messages (maps of CWinThread / CWinApp classes) -----------------------------

// A message posted to the thread itself (PostThreadMessage, no window): the
// thread's PreTranslateMessage hands it to the handler.
#define ON_THREAD_MESSAGE(message, memberFxn)                                                                          \
    {message, 0, 0, 0, AfxSigThread_vwl, AFX_THREAD_PMSG(void(CWinThread::*)(WPARAM, LPARAM), &ThisClass::memberFxn),  \
     0},
// The thread form of ON_REGISTERED_MESSAGE. nMessage holds only the marker, so a search has to
// compare the message with the value behind the pointer. The argument must be a variable, since
// its address is taken.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                                                      \
    {AFX_REGISTERED_MESSAGE,                                                                                           \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSigThread_vwl,                                                                                                 \
     AFX_THREAD_PMSG(void(CWinThread::*)(WPARAM, LPARAM), &ThisClass::memberFxn),                                      \
     &nMessageVariable},

// ---- Window messages ---------------------------------------------------------------------

#define ON_WM_CREATE()        AFX_WND_ENTRY(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
// Returning FALSE stops the creation of the window. ON_WM_CREATE answers the other way round, with
// 0 to go on and -1 to stop.
#define ON_WM_NCCREATE()      AFX_WND_ENTRY(WM_NCCREATE, AfxSig_bs, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate)
// Child windows still exist at this point, so a handler can read their contents for the last time.
#define ON_WM_DESTROY()       AFX_WND_ENTRY(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
// The last message a window gets, sent after its children are gone. Nothing may use the handle
// afterwards.
#define ON_WM_NCDESTROY()     AFX_WND_ENTRY(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
// The handler has to validate the update region, normally by means of BeginPaint, or Windows keeps
// sending WM_PAINT.
#define ON_WM_PAINT()         AFX_WND_ENTRY(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
// TRUE tells Windows that the background is done. A handler that paints the whole area itself can
// return it without drawing, which avoids flicker.
#define ON_WM_ERASEBKGND()    AFX_WND_ENTRY(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// The two ints are the client area's width and height, not those of the whole window. Both are 0
// when the window is minimised, so layout code must cope with that.
#define ON_WM_SIZE()          AFX_WND_ENTRY(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
// The coordinates are signed, because a window can lie left of or above the main screen.
#define ON_WM_MOVE()          AFX_WND_ENTRY(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
// The handler must take UINT_PTR. One declared with UINT has the same type in a 32-bit build but
// does not compile in a 64-bit one.
#define ON_WM_TIMER()         AFX_WND_ENTRY(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
// A request and not a fact: the window stays open unless the handler destroys it or passes the
// message on to the default handling.
#define ON_WM_CLOSE()         AFX_WND_ENTRY(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_LBUTTONDOWN()   AFX_WND_ENTRY(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP()     AFX_WND_ENTRY(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
// Needs a window class with CS_DBLCLKS. The first click has by then been delivered as a normal
// down and up, so its action has already run.
#define ON_WM_LBUTTONDBLCLK() AFX_WND_ENTRY(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()   AFX_WND_ENTRY(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP()     AFX_WND_ENTRY(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WND_ENTRY(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()   AFX_WND_ENTRY(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP()     AFX_WND_ENTRY(WM_MBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_WND_ENTRY(WM_MBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk)
#define ON_WM_MOUSEMOVE()     AFX_WND_ENTRY(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
// The point is in screen coordinates, unlike that of the button and move messages. Fine wheels
// send steps below 120, so a handler should add up the distance and not count messages.
#define ON_WM_MOUSEWHEEL()    AFX_WND_ENTRY(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
// Sent only after a request through TrackMouseEvent, and once per request, so the handler has to
// ask again for the next hover.
#define ON_WM_MOUSEHOVER()    AFX_WND_ENTRY(WM_MOUSEHOVER, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseHover)
// Needs a TrackMouseEvent request as well. It carries no position, as the pointer is already
// outside.
#define ON_WM_MOUSELEAVE()    AFX_WND_ENTRY(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
// TRUE ends the processing, so a handler that sets a cursor must return it; otherwise default
// handling may replace the cursor at once.
#define ON_WM_SETCURSOR()     AFX_WND_ENTRY(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
// The result decides both whether the window is activated and whether the click itself is still
// delivered.
#define ON_WM_MOUSEACTIVATE()                                                                                          \
    AFX_WND_ENTRY(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
// Gets a virtual key code, while ON_WM_CHAR gets the character made from it. Text input belongs in
// the latter, which respects keyboard layout and shift state.
#define ON_WM_KEYDOWN()     AFX_WND_ENTRY(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP()       AFX_WND_ENTRY(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR()        AFX_WND_ENTRY(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
// Covers keys pressed together with Alt, and F10. A handler that does not pass them on disables
// shortcuts such as Alt+F4.
#define ON_WM_SYSKEYDOWN()  AFX_WND_ENTRY(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP()    AFX_WND_ENTRY(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR()     AFX_WND_ENTRY(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
// The pointer stands for the window that loses the focus. Windows can send a null handle for it,
// so the handler must allow for NULL.
#define ON_WM_SETFOCUS()    AFX_WND_ENTRY(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
// Here the pointer stands for the window that receives the focus, again possibly none. The handler
// should not move the focus itself while the change is under way.
#define ON_WM_KILLFOCUS()   AFX_WND_ENTRY(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
// CScrollBar is not declared in this header, so the source file must bring it in. The message has
// only 16 bits for the position; a range beyond 65535 needs GetScrollInfo for the true value.
#define ON_WM_HSCROLL()     AFX_WND_ENTRY(WM_HSCROLL, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL()     AFX_WND_ENTRY(WM_VSCROLL, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
// When the menu is asked for by keyboard, Windows gives -1, -1 instead of a pointer position, and
// the handler has to choose a place itself.
#define ON_WM_CONTEXTMENU() AFX_WND_ENTRY(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
// Sent once as a menu becomes active, before its popups open, whereas ON_WM_INITMENUPOPUP below
// fires for each popup.
#define ON_WM_INITMENU()    AFX_WND_ENTRY(WM_INITMENU, AfxSig_vM, void (CWnd::*)(CMenu*), OnInitMenu)
// The UINT is the popup's position in its parent and the BOOL tells a system menu.
// CMenu::TrackPopupMenu sends this message itself when an answerer is installed, so handlers run
// in that case too.
#define ON_WM_INITMENUPOPUP()                                                                                          \
    AFX_WND_ENTRY(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// Flags of 0xFFFF with a NULL menu mean that the menu has closed. CMenu::TrackPopupMenu sends this
// form too, so the handler must not treat it as an item.
#define ON_WM_MENUSELECT() AFX_WND_ENTRY(WM_MENUSELECT, AfxSig_vwwh, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
// The LRESULT packs two values: an action in the high word and, for some actions, an item position
// in the low word.
#define ON_WM_MENUCHAR()   AFX_WND_ENTRY(WM_MENUCHAR, AfxSig_lwwM, LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar)
// The int is the control's id and is 0 for a menu; CtlType in the structure tells the two apart.
// The handler writes the size into the structure, as LayOutOwnerDrawItems in CMenu expects.
#define ON_WM_MEASUREITEM()                                                                                            \
    AFX_WND_ENTRY(WM_MEASUREITEM, AfxSig_vMEASUREITEM, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
// The DC in the structure is lent for the call, so the handler must put back whatever it selects
// into it.
#define ON_WM_DRAWITEM() AFX_WND_ENTRY(WM_DRAWITEM, AfxSig_vDRAWITEM, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
// The answer is -1, 0 or 1 for the order of two items, and has to be consistent or a sorted list
// comes out wrong.
#define ON_WM_COMPAREITEM()                                                                                            \
    AFX_WND_ENTRY(WM_COMPAREITEM, AfxSig_iCOMPAREITEM, int (CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
// Gives the owner the chance to free data it has attached to an item of a list or combo box.
#define ON_WM_DELETEITEM()                                                                                             \
    AFX_WND_ENTRY(WM_DELETEITEM, AfxSig_vDELETEITEM, void (CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)
// Every WM_CTLCOLOR* message; nCtlColor is the CTLCOLOR_* kind.
#define ON_WM_CTLCOLOR() AFX_WND_ENTRY(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
// Can arrive before WM_NCCREATE, so the handler must not count on anything that is set up while
// the window is created.
#define ON_WM_GETMINMAXINFO()                                                                                          \
    AFX_WND_ENTRY(WM_GETMINMAXINFO, AfxSig_vMINMAX, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
// The point is in screen coordinates, and the result is a hit-test code. Returning HTCAPTION for a
// client area lets the user drag the window by it.
#define ON_WM_NCHITTEST() AFX_WND_ENTRY(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
// The update region that comes with WM_NCPAINT is not part of this signature, so the handler does
// not receive it.
#define ON_WM_NCPAINT()   AFX_WND_ENTRY(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
// The BOOL tells how much of the structure is valid: when it is FALSE, the message supplies a
// single rectangle and only the first one may be used.
#define ON_WM_NCCALCSIZE()                                                                                             \
    AFX_WND_ENTRY(WM_NCCALCSIZE, AfxSig_vNCCALCSIZE, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
// When the BOOL is FALSE, a result of FALSE keeps the title bar from changing to inactive; TRUE
// lets it happen.
#define ON_WM_NCACTIVATE()    AFX_WND_ENTRY(WM_NCACTIVATE, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate)
// Shares its signature with ON_WM_LBUTTONDOWN, but the UINT is a hit-test code such as HTCAPTION
// and the point is in screen coordinates. Code moved from one handler to the other has to allow
// for both.
#define ON_WM_NCLBUTTONDOWN() AFX_WND_ENTRY(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP()   AFX_WND_ENTRY(WM_NCLBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK()                                                                                        \
    AFX_WND_ENTRY(WM_NCLBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_WND_ENTRY(WM_NCRBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcRButtonDown)
#define ON_WM_NCMOUSEMOVE()   AFX_WND_ENTRY(WM_NCMOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
// The last argument tells whether the window is minimised, which can be so even while it is being
// activated.
#define ON_WM_ACTIVATE()      AFX_WND_ENTRY(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
// The DWORD is a thread id: the thread of the other application's window, not of this one.
#define ON_WM_ACTIVATEAPP()   AFX_WND_ENTRY(WM_ACTIVATEAPP, AfxSig_vbh, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
// The UINT is 0 when the message comes from a call to ShowWindow; other values name a change in
// the owner or in another window.
#define ON_WM_SHOWWINDOW()    AFX_WND_ENTRY(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
// Sent before the change, so the handler may still edit the structure to limit size or position.
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    AFX_WND_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
// Default handling of this message is what produces WM_SIZE and WM_MOVE. If it is not passed on,
// the handlers for those two are not called.
#define ON_WM_WINDOWPOSCHANGED()                                                                                       \
    AFX_WND_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
// The rectangle is in screen coordinates and can be altered to restrict the drag. The UINT names
// the edge being moved, and an adjustment should change that side so that the opposite one stays
// in place.
#define ON_WM_SIZING()          AFX_WND_ENTRY(WM_SIZING, AfxSig_vwr, void (CWnd::*)(UINT, LPRECT), OnSizing)
#define ON_WM_MOVING()          AFX_WND_ENTRY(WM_MOVING, AfxSig_vwr, void (CWnd::*)(UINT, LPRECT), OnMoving)
// Brackets a whole drag together with ON_WM_EXITSIZEMOVE, so costly layout can wait for the end.
#define ON_WM_ENTERSIZEMOVE()   AFX_WND_ENTRY(WM_ENTERSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE()    AFX_WND_ENTRY(WM_EXITSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnExitSizeMove)
// Windows uses the low four bits of the UINT itself, so mask before comparing: 0xF012 & 0xFFF0 is
// 0xF010, which is SC_MOVE.
#define ON_WM_SYSCOMMAND()      AFX_WND_ENTRY(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
// Only a question: FALSE objects to the end of the session. Final clean-up belongs in
// ON_WM_ENDSESSION, whose BOOL says whether the session really ends.
#define ON_WM_QUERYENDSESSION() AFX_WND_ENTRY(WM_QUERYENDSESSION, AfxSig_bv, BOOL (CWnd::*)(), OnQueryEndSession)
#define ON_WM_ENDSESSION()      AFX_WND_ENTRY(WM_ENDSESSION, AfxSig_vb, void (CWnd::*)(BOOL), OnEndSession)
// Also sent when the window releases the capture itself, so clean-up placed here covers both a
// normal and a broken-off drag.
#define ON_WM_CAPTURECHANGED()  AFX_WND_ENTRY(WM_CAPTURECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged)
// Asks the window to drop modal states such as a mouse capture, for example when a dialog is about
// to appear.
#define ON_WM_CANCELMODE()      AFX_WND_ENTRY(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_ENABLE()          AFX_WND_ENTRY(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
// The text names the changed area and can be NULL, so test it before comparing.
#define ON_WM_SETTINGCHANGE()                                                                                          \
    AFX_WND_ENTRY(WM_SETTINGCHANGE, AfxSig_vws, void (CWnd::*)(UINT, LPCTSTR), OnSettingChange)
#define ON_WM_TIMECHANGE()     AFX_WND_ENTRY(WM_TIMECHANGE, AfxSig_vv, void (CWnd::*)(), OnTimeChange)
// Brushes and pens made from system colours are out of date after this and have to be made again.
#define ON_WM_SYSCOLORCHANGE() AFX_WND_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_FONTCHANGE()     AFX_WND_ENTRY(WM_FONTCHANGE, AfxSig_vv, void (CWnd::*)(), OnFontChange)
// Arrives only if the window has been set to accept files, for example with DragAcceptFiles.
#define ON_WM_DROPFILES()      AFX_WND_ENTRY(WM_DROPFILES, AfxSig_vHDROP, void (CWnd::*)(HDROP), OnDropFiles)
// The data belongs to the sender and is valid only during the call, so anything needed later must
// be copied.
#define ON_WM_COPYDATA()       AFX_WND_ENTRY(WM_COPYDATA, AfxSig_bWCDS, BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*), OnCopyData)
// The result is a set of DLGC_ bits that tell the dialog manager which keys the control wants for
// itself, such as arrows or Tab.
#define ON_WM_GETDLGCODE()     AFX_WND_ENTRY(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_HELPINFO()       AFX_WND_ENTRY(WM_HELPINFO, AfxSig_bHELPINFO, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)
// The low word of the UINT names the event. For creation and destruction the LPARAM is the child's
// handle; for mouse clicks it holds coordinates.
#define ON_WM_PARENTNOTIFY()   AFX_WND_ENTRY(WM_PARENTNOTIFY, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
#define ON_WM_CHILDACTIVATE()  AFX_WND_ENTRY(WM_CHILDACTIVATE, AfxSig_vv, void (CWnd::*)(), OnChildActivate)
// The int is signed because the index is negative: GWL_STYLE is -16 and GWL_EXSTYLE is -20.
#define ON_WM_STYLECHANGED()                                                                                           \
    AFX_WND_ENTRY(WM_STYLECHANGED, AfxSig_vwSTYLE, void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanged)
// Sent before the change, so the handler can still edit styleNew in the structure; in
// ON_WM_STYLECHANGED the values are only for information.
#define ON_WM_STYLECHANGING()                                                                                          \
    AFX_WND_ENTRY(WM_STYLECHANGING, AfxSig_vwSTYLE, void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanging)
// The pointer stands for the window that caused the change. A handler must do nothing when that is
// itself, or realising its palette would raise the message again.
#define ON_WM_PALETTECHANGED()  AFX_WND_ENTRY(WM_PALETTECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnPaletteChanged)
#define ON_WM_QUERYNEWPALETTE() AFX_WND_ENTRY(WM_QUERYNEWPALETTE, AfxSig_bv, BOOL (CWnd::*)(), OnQueryNewPalette)
// The UINT tells whether a dialog box or a menu is idle, and the HWND is the dialog or the window
// that owns the menu.
#define ON_WM_ENTERIDLE()       AFX_WND_ENTRY(WM_ENTERIDLE, AfxSig_vwh, void (CWnd::*)(UINT, HWND), OnEnterIdle)
// Three kinds of answer: -2 means the key is fully handled, -1 asks for the default action, and 0
// or more asks for the default action on that item.
#define ON_WM_VKEYTOITEM()      AFX_WND_ENTRY(WM_VKEYTOITEM, AfxSig_iwWw, int (CWnd::*)(UINT, CListBox*, UINT), OnVKeyToItem)
#define ON_WM_CHARTOITEM()      AFX_WND_ENTRY(WM_CHARTOITEM, AfxSig_iwWw, int (CWnd::*)(UINT, CListBox*, UINT), OnCharToItem)

// ---- Messages reflected to the control that sent them ------------------------------------

// A NULL brush lets the parent answer.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    AFX_WND_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, AfxSig_hDw, HBRUSH(CWnd::*)(CDC*, UINT), CtlColor)
// Uses DrawItem and not OnDrawItem, so one class can draw itself through this entry and its
// children through ON_WM_DRAWITEM. The numbers do not clash: 0x002B becomes 0xBC2B.
#define ON_WM_DRAWITEM_REFLECT()                                                                                       \
    AFX_WND_ENTRY(WM_DRAWITEM + WM_REFLECT_BASE, AfxSig_vDRAWITEM_REFLECT, void(CWnd::*)(LPDRAWITEMSTRUCT), DrawItem)
// Lets an owner-drawn control give its own item size, written into the structure, instead of
// leaving this to each parent.
#define ON_WM_MEASUREITEM_REFLECT()                                                                                    \
    AFX_WND_ENTRY(WM_MEASUREITEM + WM_REFLECT_BASE, AfxSig_vMEASUREITEM_REFLECT, void(CWnd::*)(LPMEASUREITEMSTRUCT),   \
                  MeasureItem)
// As the one reflected item entry with a result, it returns the order of the two items as an int,
// by the same rule as ON_WM_COMPAREITEM.
#define ON_WM_COMPAREITEM_REFLECT()                                                                                    \
    AFX_WND_ENTRY(WM_COMPAREITEM + WM_REFLECT_BASE, AfxSig_iCOMPAREITEM_REFLECT, int(CWnd::*)(LPCOMPAREITEMSTRUCT),    \
                  CompareItem)
#define ON_WM_DELETEITEM_REFLECT()                                                                                     \
    AFX_WND_ENTRY(WM_DELETEITEM + WM_REFLECT_BASE, AfxSig_vDELETEITEM_REFLECT, void(CWnd::*)(LPDELETEITEMSTRUCT),      \
                  DeleteItem)
// The UINTs are the scroll code and the position, as in ON_WM_HSCROLL. The control that scrolls is
// the object the handler runs on.
#define ON_WM_HSCROLL_REFLECT()                                                                                        \
    AFX_WND_ENTRY(WM_HSCROLL + WM_REFLECT_BASE, AfxSig_vww, void(CWnd::*)(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT()                                                                                        \
    AFX_WND_ENTRY(WM_VSCROLL + WM_REFLECT_BASE, AfxSig_vww, void(CWnd::*)(UINT, UINT), VScroll)
// Handled in the child that the event is about. Its number, 0x0210 + 0xBC00 = 0xBE10, keeps it
// apart from the WM_PARENTNOTIFY that the control gets from its own children.
#define ON_WM_PARENTNOTIFY_REFLECT()                                                                                   \
    AFX_WND_ENTRY(WM_PARENTNOTIFY + WM_REFLECT_BASE, AfxSig_vwl, void(CWnd::*)(UINT, LPARAM), ParentNotify)
