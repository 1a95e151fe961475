/*
 * Frames outgoing requests and cuts received bytes into packets. To send, Gf_PrepareRequestHeader
 * updates the caller's header template by the rule table, then Gf_FrameTradeRequest copies it with
 * the body into the send buffer. To receive, Gf_ParseTradePacket converts and checks the header
 * and points a view at text and body. The template lives on between requests in host order, and
 * Gf_AnswerServerHandshake replaces it whole, so bytes a request does not set come from earlier
 * traffic.
 */
#include "TradePacket.h"

#include <cstring>

namespace
{
// What each request takes from the template. Four requests leave lead and
// result bytes as the template holds them (so they repeat the previous
// request's); the queries 57 to 59 and the message set the lead but keep the
// result byte.
const TradeRequestRule s_rules[TRADE_REQ_COUNT] = {
    {TRADE_REQ_HANDSHAKE, TRADE_HANDSHAKE, TRUE, TRUE, FALSE},
    {TRADE_REQ_MESSAGE, TRADE_MESSAGE, TRUE, FALSE, FALSE},
    {TRADE_REQ_TRANSFER, TRADE_TRANSFER, TRUE, TRUE, FALSE},
    {TRADE_REQ_SAVE_BATCH_GROUPS, TRADE_SAVE_BATCH_GROUPS, FALSE, FALSE, FALSE},
    {TRADE_REQ_ORDER_CHECK, TRADE_ORDER_CHECK, TRUE, TRUE, FALSE},
    {TRADE_REQ_LOGIN, TRADE_LOGIN, TRUE, TRUE, FALSE},
    {TRADE_REQ_LOGOUT, TRADE_LOGOUT, TRUE, TRUE, FALSE},
    {TRADE_REQ_ORDER, TRADE_ORDER, TRUE, TRUE, FALSE},
    {TRADE_REQ_CANCEL, TRADE_CANCEL, TRUE, TRUE, FALSE},
    {TRADE_REQ_CHANGE_PASSWORD, TRADE_CHANGE_PASSWORD, TRUE, TRUE, FALSE},
    {TRADE_REQ_QUERY_CUSTOMERS, TRADE_QUERY_CUSTOMERS, TRUE, FALSE, FALSE},
    {TRADE_REQ_QUERY_CONTRACTS, TRADE_QUERY_CONTRACTS, TRUE, FALSE, FALSE},
    {TRADE_REQ_QUERY_DEALS, TRADE_QUERY_DEALS, TRUE, FALSE, FALSE},
    {TRADE_REQ_QUERY_ORDERS, TRADE_QUERY_ORDERS, TRUE, TRUE, FALSE},
    {TRADE_REQ_QUERY_QUOTE, TRADE_QUERY_QUOTE, TRUE, TRUE, FALSE},
    {TRADE_REQ_QUERY_CLOSABLE, TRADE_QUERY_CLOSABLE, TRUE, TRUE, FALSE},
    {TRADE_REQ_QUERY_FILES, TRADE_QUERY_FILES, FALSE, FALSE, TRUE},
    {TRADE_REQ_QUERY_TRADE_CODES, TRADE_QUERY_TRADE_CODES, TRUE, TRUE, TRUE},
    {TRADE_REQ_SEND_QUERY, TRADE_QUERY_BATCH_GROUPS, FALSE, FALSE, TRUE},
    {TRADE_REQ_LQUERY, TRADE_LQUERY, TRUE, TRUE, FALSE},
    {TRADE_REQ_LQUERY_CALLER, TRADE_LQUERY, FALSE, FALSE, TRUE},
    {TRADE_REQ_PING, TRADE_PING, TRUE, TRUE, FALSE},
    {TRADE_REQ_PING_ANS, TRADE_PING_ANS, TRUE, TRUE, FALSE},
};
}

// Convert a header once only: on a little-endian machine a second call swaps the lengths back. A
// length of 300 (0x012C) travels as 01 2C.
void Gf_TradeHeaderToNetwork(TradePacketHeader& hdr)
{
    hdr.m_wTextLength = htons(hdr.m_wTextLength);
    hdr.m_wBodyLength = htons(hdr.m_wBodyLength);
}

