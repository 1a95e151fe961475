/*
 * Moves values between a window's members and its controls, reading or writing according to
 * m_bSaveAndValidate, and checks what the user typed. An exchange routine first has CDataExchange
 * prepare the control, which records it as the current field; a validation routine relies on that
 * record, so it must directly follow the exchange it checks. Numbers are parsed strictly in a wide
 * type and narrowed afterwards. A failed check shows its prompt, then Fail focuses the field and
 * throws, which abandons the rest of the exchange; AfxRunDataExchange turns that into FALSE.
 */
#include "DataExchange.h"
#include "ChildLookup.h"
#include "Exception.h"
#include "ModalAnswerer.h"
#include "ResourceChain.h"
#include "TextConvert.h"
#include "Wnd.h"
#include <commctrl.h>
#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace
{

thread_local HWND t_hWndLockout = NULL;

struct PromptText
{
    UINT nID;
    const char* pszText;
};

// Fallback texts, used when the resource chain has no string of that id. %1 and %2 are filled by
// AfxFormatStrings, so a new text must keep the markers its callers supply.
const PromptText kPrompts[] = {
    {AFX_IDP_PARSE_INT, "请输入一个整数。"},
    {AFX_IDP_PARSE_REAL, "请输入一个数字。"},
    {AFX_IDP_PARSE_INT_RANGE, "请输入一个介于 %1 和 %2 之间的整数。"},
    {AFX_IDP_PARSE_REAL_RANGE, "请输入一个介于 %1 和 %2 之间的数字。"},
    {AFX_IDP_PARSE_STRING_SIZE, "请输入不超过 %1 个字符。"},
    {AFX_IDP_PARSE_RADIO_BUTTON, "请选择一个按钮。"},
    {AFX_IDP_PARSE_BYTE, "请输入一个介于 0 和 255 之间的整数。"},
    {AFX_IDP_PARSE_UINT, "请输入一个正整数。"},
    {AFX_IDP_INTERNAL_FAILURE, "发生内部错误，操作未能完成。"},
};

// ---- Texts of controls (GBK outside, UTF-16 at the window) --------------------------------

CString GetControlText(HWND hWnd)
{
    // The reported length can exceed the real one, so it only sizes the buffer; the count
    // GetWindowTextW returns decides how much is kept. Failure and an empty control both give an
    // empty string.
    int nLength = ::GetWindowTextLengthW(hWnd);
    if (nLength <= 0)
        return CString();
    std::wstring strWide(nLength + 1, L'\0');
    nLength = ::GetWindowTextW(hWnd, &strWide[0], nLength + 1);
    if (nLength <= 0)
        return CString();
    return CString(strWide.c_str(), nLength);
}

// Sets the text only when it differs, so the control does not flicker nor
// report a change that is none.
void SetControlText(HWND hWnd, LPCTSTR lpszText)
{
    std::wstring strNew = AfxGbkToWide(lpszText);
    int nLength = ::GetWindowTextLengthW(hWnd);
    if (nLength == (int)strNew.size())
    {
        std::wstring strOld(nLength + 1, L'\0');
        int nGot = ::GetWindowTextW(hWnd, &strOld[0], nLength + 1);
        strOld.resize(nGot > 0 ? nGot : 0);
        if (strOld == strNew)
            return;
    }
    ::SetWindowTextW(hWnd, strNew.c_str());
}

// Text of item nIndex of a list box (LB_) or combo box (CB_); empty when none.
CString GetItemText(HWND hWnd, int nIndex, UINT nMsgLength, UINT nMsgText)
{
    // LB_ERR and CB_ERR are -1, so a bad index leaves here together with empty items. The text
    // message takes no buffer size, so the buffer must be made from this length, with one more
    // place for the zero.
    LRESULT nLength = ::SendMessageW(hWnd, nMsgLength, (WPARAM)nIndex, 0);
    if (nLength <= 0)
        return CString();
    std::wstring strWide((size_t)nLength + 1, L'\0');
    LRESULT nGot = ::SendMessageW(hWnd, nMsgText, (WPARAM)nIndex, (LPARAM)&strWide[0]);
    if (nGot <= 0)
        return CString();
    if (nGot > nLength)
        nGot = nLength;
    return CString(strWide.c_str(), (int)nGot);
}

BOOL IsClass(HWND hWnd, const wchar_t* pszClass)
{
    wchar_t szClass[64];
    if (::GetClassNameW(hWnd, szClass, 64) == 0)
        return FALSE;
    return lstrcmpiW(szClass, pszClass) == 0;
}

// ---- Prompts ------------------------------------------------------------------------------

void ShowPrompt(UINT nIDPrompt)
{
    CString strPrompt = AfxGetDataExchangePrompt(nIDPrompt);
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, nIDPrompt);
}

