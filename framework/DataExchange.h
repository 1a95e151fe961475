#pragma once
// Dialog data exchange (DDX) and validation (DDV): the routines a window's
// DoDataExchange calls to move values between its members and its controls.
//
// With m_bSaveAndValidate FALSE the routines write the members into the
// controls; with TRUE they read the controls into the members and check
// them. A value that cannot be read or that fails a check shows the
// standard prompt (AfxMessageBox, through the modal seam) and calls Fail(),
// which puts the focus back on the field and throws a CUserException;
// UpdateData catches it and returns FALSE. A DDV routine checks the field of
// the DDX call just before it.
//
// Standard prompts (GBK at run time). A string of the same id in the
// resource chain (a language DLL) takes the place of the built-in text;
// "%1" and "%2" are replaced by the limits:
//   AFX_IDP_PARSE_INT           "请输入一个整数。"
//   AFX_IDP_PARSE_REAL          "请输入一个数字。"
//   AFX_IDP_PARSE_INT_RANGE     "请输入一个介于 %1 和 %2 之间的整数。"
//   AFX_IDP_PARSE_REAL_RANGE    "请输入一个介于 %1 和 %2 之间的数字。"
//   AFX_IDP_PARSE_STRING_SIZE   "请输入不超过 %1 个字符。"
//   AFX_IDP_PARSE_RADIO_BUTTON  "请选择一个按钮。"
//   AFX_IDP_PARSE_BYTE          "请输入一个介于 0 和 255 之间的整数。"
//   AFX_IDP_PARSE_UINT          "请输入一个正整数。"
//   AFX_IDP_INTERNAL_FAILURE    "发生内部错误，操作未能完成。"
//
// Number fields: blanks (space, tab) around the number are allowed; an
// integer is an optional sign and decimal digits ('-' not for the unsigned
// types, UINT, DWORD and BYTE); a real number is an optional sign, digits
// with an optional decimal point and an optional exponent (no "inf", "nan"
// or hexadecimal forms). An empty or malformed text gives the type's prompt
// (AFX_IDP_PARSE_INT for int, long and short, AFX_IDP_PARSE_UINT for UINT
// and DWORD, AFX_IDP_PARSE_BYTE for BYTE, AFX_IDP_PARSE_REAL for float and
// double); an integer that does not fit its type gives AFX_IDP_PARSE_INT_RANGE
// with the type's limits (BYTE: AFX_IDP_PARSE_BYTE). Reals are written with
// "%.*g" and 6 (float) or 15 (double) significant digits.
//
// Texts are GBK CStrings; the controls get them through the wide functions
// (code page 936), whatever the system's code page. DDV_MaxChars counts GBK
// bytes (a Chinese character is 2); the limit it puts on an edit when
// loading counts characters, so the check on saving is the one that holds.
#include "FrameworkDefs.h"
#include "Object.h"
#include "String.h"
#include "Time.h"

class CWnd;

#ifndef AFX_IDP_PARSE_INT
#define AFX_IDP_PARSE_INT          0xF110
#define AFX_IDP_PARSE_REAL         0xF111
#define AFX_IDP_PARSE_INT_RANGE    0xF112
#define AFX_IDP_PARSE_REAL_RANGE   0xF113
#define AFX_IDP_PARSE_STRING_SIZE  0xF114
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115
#define AFX_IDP_PARSE_BYTE         0xF116
#define AFX_IDP_PARSE_UINT         0xF117
#define AFX_IDP_INTERNAL_FAILURE   0xF108
#endif

class FWAPI CDataExchange
{
public:
    BOOL m_bSaveAndValidate; // TRUE: controls -> members, with checks
    CWnd* m_pDlgWnd;         // the window whose controls are exchanged

    HWND m_hWndLastControl; // the last prepared control (Fail puts the focus there)
    int m_idLastControl;
    BOOL m_bEditLastControl; // it is an edit: Fail selects its text

    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    // The child with the id, remembered as the field of the next checks.
    // A missing control throws CNotSupportedException (a program error).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus back on the last prepared control (selecting all its
    // text when it is an edit) and throws a CUserException.
    [[noreturn]] void Fail();
};

// Standard prompt nIDPrompt (AFX_IDP_...): the resource chain's string, else
// the built-in text above. Empty for an unknown id.
FWAPI CString AFXAPI AfxGetDataExchangePrompt(UINT nIDPrompt);

// Control notifications (WM_COMMAND from a control, WM_NOTIFY) sent to the
// lock-out window of the calling thread are dropped: UpdateData locks its
// window out while it fills the controls, so the window's handlers answer
// only the user's own changes. Returns the previous lock-out window.
FWAPI HWND AFXAPI AfxSetLockoutNotifyWindow(HWND hWnd);
FWAPI HWND AFXAPI AfxGetLockoutNotifyWindow();

// Runs pWnd's exchange (pfnExchange(pWnd, &dx)) as UpdateData does: with
// the window locked out, catching the failure of a check (FALSE; the user
// has seen the prompt) and any other framework exception (FALSE after the
// internal-failure box). For windows other than dialogs that exchange data.
typedef void (*AFX_PDATAEXCHANGE)(CWnd* pWnd, CDataExchange* pDX);
FWAPI BOOL AFXAPI AfxRunDataExchange(CWnd* pWnd, BOOL bSaveAndValidate, AFX_PDATAEXCHANGE pfnExchange);

// ---- Text fields (edits, and any window's text) -------------------------------------------
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A character buffer of nMaxLen bytes (zero included); longer texts are cut
// on a character boundary.
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
FWAPI void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);

// ---- Buttons ------------------------------------------------------------------------------
// Check state: 0 unchecked, 1 checked, 2 indeterminate.
FWAPI void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The radio buttons of the group that starts at nIDC (up to the next control
// with WS_GROUP): value is the index of the checked one, -1 for none.
FWAPI void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// ---- List boxes and combo boxes -----------------------------------------------------------
// Index of the selection, -1 for none.
FWAPI void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
FWAPI void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Saving: the text of the selected item (empty for none). Loading: selects
// the first item that begins with the text (case-insensitive); the selection
// stays when none does.
FWAPI void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// Loading: selects the item with exactly the text (case-insensitive).
FWAPI void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// Saving: the combo box's text (edit, or the selected item of a drop list).
// Loading: selects the first item that begins with the text; when none does
// the text goes into the edit.
FWAPI void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// Loading: selects the item with exactly the text, else puts it into the edit.
FWAPI void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);

// ---- Other controls -----------------------------------------------------------------------
// Subclasses the control into rControl the first time (rControl without a
// window); afterwards nothing. A control that cannot be subclassed (already
// owned by another object) throws CNotSupportedException.
FWAPI void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Date and time picker, local time. Saving with "no date" (a picker with a
// check box, unchecked) leaves value unchanged.
FWAPI void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
// Position of a scroll bar control; of a slider (track bar).
FWAPI void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
FWAPI void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value);

// ---- Validation (checks on saving; loading puts a length limit on the field) --------------
FWAPI void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
FWAPI void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
FWAPI void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
FWAPI void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
FWAPI void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
FWAPI void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
FWAPI void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
FWAPI void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
FWAPI void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
