#pragma once
// The fixed records of the trade link's bodies.
//
// Texts are fixed GBK fields, NUL-padded; a text that fills its field has no
// terminator. The numbers named in each record travel in network byte order:
// ToNetwork before sending, ToHost on receipt. Numbers not named travel as the
// sender put them. Fields the client does not read are named m_byUnread<offset>.
#include "FrameworkDefs.h"
#include "String.h"

#include <cstddef>
#include <cstring>

// Record sizes.
const int TRADE_ORDER_SIZE = 132;
const int TRADE_ORDER_ITEM_SIZE = 188;
const int TRADE_DEAL_REPORT_SIZE = 128;
const int TRADE_DEAL_ITEM_SIZE = 108;
const int TRADE_CUSTOMER_SIZE = 46;
const int TRADE_CONTRACT_SIZE = 136;
const int TRADE_QUOTE_SIZE = 96;
const int TRADE_CLOSABLE_INFO_SIZE = 136;
const int TRADE_EXCHANGE_SIZE = 26;
const int TRADE_POSITION_ITEM_SIZE = 76;
const int TRADE_FUND_ITEM_SIZE = 171;
const int TRADE_LOGIN_REPLY_SIZE = 160;
const int TRADE_LOGOUT_RECORD_SIZE = 22;
const int TRADE_FILE_LIST_HEAD_SIZE = 20;
const int TRADE_FILE_ENTRY_SIZE = 43;
const int TRADE_CODE_ITEM_SIZE = 31;
const int BATCH_GROUP_MEMBER_SIZE = 28;
const int TRADE_MESSAGE_SIZE = 376;
const int TRADE_PING_SIZE = 40;
const int TRADE_QUERY_SIZE = 61;
const int TRADE_LOGIN_REQUEST_SIZE = 99;
const int TRADE_PASSWORD_CHANGE_SIZE = 68;
const int TRADE_CLOSABLE_QUERY_SIZE = 44;
const int TRADE_FILE_QUERY_SIZE = 43;
const int TRADE_TRANSFER_SIZE = 169;
const int TRADE_LQUERY_SIZE = 188;
const int TRADE_LQUERY_RESULT_SIZE = 576;
const int TRADE_RECORD189_SIZE = 100;
const int TRADE_RECORD205_SIZE = 57;
const int TRADE_RECORD252_SIZE = 251;
const int TRADE_STATE_CODE_SIZE = 2; // u16 body of the exchange state (139) and of 253

// Order flag bits of TradeOrder and TradeDealReport.
const BYTE TRADE_ORDER_BUY = 0x01;         // clear: sell
const BYTE TRADE_ORDER_OPEN = 0x02;        // clear: close
const BYTE TRADE_ORDER_HEDGE = 0x04;       // clear: speculation
const BYTE TRADE_ORDER_CLOSE_TODAY = 0x08; // bit 1 is clear then

// Order status letters.
const BYTE TRADE_STATUS_REPORTED = 'a';
const BYTE TRADE_STATUS_DEALT = 'c';
const BYTE TRADE_STATUS_CANCELLED = 'd';
const BYTE TRADE_STATUS_REFUSED = 'e';
const BYTE TRADE_STATUS_CANCEL_WAITING = 'f';
const BYTE TRADE_STATUS_HOST_CANCELLED = 'm';
const BYTE TRADE_STATUS_WAITING = 'n';
const BYTE TRADE_STATUS_PART_DEALT = 'p';
const BYTE TRADE_STATUS_HOST_CANCELLED2 = 'q';

// Program tag of the orders the client sends.
#define TRADE_PROGRAM_TAG "cantrel"

// Byte order of a record's numbers. Each record lists its numbers once
// (VisitNumbers in TradeRecords.cpp); both directions walk that list.
template <class Record>
struct TradeNumbers
{
    void ToNetwork(); // before sending
    void ToHost();    // on receipt
};

#pragma pack(push, 1)

// Orders (52), cancels (53), order checks (39) and their echoes, reports and
// answers (2, 3, 130, 131, 167, 180, 181); also a stored order.
struct TradeOrder : TradeNumbers<TradeOrder>
{
    char m_szTrader[10];    // 0  the logged-in account
    char m_szCustomer[10];  // 10
    char m_szContract[10];  // 20
    char m_szSystemNo[10];  // 30 the exchange's order number; empty in a new order
    DWORD m_dwVolume;       // 40 lots
    char m_szPrice[8];      // 44 decimal text
    DWORD m_dwOrderNo;      // 52 given by the server; 0 in a new order
    DWORD m_dwCheckValue;   // 56 0 in requests; compared in an order-check answer
    char m_szLocalNo[8];    // 60 "%04d" of the client's running counter
    DWORD m_dwVolume2;      // 68 equal to m_dwVolume when sent
    BYTE m_byUnread72[2];   // 72
    BYTE m_byStatus;        // 74 status letter, 0 in requests
    BYTE m_byFlags;         // 75 TRADE_ORDER_* bits
    char m_szTradeCode[28]; // 76
    char m_szProgram[10];   // 104 TRADE_PROGRAM_TAG
    char m_szBatchTag[10];  // 114 empty for a single order, else the batch group
    BYTE m_byUnread124[8];  // 124
};