void ShowPrompt(UINT nIDPrompt, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    CString strFormat = AfxGetDataExchangePrompt(nIDPrompt);
    LPCTSTR rglpsz[2] = {lpsz1, lpsz2};
    CString strPrompt;
    AfxFormatStrings(strPrompt, strFormat, rglpsz, lpsz2 != NULL ? 2 : 1);
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, nIDPrompt);
}

// The prompt comes before Fail because closing the message box gives the focus back to the window;
// Fail then moves it to the field. Fail throws, so nothing after a call to this function runs.
[[noreturn]] void FailWithPrompt(CDataExchange* pDX, UINT nIDPrompt)
{
    ShowPrompt(nIDPrompt);
    pDX->Fail();
}

[[noreturn]] void FailWithRange(CDataExchange* pDX, UINT nIDPrompt, LPCTSTR lpszMin, LPCTSTR lpszMax)
{
    ShowPrompt(nIDPrompt, lpszMin, lpszMax);
    pDX->Fail();
}

// ---- Number parsing -----------------------------------------------------------------------

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

enum ParseResult
{
    parseOk,
    parseBad,
    parseRange
};

// Decimal integer in [llMin, ullMax] (llMin < 0 only for signed types).
ParseResult ParseInteger(LPCTSTR psz, long long llMin, unsigned long long ullMax, long long* pllValue,
                         unsigned long long* pullValue)
{
    while (IsBlank(*psz))
        ++psz;
    bool bNegative = false;
    if (*psz == '+' || *psz == '-')
    {
        bNegative = *psz == '-';
        ++psz;
    }
    if (*psz < '0' || *psz > '9')
        return parseBad;
    unsigned long long ullMagnitude = 0;
    // Digits are still consumed after an overflow so that trailing junk is noticed: a huge number
    // followed by a letter is parseBad, not parseRange.
    bool bOverflow = false;
    while (*psz >= '0' && *psz <= '9')
    {
        unsigned digit = unsigned(*psz - '0');
        // True when ullMagnitude * 10 + digit would pass ULLONG_MAX, tested by division so the
        // test itself cannot wrap. After 1844674407370955161, digit 5 gives the bound
        // 1844674407370955161 and fits; digit 6 gives 1844674407370955160 and overflows.
        if (ullMagnitude > (ULLONG_MAX - digit) / 10)
            bOverflow = true;
        else
            ullMagnitude = ullMagnitude * 10 + digit;
        ++psz;
    }
    while (IsBlank(*psz))
        ++psz;
    if (*psz != '\0')
        return parseBad;
    if (bNegative && llMin >= 0)
    {
        // "-0" is still zero; any other negative number is no unsigned value.
        if (ullMagnitude != 0 || bOverflow)
            return parseBad;
    }
    if (bOverflow)
        return parseRange;
    if (bNegative)
    {
        // The magnitude of llMin, found without negating llMin itself, which would overflow for
        // LLONG_MIN. For short, -(-32768 + 1) + 1 = 32768, so "-32768" passes and "-32769" is
        // parseRange. The value is rebuilt the same way: -(32768 - 1) - 1 = -32768.
        unsigned long long ullLimit = (unsigned long long)(-(llMin + 1)) + 1;
        if (ullMagnitude > ullLimit)
            return parseRange;
        *pllValue = ullMagnitude == 0 ? 0 : -(long long)(ullMagnitude - 1) - 1;
        *pullValue = 0;
    }
    else
    {
        if (ullMagnitude > ullMax)
            return parseRange;
        *pllValue = (long long)ullMagnitude;
        *pullValue = ullMagnitude;
    }
    return parseOk;
}

