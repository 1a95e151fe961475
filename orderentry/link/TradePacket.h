#pragma once
// Packet framing of the trade link: the 48-byte header, the message types,
// the size limits and the rules of the outgoing header template.
//
// On the wire: header, then the status text (GBK, no terminator, never
// enciphered), then the body. The numbers of the header travel big-endian,
// except the checksum, which travels low byte first.
#include "FrameworkDefs.h"

#include <cstddef>

// Size of the header and the limits of a packet.
const int TRADE_HEADER_SIZE = 48;
const int TRADE_MAX_TEXT = 256;          // status text bytes
const int TRADE_MAX_BODY = 5120;         // body bytes of a received packet
const int TRADE_SEND_BUFFER_SIZE = 5120; // header and body of an outgoing packet
const int TRADE_MAX_SEND_BODY = TRADE_SEND_BUFFER_SIZE - TRADE_HEADER_SIZE;

// Packet flags: a single-packet answer carries both.
const BYTE TRADE_FLAG_LAST = 0x01;
const BYTE TRADE_FLAG_FIRST = 0x02;
const BYTE TRADE_FLAGS_REQUEST = TRADE_FLAG_FIRST | TRADE_FLAG_LAST;

// Lead byte of link traffic and queries; orders carry the exchange code instead.
const BYTE TRADE_LEAD_LINK = '*';

// An answer's type is the request's type plus this.
const int TRADE_ANSWER_OFFSET = 128;

// Status line texts of the framing and checksum checks.
#define TRADE_TEXT_BAD_FORMAT   "数据包格式错误"
#define TRADE_TEXT_BAD_CHECKSUM "数据包校验错"

enum TradeMsgType
{
    TRADE_HANDSHAKE = 0,
    TRADE_ORDER_REPORT = 2,
    TRADE_CANCEL_REPORT = 3,
    TRADE_MESSAGE = 12,
    TRADE_TRANSFER = 34,
    TRADE_SAVE_BATCH_GROUPS = 37,
    TRADE_ORDER_CHECK = 39,
    TRADE_LOGIN = 50,
    TRADE_LOGOUT = 51,
    TRADE_ORDER = 52,
    TRADE_CANCEL = 53,
    TRADE_CHANGE_PASSWORD = 54,
    TRADE_QUERY_CUSTOMERS = 57,
    TRADE_QUERY_CONTRACTS = 58,
    TRADE_QUERY_DEALS = 59,
    TRADE_QUERY_ORDERS = 60,
    TRADE_DEAL_REPORT = 67,
    TRADE_QUOTE_PUSH = 68,
    TRADE_QUERY_QUOTE = 76,
    TRADE_QUERY_CLOSABLE = 80,
    TRADE_QUERY_FILES = 82,
    TRADE_QUERY_TRADE_CODES = 85,
    TRADE_QUERY_BATCH_GROUPS = 86,
    TRADE_LQUERY = 88,
    TRADE_PING = 127,
    TRADE_HANDSHAKE_ANS = 128,
    TRADE_ORDER_REPORT_ANS = 130,
    TRADE_CANCEL_REPORT_ANS = 131,
    TRADE_EXCHANGE_STATE = 139,
    TRADE_MESSAGE_ANS = 140,
    TRADE_EXCHANGE_LIST = 146,
    TRADE_QUOTE_PUSH2 = 158,
    TRADE_QUOTE_PUSH3 = 161,
    TRADE_TRANSFER_ANS = 162,
    TRADE_SAVE_BATCH_GROUPS_ANS = 165,
    TRADE_ORDER_CHECK_ANS = 167,
    TRADE_LQUERY_ERROR = 176,
    TRADE_LOGIN_ANS = 178,
    TRADE_LOGOUT_ANS = 179,
    TRADE_ORDER_ANS = 180,
    TRADE_CANCEL_ANS = 181,
    TRADE_CHANGE_PASSWORD_ANS = 182,
    TRADE_QUERY_CUSTOMERS_ANS = 185,
    TRADE_QUERY_CONTRACTS_ANS = 186,
    TRADE_QUERY_DEALS_ANS = 187,
    TRADE_QUERY_ORDERS_ANS = 188,
    TRADE_RECORDS_189 = 189,
    TRADE_QUERY_POSITIONS_ANS = 190,
    TRADE_QUERY_FUNDS_ANS = 191,
    TRADE_QUERY_QUOTE_ANS = 204,
    TRADE_RECORDS_205 = 205,
    TRADE_QUERY_CLOSABLE_ANS = 208,
    TRADE_QUERY_FILES_ANS = 210,
    TRADE_QUERY_TRADE_CODES_ANS = 213,
    TRADE_QUERY_BATCH_GROUPS_ANS = 214,
    TRADE_LQUERY_ANS = 216,
    TRADE_RECORDS_252 = 252,
    TRADE_STATE_253 = 253,
    TRADE_GATEWAY_STATE = 254,
    TRADE_PING_ANS = 255
};