// A row of the order query answer (188).
struct TradeOrderItem : TradeNumbers<TradeOrderItem>
{
    char m_szTrader[10];    // 0
    BYTE m_byUnread10[10];  // 10
    DWORD m_dwOrderNo;      // 20
    char m_szSystemNo[11];  // 24 the exchange's order number
    char m_szContract[10];  // 35
    BYTE m_byUnread45[8];   // 45
    BYTE m_byStatus;        // 53 status letter
    char m_chOpenClose;     // 54 '0' open, '1' close, '3' close today
    char m_chHedge;         // 55 '0' speculation, '1' hedge
    char m_chBuySell;       // 56 '0' buy, '1' sell
    char m_szPrice[8];      // 57
    BYTE m_byUnread65[3];   // 65
    DWORD m_dwVolume;       // 68
    DWORD m_dwRemaining;    // 72 volume not yet dealt
    BYTE m_byUnread76[8];   // 76
    DWORD m_dwTraded;       // 84 volume dealt
    BYTE m_byUnread88[17];  // 88
    char m_szCustomer[10];  // 105
    char m_chCloseToday;    // 115 '1' when it closes today's position
    BYTE m_byUnread116[30]; // 116
    char m_szTradeCode[39]; // 146
    BYTE m_byUnread185[3];  // 185
};

// A deal of one of the client's orders (67).
struct TradeDealReport : TradeNumbers<TradeDealReport>
{
    char m_szTrader[10];    // 0
    char m_szCustomer[10];  // 10
    char m_szContract[10];  // 20
    BYTE m_byUnread30[26];  // 30
    DWORD m_dwOrderVolume;  // 56
    BYTE m_byUnread60[8];   // 60
    DWORD m_dwOrderNo;      // 68
    DWORD m_dwDealVolume;   // 72
    char m_szDealPrice[8];  // 76
    DWORD m_dwUnread84;     // 84 converted, not read
    BYTE m_byUnread88[24];  // 88
    BYTE m_byStatus;        // 112 written by the order query page when it applies the deal
    BYTE m_byFlags;         // 113 TRADE_ORDER_* bits
    BYTE m_byUnread114[3];  // 114
    char m_szTradeCode[10]; // 117
    BYTE m_byUnread127;     // 127
};

// A row of the deal query answer (187).
struct TradeDealItem : TradeNumbers<TradeDealItem>
{
    BYTE m_byUnread0[11];   // 0
    BYTE m_byStatus;        // 11 the deal report's status when built by the page
    char m_szContract[10];  // 12
    BYTE m_byUnread22[2];   // 22
    DWORD m_dwBought;       // 24 0 for a sell
    DWORD m_dwSold;         // 28 0 for a buy
    char m_szPrice[8];      // 32
    char m_szCustomer[10];  // 40
    char m_chOpenClose;     // 50 '0' open, '1' close, '3' close today
    char m_chHedge;         // 51 '0' speculation, '1' hedge
    BYTE m_byUnread52[8];   // 52
    DWORD m_dwUnread60;     // 60 converted, not read
    DWORD m_dwUnread64;     // 64 converted, not read
    DWORD m_dwOrderNo;      // 68
    char m_szSystemNo[11];  // 72
    char m_chCloseToday;    // 83
    char m_szDealNo[11];    // 84
    char m_szTradeCode[10]; // 95
    BYTE m_byUnread105[3];  // 105
};

// A customer of the trader (185). No number is converted.
struct TradeCustomer
{
    char m_szAccount[10];  // 0  not read; the own account in customer mode
    char m_szCustomer[10]; // 10 blank-padded
    BYTE m_byUnread20[16]; // 20
    char m_szAccount2[8];  // 36 not read; the own account in customer mode
    WORD m_wUnread44;      // 44
};

// A contract (186).
struct TradeContract : TradeNumbers<TradeContract>
{
    BYTE m_byExchange;              // 0 the lead byte of every order for this contract
    BYTE m_byUnread1;               // 1
    WORD m_wLotsPerHand;            // 2 shown as a signed number
    BYTE m_byUnread4[8];            // 4
    char m_szContract[10];          // 12
    char m_szName[28];              // 22
    char m_szLastDate[8];           // 50
    BYTE m_byUnread58[8];           // 58
    WORD m_wUnread66[2];            // 66 converted, not read
    short m_nMinLots;               // 70 smallest quantity of one order
    short m_nMaxLots;               // 72 largest quantity of one order
    WORD m_wUnread74;               // 74 converted, not read
    BYTE m_byUnread76[10];          // 76
    char m_szHedgeMargin[10];       // 86
    char m_szSpeculationMargin[10]; // 96
    BYTE m_byUnread106[30];         // 106
};