// [sign] digits [. digits] [e [sign] digits], blanks around; finite.
bool ParseReal(LPCTSTR psz, double* pValue)
{
    while (IsBlank(*psz))
        ++psz;
    // The form is checked by hand because strtod alone would also take "inf", "nan" and "0x10" and
    // would stop quietly at trailing junk.
    const char* pStart = psz;
    const char* p = psz;
    if (*p == '+' || *p == '-')
        ++p;
    // Counts digits on both sides of the point, so ".5" and "5." are accepted while "." and "+"
    // are not.
    int nDigits = 0;
    while (*p >= '0' && *p <= '9')
    {
        ++p;
        ++nDigits;
    }
    if (*p == '.')
    {
        ++p;
        while (*p >= '0' && *p <= '9')
        {
            ++p;
            ++nDigits;
        }
    }
    if (nDigits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (*p < '0' || *p > '9')
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    const char* pEnd = p;
    while (IsBlank(*p))
        ++p;
    if (*p != '\0')
        return false;
    std::string strNumber(pStart, pEnd);
    char* pStop = nullptr;
    // The scan above puts no bound on size, so "1e999" gets here and strtod returns infinity,
    // which the isfinite test refuses. A number too small for a double is not refused and reads as
    // zero or close to it.
    double d = strtod(strNumber.c_str(), &pStop);
    if (pStop == strNumber.c_str() || !isfinite(d))
        return false;
    *pValue = d;
    return true;
}

CString FormatSigned(long long ll)
{
    CString str;
    str.Format("%I64d", ll);
    return str;
}

CString FormatUnsigned(unsigned long long ull)
{
    CString str;
    str.Format("%I64u", ull);
    return str;
}

CString FormatReal(double d, int nDigits)
{
    char szBuffer[64];
    snprintf(szBuffer, sizeof(szBuffer), "%.*g", nDigits, d);
    return CString(szBuffer);
}

// Reads an integer field; fails with nIDPrompt for a bad text and with the
// range prompt (the type's limits) for one that does not fit.
void ReadInteger(CDataExchange* pDX, HWND hWndCtrl, long long llMin, unsigned long long ullMax, UINT nIDPrompt,
                 long long* pllValue, unsigned long long* pullValue)
{
    CString strText = GetControlText(hWndCtrl);
    switch (ParseInteger(strText, llMin, ullMax, pllValue, pullValue))
    {
    case parseOk:
        return;
    case parseBad:
        FailWithPrompt(pDX, nIDPrompt);
    case parseRange:
        // The byte prompt already names its limits, so "256" gets the same text as a malformed
        // entry.
        if (nIDPrompt == AFX_IDP_PARSE_BYTE)
            FailWithPrompt(pDX, nIDPrompt);
        FailWithRange(pDX, AFX_IDP_PARSE_INT_RANGE, llMin < 0 ? FormatSigned(llMin) : FormatUnsigned(0),
                      FormatUnsigned(ullMax));
    }
}

// Shared body of the int, long and short fields. A failed read throws through this function, so
// the caller's narrowing assignment is skipped and the member keeps its old value.
void TextSigned(CDataExchange* pDX, int nIDC, long long llMin, long long llMax, long long& llValue)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        unsigned long long ullIgnored = 0;
        ReadInteger(pDX, hWndCtrl, llMin, (unsigned long long)llMax, AFX_IDP_PARSE_INT, &llValue, &ullIgnored);
    }
    else
    {
        SetControlText(hWndCtrl, FormatSigned(llValue));
    }
}

