#pragma once
// CUserList: the user administration's copy of the service's user table, a
// chain of user records fetched with request 'i'/16, edited locally and sent
// back one change at a time with request 'i'/17.
//
// 'i'/16 reply: from byte 10, entries of 1112 bytes (the 1108-byte CClientInfo
// and an int32 logged-in flag), then the int32 maximum number of users; the
// entries counted as (reply length - 12) / 1112.
// 'i'/17 request: 'i', 17, then the whole record (kind 1, add or edit) or the
// user name with its zero (kind 2, delete); reply byte 10 is 1 on success.
//
// Users are told apart by name (the first 31 bytes of the record), without
// regard to letter case. All callers run on the user-interface thread; the six
// mutexes guard the chain as the administration dialogs expect.
#include "ClientInfo.h"

class CUserNode
{
public:
    CUserNode() : m_nLoggedIn(0), m_pNext(NULL) {}
    virtual ~CUserNode() {}

    CClientInfo m_ClientInfo;
    int m_nLoggedIn; // non-zero while the user is logged in to the service
    CUserNode* m_pNext;
};

const int USER_LIST_ENTRY_SIZE = CLIENT_INFO_SIZE + 4;
const int USER_NAME_WIDTH = 31;
const int USER_LIST_MUTEXES = 6;

// Kinds of CUserList::SendChange.
const int USER_CHANGE_EDIT = 1;   // add or edit: the whole record
const int USER_CHANGE_DELETE = 2; // delete: the name

class CUserList
{
public:
    CUserList();
    virtual ~CUserList();

    // Fetches the table (synchronously). 0 when the request fails or the reply
    // is not a user table (the chain then stays as it was); else the old chain
    // is replaced by the reply's users, in reply order, up to a duplicate name,
    // and 1.
    int LoadUsers();
    BOOL Load() { return LoadUsers(); }
    // The reply part of LoadUsers: reads a table reply of nLength bytes.
    int ReadUserTable(const char* pReply, unsigned long nLength);
    // -2 when the count has reached the user limit, else as Insert with
    // logged-in 0; the count grows on success.
    int AddUser(const CClientInfo& info);
    // Appends a node: 1, 0 when a user of that name is listed (nothing
    // added), -1 without memory. Does not count.
    int Insert(const CClientInfo& info, int nLoggedIn);
    // Copies the record over the listed user of the same name: 1, or -1 when none.
    int ReplaceUser(const CClientInfo& info);
    int UpdateUser(const CClientInfo& info) { return ReplaceUser(info); }
    CUserNode* FindUser(const char* pszName);
    // 1 and the count lowered, or 0 when the name is not listed.
    int DeleteUser(const char* pszName);
    void FreeAll();
    // Sends one change (USER_CHANGE_EDIT with the record of the user named
    // exactly pszName, USER_CHANGE_DELETE with the name) and shows the
    // server's answer. 0 when the request cannot be made or sent (a kind-1
    // change of a name not listed sends nothing), else 1.
    int SendChange(int nKind, const char* pszName);

    CUserNode* GetHead() const { return m_pHead; }
    WORD GetCount() const { return m_wCount; }
    int GetMaxUsers() const { return m_nMaxUsers; }

    // TRUE when two user names are equal within their 31 bytes, letter case
    // ignored (double-byte characters compared as they are).
    static BOOL IsSameName(const char* pszA, const char* pszB);

protected:
    // The request buffer; a test replaces it to see the allocation fail.
    virtual void* AllocRequest(unsigned long nSize);

    CUserNode* m_pHead;
    WORD m_wCount;
    int m_nMaxUsers; // the value after the last entry of the last table reply
    HANDLE m_hMutex[USER_LIST_MUTEXES];

private:
    void LockAll();
    void UnlockAll();
    CUserNode* FindLocked(const char* pszName) const;
    void FreeChain(CUserNode* pHead);

    CUserList(const CUserList&) = delete;
    CUserList& operator=(const CUserList&) = delete;
};
