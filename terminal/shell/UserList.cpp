/*
 * Keeps a singly linked chain of user records, fills it from a binary table reply and sends single
 * changes back over the request manager. A load detaches and frees the old chain, then appends the
 * reply's entries one by one through the same insertion that a local add uses. Local adds,
 * replacements and deletes touch only the chain; the service learns of them through a separate
 * send, which for an edit takes its record from the chain, so the chain must be changed first.
 * Chain links are changed with all the mutexes held.
 */
#include "UserList.h"
#include "ClientLimit.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"

#include <new>

namespace
{
const BYTE REQUEST_KIND_INFO = 'i';
const BYTE USER_LIST_SUB_KIND = 16;
const BYTE USER_CHANGE_SUB_KIND = 17;
const unsigned long REPLY_HEAD = 10;
// ReadUserTable subtracts this from the unsigned reply length, so shorter replies must be turned
// away first or the entry count would wrap.
const unsigned long REPLY_MIN = 12;

BYTE FoldCase(BYTE by)
{
    return by >= 'A' && by <= 'Z' ? BYTE(by - 'A' + 'a') : by;
}

// The length of a name within its field.
int NameLength(const char* psz)
{
    int n = 0;
    // A name may fill all 31 bytes without a closing zero, so the width is tested before the byte
    // is read.
    while (n < USER_NAME_WIDTH && psz[n] != 0)
        n++;
    return n;
}
}

CUserList::CUserList() : m_pHead(NULL), m_wCount(0), m_nMaxUsers(0)
{
    for (HANDLE& h : m_hMutex)
        h = ::CreateMutexA(NULL, FALSE, NULL);
}

CUserList::~CUserList()
{
    // The chain goes first, because FreeAll still locks the mutexes that are closed below.
    FreeAll();
    for (HANDLE& h : m_hMutex)
    {
        if (h != NULL)
            ::CloseHandle(h);
        h = NULL;
    }
}

BOOL CUserList::IsSameName(const char* pszA, const char* pszB)
{
    if (pszA == NULL || pszB == NULL)
        return FALSE;
    for (int i = 0; i < USER_NAME_WIDTH; i++)
    {
        const BYTE a = BYTE(pszA[i]);
        const BYTE b = BYTE(pszB[i]);
        // The trail byte can have the value of a letter: 0x41 and 0x61 after the same lead byte
        // are different characters, and folding would make them equal. A lead byte in the last
        // position has no trail byte in the field and is compared alone.
        if (a >= 0x81 && i + 1 < USER_NAME_WIDTH)
        {
            // A double-byte character: its trail byte is no letter.
            if (a != b || pszA[i + 1] != pszB[i + 1])
                return FALSE;
            if (a == 0 || pszA[i + 1] == 0)
                return TRUE;
            i++;
            continue;
        }
        if (FoldCase(a) != FoldCase(b))
            return FALSE;
        if (a == 0)
            return TRUE;
    }
    return TRUE;
}

void CUserList::LockAll()
{
    HANDLE ah[USER_LIST_MUTEXES];
    DWORD n = 0;
    for (HANDLE h : m_hMutex)
    {
        if (h != NULL)
            ah[n++] = h;
    }
    // Waiting for all handles at once takes either every mutex or none, so no partly locked set is
    // held while waiting. Mutexes that could not be created are left out here and in UnlockAll.
    if (n > 0)
        ::WaitForMultipleObjects(n, ah, TRUE, INFINITE);
}

void CUserList::UnlockAll()
{
    for (HANDLE h : m_hMutex)
    {
        if (h != NULL)
            ::ReleaseMutex(h);
    }
}

// The caller holds the locks; the walk itself takes none.
CUserNode* CUserList::FindLocked(const char* pszName) const
{
    for (CUserNode* p = m_pHead; p != NULL; p = p->m_pNext)
    {
        if (IsSameName(p->m_ClientInfo.m_szUserName, pszName))
            return p;
    }
    return NULL;
}

void CUserList::FreeChain(CUserNode* pHead)
{
    while (pHead != NULL)
    {
        CUserNode* pNext = pHead->m_pNext;
        delete pHead;
        pHead = pNext;
    }
}

void* CUserList::AllocRequest(unsigned long nSize)
{
    return NetMemAlloc(nSize, 1);
}