void TextUnsigned(CDataExchange* pDX, int nIDC, unsigned long long ullMax, UINT nIDPrompt, unsigned long long& ullValue)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        long long llIgnored = 0;
        ReadInteger(pDX, hWndCtrl, 0, ullMax, nIDPrompt, &llIgnored, &ullValue);
    }
    else
    {
        SetControlText(hWndCtrl, FormatUnsigned(ullValue));
    }
}

void CheckSignedRange(CDataExchange* pDX, long long value, long long minVal, long long maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return; // loading never refuses the program's own value
    FailWithRange(pDX, AFX_IDP_PARSE_INT_RANGE, FormatSigned(minVal), FormatSigned(maxVal));
}

void CheckUnsignedRange(CDataExchange* pDX, unsigned long long value, unsigned long long minVal,
                        unsigned long long maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    FailWithRange(pDX, AFX_IDP_PARSE_INT_RANGE, FormatUnsigned(minVal), FormatUnsigned(maxVal));
}

void CheckRealRange(CDataExchange* pDX, double value, double minVal, double maxVal, int nDigits)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    FailWithRange(pDX, AFX_IDP_PARSE_REAL_RANGE, FormatReal(minVal, nDigits), FormatReal(maxVal, nDigits));
}

} // namespace

// ---- CDataExchange ------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(NULL), m_idLastControl(0),
      m_bEditLastControl(FALSE)
{
}

// The record changes only once the control is found; a failed lookup throws and leaves the
// previous field in place. The edit mark is cleared so that one from an earlier field cannot make
// Fail send EM_SETSEL to a button or list.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hWndCtrl = NULL;
    if (m_pDlgWnd != NULL && m_pDlgWnd->m_hWnd != NULL)
        hWndCtrl = AfxFindChildWindow(m_pDlgWnd->m_hWnd, nIDC);
    if (hWndCtrl == NULL)
        AfxThrowNotSupportedException(); // the exchange names a control the window lacks
    m_hWndLastControl = hWndCtrl;
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hWndCtrl = PrepareCtrl(nIDC);
    // Must follow PrepareCtrl, which clears the mark.
    m_bEditLastControl = TRUE;
    return hWndCtrl;
}

