/*
 * Fetches the server's key records and answers lookups by index or key. Load prepares the array
 * and the mutex, sends a three-byte request and gives the reply to ReadKeyReply, which copies each
 * record into a heap object of its own. The array's pointers own these objects until FreeRecords
 * deletes them, on a reload or through Clear. Adding and emptying both hold the mutex.
 */
#include "ServerKeyList.h"
#include "NetRequestManager.h"

#include <new>
#include <string.h>

namespace
{
const BYTE REQUEST_KIND_INFO = 'i';
const BYTE SERVER_KEY_SUB_KIND = 15;
const unsigned long REPLY_HEAD = 10;
const unsigned long REPLY_MIN = 12;
const unsigned long KEY_RECORD_SIZE = sizeof(CServerKeyRecord);
} // namespace

CServerKeyList::CServerKeyList() : m_pArray(NULL), m_hMutex(NULL) {}

CServerKeyList::~CServerKeyList()
{
    Clear();
}

BOOL CServerKeyList::Load()
{
    // A second Load keeps the array but empties it first, so the records are replaced and not
    // doubled.
    if (m_pArray == NULL)
        m_pArray = new CPtrArray;
    else
        FreeRecords();
    if (m_hMutex == NULL)
        m_hMutex = ::CreateMutexA(NULL, FALSE, NULL);
    if (GpKelvora == NULL)
        return FALSE;
    char* pRequest = static_cast<char*>(NetMemAlloc(3, 1));
    if (pRequest == NULL)
        return FALSE;
    pRequest[0] = char(REQUEST_KIND_INFO);
    pRequest[1] = char(SERVER_KEY_SUB_KIND);
    pRequest[2] = 0;
    char* pReply = NULL;
    unsigned long nLength = 0;
    const int nResult = GpKelvora->SendReq(NULL, pRequest, 3, pReply, nLength, 20, 1);
    // Freed before the result is checked, so a failed request does not leak the buffer.
    NetMemFree(pRequest);
    if (nResult != 1)
        return FALSE;
    return ReadKeyReply(pReply, nLength);
}

BOOL CServerKeyList::ReadKeyReply(const char* pReply, unsigned long nLength)
{
    // The reply must begin with the request's own two bytes. The minimum length also keeps the
    // unsigned subtraction below from wrapping.
    if (m_pArray == NULL || pReply == NULL || nLength < REPLY_MIN || BYTE(pReply[0]) != REQUEST_KIND_INFO ||
        BYTE(pReply[1]) != SERVER_KEY_SUB_KIND)
        return FALSE;
    // A reply of 114 bytes gives (114 - 12) / 51 = 2 records, copied from bytes 10 and 61; an
    // incomplete record at the end is left out.
    const unsigned long nRecords = (nLength - REPLY_MIN) / KEY_RECORD_SIZE;
    for (unsigned long i = 0; i < nRecords; i++)
    {
        CServerKeyRecord* pRecord = new (std::nothrow) CServerKeyRecord;
        // When memory runs out, the records added so far stay and the reply still counts as read.
        if (pRecord == NULL)
            break;
        memcpy(pRecord, pReply + REPLY_HEAD + i * KEY_RECORD_SIZE, KEY_RECORD_SIZE);
        if (m_hMutex != NULL)
            ::WaitForSingleObject(m_hMutex, INFINITE);
        m_pArray->Add(pRecord);
        if (m_hMutex != NULL)
            ::ReleaseMutex(m_hMutex);
    }
    return TRUE;
}

void CServerKeyList::FreeRecords()
{
    if (m_pArray == NULL)
        return;
    if (m_hMutex != NULL)
        ::WaitForSingleObject(m_hMutex, INFINITE);
    for (int i = 0; i < m_pArray->GetSize(); i++)
        delete static_cast<CServerKeyRecord*>(m_pArray->GetAt(i));
    // RemoveAll drops only the pointers, so the records have to be deleted before it.
    m_pArray->RemoveAll();
    if (m_hMutex != NULL)
        ::ReleaseMutex(m_hMutex);
}

void CServerKeyList::Clear()
{
    // Must come first, as it needs both the array and the mutex. The members set to NULL below let
    // the destructor call Clear again after an explicit one.
    FreeRecords();
    delete m_pArray;
    m_pArray = NULL;
    if (m_hMutex != NULL)
        ::CloseHandle(m_hMutex);
    m_hMutex = NULL;
}

int CServerKeyList::GetCount() const
{
    return m_pArray != NULL ? int(m_pArray->GetSize()) : 0;
}

int CServerKeyList::GetUsedCount() const
{
    const int n = GetCount();
    // 70 records give 64, 10 give 10; GetAt and GetName still reach the records beyond the limit.
    return n < SERVER_KEYS_USED ? n : SERVER_KEYS_USED;
}

const CServerKeyRecord* CServerKeyList::GetAt(int nIndex) const
{
    // Before the first Load the count is 0, so this check also covers an array not yet created.
    if (nIndex < 0 || nIndex >= GetCount())
        return NULL;
    return static_cast<const CServerKeyRecord*>(m_pArray->GetAt(nIndex));
}

BOOL CServerKeyList::GetName(BYTE byKey, char* pszName) const
{
    if (pszName == NULL)
        return FALSE;
    pszName[0] = 0;
    for (int i = 0; i < GetCount(); i++)
    {
        const CServerKeyRecord* pRecord = GetAt(i);
        if (pRecord->m_byKey != byKey)
            continue;
        // At most 49 bytes and the zero; a double-byte character is never split.
        int n = 0;
        while (n < SERVER_KEY_NAME_SIZE - 1 && pRecord->m_szName[n] != 0)
        {
            // A byte from 0x81 up is taken as the first of a two-byte GBK character.
            const BOOL bLead = BYTE(pRecord->m_szName[n]) >= 0x81;
            if (bLead)
            {
                // A lead byte at index 48 would need index 49, which is kept for the zero, so the
                // name ends after 48 bytes.
                if (n + 1 >= SERVER_KEY_NAME_SIZE - 1 || pRecord->m_szName[n + 1] == 0)
                    break;
                n += 2;
            }
            else
            {
                n++;
            }
        }
        memcpy(pszName, pRecord->m_szName, n);
        pszName[n] = 0;
        return TRUE;
    }
    return FALSE;
}