// Quote of one contract (204, and the pushes 68, 158, 161). Prices are whole numbers.
struct TradeQuote : TradeNumbers<TradeQuote>
{
    WORD m_wUnread0;      // 0
    char m_szContract[8]; // 2
    WORD m_wUnread10;     // 10
    BYTE m_byUnread12[2]; // 12
    WORD m_wUnread14;     // 14
    DWORD m_dwValues[20]; // 16 prices and volumes, index by TRADE_QUOTE_*
};

// Indexes into TradeQuote::m_dwValues of the values read (offset - 16) / 4.
const int TRADE_QUOTE_BID_PRICE = 5;   // offset 36
const int TRADE_QUOTE_ASK_PRICE = 6;   // 40
const int TRADE_QUOTE_BID_VOLUME = 10; // 56
const int TRADE_QUOTE_ASK_VOLUME = 11; // 60
const int TRADE_QUOTE_LIMIT_UP = 18;   // 88
const int TRADE_QUOTE_LIMIT_DOWN = 19; // 92

// Funds and closable lots (208).
struct TradeClosableInfo : TradeNumbers<TradeClosableInfo>
{
    BYTE m_byUnread0[20];   // 0
    char m_szAvailable[16]; // 20 available funds
    WORD m_wClosable;       // 36 lots that may be closed
    WORD m_wClosableToday;  // 38 lots of today's position that may be closed
    BYTE m_byUnread40[96];  // 40
};

// An exchange of the account (146); only the count of records is read.
struct TradeExchange : TradeNumbers<TradeExchange>
{
    BYTE m_byUnread0[2];  // 0
    WORD m_wUnread2;      // 2 converted
    WORD m_wUnread4;      // 4 converted
    BYTE m_byUnread6[20]; // 6
};

// A position (190), counted off, no field read.
struct TradePositionItem : TradeNumbers<TradePositionItem>
{
    BYTE m_byUnread0[22];  // 0
    WORD m_wUnread22;      // 22 converted
    WORD m_wUnread24;      // 24 converted
    BYTE m_byUnread26[50]; // 26
};

// Funds (191), counted off, no number converted.
struct TradeFundItem
{
    BYTE m_byUnread0[171];
};

// Login answer (178).
struct TradeLoginReply : TradeNumbers<TradeLoginReply>
{
    BYTE m_byUnread0[33];     // 0
    char m_szNextLocalNo[10]; // 33 next local order number, decimal
    char m_szDate[8];         // 43 YYYYMMDD
    char m_szTime[8];         // 51 HH?MM?SS: digits at 51, 54 and 57
    BYTE m_byUnread59[16];    // 59
    char m_szRights[81];      // 75 NUL-terminated
    DWORD m_dwUnread156;      // 156 converted, not read
};

// Logout request (51) and answer (179).
struct TradeLogoutRecord
{
    char m_szTrader[10];  // 0 request: trader number in customer mode, else the account
    char m_szAccount[10]; // 10 request: the account in customer mode, else empty
    BYTE m_byLoginMode;   // 20
    BYTE m_byFlag;        // 21 request: 0; answer: non-zero when the server disconnected
};

// The head of the file list answer (210), not read.
struct TradeFileListHead
{
    BYTE m_byUnread0[20];
};

// A file of the file list answer (210).
struct TradeFileEntry
{
    BYTE m_byKind;      // 0
    char m_szClass[11]; // 1 "T_SETTLE" marks a settlement statement
    char m_szText[31];  // 12 first character: settlement flag '1' or '2'
};

// A trade code of a customer (213).
struct TradeCodeItem
{
    BYTE m_byUnread0[20];   // 0
    BYTE m_byExchange;      // 20
    char m_szTradeCode[10]; // 21
};

// A member of a batch-order group (37, 214); also the head record of a save
// (account, empty text, group index, the rest zero).
struct BatchGroupMember : TradeNumbers<BatchGroupMember>
{
    char m_szTrader[10];   // 0 (head: the account)
    char m_szCustomer[10]; // 10 (head: empty)
    WORD m_wPriority;      // 20 order in which members are sent
    WORD m_wLots;          // 22
    WORD m_wGroup;         // 24 group index
    BYTE m_byZero26[2];    // 26
};

// A message to or from a person (12, 140).
struct TradeMessage
{
    BYTE m_byZero0[4];     // 0
    char m_szReceiver[10]; // 4
    char m_szSender[10];   // 14
    BYTE m_byKind;         // 24
    BYTE m_byLevel;        // 25 1 normal, 2 warning, 3 danger; bit 7: written by a person
    char m_szTime[8];      // 26 "%H:%M:%S"
    char m_szSubject[84];  // 34
    char m_szText[258];    // 118
};