void CDataExchange::Fail()
{
    // A prompt may have run a message loop before this, so the control could be destroyed by now
    // and is tested again. When loading, the focus is left where it is; the exception is thrown in
    // both directions.
    if (m_bSaveAndValidate && m_hWndLastControl != NULL && ::IsWindow(m_hWndLastControl))
    {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

CString AFXAPI AfxGetDataExchangePrompt(UINT nIDPrompt)
{
    char szBuffer[512];
    int nLength = AfxLoadStringFromChain(nIDPrompt, szBuffer, (int)sizeof(szBuffer));
    if (nLength > 0)
        return CString(szBuffer, nLength);
    for (const PromptText& prompt : kPrompts)
    {
        if (prompt.nID == nIDPrompt)
            return CString(prompt.pszText);
    }
    return CString();
}

HWND AFXAPI AfxSetLockoutNotifyWindow(HWND hWnd)
{
    HWND hWndOld = t_hWndLockout;
    t_hWndLockout = hWnd;
    return hWndOld;
}

HWND AFXAPI AfxGetLockoutNotifyWindow()
{
    return t_hWndLockout;
}

BOOL AFXAPI AfxRunDataExchange(CWnd* pWnd, BOOL bSaveAndValidate, AFX_PDATAEXCHANGE pfnExchange)
{
    CDataExchange dx(pWnd, bSaveAndValidate);
    HWND hWndOldLockout = AfxSetLockoutNotifyWindow(pWnd->GetSafeHwnd());
    BOOL bOK = FALSE;
    try
    {
        // Stops at the first failed check: fields exchanged before it keep their new values, later
        // ones are untouched.
        pfnExchange(pWnd, &dx);
        bOK = TRUE;
    }
    catch (CUserException* e)
    {
        // A check failed; the user has been told.
        e->Delete();
    }
    catch (CException* e)
    {
        // Reached for framework exceptions other than a failed check, such as the one PrepareCtrl
        // throws for a missing control. The CUserException handler has to stand first, or a failed
        // check would land here and show a second box. The text is taken from e before Delete.
        char szMessage[512];
        CString strMessage;
        if (e->GetErrorMessage(szMessage, sizeof(szMessage)) && szMessage[0] != '\0')
            strMessage = szMessage;
        else
            strMessage = AfxGetDataExchangePrompt(AFX_IDP_INTERNAL_FAILURE);
        e->Delete();
        AfxMessageBox(strMessage, MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
    }
    AfxSetLockoutNotifyWindow(hWndOldLockout);
    return bOK;
}

// ---- Text fields --------------------------------------------------------------------------

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = GetControlText(hWndCtrl);
    else
        SetControlText(hWndCtrl, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (nMaxLen <= 0)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        CString strText = GetControlText(hWndCtrl);
        // Cut on a character boundary, leaving room for the zero.
        int nCopy = 0;
        LPCTSTR p = strText;
        while (p[nCopy] != '\0')
        {
            // Advances by whole GBK characters. With nMaxLen 4 and "ab中", a and b bring nCopy to
            // 2; the next character needs 2 bytes, 4 > 3, so the copy ends at "ab".
            int nChar = AfxGbkCharLength(p + nCopy);
            if (nCopy + nChar > nMaxLen - 1)
                break;
            nCopy += nChar;
        }
        memcpy(value, p, (size_t)nCopy);
        value[nCopy] = '\0';
    }
    else
    {
        // The buffer need not be terminated within nMaxLen.
        int nLength = 0;
        while (nLength < nMaxLen && value[nLength] != '\0')
            ++nLength;
        SetControlText(hWndCtrl, CString(value, nLength));
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    long long ll = value;
    TextSigned(pDX, nIDC, INT_MIN, INT_MAX, ll);
    value = (int)ll;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    long long ll = value;
    TextSigned(pDX, nIDC, LONG_MIN, LONG_MAX, ll);
    value = (long)ll;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    long long ll = value;
    TextSigned(pDX, nIDC, SHRT_MIN, SHRT_MAX, ll);
    value = (short)ll;
}

// "4294967296" is one above UINT_MAX and gives the range prompt with 0 and 4294967295; an empty or
// negative text gives AFX_IDP_PARSE_UINT.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    unsigned long long ull = value;
    TextUnsigned(pDX, nIDC, UINT_MAX, AFX_IDP_PARSE_UINT, ull);
    value = (UINT)ull;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value)
{
    unsigned long long ull = value;
    TextUnsigned(pDX, nIDC, ULONG_MAX, AFX_IDP_PARSE_UINT, ull);
    value = (DWORD)ull;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    unsigned long long ull = value;
    TextUnsigned(pDX, nIDC, 255, AFX_IDP_PARSE_BYTE, ull);
    value = (BYTE)ull;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        double d = 0;
        // FLT_MAX is tested in double before narrowing: "1e39" is a valid double but outside the
        // range of a float.
        if (!ParseReal(GetControlText(hWndCtrl), &d) || fabs(d) > FLT_MAX)
            FailWithPrompt(pDX, AFX_IDP_PARSE_REAL);
        value = (float)d;
    }
    else
    {
        SetControlText(hWndCtrl, FormatReal(value, FLT_DIG));
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        double d = 0;
        if (!ParseReal(GetControlText(hWndCtrl), &d))
            FailWithPrompt(pDX, AFX_IDP_PARSE_REAL);
        value = d;
    }
    else
    {
        SetControlText(hWndCtrl, FormatReal(value, DBL_DIG));
    }
}

// ---- Buttons ------------------------------------------------------------------------------

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        value = (int)::SendMessageW(hWndCtrl, BM_GETCHECK, 0, 0);
    }
    else
    {
        // value is a reference, so a member outside the range is itself set to 0, not just shown
        // as 0.
        if (value < 0 || value > 2)
            value = 0; // not a check state: shown unchecked
        ::SendMessageW(hWndCtrl, BM_SETCHECK, (WPARAM)value, 0);
    }
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    // Starts from none, since the loop assigns only when it meets a checked button; with several
    // checked the last one wins.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int iButton = 0;
    // The body runs before the style test because the first control of a group carries WS_GROUP
    // itself. iButton counts radio buttons only: radio, label, checked radio gives 1. GetWindow
    // follows the z-order, so reordering the controls changes the stored numbers.
    do
    {
        if (::SendMessageW(hWndCtrl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        {
            // When loading, each radio button is given a state, so a value that matches no index,
            // such as -1, leaves the group unchecked.
            if (pDX->m_bSaveAndValidate)
            {
                if (::SendMessageW(hWndCtrl, BM_GETCHECK, 0, 0) != 0)
                    value = iButton;
            }
            else
            {
                ::SendMessageW(hWndCtrl, BM_SETCHECK, iButton == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++iButton;
        }
        // Controls of other kinds inside the group are skipped.
        hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
    } while (hWndCtrl != NULL && !(::GetWindowLongW(hWndCtrl, GWL_STYLE) & WS_GROUP));
}

// ---- List boxes and combo boxes -----------------------------------------------------------

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    // LB_ERR is -1, so no selection reads as -1, and writing -1 clears the selection.
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageW(hWndCtrl, LB_GETCURSEL, 0, 0);
    else
        ::SendMessageW(hWndCtrl, LB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageW(hWndCtrl, CB_GETCURSEL, 0, 0);
    else
        ::SendMessageW(hWndCtrl, CB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        int nIndex = (int)::SendMessageW(hWndCtrl, LB_GETCURSEL, 0, 0);
        if (nIndex != LB_ERR)
            value = GetItemText(hWndCtrl, nIndex, LB_GETTEXTLEN, LB_GETTEXT);
        else
            value.Empty();
    }
    else
    {
        // Start index -1 makes the search begin at the first item.
        std::wstring strWide = AfxGbkToWide(value);
        ::SendMessageW(hWndCtrl, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)strWide.c_str());
    }
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        DDX_LBString(pDX, nIDC, value);
        return;
    }
    std::wstring strWide = AfxGbkToWide(value);
    LRESULT nIndex = ::SendMessageW(hWndCtrl, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)strWide.c_str());
    if (nIndex != LB_ERR)
        ::SendMessageW(hWndCtrl, LB_SETCURSEL, (WPARAM)nIndex, 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        // The edit's text; a drop list answers with its selected item.
        value = GetControlText(hWndCtrl);
    }
    else
    {
        // CB_SELECTSTRING matches beginnings: with "abc" as the only item and the value "ab",
        // "abc" is selected and the next save returns "abc"; DDX_CBStringExact would put "ab" into
        // the edit.
        std::wstring strWide = AfxGbkToWide(value);
        if (::SendMessageW(hWndCtrl, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)strWide.c_str()) == CB_ERR)
            SetControlText(hWndCtrl, value); // a drop list ignores it
    }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        value = GetControlText(hWndCtrl);
        return;
    }
    // An empty text means no choice, so it is not searched for; CB_SETCURSEL with -1 drops the
    // selection and clears the edit.
    if (value.IsEmpty())
    {
        ::SendMessageW(hWndCtrl, CB_SETCURSEL, (WPARAM)-1, 0);
        SetControlText(hWndCtrl, value);
        return;
    }
    std::wstring strWide = AfxGbkToWide(value);
    LRESULT nIndex = ::SendMessageW(hWndCtrl, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)strWide.c_str());
    if (nIndex == CB_ERR)
        SetControlText(hWndCtrl, value);
    else
        ::SendMessageW(hWndCtrl, CB_SETCURSEL, (WPARAM)nIndex, 0);
}

