#pragma once
// CServerKeyList: the server's news-source keys with their names, fetched with
// request 'i'/15 ('i', 15, 0). The reply holds from byte 10 records of 51
// bytes (the key, then a zero-terminated name of at most 50 bytes), counted as
// (reply length - 12) / 51. The user administration creates a list when it
// opens, loads it at once and reads names by key; of the records it uses the
// first 64.
#include "FrameworkDefs.h"
#include "PtrArray.h"

#pragma pack(push, 1)
struct CServerKeyRecord
{
    BYTE m_byKey;
    char m_szName[50];
};
#pragma pack(pop)
static_assert(sizeof(CServerKeyRecord) == 51, "a key record is 51 bytes");

const int SERVER_KEY_NAME_SIZE = 50;
const int SERVER_KEYS_USED = 64;

class CServerKeyList
{
public:
    CServerKeyList();
    virtual ~CServerKeyList();

    // Creates the array and the mutex and fills the array from the server.
    // FALSE when the request fails or the reply is no key list (the array
    // stays created and empty).
    BOOL Load();
    // The reply part of Load: appends the records of a key reply of nLength
    // bytes to the created array; FALSE for a reply that is no key list.
    BOOL ReadKeyReply(const char* pReply, unsigned long nLength);
    // Frees every record, then deletes the array and closes the mutex.
    void Clear();
    // Copies the name of the first record with that key into pszName (room for
    // SERVER_KEY_NAME_SIZE bytes; always terminated, cut at a character
    // boundary). FALSE and an empty text when no record has the key.
    BOOL GetName(BYTE byKey, char* pszName) const;
    BOOL GetNewsSourceName(BYTE byKey, char* pszName) const { return GetName(byKey, pszName); }

    CPtrArray* GetArray() const { return m_pArray; }
    int GetCount() const;
    // The records the administration shows: at most the first 64.
    int GetUsedCount() const;
    const CServerKeyRecord* GetAt(int nIndex) const;

protected:
    CPtrArray* m_pArray;
    HANDLE m_hMutex;

private:
    void FreeRecords();

    CServerKeyList(const CServerKeyList&) = delete;
    CServerKeyList& operator=(const CServerKeyList&) = delete;
};