void Gf_TradeHeaderToHost(TradePacketHeader& hdr)
{
    hdr.m_wTextLength = ntohs(hdr.m_wTextLength);
    hdr.m_wBodyLength = ntohs(hdr.m_wBodyLength);
}

WORD Gf_GetTradeChecksum(const TradePacketHeader& hdr)
{
    // Built from single bytes, so the host's byte order does not matter: 34 12 gives 0x1234.
    return static_cast<WORD>(hdr.m_byChecksum[0] | (hdr.m_byChecksum[1] << 8));
}

void Gf_SetTradeChecksum(TradePacketHeader& hdr, WORD wChecksum)
{
    hdr.m_byChecksum[0] = static_cast<BYTE>(wChecksum & 0xFF);
    hdr.m_byChecksum[1] = static_cast<BYTE>(wChecksum >> 8);
}

// The limits themselves pass: 256 text bytes, 5120 body bytes. In network order a text length of
// 16 would read as 4096 on a little-endian machine and be refused.
TradeFrameCheck Gf_CheckTradeHeader(const TradePacketHeader& hdrHost)
{
    if (hdrHost.m_wTextLength > TRADE_MAX_TEXT)
        return TRADE_FRAME_TEXT_TOO_LONG;
    if (hdrHost.m_wBodyLength > TRADE_MAX_BODY)
        return TRADE_FRAME_BODY_TOO_LONG;
    return TRADE_FRAME_OK;
}

int Gf_ParseTradePacket(const BYTE* pData, int nLength, TradePacketView& view)
{
    if (pData == nullptr || nLength < TRADE_HEADER_SIZE)
        return 0;
    // Copied, so the received bytes stay in wire order and the header can be parsed again when
    // more data arrives. It also means view.m_hdr is overwritten even when the result is 0 or -1.
    memcpy(&view.m_hdr, pData, TRADE_HEADER_SIZE);
    Gf_TradeHeaderToHost(view.m_hdr);
    // The text length is judged before any text is taken, the body length before the body.
    if (Gf_CheckTradeHeader(view.m_hdr) != TRADE_FRAME_OK)
        return -1;
    // Text 10 and body 100 make 158 bytes; with 157 the result is 0. The largest packet takes 48 +
    // 256 + 5120 = 5424 bytes, which a receive buffer must be able to hold.
    const int nTotal = TRADE_HEADER_SIZE + view.m_hdr.m_wTextLength + view.m_hdr.m_wBodyLength;
    if (nLength < nTotal)
        return 0;
    // Both pointers lead into pData, so use the view before those bytes are moved or overwritten.
    view.m_pText = pData + TRADE_HEADER_SIZE;
    view.m_pBody = view.m_pText + view.m_hdr.m_wTextLength;
    view.m_nPacketLength = nTotal;
    return 1;
}

BOOL Gf_IsPlainBodyType(BYTE byType)
{
    return byType == TRADE_QUOTE_PUSH || byType == TRADE_QUOTE_PUSH2 || byType == TRADE_QUOTE_PUSH3 ||
           byType == TRADE_QUERY_QUOTE_ANS;
}

// The only record of a single-packet answer gets 3. Over two packets of two records each, the
// positions are 1, 0 and then 0, 2.
int Gf_TradeRecordPosition(BYTE byFlags, int nIndex, int nCount)
{
    int nPosition = 0;
    if (nIndex == 0 && (byFlags & TRADE_FLAG_FIRST))
        nPosition |= 1;
    if (nIndex == nCount - 1 && (byFlags & TRADE_FLAG_LAST))
        nPosition |= 2;
    return nPosition;
}

const TradeRequestRule& Gf_TradeRequestRule(TradeRequestKind nKind)
{
    if (nKind < 0 || nKind >= TRADE_REQ_COUNT)
        nKind = TRADE_REQ_HANDSHAKE;
    // The kind is the index, so the rows of s_rules must stay in the order of TradeRequestKind. A
    // kind out of range gets the handshake rule.
    return s_rules[nKind];
}

