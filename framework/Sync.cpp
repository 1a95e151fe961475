/*
 * Wraps Win32 mutexes, events, semaphores and critical sections behind one Lock/Unlock interface,
 * and adds helpers that remember what they hold. The kernel-backed classes create their handle in
 * the constructor, wait on it through the shared base Lock and leave closing it to the base
 * destructor; the critical section has no handle and supplies its own locking. CSingleLock goes
 * through the virtual calls of its object, while CMultiLock copies the handles and waits on them
 * directly, using the objects only to release. Both helpers keep raw pointers, so the objects must
 * outlive them.
 */
#include "Sync.h"
#include "TextConvert.h"
#include <string>

namespace
{

// Successful wait results form two ranges, one from WAIT_OBJECT_0 and one from WAIT_ABANDONED_0,
// each dwCount long. With 3 handles, 0 to 2 and 128 to 130 count as taken; 3, which
// MsgWaitForMultipleObjects returns for waiting input, does not.
inline BOOL IsAcquired(DWORD dwResult, DWORD dwCount)
{
    return dwResult < WAIT_OBJECT_0 + dwCount ||
           (dwResult >= WAIT_ABANDONED_0 && dwResult < WAIT_ABANDONED_0 + dwCount);
}
} // namespace

//////////////////////////////////////////////////////////////////////////////
// CSyncObject

CSyncObject::CSyncObject(LPCTSTR) : m_hObject(nullptr), m_bAlreadyExisted(FALSE) {}

CSyncObject::~CSyncObject()
{
    if (m_hObject != nullptr)
    {
        CloseHandle(m_hObject);
        m_hObject = nullptr;
    }
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    if (m_hObject == nullptr)
        return FALSE;
    // An abandoned mutex is ours now as well.
    DWORD dwResult = WaitForSingleObject(m_hObject, dwTimeout);
    return dwResult == WAIT_OBJECT_0 || dwResult == WAIT_ABANDONED;
}

BOOL CSyncObject::Unlock(LONG, LPLONG)
{
    return TRUE;
}

//////////////////////////////////////////////////////////////////////////////
// CMutex, CEvent, CSemaphore

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute) : CSyncObject(lpszName)
{
    // The name is converted before the create call, so that GetLastError below still reports the
    // outcome of CreateMutexW. An existing name also yields a valid handle, hence the separate
    // flag; bInitiallyOwn then has no effect.
    CWideText name(lpszName);
    m_hObject = CreateMutexW(lpsaAttribute, bInitiallyOwn, name.Get());
    m_bAlreadyExisted = m_hObject != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName)
{
    CWideText name(lpszName);
    m_hObject = CreateEventW(lpsaAttribute, bManualReset, bInitiallyOwn, name.Get());
    m_bAlreadyExisted = m_hObject != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

BOOL CEvent::SetEvent()
{
    return ::SetEvent(m_hObject);
}

BOOL CEvent::PulseEvent()
{
    return ::PulseEvent(m_hObject);
}

BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}