// Heartbeat (127) and its answer (255); every number in network order.
struct TradePing : TradeNumbers<TradePing>
{
    BYTE m_byZero0[20];   // 0
    DWORD m_dwSequence;   // 20
    DWORD m_dwZero24;     // 24
    DWORD m_dwTime;       // 28 seconds since 1970
    DWORD m_dwAnswerTime; // 32 zero; in an answer the answering side's time
    WORD m_wCounterA;     // 36 the sender puts 0, whoever answers adds 1
    WORD m_wCounterB;     // 38 the sender puts 5, whoever answers subtracts 1
};

// Handshake body (0 and 128).
struct TradeHandshake
{
    BYTE m_byData[17]; // byte 0: the encipher flag in an answer
};

// The client's list and quote queries (57, 58, 59, 60, 76, 85, 86).
struct TradeQuery
{
    BYTE m_bySelector;     // 0 '*' for 57 to 60; 0 for 76 and 86; the exchange code for 85
    char m_szAccount[10];  // 1
    char m_szCustomer[10]; // 11
    char m_szAccount2[10]; // 21
    char m_szAccount3[10]; // 31
    char m_szText[10];     // 41 contract code (76), "cltmode" (85), caller's text (86)
    char m_szText2[10];    // 51
};

// Login request (50).
struct TradeLoginRequest
{
    char m_szMethod[10];   // 0 order method, default "cantrel"
    char m_szAccount[10];  // 10
    char m_szAccount2[10]; // 20 the account again in customer mode, else zero
    char m_szPassword[16]; // 30
    char m_szAddress[16];  // 46 own IP address, dotted
    BYTE m_byLead;         // 62 lead byte of the request
    BYTE m_byLoginMode;    // 63 1 trader, 7 customer
    BYTE m_byReserved;     // 64 given by the caller
    char m_szAdapter1[12]; // 65 12 upper-case hex digits
    char m_szAdapter2[12]; // 77
    BYTE m_byZero89[4];    // 89
    char m_szVersion[6];   // 93 cut to 6 characters; zero in a re-login
};

// Trading password change (54) and its echo (182).
struct TradePasswordChange
{
    char m_szAccount[10];      // 0
    char m_szAccount2[10];     // 10 the account again in customer mode
    char m_szOldPassword[16];  // 20
    char m_szNewPassword[16];  // 36
    char m_szNewPassword2[16]; // 52
};

// Funds and closable lots query (80).
struct TradeClosableQuery
{
    char m_szAccount[10];   // 0
    char m_szCustomer[10];  // 10
    char m_szContract[10];  // 20
    char m_szTradeCode[10]; // 30
    BYTE m_byDirection;     // 40 as given by the order page
    BYTE m_byZero41[3];     // 41
};

// File list query (82).
struct TradeFileQuery
{
    char m_szTrader[10];   // 0
    char m_szCustomer[10]; // 10
    BYTE m_byKind;         // 20
    char m_szClass[22];    // 21
};

// Bank-futures and securities-futures transfer (34) and its receipt (162).
struct TradeTransfer
{
    char m_szSerial[14];       // 0 zero in a request, given by the server in the answer
    char m_chBank;             // 14 bank code
    char m_szAccount[10];      // 15
    char m_szCustomer[10];     // 25
    char m_szAmount[16];       // 35 "0.00" for a balance query
    char m_szPassword[16];     // 51 futures (or securities) password
    char m_szBankPassword[16]; // 67
    char m_szKind[2];          // 83 "01" in, "02" out, "05" balance query
    BYTE m_byZero85;           // 85
    char m_szBankAccount[40];  // 86 bank (or securities) account
    char m_szLocalInfo[43];    // 126 answer: text of the local information field
};

// Stored-procedure query (88).
struct TradeLQuery
{
    char m_szAccount[10];   // 0
    char m_szCustomer[10];  // 10
    BYTE m_byCode;          // 20 query code
    char m_szArg1[20];      // 21
    char m_szArg2[20];      // 41
    char m_szArg3[20];      // 61
    char m_szArg4[20];      // 81 (40 bytes, over argument 5, for the reserved withdrawal)
    char m_szArg5[20];      // 101
    char m_szArg6[20];      // 121
    BYTE m_byKind;          // 141
    BYTE m_byZero142[5];    // 142
    char m_szProcedure[40]; // 147
    BYTE m_byZero187;       // 187
};

// A result of a stored-procedure query (TRADE_LQUERY_ANS).
struct TradeLQueryResult
{
    char m_szUnread0[10];     // 0
    char m_szName[10];        // 10 file name of a settlement statement chunk
    BYTE m_byCode;            // 20 query code echoed
    char m_szChunkLength[20]; // 21 decimal text, settlement files only
    BYTE m_byUnread41[20];    // 41
    char m_szResult[512];     // 61 fields each followed by '|'
    BYTE m_byUnread573[3];    // 573
};

// Records accepted and ignored.
struct TradeRecord189
{
    BYTE m_byData[100];
};
struct TradeRecord205
{
    BYTE m_byData[57];
};
struct TradeRecord252
{
    BYTE m_byData[251];
};