// ---- Other controls -----------------------------------------------------------------------

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Already attached: returns before PrepareCtrl, so the recorded field does not change and a
    // check placed after this call would apply to the field before it. Attaching happens in either
    // direction, as m_bSaveAndValidate is not consulted.
    if (rControl.m_hWnd != NULL)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWndCtrl))
        AfxThrowNotSupportedException();
}

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    SYSTEMTIME st = {};
    if (pDX->m_bSaveAndValidate)
    {
        if (::SendMessageW(hWndCtrl, DTM_GETSYSTEMTIME, 0, (LPARAM)&st) == GDT_VALID)
            value = CTime(st);
    }
    else
    {
        if (value.GetAsSystemTime(st))
            ::SendMessageW(hWndCtrl, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
    }
}

void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    // SB_CTL makes hWndCtrl the scroll bar itself, not a window that has bars. A position outside
    // the bar's range is brought to its nearest end, so the range must be set before loading.
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ::GetScrollPos(hWndCtrl, SB_CTL);
    else
        ::SetScrollPos(hWndCtrl, SB_CTL, value, TRUE);
}

void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    // TBM_SETPOS likewise clamps to the slider's current range; TRUE asks for a redraw.
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageW(hWndCtrl, TBM_GETPOS, 0, 0);
    else
        ::SendMessageW(hWndCtrl, TBM_SETPOS, TRUE, (LPARAM)value);
}