// Leaves the event's state alone; one that was reset by the wait is not signalled again here.
BOOL CEvent::Unlock()
{
    return TRUE;
}

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCTSTR pstrName, LPSECURITY_ATTRIBUTES lpsaAttributes)
    : CSyncObject(pstrName)
{
    CWideText name(pstrName);
    m_hObject = CreateSemaphoreW(lpsaAttributes, lInitialCount, lMaxCount, name.Get());
    m_bAlreadyExisted = m_hObject != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

BOOL CSemaphore::Unlock()
{
    return Unlock(1, nullptr);
}

BOOL CSemaphore::Unlock(LONG lCount, LPLONG lprevCount)
{
    return ReleaseSemaphore(m_hObject, lCount, lprevCount);
}

//////////////////////////////////////////////////////////////////////////////
// CCriticalSection

CCriticalSection::CCriticalSection() : CSyncObject(nullptr)
{
    InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock()
{
    EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Lock(DWORD dwTimeout)
{
    if (dwTimeout == INFINITE)
        return Lock();
    // No waitable handle: try again until the time is up.
    DWORD dwStart = GetTickCount();
    // Tries at least once, even for a time-out of 0. The unsigned subtraction stays right when the
    // tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    for (;;)
    {
        if (TryEnterCriticalSection(&m_sect))
            return TRUE;
        if (GetTickCount() - dwStart >= dwTimeout)
            return FALSE;
        Sleep(1);
    }
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

//////////////////////////////////////////////////////////////////////////////
// CSingleLock

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject != nullptr ? pObject->m_hObject : nullptr), m_bAcquired(FALSE)
{
    if (bInitialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut)
{
    if (m_pObject == nullptr)
        return FALSE;
    // A lock already held is not taken again, so one Unlock balances repeated Lock calls.
    if (!m_bAcquired)
        m_bAcquired = m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // A failed release keeps m_bAcquired set, so the result is FALSE and a later call tries again.
    // When nothing is held the result is TRUE.
    if (m_pObject != nullptr && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount)
{
    if (m_pObject != nullptr && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
    return !m_bAcquired;
}

//////////////////////////////////////////////////////////////////////////////
// CMultiLock

CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(nullptr), m_pHandleArray(nullptr), m_bLockedArray(nullptr), m_dwCount(0)
{
    // Rejected arguments leave m_dwCount at 0 and the arrays null, so Lock returns WAIT_FAILED and
    // the unlock loops do nothing.
    if (ppObjects == nullptr || dwCount == 0 || dwCount > MAXIMUM_WAIT_OBJECTS)
        return;
    m_dwCount = dwCount;
    m_ppObjectArray = new CSyncObject*[dwCount];
    m_pHandleArray = new HANDLE[dwCount];
    m_bLockedArray = new BOOL[dwCount];
    for (DWORD i = 0; i < dwCount; ++i)
    {
        m_ppObjectArray[i] = ppObjects[i];
        m_pHandleArray[i] = ppObjects[i] != nullptr ? ppObjects[i]->m_hObject : nullptr;
        m_bLockedArray[i] = FALSE;
    }
    if (bInitialLock)
        Lock();
}

CMultiLock::~CMultiLock()
{
    // Must run before the arrays are freed, since it reads the flags and the object pointers.
    Unlock();
    delete[] m_ppObjectArray;
    delete[] m_pHandleArray;
    delete[] m_bLockedArray;
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD dwWakeMask)
{
    if (m_dwCount == 0)
        return WAIT_FAILED;
    for (DWORD i = 0; i < m_dwCount; ++i)
    {
        // Critical sections have no handle to wait on.
        if (m_pHandleArray[i] == nullptr)
            return WAIT_FAILED;
    }
    DWORD dwResult;
    if (dwWakeMask == 0)
        dwResult = WaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut);
    else
        dwResult = MsgWaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut, dwWakeMask);

    if (IsAcquired(dwResult, m_dwCount))
    {
        if (bWaitForAll)
        {
            // With bWaitForAll a successful wait means every object was taken, whichever index the
            // result carries.
            for (DWORD i = 0; i < m_dwCount; ++i)
                m_bLockedArray[i] = TRUE;
        }
        else
        {
            // The abandoned range is tested first because its values also lie above WAIT_OBJECT_0:
            // 130 gives index 2.
            DWORD dwIndex = dwResult >= WAIT_ABANDONED_0 ? dwResult - WAIT_ABANDONED_0 : dwResult - WAIT_OBJECT_0;
            m_bLockedArray[dwIndex] = TRUE;
        }
    }
    return dwResult;
}

BOOL CMultiLock::Unlock()
{
    BOOL bAllDone = TRUE;
    for (DWORD i = 0; i < m_dwCount; ++i)
    {
        // Only items flagged by Lock are released, and a failure does not stop the loop; that item
        // stays flagged for the next call.
        if (m_bLockedArray[i])
        {
            m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
            if (m_bLockedArray[i])
                bAllDone = FALSE;
        }
    }
    return bAllDone;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lPrevCount)
{
    BOOL bAllDone = TRUE;
    for (DWORD i = 0; i < m_dwCount; ++i)
    {
        if (m_bLockedArray[i])
        {
            m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
            if (m_bLockedArray[i])
                bAllDone = FALSE;
        }
    }
    return bAllDone;
}

BOOL CMultiLock::IsLocked(DWORD dwItem) const
{
    return dwItem < m_dwCount && m_bLockedArray[dwItem];
}