// Client-side rows built from stored-procedure results (never sent).

struct FundRow
{
    char m_szCustomer[10];  // field 1
    char m_szField[14][16]; // fields 2 to 15
};

#pragma pack(pop)

// The position row is laid out with the natural alignment of its numbers
// (92 bytes; the position page reads it by these offsets).
struct PositionRow
{
    char m_chField1;        // field 1
    char m_szCustomer[10];  // field 2
    char m_szContract[10];  // field 3
    char m_chHedge;         // field 8: '0' speculation, '1' hedge
    int m_nBought;          // field 4: total bought position
    int m_nSold;            // field 5: total sold position
    char m_szBuyPrice[8];   // field 6: average buy price
    char m_szSellPrice[8];  // field 7: average sell price
    char m_szField9[8];     // field 9
    char m_szProfit[16];    // field 11: floating profit
    char m_szTradeCode[10]; // field 10
    int m_nBoughtToday;     // field 12
    int m_nSoldToday;       // field 13
};

#define TRADE_ASSERT_OFFSET(type, field, offset)                                                                       \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " at " #offset)

static_assert(sizeof(TradeOrder) == TRADE_ORDER_SIZE, "TradeOrder size");
TRADE_ASSERT_OFFSET(TradeOrder, m_szCustomer, 10);
TRADE_ASSERT_OFFSET(TradeOrder, m_szContract, 20);
TRADE_ASSERT_OFFSET(TradeOrder, m_dwVolume, 40);
TRADE_ASSERT_OFFSET(TradeOrder, m_szSystemNo, 30);
TRADE_ASSERT_OFFSET(TradeOrder, m_szPrice, 44);
TRADE_ASSERT_OFFSET(TradeOrder, m_dwOrderNo, 52);
TRADE_ASSERT_OFFSET(TradeOrder, m_dwCheckValue, 56);
TRADE_ASSERT_OFFSET(TradeOrder, m_szLocalNo, 60);
TRADE_ASSERT_OFFSET(TradeOrder, m_dwVolume2, 68);
TRADE_ASSERT_OFFSET(TradeOrder, m_byStatus, 74);
TRADE_ASSERT_OFFSET(TradeOrder, m_byFlags, 75);
TRADE_ASSERT_OFFSET(TradeOrder, m_szTradeCode, 76);
TRADE_ASSERT_OFFSET(TradeOrder, m_szProgram, 104);
TRADE_ASSERT_OFFSET(TradeOrder, m_szBatchTag, 114);
TRADE_ASSERT_OFFSET(TradeOrder, m_byUnread124, 124);

static_assert(sizeof(TradeOrderItem) == TRADE_ORDER_ITEM_SIZE, "TradeOrderItem size");
TRADE_ASSERT_OFFSET(TradeOrderItem, m_dwOrderNo, 20);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_szSystemNo, 24);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_szContract, 35);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_byStatus, 53);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_chOpenClose, 54);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_chHedge, 55);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_chBuySell, 56);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_szPrice, 57);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_dwVolume, 68);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_dwRemaining, 72);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_dwTraded, 84);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_szCustomer, 105);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_chCloseToday, 115);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_szTradeCode, 146);
TRADE_ASSERT_OFFSET(TradeOrderItem, m_byUnread185, 185);

static_assert(sizeof(TradeDealReport) == TRADE_DEAL_REPORT_SIZE, "TradeDealReport size");
TRADE_ASSERT_OFFSET(TradeDealReport, m_dwOrderVolume, 56);
TRADE_ASSERT_OFFSET(TradeDealReport, m_dwOrderNo, 68);
TRADE_ASSERT_OFFSET(TradeDealReport, m_dwDealVolume, 72);
TRADE_ASSERT_OFFSET(TradeDealReport, m_szDealPrice, 76);
TRADE_ASSERT_OFFSET(TradeDealReport, m_dwUnread84, 84);
TRADE_ASSERT_OFFSET(TradeDealReport, m_byStatus, 112);
TRADE_ASSERT_OFFSET(TradeDealReport, m_byFlags, 113);
TRADE_ASSERT_OFFSET(TradeDealReport, m_szTradeCode, 117);

