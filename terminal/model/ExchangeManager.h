#pragma once
// CJXExchangeManager: the exchange table of the master tables, indexed by exchange
// code (0 to 63), with each exchange's kind, futures flag and two trading sessions.
// One instance lives with the data managers; its records lie in their heap.
#include "Object.h"
#include "ExchangeItem.h"

class CDataHeap;

class CJXExchangeManager : public CObject
{
    DECLARE_SERIAL(CJXExchangeManager)
public:
    CJXExchangeManager();
    virtual ~CJXExchangeManager() override;

    // Copies the records into a new block and indexes each under its code
    // (codes of 64 or more are kept but not indexed). FALSE when memory is exhausted.
    BOOL SetExchanges(const CExchangeItem* pItems, int nCount);
    // The number of records; *ppItems the first of them (NULL when none).
    int GetExchanges(CExchangeItem** ppItems) const;

    // NULL when no table was set, the code is 64 or more, or it has no record.
    CExchangeItem* GetExchange(BYTE byCode) const;
    // Copies at most 10 characters of the name (pszName holds 11 bytes);
    // 1, or 0 with an empty text when the code is unknown.
    int GetExchangeName(BYTE byCode, char* pszName) const;
    BOOL IsFutures(BYTE byCode) const;
    // 0xFF when unknown.
    BYTE GetExchangeKind(BYTE byCode) const;
    // 1, or 0 when unknown.
    int SetExchangeKind(BYTE byCode, BYTE byKind);
    // The four session times (hour * 100 + minute); 1, or 0 when unknown.
    int GetTradeTime(BYTE byCode, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2) const;
    // Known exchanges only.
    void SetTradeTime(BYTE byCode, WORD wOpen1, WORD wClose1, WORD wOpen2, WORD wClose2);
    // A known code gets the new name and flag; an unknown one a new record with
    // kind 10 and the sessions 900-1130 and 1300-1530. The record, or NULL for a
    // code of 64 or more and when memory is exhausted (message IDS_MODEL_NOMEMORY then).
    CExchangeItem* AddExchange(BYTE byCode, LPCTSTR lpszName, BYTE byFutures);

protected:
    int m_nCount;                                 // records in m_pItems
    CExchangeItem* m_pItems;                      // one block of the data heap
    CExchangeItem* m_apIndex[MAX_EXCHANGE_CODES]; // by code, NULL where none
    CDataHeap* m_pHeap;

    void BuildIndex();
};

// The data managers' instance, set by Gf_CreateDataManagers; NULL before and after.
extern CJXExchangeManager* GpExchangeManager;