int CUserList::LoadUsers()
{
    if (GpKelvora == NULL)
        return 0;
    char* pRequest = static_cast<char*>(AllocRequest(3));
    if (pRequest == NULL)
        return 0;
    pRequest[0] = char(REQUEST_KIND_INFO);
    pRequest[1] = char(USER_LIST_SUB_KIND);
    pRequest[2] = 0;
    char* pReply = NULL;
    unsigned long nLength = 0;
    const int nResult = GpKelvora->SendReq(NULL, pRequest, 3, pReply, nLength, 20, 1);
    NetMemFree(pRequest);
    if (nResult != 1)
        return 0;
    return ReadUserTable(pReply, nLength);
}

int CUserList::ReadUserTable(const char* pReply, unsigned long nLength)
{
    if (pReply == NULL || nLength < REPLY_MIN || BYTE(pReply[0]) != REQUEST_KIND_INFO ||
        BYTE(pReply[1]) != USER_LIST_SUB_KIND)
        return 0;
    // The old chain is unhooked under the lock and freed after it. Node pointers obtained earlier
    // from FindUser or GetHead are invalid from here on.
    LockAll();
    CUserNode* pOld = m_pHead;
    m_pHead = NULL;
    UnlockAll();
    FreeChain(pOld);
    m_wCount = 0;

    // Whole entries only: n entries end at 10 + 1112 n <= length - 2.
    const unsigned long nEntries = (nLength - REPLY_MIN) / USER_LIST_ENTRY_SIZE;
    // The count is a WORD, so loading stops at 65535 users instead of wrapping to 0.
    for (unsigned long i = 0; i < nEntries && m_wCount < 0xFFFF; i++)
    {
        const char* pEntry = pReply + REPLY_HEAD + i * USER_LIST_ENTRY_SIZE;
        CClientInfo info;
        memcpy(static_cast<void*>(&info), pEntry, CLIENT_INFO_SIZE);
        INT32 nLoggedIn = 0;
        // Copied bytewise because the flag need not be aligned: in the first entry it lies at
        // offset 10 + 1108 = 1118.
        memcpy(&nLoggedIn, pEntry + CLIENT_INFO_SIZE, sizeof(nLoggedIn));
        // A duplicate name or failed allocation ends the reading; the users read so far stay and
        // the load still returns 1.
        if (Insert(info, nLoggedIn) != 1)
            break;
        m_wCount++;
    }
    // The maximum follows the reply's last entry, when its four bytes are there.
    const unsigned long nValueAt = REPLY_HEAD + nEntries * USER_LIST_ENTRY_SIZE;
    // With 2238 bytes, (2238 - 12) / 1112 gives 2 entries, the value starts at 10 + 2224 = 2234
    // and just fits. With 2236 bytes there are also 2 entries, but the old maximum is kept.
    if (nValueAt + 4 <= nLength)
    {
        INT32 nValue = 0;
        memcpy(&nValue, pReply + nValueAt, sizeof(nValue));
        m_nMaxUsers = nValue;
    }
    return 1;
}

int CUserList::Insert(const CClientInfo& info, int nLoggedIn)
{
    CUserNode* pNode = new (std::nothrow) CUserNode;
    if (pNode == NULL)
        return -1;
    pNode->m_ClientInfo = info;
    pNode->m_nLoggedIn = nLoggedIn;
    pNode->m_pNext = NULL;
    int nResult = 1;
    LockAll();
    CUserNode* pLast = NULL;
    // One walk both looks for a duplicate and finds the tail, so appending keeps the order of
    // insertion.
    for (CUserNode* p = m_pHead; p != NULL; p = p->m_pNext)
    {
        if (IsSameName(p->m_ClientInfo.m_szUserName, info.m_szUserName))
        {
            nResult = 0;
            break;
        }
        pLast = p;
    }
    if (nResult == 1)
    {
        if (pLast == NULL)
            m_pHead = pNode;
        else
            pLast->m_pNext = pNode;
    }
    UnlockAll();
    // A refused node was never linked, so it is still owned here.
    if (nResult != 1)
        delete pNode;
    return nResult;
}

int CUserList::AddUser(const CClientInfo& info)
{
    // Without a limit object there is no limit; with a limit of 5, the sixth user is refused.
    if (GpClientLimit != NULL && m_wCount >= GpClientLimit->GetUserLimit())
        return -2;
    const int nResult = Insert(info, 0);
    if (nResult == 1)
        m_wCount++;
    return nResult;
}