static_assert(sizeof(TradeDealItem) == TRADE_DEAL_ITEM_SIZE, "TradeDealItem size");
TRADE_ASSERT_OFFSET(TradeDealItem, m_byStatus, 11);
TRADE_ASSERT_OFFSET(TradeDealItem, m_szContract, 12);
TRADE_ASSERT_OFFSET(TradeDealItem, m_dwBought, 24);
TRADE_ASSERT_OFFSET(TradeDealItem, m_dwSold, 28);
TRADE_ASSERT_OFFSET(TradeDealItem, m_szPrice, 32);
TRADE_ASSERT_OFFSET(TradeDealItem, m_szCustomer, 40);
TRADE_ASSERT_OFFSET(TradeDealItem, m_chOpenClose, 50);
TRADE_ASSERT_OFFSET(TradeDealItem, m_chHedge, 51);
TRADE_ASSERT_OFFSET(TradeDealItem, m_dwUnread60, 60);
TRADE_ASSERT_OFFSET(TradeDealItem, m_dwUnread64, 64);
TRADE_ASSERT_OFFSET(TradeDealItem, m_dwOrderNo, 68);
TRADE_ASSERT_OFFSET(TradeDealItem, m_szSystemNo, 72);
TRADE_ASSERT_OFFSET(TradeDealItem, m_chCloseToday, 83);
TRADE_ASSERT_OFFSET(TradeDealItem, m_szDealNo, 84);
TRADE_ASSERT_OFFSET(TradeDealItem, m_szTradeCode, 95);

static_assert(sizeof(TradeCustomer) == TRADE_CUSTOMER_SIZE, "TradeCustomer size");
TRADE_ASSERT_OFFSET(TradeCustomer, m_szCustomer, 10);
TRADE_ASSERT_OFFSET(TradeCustomer, m_szAccount2, 36);
TRADE_ASSERT_OFFSET(TradeCustomer, m_wUnread44, 44);

static_assert(sizeof(TradeContract) == TRADE_CONTRACT_SIZE, "TradeContract size");
TRADE_ASSERT_OFFSET(TradeContract, m_wLotsPerHand, 2);
TRADE_ASSERT_OFFSET(TradeContract, m_szContract, 12);
TRADE_ASSERT_OFFSET(TradeContract, m_szName, 22);
TRADE_ASSERT_OFFSET(TradeContract, m_szLastDate, 50);
TRADE_ASSERT_OFFSET(TradeContract, m_wUnread66, 66);
TRADE_ASSERT_OFFSET(TradeContract, m_nMinLots, 70);
TRADE_ASSERT_OFFSET(TradeContract, m_nMaxLots, 72);
TRADE_ASSERT_OFFSET(TradeContract, m_szHedgeMargin, 86);
TRADE_ASSERT_OFFSET(TradeContract, m_szSpeculationMargin, 96);
TRADE_ASSERT_OFFSET(TradeContract, m_byUnread106, 106);

static_assert(sizeof(TradeQuote) == TRADE_QUOTE_SIZE, "TradeQuote size");
TRADE_ASSERT_OFFSET(TradeQuote, m_szContract, 2);
TRADE_ASSERT_OFFSET(TradeQuote, m_wUnread10, 10);
TRADE_ASSERT_OFFSET(TradeQuote, m_wUnread14, 14);
TRADE_ASSERT_OFFSET(TradeQuote, m_dwValues, 16);
TRADE_ASSERT_OFFSET(TradeQuote, m_dwValues[TRADE_QUOTE_BID_PRICE], 36);
TRADE_ASSERT_OFFSET(TradeQuote, m_dwValues[TRADE_QUOTE_ASK_PRICE], 40);
TRADE_ASSERT_OFFSET(TradeQuote, m_dwValues[TRADE_QUOTE_BID_VOLUME], 56);
TRADE_ASSERT_OFFSET(TradeQuote, m_dwValues[TRADE_QUOTE_ASK_VOLUME], 60);
TRADE_ASSERT_OFFSET(TradeQuote, m_dwValues[TRADE_QUOTE_LIMIT_UP], 88);
TRADE_ASSERT_OFFSET(TradeQuote, m_dwValues[TRADE_QUOTE_LIMIT_DOWN], 92);

static_assert(sizeof(TradeClosableInfo) == TRADE_CLOSABLE_INFO_SIZE, "TradeClosableInfo size");
TRADE_ASSERT_OFFSET(TradeClosableInfo, m_szAvailable, 20);
TRADE_ASSERT_OFFSET(TradeClosableInfo, m_wClosable, 36);
TRADE_ASSERT_OFFSET(TradeClosableInfo, m_wClosableToday, 38);

static_assert(sizeof(TradeExchange) == TRADE_EXCHANGE_SIZE, "TradeExchange size");
TRADE_ASSERT_OFFSET(TradeExchange, m_wUnread2, 2);
TRADE_ASSERT_OFFSET(TradeExchange, m_wUnread4, 4);

static_assert(sizeof(TradePositionItem) == TRADE_POSITION_ITEM_SIZE, "TradePositionItem size");
TRADE_ASSERT_OFFSET(TradePositionItem, m_wUnread22, 22);
TRADE_ASSERT_OFFSET(TradePositionItem, m_wUnread24, 24);

static_assert(sizeof(TradeFundItem) == TRADE_FUND_ITEM_SIZE, "TradeFundItem size");