// ---- Validation ---------------------------------------------------------------------------

void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (pDX->m_bSaveAndValidate)
    {
        // GetLength counts bytes: with nChars 4, two Chinese characters pass and three, 6 bytes,
        // are refused, although the limit on the edit lets four be typed.
        if (value.GetLength() > nChars)
        {
            CString strCount;
            strCount.Format("%d", nChars);
            FailWithRange(pDX, AFX_IDP_PARSE_STRING_SIZE, strCount, NULL);
        }
        return;
    }
    // Loading limits the control recorded by the preceding DDX call. An nChars of 0 or less is
    // skipped because EM_LIMITTEXT takes 0 as its default maximum, not as no text.
    HWND hWndCtrl = pDX->m_hWndLastControl;
    if (hWndCtrl == NULL || nChars <= 0)
        return;
    // The combo test comes first: the combo routines prepare without the edit mark, and a combo's
    // inner edit is limited through CB_LIMITTEXT. A list or button prepared by its own routine
    // matches neither branch and gets no limit.
    if (IsClass(hWndCtrl, L"ComboBox"))
        ::SendMessageW(hWndCtrl, CB_LIMITTEXT, (WPARAM)nChars, 0);
    else if (pDX->m_bEditLastControl)
        ::SendMessageW(hWndCtrl, EM_LIMITTEXT, (WPARAM)nChars, 0);
}

// Both limits are inclusive. Widening to 64 bits keeps the value, which lets one routine serve
// int, long and short.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    CheckSignedRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    CheckSignedRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    CheckSignedRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    CheckUnsignedRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    CheckUnsignedRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    CheckUnsignedRange(pDX, value, minVal, maxVal);
}

// Value and limits are floats widened alike, so a typed 0.1 meets a limit of 0.1f exactly; the 6
// digits only shape the numbers in the prompt.
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
    CheckRealRange(pDX, value, minVal, maxVal, FLT_DIG);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    CheckRealRange(pDX, value, minVal, maxVal, DBL_DIG);
}