#pragma pack(push, 1)
struct TradePacketHeader
{
    BYTE m_byLead;        // '*' or the exchange code of an order's contract
    BYTE m_byType;        // TradeMsgType
    BYTE m_byFlags;       // TRADE_FLAG_FIRST / TRADE_FLAG_LAST
    BYTE m_byResult;      // answers: 0 done, else refused (the text says why)
    WORD m_wTextLength;   // big-endian on the wire, 0..256
    WORD m_wBodyLength;   // big-endian on the wire, 0..5120
    BYTE m_byChecksum[2]; // CRC-16 of the body as sent, low byte first
    BYTE m_byNextKey[8];  // next session key, enciphered, while enciphering
    BYTE m_byReserved18[20];
    BYTE m_byGatewayState; // 'D', 'O', 'P' or 'S' in TRADE_GATEWAY_STATE
    BYTE m_byReserved39[8];
    BYTE m_byReserved47; // cleared by a few queries, else kept from the template
};
#pragma pack(pop)

static_assert(sizeof(TradePacketHeader) == TRADE_HEADER_SIZE, "trade header is 48 bytes");
static_assert(offsetof(TradePacketHeader, m_wTextLength) == 4, "text length at 4");
static_assert(offsetof(TradePacketHeader, m_wBodyLength) == 6, "body length at 6");
static_assert(offsetof(TradePacketHeader, m_byChecksum) == 8, "checksum at 8");
static_assert(offsetof(TradePacketHeader, m_byNextKey) == 10, "next key at 10");
static_assert(offsetof(TradePacketHeader, m_byReserved18) == 18, "reserved at 18");
static_assert(offsetof(TradePacketHeader, m_byGatewayState) == 38, "gateway state at 38");
static_assert(offsetof(TradePacketHeader, m_byReserved39) == 39, "reserved at 39");
static_assert(offsetof(TradePacketHeader, m_byReserved47) == 47, "byte 47");

// Byte order of the two length fields (the checksum is bytes, not converted).
void Gf_TradeHeaderToNetwork(TradePacketHeader& hdr);
void Gf_TradeHeaderToHost(TradePacketHeader& hdr);

// Checksum field, low byte first.
WORD Gf_GetTradeChecksum(const TradePacketHeader& hdr);
void Gf_SetTradeChecksum(TradePacketHeader& hdr, WORD wChecksum);

// Framing check of a header in host order. The text length is checked first,
// as it is read before the body.
enum TradeFrameCheck
{
    TRADE_FRAME_OK = 0,
    TRADE_FRAME_TEXT_TOO_LONG = 1,
    TRADE_FRAME_BODY_TOO_LONG = 2
};
TradeFrameCheck Gf_CheckTradeHeader(const TradePacketHeader& hdrHost);

// A whole packet cut out of received bytes.
struct TradePacketView
{
    TradePacketHeader m_hdr; // host order
    const BYTE* m_pText;     // m_hdr.m_wTextLength bytes, inside the received bytes
    const BYTE* m_pBody;     // m_hdr.m_wBodyLength bytes, inside the received bytes
    int m_nPacketLength;     // bytes the packet takes in the stream
};
// Cuts the first packet off the received bytes: 1 a whole packet (view filled),
// 0 more bytes needed, -1 framing error (TRADE_TEXT_BAD_FORMAT; the stream
// cannot be resynchronised).
int Gf_ParseTradePacket(const BYTE* pData, int nLength, TradePacketView& view);

// Records in a body: a remainder shorter than a record is ignored.
inline int Gf_TradeRecordCount(int nBodyLength, int nRecordSize)
{
    return (nBodyLength > 0 && nRecordSize > 0) ? nBodyLength / nRecordSize : 0;
}

