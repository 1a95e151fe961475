/*
 * Implements the exception classes, the functions that throw them, and the per-thread chain behind
 * the TRY macros. Each TRY block puts a link on the chain, the CATCH macros store the caught
 * pointer in it, and the link's destructor deletes that exception when the block ends. Whoever
 * deletes an exception earlier or passes it on must first clear it from the chain, which Delete
 * and the two cleanup functions do through ForgetException. Error texts come from GetErrorMessage,
 * which ReportError uses for its message box.
 */
#include "Exception.h"
#include "ModalAnswerer.h"

#include <string.h>

namespace
{
// Innermost open TRY block of this thread.
thread_local AFX_EXCEPTION_LINK* t_pLinkTop = NULL;

// Clears every open TRY block that holds pException, so none deletes it.
void ForgetException(CException* pException)
{
    // Goes through the whole chain, because a TRY nested inside a handler can catch the same
    // pointer an outer block already holds.
    for (AFX_EXCEPTION_LINK* pLink = t_pLinkTop; pLink != NULL; pLink = pLink->m_pLinkPrev)
    {
        if (pLink->m_pException == pException)
            pLink->m_pException = NULL;
    }
}
}

// CException

IMPLEMENT_DYNAMIC(CException, CObject)

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

CException::~CException() {}

void CException::Delete()
{
    // A handler may delete the exception the TRY block would delete at its end.
    ForgetException(this);
    // An exception built with FALSE is still taken off the chain above, but its memory is left
    // alone.
    if (m_bAutoDelete > 0)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError != NULL && nMaxError > 0)
        *lpszError = '\0';
    // FALSE together with the emptied buffer makes ReportError turn to its other texts.
    return FALSE;
}

void CException::CopyErrorMessage(LPTSTR lpszError, UINT nMaxError, LPCTSTR lpszText)
{
    if (lpszError == NULL || nMaxError == 0)
        return;
    size_t nLen = strlen(lpszText);
    if (nLen >= nMaxError)
    {
        // Leaves one byte for the zero. Three double-byte characters (6 bytes) with nMaxError 6
        // give a limit of 5; the loop stops at 4, so two whole characters and the zero are
        // written.
        nLen = nMaxError - 1;
        // Do not leave half of a double-byte character at the cut.
        size_t i = 0;
        while (i < nLen)
        {
            size_t nChar = (size_t)AfxGbkCharLength(lpszText + i);
            if (i + nChar > nLen)
                break;
            i += nChar;
        }
        nLen = i;
    }
    memcpy(lpszError, lpszText, nLen);
    lpszError[nLen] = '\0';
}

// CMemoryException

IMPLEMENT_DYNAMIC(CMemoryException, CException)

CMemoryException::CMemoryException() {}

CMemoryException::CMemoryException(BOOL bAutoDelete) : CException(bAutoDelete) {}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    CopyErrorMessage(lpszError, nMaxError, "内存不足。");
    return TRUE;
}

// CResourceException

IMPLEMENT_DYNAMIC(CResourceException, CException)

CResourceException::CResourceException() {}

CResourceException::CResourceException(BOOL bAutoDelete) : CException(bAutoDelete) {}

BOOL CResourceException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    CopyErrorMessage(lpszError, nMaxError, "无法创建或装入资源。");
    return TRUE;
}

// CNotSupportedException

IMPLEMENT_DYNAMIC(CNotSupportedException, CException)

CNotSupportedException::CNotSupportedException() {}

CNotSupportedException::CNotSupportedException(BOOL bAutoDelete) : CException(bAutoDelete) {}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    CopyErrorMessage(lpszError, nMaxError, "不支持该操作。");
    return TRUE;
}

// CUserException

IMPLEMENT_DYNAMIC(CUserException, CException)

CUserException::CUserException() {}

// GetErrorMessage is not overridden for this class, so the base version answers FALSE.
CUserException::CUserException(BOOL bAutoDelete) : CException(bAutoDelete) {}

// CArchiveException

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName) : m_cause(cause)
{
    // Without a name the string stays empty, and GetErrorMessage then leaves out the "name: "
    // prefix.
    if (lpszArchiveName != NULL)
        m_strFileName = lpszArchiveName;
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    LPCTSTR lpszCause;
    switch (m_cause)
    {
    case none:
        lpszCause = "没有发生错误";
        break;
    case readOnly:
        lpszCause = "试图向只读的存档写入";
        break;
    case endOfFile:
        lpszCause = "读取时意外遇到文件结尾";
        break;
    case writeOnly:
        lpszCause = "试图从只写的存档读取";
        break;
    case badIndex:
        lpszCause = "存档格式无效";
        break;
    case badClass:
        lpszCause = "存档中的对象类型无效";
        break;
    case badSchema:
        lpszCause = "存档中的对象版本无法识别";
        break;
    // Also covers generic, which has no case of its own.
    default:
        lpszCause = "存档发生未知错误";
        break;
    }
    CString strMessage;
    if (m_strFileName.IsEmpty())
        strMessage.Format("%s。", lpszCause);
    else
        strMessage.Format("%s: %s。", (LPCTSTR)m_strFileName, lpszCause);
    CopyErrorMessage(lpszError, nMaxError, strMessage);
    return TRUE;
}

// Throwing

void AFXAPI AfxThrowMemoryException()
{
    // Preallocated: there may be no memory left for a new one.
    static CMemoryException s_memoryException(FALSE);
    // Every throw passes the same object; its FALSE flag keeps Delete from freeing static storage.
    throw &s_memoryException;
}

void AFXAPI AfxThrowResourceException()
{
    throw new CResourceException();
}

void AFXAPI AfxThrowNotSupportedException()
{
    throw new CNotSupportedException();
}

void AFXAPI AfxThrowUserException()
{
    throw new CUserException();
}

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

// TRY blocks

AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK() : m_pLinkPrev(t_pLinkTop), m_pException(NULL)
{
    // TRY declares the link outside its try block, so it outlives the handler and is removed only
    // after the handler is done.
    t_pLinkTop = this;
}

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK()
{
    // Taken off the chain before deleting, so the search made by Delete covers only the outer
    // blocks. It clears the pointer there too, and the exception is not deleted twice. Links must
    // be destroyed in reverse order of creation, which their block scope ensures.
    t_pLinkTop = m_pLinkPrev;
    if (m_pException != NULL)
    {
        CException* pException = m_pException;
        m_pException = NULL;
        pException->Delete();
    }
}

void AFXAPI AfxThrowLastCleanup()
{
    for (AFX_EXCEPTION_LINK* pLink = t_pLinkTop; pLink != NULL; pLink = pLink->m_pLinkPrev)
    {
        // Blocks still running their try part hold no exception and are passed over.
        if (pLink->m_pException != NULL)
        {
            // Clears the pointer from the outer blocks as well, not just this one, since the
            // rethrow that follows in THROW_LAST needs the object alive.
            ForgetException(pLink->m_pException);
            return;
        }
    }
}

CException* AFXAPI AfxThrowCleanup(CException* pException)
{
    // Must happen before the throw: unwinding destroys the links on the way out, and one still
    // holding the pointer would delete the exception in flight.
    if (pException != NULL)
        ForgetException(pException);
    return pException;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char szText[512] = "";
    // Both tests count: a class may answer TRUE and still leave the text empty, and then
    // nMessageID or the general text is shown.
    if (GetErrorMessage(szText, sizeof(szText)) && szText[0] != '\0')
        return AfxMessageBox(szText, nType);
    if (nMessageID != 0)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox("发生了一个未知的错误。", nType);
}