void Gf_PrepareRequestHeader(TradePacketHeader& hdrTemplate, TradeRequestKind nKind, BYTE byLead, WORD wBodyLength,
                             BYTE byReserved47, BYTE byType)
{
    const TradeRequestRule& rule = Gf_TradeRequestRule(nKind);
    // byType counts only for TRADE_REQ_SEND_QUERY; other kinds ignore it.
    hdrTemplate.m_byType = (nKind == TRADE_REQ_SEND_QUERY && byType != 0) ? byType : rule.m_byType;
    hdrTemplate.m_byFlags = TRADE_FLAGS_REQUEST;
    hdrTemplate.m_wTextLength = 0;
    hdrTemplate.m_wBodyLength = wBodyLength;
    if (rule.m_bSetsLead)
        hdrTemplate.m_byLead = byLead;
    if (rule.m_bSetsResult)
        hdrTemplate.m_byResult = 0;
    if (rule.m_bSetsByte47)
        hdrTemplate.m_byReserved47 = byReserved47;
}

int Gf_FrameTradeRequest(const TradePacketHeader& hdrTemplate, const void* pBody, int nBodyLength, BYTE* pSendBuf,
                         int nSendBufSize)
{
    if (nBodyLength < 0 || nBodyLength > TRADE_MAX_SEND_BODY || pSendBuf == nullptr)
        return 0;
    if (nBodyLength > 0 && pBody == nullptr)
        return 0;
    const int nTotal = TRADE_HEADER_SIZE + nBodyLength;
    if (nSendBufSize < nTotal)
        return 0;
    // Converting a copy keeps the template in host order for the next request.
    TradePacketHeader hdr = hdrTemplate;
    // The header always tells the body that follows, whatever the template held.
    hdr.m_wTextLength = 0;
    hdr.m_wBodyLength = static_cast<WORD>(nBodyLength);
    Gf_TradeHeaderToNetwork(hdr);
    memcpy(pSendBuf, &hdr, TRADE_HEADER_SIZE);
    // memmove allows a body already built in the send buffer behind the header. It must not begin
    // within the first 48 bytes, which the header has just overwritten.
    if (nBodyLength > 0)
        memmove(pSendBuf + TRADE_HEADER_SIZE, pBody, nBodyLength);
    return nTotal;
}

BYTE Gf_AnswerServerHandshake(TradePacketHeader& hdrTemplate, const TradePacketHeader& hdrServer,
                              const BYTE* pServerBody, int nServerBodyLength,
                              BYTE (&byAnswerBody)[TRADE_HANDSHAKE_SIZE], BOOL bSameSubnet)
{
    memset(byAnswerBody, 0, sizeof(byAnswerBody));
    // A 5-byte body is copied and followed by 12 zeros. A null body or a length of 0 or less
    // leaves all 17 bytes zero, which counts as server flag 0.
    int nCopy = nServerBodyLength < TRADE_HANDSHAKE_SIZE ? nServerBodyLength : TRADE_HANDSHAKE_SIZE;
    if (pServerBody != nullptr && nCopy > 0)
        memcpy(byAnswerBody, pServerBody, nCopy);
    else
        nCopy = 0;

    hdrTemplate = hdrServer;
    hdrTemplate.m_byType = TRADE_HANDSHAKE_ANS;
    // The server's flag must be read before byte 0 is replaced by the client's own answer below.
    const BYTE byServerFlag = nCopy > 0 ? byAnswerBody[0] : 0;
    hdrTemplate.m_byResult = (byServerFlag == 0 || byServerFlag == 1) ? 0 : 1;
    hdrTemplate.m_wTextLength = 0;
    hdrTemplate.m_wBodyLength = TRADE_HANDSHAKE_SIZE;
    byAnswerBody[0] = bSameSubnet ? 0 : 1;
    return byAnswerBody[0];
}

BOOL Gf_IsSameSubnet(DWORD dwOwnAddress, DWORD dwPeerAddress, DWORD dwMask)
{
    // The AND works bit by bit, so no conversion is needed as long as all three values share one
    // byte order. A mask of 0 compares nothing and gives TRUE.
    return (dwOwnAddress & dwMask) == (dwPeerAddress & dwMask);
}
