#pragma once
// CMarketTable: the user administration's own copy of the server's exchange
// list, fetched with request 'i'/14 when the administration opens. The reply
// holds from byte 10 the 22-byte exchange records, counted as
// (reply length - 12) / 22. The records live in one block of a private heap; a
// critical section guards the count and the block.
#include "ExchangeItem.h"
#include "FrameworkDefs.h"

const int MARKET_RECORD_SIZE = 22;

class CMarketTable
{
public:
    CMarketTable();
    virtual ~CMarketTable();

    // Fetches the table (synchronously). FALSE when the request fails or the
    // reply is not a market list; the previous table then stays.
    BOOL Load();
    // The reply part of Load: takes the records of a reply of nLength bytes
    // received. A reply of another kind or sub-kind, shorter than 12 bytes, or
    // whose length field is below 12, beyond the bytes received or counts more
    // than 65535 records is refused (FALSE, the table kept).
    BOOL ReadMarketReply(const char* pReply, unsigned long nLength);

    WORD GetCount();
    // Copies the first min(nCapacity, count) records; returns how many.
    int CopyAll(CExchangeItem* pBuffer, int nCapacity);
    // The first record of that code into *pRecord; FALSE (buffer untouched) when none.
    BOOL GetRecord(BYTE byCode, CExchangeItem* pRecord);
    BOOL GetSessionTimes(BYTE byCode, WORD& wOpen1, WORD& wClose1, WORD& wOpen2, WORD& wClose2);
    // 2 unless the record's flag byte is 'F' or 'S'; for those 0 when nFlag is
    // 1, else 1. FALSE when no record has the code.
    BOOL GetMarketKind(BYTE& byKind, int nFlag, BYTE byCode);
    // The code of the first record whose name equals lpszName.
    BOOL FindCodeByName(BYTE& byCode, LPCTSTR lpszName);

protected:
    // The request buffer; a test replaces it to see the allocation fail.
    virtual void* AllocRequest(unsigned long nSize);

private:
    const CExchangeItem* FindLocked(BYTE byCode) const;

    HANDLE m_hHeap;
    WORD m_wCount;
    CExchangeItem* m_pRecords;
    CRITICAL_SECTION m_lock;

    CMarketTable(const CMarketTable&) = delete;
    CMarketTable& operator=(const CMarketTable&) = delete;
};