static_assert(sizeof(TradeLoginReply) == TRADE_LOGIN_REPLY_SIZE, "TradeLoginReply size");
TRADE_ASSERT_OFFSET(TradeLoginReply, m_szNextLocalNo, 33);
TRADE_ASSERT_OFFSET(TradeLoginReply, m_szDate, 43);
TRADE_ASSERT_OFFSET(TradeLoginReply, m_szTime, 51);
TRADE_ASSERT_OFFSET(TradeLoginReply, m_szRights, 75);
TRADE_ASSERT_OFFSET(TradeLoginReply, m_dwUnread156, 156);

static_assert(sizeof(TradeLogoutRecord) == TRADE_LOGOUT_RECORD_SIZE, "TradeLogoutRecord size");
TRADE_ASSERT_OFFSET(TradeLogoutRecord, m_szAccount, 10);
TRADE_ASSERT_OFFSET(TradeLogoutRecord, m_byLoginMode, 20);
TRADE_ASSERT_OFFSET(TradeLogoutRecord, m_byFlag, 21);

static_assert(sizeof(TradeFileListHead) == TRADE_FILE_LIST_HEAD_SIZE, "TradeFileListHead size");
static_assert(sizeof(TradeFileEntry) == TRADE_FILE_ENTRY_SIZE, "TradeFileEntry size");
TRADE_ASSERT_OFFSET(TradeFileEntry, m_szClass, 1);
TRADE_ASSERT_OFFSET(TradeFileEntry, m_szText, 12);

static_assert(sizeof(TradeCodeItem) == TRADE_CODE_ITEM_SIZE, "TradeCodeItem size");
TRADE_ASSERT_OFFSET(TradeCodeItem, m_byExchange, 20);
TRADE_ASSERT_OFFSET(TradeCodeItem, m_szTradeCode, 21);

static_assert(sizeof(BatchGroupMember) == BATCH_GROUP_MEMBER_SIZE, "BatchGroupMember size");
TRADE_ASSERT_OFFSET(BatchGroupMember, m_szCustomer, 10);
TRADE_ASSERT_OFFSET(BatchGroupMember, m_wPriority, 20);
TRADE_ASSERT_OFFSET(BatchGroupMember, m_wLots, 22);
TRADE_ASSERT_OFFSET(BatchGroupMember, m_wGroup, 24);

static_assert(sizeof(TradeMessage) == TRADE_MESSAGE_SIZE, "TradeMessage size");
TRADE_ASSERT_OFFSET(TradeMessage, m_szReceiver, 4);
TRADE_ASSERT_OFFSET(TradeMessage, m_szSender, 14);
TRADE_ASSERT_OFFSET(TradeMessage, m_byKind, 24);
TRADE_ASSERT_OFFSET(TradeMessage, m_byLevel, 25);
TRADE_ASSERT_OFFSET(TradeMessage, m_szTime, 26);
TRADE_ASSERT_OFFSET(TradeMessage, m_szSubject, 34);
TRADE_ASSERT_OFFSET(TradeMessage, m_szText, 118);

static_assert(sizeof(TradePing) == TRADE_PING_SIZE, "TradePing size");
TRADE_ASSERT_OFFSET(TradePing, m_dwSequence, 20);
TRADE_ASSERT_OFFSET(TradePing, m_dwZero24, 24);
TRADE_ASSERT_OFFSET(TradePing, m_dwTime, 28);
TRADE_ASSERT_OFFSET(TradePing, m_dwAnswerTime, 32);
TRADE_ASSERT_OFFSET(TradePing, m_wCounterA, 36);
TRADE_ASSERT_OFFSET(TradePing, m_wCounterB, 38);

static_assert(sizeof(TradeHandshake) == 17, "TradeHandshake size");

static_assert(sizeof(TradeQuery) == TRADE_QUERY_SIZE, "TradeQuery size");
TRADE_ASSERT_OFFSET(TradeQuery, m_szAccount, 1);
TRADE_ASSERT_OFFSET(TradeQuery, m_szCustomer, 11);
TRADE_ASSERT_OFFSET(TradeQuery, m_szAccount2, 21);
TRADE_ASSERT_OFFSET(TradeQuery, m_szAccount3, 31);
TRADE_ASSERT_OFFSET(TradeQuery, m_szText, 41);
TRADE_ASSERT_OFFSET(TradeQuery, m_szText2, 51);

static_assert(sizeof(TradeLoginRequest) == TRADE_LOGIN_REQUEST_SIZE, "TradeLoginRequest size");
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_szAccount, 10);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_szAccount2, 20);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_szPassword, 30);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_szAddress, 46);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_byLead, 62);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_byLoginMode, 63);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_byReserved, 64);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_szAdapter1, 65);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_szAdapter2, 77);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_byZero89, 89);
TRADE_ASSERT_OFFSET(TradeLoginRequest, m_szVersion, 93);

static_assert(sizeof(TradePasswordChange) == TRADE_PASSWORD_CHANGE_SIZE, "TradePasswordChange size");
TRADE_ASSERT_OFFSET(TradePasswordChange, m_szAccount2, 10);
TRADE_ASSERT_OFFSET(TradePasswordChange, m_szOldPassword, 20);
TRADE_ASSERT_OFFSET(TradePasswordChange, m_szNewPassword, 36);
TRADE_ASSERT_OFFSET(TradePasswordChange, m_szNewPassword2, 52);

