#pragma once
// The keys a quote pane sorts its rows by. A sort asks the server for a few
// title values of every row ('e'/1); each reply record is the goods id
// followed by those values (1 byte for titles 246 and 247, 4 bytes for the
// others), and one key is computed per record. Keys are doubles so that no
// product overflows and no quotient loses its fraction before it is scaled.
#include "FrameworkDefs.h"

// What a sort by one title asks for.
struct QuoteSortRequest
{
    BYTE m_byTitles[6]; // titles asked, in order
    int m_nTitles;
    int m_nRecordSize; // bytes of one reply record, goods id included
    // TRUE: a goods missing from the reply makes the whole sort fail (titles
    // without a computed key); FALSE: the goods leaves the rows.
    BOOL m_bMissingFails;
};
void Gf_GetQuoteSortRequest(BYTE bySortTitle, QuoteSortRequest& request);

// What a key needs to know of the goods besides its record.
struct QuoteSortGoods
{
    BYTE m_byExchangeKind = 0; // kind of the goods' exchange (10: reference is title 10)
    BYTE m_byStockFlag = 0;    // 1 for stocks
    BYTE m_byGoodsKind = 0;    // kind within the exchange
    int m_nTradeMinutes = 0;   // minutes traded today (title 28)
};

// The key of one reply record (pRecord points at its goods id and holds
// m_nRecordSize bytes).
double Gf_ComputeQuoteSortKey(BYTE bySortTitle, const BYTE* pRecord, const QuoteSortGoods& goods);

// Whole minutes traded today in the two sessions s1-e1 and s2-e2 (HHMM) at
// nNowSeconds after midnight.
int Gf_ElapsedTradeMinutes(WORD wOpen1, WORD wClose1, WORD wOpen2, WORD wClose2, int nNowSeconds);

// Decimals sent by the server count only from 0 to 8; anything else counts as 0.
int Gf_ServerDecimals(int nDecimals);