// Bodies of the quote records are never enciphered (their packets still rotate the key).
BOOL Gf_IsPlainBodyType(BYTE byType);

// Position flags handed to the record handlers: 1 first record of a first
// packet, 2 added for the last record of a last packet.
int Gf_TradeRecordPosition(BYTE byFlags, int nIndex, int nCount);

// The requests the client sends and what each takes from the header template.
enum TradeRequestKind
{
    TRADE_REQ_HANDSHAKE,
    TRADE_REQ_MESSAGE,
    TRADE_REQ_TRANSFER,
    TRADE_REQ_SAVE_BATCH_GROUPS,
    TRADE_REQ_ORDER_CHECK,
    TRADE_REQ_LOGIN,
    TRADE_REQ_LOGOUT,
    TRADE_REQ_ORDER,
    TRADE_REQ_CANCEL,
    TRADE_REQ_CHANGE_PASSWORD,
    TRADE_REQ_QUERY_CUSTOMERS,
    TRADE_REQ_QUERY_CONTRACTS,
    TRADE_REQ_QUERY_DEALS,
    TRADE_REQ_QUERY_ORDERS,
    TRADE_REQ_QUERY_QUOTE,
    TRADE_REQ_QUERY_CLOSABLE,
    TRADE_REQ_QUERY_FILES,
    TRADE_REQ_QUERY_TRADE_CODES,
    TRADE_REQ_SEND_QUERY,    // generic query; the client uses it for the batch groups (86)
    TRADE_REQ_LQUERY,        // stored-procedure queries built by the session
    TRADE_REQ_LQUERY_CALLER, // stored-procedure query built by the caller
    TRADE_REQ_PING,
    TRADE_REQ_PING_ANS,
    TRADE_REQ_COUNT
};

struct TradeRequestRule
{
    TradeRequestKind m_nKind;
    BYTE m_byType;      // message type (TRADE_REQ_SEND_QUERY: the caller's)
    BOOL m_bSetsLead;   // else the lead byte repeats the template's
    BOOL m_bSetsResult; // sets the result byte to 0, else keeps the template's
    BOOL m_bSetsByte47; // sets byte 47, else keeps the template's
};

const TradeRequestRule& Gf_TradeRequestRule(TradeRequestKind nKind);

// Prepares the template for a request: type, flags 3, text length 0, body
// length, and lead, result and byte 47 as the request's rule says. The
// template stays in host order; the caller copies it into the send buffer
// (Gf_FrameTradeRequest). byType 0 takes the rule's type.
void Gf_PrepareRequestHeader(TradePacketHeader& hdrTemplate, TradeRequestKind nKind, BYTE byLead, WORD wBodyLength,
                             BYTE byReserved47 = 0, BYTE byType = 0);

// Copies the template (host order) and the body into the send buffer with the
// header in network order; the result is the packet length, 0 when it does
// not fit into the buffer or the body is longer than TRADE_MAX_SEND_BODY.
// The checksum and key are set afterwards by the seal step.
int Gf_FrameTradeRequest(const TradePacketHeader& hdrTemplate, const void* pBody, int nBodyLength, BYTE* pSendBuf,
                         int nSendBufSize);

// Body of a handshake in either direction.
const int TRADE_HANDSHAKE_SIZE = 17;

// The answer to a server's handshake. The template takes the server's header
// (host order) whole, so that later requests repeat its bytes; then type 128,
// result 0 (1 when the server's body byte 0 is neither 0 nor 1), text length 0
// and body length 17. The answer body is the server's body (zero-padded or cut
// to 17 bytes) with byte 0 set to 1 when the server lies outside the client's
// subnet, else 0. Returns that byte: the encipher flag that applies once the
// answer has been sent.
BYTE Gf_AnswerServerHandshake(TradePacketHeader& hdrTemplate, const TradePacketHeader& hdrServer,
                              const BYTE* pServerBody, int nServerBodyLength,
                              BYTE (&byAnswerBody)[TRADE_HANDSHAKE_SIZE], BOOL bSameSubnet);

// Subnet rule: enciphering is on exactly when (peer AND mask) differs from
// (own AND mask). Addresses and mask in network order, as sockets give them.
BOOL Gf_IsSameSubnet(DWORD dwOwnAddress, DWORD dwPeerAddress, DWORD dwMask);