static_assert(sizeof(TradeClosableQuery) == TRADE_CLOSABLE_QUERY_SIZE, "TradeClosableQuery size");
TRADE_ASSERT_OFFSET(TradeClosableQuery, m_szTradeCode, 30);
TRADE_ASSERT_OFFSET(TradeClosableQuery, m_byDirection, 40);

static_assert(sizeof(TradeFileQuery) == TRADE_FILE_QUERY_SIZE, "TradeFileQuery size");
TRADE_ASSERT_OFFSET(TradeFileQuery, m_byKind, 20);
TRADE_ASSERT_OFFSET(TradeFileQuery, m_szClass, 21);

static_assert(sizeof(TradeTransfer) == TRADE_TRANSFER_SIZE, "TradeTransfer size");
TRADE_ASSERT_OFFSET(TradeTransfer, m_chBank, 14);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szAccount, 15);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szCustomer, 25);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szAmount, 35);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szPassword, 51);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szBankPassword, 67);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szKind, 83);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szBankAccount, 86);
TRADE_ASSERT_OFFSET(TradeTransfer, m_szLocalInfo, 126);

static_assert(sizeof(TradeLQuery) == TRADE_LQUERY_SIZE, "TradeLQuery size");
TRADE_ASSERT_OFFSET(TradeLQuery, m_byCode, 20);
TRADE_ASSERT_OFFSET(TradeLQuery, m_szArg1, 21);
TRADE_ASSERT_OFFSET(TradeLQuery, m_szArg2, 41);
TRADE_ASSERT_OFFSET(TradeLQuery, m_szArg3, 61);
TRADE_ASSERT_OFFSET(TradeLQuery, m_szArg4, 81);
TRADE_ASSERT_OFFSET(TradeLQuery, m_szArg5, 101);
TRADE_ASSERT_OFFSET(TradeLQuery, m_szArg6, 121);
TRADE_ASSERT_OFFSET(TradeLQuery, m_byKind, 141);
TRADE_ASSERT_OFFSET(TradeLQuery, m_szProcedure, 147);
TRADE_ASSERT_OFFSET(TradeLQuery, m_byZero187, 187);

static_assert(sizeof(TradeLQueryResult) == TRADE_LQUERY_RESULT_SIZE, "TradeLQueryResult size");
TRADE_ASSERT_OFFSET(TradeLQueryResult, m_szName, 10);
TRADE_ASSERT_OFFSET(TradeLQueryResult, m_byCode, 20);
TRADE_ASSERT_OFFSET(TradeLQueryResult, m_szChunkLength, 21);
TRADE_ASSERT_OFFSET(TradeLQueryResult, m_szResult, 61);
TRADE_ASSERT_OFFSET(TradeLQueryResult, m_byUnread573, 573);

static_assert(sizeof(TradeRecord189) == TRADE_RECORD189_SIZE, "record 189 size");
static_assert(sizeof(TradeRecord205) == TRADE_RECORD205_SIZE, "record 205 size");
static_assert(sizeof(TradeRecord252) == TRADE_RECORD252_SIZE, "record 252 size");

static_assert(sizeof(PositionRow) == 92, "PositionRow size");
TRADE_ASSERT_OFFSET(PositionRow, m_chHedge, 21);
TRADE_ASSERT_OFFSET(PositionRow, m_nBought, 24);
TRADE_ASSERT_OFFSET(PositionRow, m_szField9, 48);
TRADE_ASSERT_OFFSET(PositionRow, m_szProfit, 56);
TRADE_ASSERT_OFFSET(PositionRow, m_szTradeCode, 72);
TRADE_ASSERT_OFFSET(PositionRow, m_nBoughtToday, 84);
TRADE_ASSERT_OFFSET(PositionRow, m_nSoldToday, 88);
static_assert(sizeof(FundRow) == 10 + 14 * 16, "FundRow size");

// Texts of fixed fields: a copy of at most the field's width, the rest zero.
template <size_t N>
inline void Gf_SetTradeText(char (&szField)[N], LPCTSTR pszText)
{
    size_t n = pszText != nullptr ? strnlen(pszText, N) : 0;
    if (n > 0)
        memcpy(szField, pszText, n);
    if (n < N)
        memset(szField + n, 0, N - n);
}

// The text of a fixed field, which has no terminator when it fills the field.
template <size_t N>
inline CString Gf_GetTradeText(const char (&szField)[N])
{
    size_t n = 0;
    while (n < N && szField[n] != '\0')
        n++;
    return CString(szField, static_cast<int>(n));
}

// The u16 body of the exchange state (139) and of 253, in host order; 0 when
// the body is too short.
WORD Gf_ReadTradeStateCode(const BYTE* pBody, int nBodyLength);