int CUserList::ReplaceUser(const CClientInfo& info)
{
    // One mutex is enough to keep LockAll out, since that needs all of them. The links are not
    // changed here.
    HANDLE hMutex = m_hMutex[USER_LIST_MUTEXES - 1];
    if (hMutex != NULL)
        ::WaitForSingleObject(hMutex, INFINITE);
    int nResult = -1;
    for (CUserNode* p = m_pHead; p != NULL; p = p->m_pNext)
    {
        if (IsSameName(p->m_ClientInfo.m_szUserName, info.m_szUserName))
        {
            // The stored name takes the new spelling, while the logged-in flag and the link stay.
            p->m_ClientInfo = info;
            nResult = 1;
            break;
        }
    }
    if (hMutex != NULL)
        ::ReleaseMutex(hMutex);
    return nResult;
}

CUserNode* CUserList::FindUser(const char* pszName)
{
    if (pszName == NULL)
        return NULL;
    LockAll();
    CUserNode* pNode = FindLocked(pszName);
    // The node stays owned by the list; the pointer is good only until that user is deleted or the
    // chain is freed or reloaded.
    UnlockAll();
    return pNode;
}

int CUserList::DeleteUser(const char* pszName)
{
    if (pszName == NULL)
        return 0;
    LockAll();
    CUserNode* pPrevious = NULL;
    CUserNode* pNode = m_pHead;
    while (pNode != NULL && !IsSameName(pNode->m_ClientInfo.m_szUserName, pszName))
    {
        pPrevious = pNode;
        pNode = pNode->m_pNext;
    }
    if (pNode != NULL)
    {
        // No predecessor means the match is the head, so the head itself moves on.
        if (pPrevious == NULL)
            m_pHead = pNode->m_pNext;
        else
            pPrevious->m_pNext = pNode->m_pNext;
    }
    UnlockAll();
    if (pNode == NULL)
        return 0;
    delete pNode;
    if (m_wCount > 0)
        m_wCount--;
    return 1;
}

void CUserList::FreeAll()
{
    LockAll();
    CUserNode* pOld = m_pHead;
    m_pHead = NULL;
    m_wCount = 0;
    UnlockAll();
    FreeChain(pOld);
}

int CUserList::SendChange(int nKind, const char* pszName)
{
    if (pszName == NULL)
        return 0;
    const CClientInfo* pInfo = NULL;
    unsigned long nBody = 0;
    if (nKind == USER_CHANGE_EDIT)
    {
        // The record of the user named exactly so (letter case counts here).
        for (CUserNode* p = m_pHead; p != NULL; p = p->m_pNext)
        {
            if (strncmp(p->m_ClientInfo.m_szUserName, pszName, USER_NAME_WIDTH) == 0)
            {
                pInfo = &p->m_ClientInfo;
                break;
            }
        }
        if (pInfo == NULL)
            return 0;
        nBody = CLIENT_INFO_SIZE;
    }
    else
    {
        // Any kind other than USER_CHANGE_EDIT sends the name, which need not be in the chain:
        // "abc" makes a body of 4 and a request of 6 bytes.
        nBody = NameLength(pszName) + 1;
    }
    char* pRequest = static_cast<char*>(AllocRequest(2 + nBody));
    if (pRequest == NULL)
    {
        AfxMessageBox("内存分配失败!");
        return 0;
    }
    pRequest[0] = char(REQUEST_KIND_INFO);
    pRequest[1] = char(USER_CHANGE_SUB_KIND);
    if (pInfo != NULL)
    {
        memcpy(pRequest + 2, pInfo, CLIENT_INFO_SIZE);
    }
    else
    {
        memcpy(pRequest + 2, pszName, nBody - 1);
        pRequest[2 + nBody - 1] = 0;
    }
    char* pReply = NULL;
    unsigned long nLength = 0;
    // Without a request manager the result is 0, and the buffer is still released below.
    const int nResult = GpKelvora != NULL ? GpKelvora->SendReq(NULL, pRequest, 2 + nBody, pReply, nLength, 20, 1) : 0;
    NetMemFree(pRequest);
    if (nResult != 1)
        return 0;
    // The length is tested before byte 10 is read; a short reply counts as a refusal.
    if (pReply != NULL && nLength > REPLY_HEAD && pReply[REPLY_HEAD] == 1)
        AfxMessageBox("用户权限修改成功！");
    else
        AfxMessageBox("修改不成功，请重试！");
    // An answer came back, even if it was a refusal; only the message box tells the two apart.
    return 1;
}
