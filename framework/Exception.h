#pragma once
// Framework exceptions. They are thrown as pointers (CXxxException*) and the
// handler owns the object: `catch (CException* e) { ...; e->Delete(); }`.
// The TRY/CATCH macros do the same and delete the exception themselves at the
// end of the handler, unless THROW_LAST passes it on.
#include "Object.h"
#include "String.h"

class FWAPI CException : public CObject
{
    DECLARE_DYNAMIC(CException)
public:
    // bAutoDelete FALSE for exceptions that are not on the heap (static or on
    // the stack): Delete leaves them alone.
    explicit CException(BOOL bAutoDelete = TRUE);
    virtual ~CException() override;

    // Frees a heap exception; use this, not delete.
    void Delete();

    // Text of the error into lpszError (at most nMaxError bytes with the zero);
    // FALSE when the exception has no text.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL);
    // Shows the error text in a message box (string nMessageID, or a general
    // text, when the exception has none); the box's answer.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    BOOL m_bAutoDelete;

protected:
    // Copies a text into the caller's buffer, cut to fit.
    static void CopyErrorMessage(LPTSTR lpszError, UINT nMaxError, LPCTSTR lpszText);
};

class FWAPI CMemoryException : public CException
{
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException();
    explicit CMemoryException(BOOL bAutoDelete);
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;
};

class FWAPI CResourceException : public CException
{
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException();
    explicit CResourceException(BOOL bAutoDelete);
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;
};

class FWAPI CNotSupportedException : public CException
{
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException();
    explicit CNotSupportedException(BOOL bAutoDelete);
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;
};

// Thrown after the user has already been told (a failed validation); no text.
class FWAPI CUserException : public CException
{
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException();
    explicit CUserException(BOOL bAutoDelete);
};

class FWAPI CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum
    {
        none,
        generic,
        readOnly,  // storing into an archive that loads
        endOfFile, // the data ended before the object did
        writeOnly, // loading from an archive that stores
        badIndex,  // a tag that is no known object or class
        badClass,  // an unknown class, or not the class expected
        badSchema, // a schema the class cannot read
        genericException = generic
    };

    explicit CArchiveException(int cause = CArchiveException::none, LPCTSTR lpszArchiveName = NULL);
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;

    int m_cause;
    CString m_strFileName;
};

// Throw a new exception of the kind (memory: one preallocated object).
[[noreturn]] FWAPI void AFXAPI AfxThrowMemoryException();
[[noreturn]] FWAPI void AFXAPI AfxThrowResourceException();
[[noreturn]] FWAPI void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] FWAPI void AFXAPI AfxThrowUserException();
[[noreturn]] FWAPI void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = NULL);

// One open TRY block of the calling thread. The blocks form a per-thread chain
// so THROW_LAST, THROW and Delete can keep the block from deleting an exception
// that is passed on or already gone.
struct FWAPI AFX_EXCEPTION_LINK
{
    AFX_EXCEPTION_LINK* m_pLinkPrev;
    CException* m_pException; // the exception being handled, deleted at the end

    AFX_EXCEPTION_LINK();
    ~AFX_EXCEPTION_LINK();
    AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
    AFX_EXCEPTION_LINK& operator=(const AFX_EXCEPTION_LINK&) = delete;
};

// The innermost handled exception is passed on instead of being deleted.
FWAPI void AFXAPI AfxThrowLastCleanup();
// pException is passed on: no TRY block deletes it.
FWAPI CException* AFXAPI AfxThrowCleanup(CException* pException);

#define TRY                                                                                                            \
    {                                                                                                                  \
        AFX_EXCEPTION_LINK _afxExceptionLink;                                                                          \
        try                                                                                                            \
        {

#define CATCH(class_name, e)                                                                                           \
    }                                                                                                                  \
    catch (class_name * e)                                                                                             \
    {                                                                                                                  \
        _afxExceptionLink.m_pException = e;

#define AND_CATCH(class_name, e)                                                                                       \
    }                                                                                                                  \
    catch (class_name * e)                                                                                             \
    {                                                                                                                  \
        _afxExceptionLink.m_pException = e;

#define END_CATCH                                                                                                      \
    }                                                                                                                  \
    }

#define CATCH_ALL(e)                                                                                                   \
    }                                                                                                                  \
    catch (CException * e)                                                                                             \
    {                                                                                                                  \
        {                                                                                                              \
            _afxExceptionLink.m_pException = e;

#define AND_CATCH_ALL(e)                                                                                               \
    }                                                                                                                  \
    catch (CException * e)                                                                                             \
    {                                                                                                                  \
        {                                                                                                              \
            _afxExceptionLink.m_pException = e;

#define END_CATCH_ALL                                                                                                  \
    }                                                                                                                  \
    }                                                                                                                  \
    }

// Keeps the static type of e, so `catch (CFileException*)` still matches.
template <class TException>
inline TException* AfxPassOnException(TException* pException)
{
    AfxThrowCleanup(pException);
    return pException;
}

#define THROW(e)     throw AfxPassOnException(e)
#define THROW_LAST() (AfxThrowLastCleanup(), throw)
