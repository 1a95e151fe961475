/*
 * Checks the byte layout of the trade records against images written out by hand. Each table entry
 * fills a zeroed record, turns it into bytes and names the pieces expected at fixed offsets; the
 * golden test lays those pieces over zeros and compares the two as hex text. Records with integers
 * to convert pass through a helper that also checks that ToHost undoes ToNetwork, while the others
 * are copied as they lie in memory. The remaining tests cover text fields without a terminator,
 * order flags, the bid price slot, records inside a longer body and the two-byte state code.
 */
#include "TradeRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// A run of expected bytes at an offset of a record.
struct Piece
{
    // Counted in bytes from the start of the record. It is written as a plain number instead of
    // offsetof, so that a field that moves makes the comparison fail.
    int nOffset;
    // May be shorter than the field it describes; the rest of the field is then expected to be
    // zero, because Image fills the gaps.
    std::vector<BYTE> bytes;
};

// Takes the characters up to the terminator and leaves the terminator out. A text shorter than its
// field is still checked for zeros behind it, since Image expects zero wherever no piece lies.
Piece Text(int nOffset, const char* psz)
{
    return {nOffset, std::vector<BYTE>(psz, psz + strlen(psz))};
}

// The list holds int so that character literals, constants and a loop counter such as the one in
// QuotePieces can be mixed without a narrowing error in the braces. The cast keeps the low 8 bits,
// so values should stay within 0 to 255.
Piece Bytes(int nOffset, std::initializer_list<int> values)
{
    Piece piece{nOffset, {}};
    for (int v : values)
        piece.bytes.push_back(static_cast<BYTE>(v));
    return piece;
}

// Builds the whole expected record, so a byte that no piece names is still compared, as zero.
// Where pieces overlap, the later one wins.
std::vector<BYTE> Image(int nSize, const std::vector<Piece>& pieces)
{
    std::vector<BYTE> image(nSize, 0);
    for (const Piece& piece : pieces)
    {
        // Reports a piece that runs past the record, which means a wrong offset or size in the
        // table. It is an EXPECT because a fatal gtest assertion cannot be used in a function that
        // returns a value; the loop below therefore has its own bound and drops the bytes that do
        // not fit.
        EXPECT_LE(piece.nOffset + static_cast<int>(piece.bytes.size()), nSize) << "piece at " << piece.nOffset;
        for (size_t i = 0; i < piece.bytes.size() && piece.nOffset + i < image.size(); i++)
            image[piece.nOffset + i] = piece.bytes[i];
    }
    return image;
}

// Copies the object as it lies in memory, padding included, so the length of the result is
// sizeof(T). GoldenImages relies on that to check the size of the record.
template <class T>
std::vector<BYTE> RawBytes(const T& record)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(p, p + sizeof(T));
}

// The record as it travels; converting back must give the record again.
template <class T>
std::vector<BYTE> NetworkBytes(const T& record)
{
    // The conversion works in place, so it is done on copies. The caller's record stays in host
    // order and serves as the reference for the way back.
    T wire = record;
    wire.ToNetwork();
    T back = wire;
    back.ToHost();
    // Catches a field that is swapped in one direction only. A field that neither direction swaps
    // passes here and shows up only in the golden image, which is why the table uses integers
    // whose bytes differ.
    EXPECT_EQ(0, memcmp(&back, &record, sizeof(T))) << "ToHost does not undo ToNetwork";
    return RawBytes(wire);
}

// Clears the record with memset, so that padding and fields the case does not set are zero as
// well. Without it the comparison with an image built on zeros would depend on what the stack
// held.
template <class T>
T Zeroed()
{
    T record;
    memset(&record, 0, sizeof(record));
    return record;
}

// Prints 16 bytes to a row, so a differing row gives the offset: byte 36 is the fifth value of the
// third row, as 36 = 2 * 16 + 4.
std::string Hex(const std::vector<BYTE>& v)
{
    std::string str;
    // Two hex digits and the terminator need three characters. The values are unsigned bytes, so
    // 0x82 prints as 82 and is not widened by a sign.
    char sz[4];
    for (size_t i = 0; i < v.size(); i++)
    {
        snprintf(sz, sizeof(sz), "%02X", v[i]);
        str += sz;
        // The separator follows the byte, so the sixteenth byte (i = 15) ends the first row. Both
        // sides of a comparison get the same trailing separator.
        if (i % 16 == 15)
            str += '\n';
        else
            str += ' ';
    }
    return str;
}

// One record of the golden table. The pieces are built when the table is initialised, but the
// record itself is built only when the test calls the function, so a failed round trip is reported
// under the name of its case.
struct GoldenCase
{
    const char* pszName;
    // Written as a number and not as sizeof, so that a change of packing or of a field's length
    // fails the test.
    int nSize;
    // Returns the bytes to compare: from NetworkBytes where the record has integers to convert,
    // from RawBytes where it is taken as it lies in memory.
    std::function<std::vector<BYTE>()> build;
    std::vector<Piece> expected;
};

// Expected bytes of the TradeQuote case. The values there are 0x10000000 + i, so each u32 ends in
// its own index and a value that lands in a neighbour's slot is noticed.
std::vector<Piece> QuotePieces()
{
    std::vector<Piece> pieces = {Bytes(0, {0x01, 0x02}), Text(2, "cu2407"), Bytes(10, {0x03, 0x04}),
                                 Bytes(14, {0x05, 0x06})};
    // Twenty u32 from 16; the bid price at 36 is 2350.
    for (int i = 0; i < 20; i++)
    {
        // Slot 5 begins at 16 + 4 * 5 = 36 and holds the price instead of the counting value. 2350
        // is 0x092E, hence 00 00 09 2E with the high byte first.
        if (16 + 4 * i == 36)
            pieces.push_back(Bytes(36, {0x00, 0x00, 0x09, 0x2E}));
        else
            pieces.push_back(Bytes(16 + 4 * i, {0x10, 0x00, 0x00, i}));
    }
    return pieces;
}

// Integers are chosen with unequal bytes where possible, so a missing swap changes the image:
// 0x01020304 must appear as 1, 2, 3, 4. Fields set to zero need no piece. The last three entries
// have no pieces at all and so check the size and that a cleared record stays zero. A new record
// needs a case here with its size and offsets written by hand.
const GoldenCase s_cases[] = {
    {"TradeOrder",
     132,
     []
     {
         TradeOrder r = Zeroed<TradeOrder>();
         Gf_SetTradeText(r.m_szTrader, "T0001");
         // Ten characters fill the field from 10 to 19 and the contract follows at 20, so there is
         // no room for a terminator and none is expected.
         Gf_SetTradeText(r.m_szCustomer, "C000000001");
         Gf_SetTradeText(r.m_szContract, "IF2406");
         r.m_dwVolume = 5;
         Gf_SetTradeText(r.m_szPrice, "2350.5");
         r.m_dwOrderNo = 0x01020304;
         r.m_dwCheckValue = 0xA1B2C3D4;
         Gf_SetTradeText(r.m_szLocalNo, "0007");
         // Travels as 00 01 00 05 at 68. Both halves are non-zero, so swapping only within 16-bit
         // halves would be noticed.
         r.m_dwVolume2 = 0x00010005;
         r.m_byStatus = TRADE_STATUS_REPORTED;
         // The two flags give 1 | 8 = 9, expected at 75 right behind the status byte at 74.
         r.m_byFlags = TRADE_ORDER_BUY | TRADE_ORDER_CLOSE_TODAY;
         Gf_SetTradeText(r.m_szTradeCode, "88001234");
         Gf_SetTradeText(r.m_szProgram, TRADE_PROGRAM_TAG);
         Gf_SetTradeText(r.m_szBatchTag, "single");
         return NetworkBytes(r);
     },
     {Text(0, "T0001"), Text(10, "C000000001"), Text(20, "IF2406"), Bytes(40, {0, 0, 0, 5}), Text(44, "2350.5"),
      Bytes(52, {1, 2, 3, 4}), Bytes(56, {0xA1, 0xB2, 0xC3, 0xD4}), Text(60, "0007"), Bytes(68, {0, 1, 0, 5}),
      Bytes(74, {'a', 9}), Text(76, "88001234"), Text(104, "cantrel"), Text(114, "single")}},
    {"TradeOrderItem",
     188,
     []
     {
         TradeOrderItem r = Zeroed<TradeOrderItem>();
         Gf_SetTradeText(r.m_szTrader, "T0001");
         r.m_dwOrderNo = 0x11223344;
         // Eleven characters from 24 reach up to the contract at 35, so this field is also full
         // and has no terminator.
         Gf_SetTradeText(r.m_szSystemNo, "SYS00000001");
         Gf_SetTradeText(r.m_szContract, "IF2406");
         r.m_byStatus = TRADE_STATUS_PART_DEALT;
         // The four characters from 53 to 56 are single bytes, which the conversion must leave
         // alone; they are expected next to each other in one piece.
         r.m_chOpenClose = '1';
         r.m_chHedge = '0';
         r.m_chBuySell = '0';
         Gf_SetTradeText(r.m_szPrice, "3999.8");
         r.m_dwVolume = 10;
         r.m_dwRemaining = 0x00000304;
         Gf_SetTradeText(r.m_szCustomer, "C1");
         r.m_chCloseToday = '1';
         Gf_SetTradeText(r.m_szTradeCode, "TC12345");
         return NetworkBytes(r);
     },
     {Text(0, "T0001"), Bytes(20, {0x11, 0x22, 0x33, 0x44}), Text(24, "SYS00000001"), Text(35, "IF2406"),
      Bytes(53, {'p', '1', '0', '0'}), Text(57, "3999.8"), Bytes(68, {0, 0, 0, 10}), Bytes(72, {0, 0, 3, 4}),
      Text(105, "C1"), Bytes(115, {'1'}), Text(146, "TC12345")}},
    {"TradeDealReport",
     128,
     []
     {
         TradeDealReport r = Zeroed<TradeDealReport>();
         Gf_SetTradeText(r.m_szTrader, "T0001");
         Gf_SetTradeText(r.m_szCustomer, "C2");
         Gf_SetTradeText(r.m_szContract, "m2409");
         r.m_dwOrderVolume = 20;
         r.m_dwOrderNo = 0x0A0B0C0D;
         r.m_dwDealVolume = 7;
         Gf_SetTradeText(r.m_szDealPrice, "3012");
         // The first and last byte differ from each other, so an unconverted value would show 02
         // 00 00 01 instead of 01 00 00 02.
         r.m_dwUnread84 = 0x01000002;
         r.m_byStatus = TRADE_STATUS_DEALT;
         r.m_byFlags = TRADE_ORDER_OPEN | TRADE_ORDER_HEDGE;
         Gf_SetTradeText(r.m_szTradeCode, "TC9");
         return NetworkBytes(r);
     },
     {Text(0, "T0001"), Text(10, "C2"), Text(20, "m2409"), Bytes(56, {0, 0, 0, 20}),
      Bytes(68, {0x0A, 0x0B, 0x0C, 0x0D}), Bytes(72, {0, 0, 0, 7}), Text(76, "3012"), Bytes(84, {1, 0, 0, 2}),
      Bytes(112, {'c', 6}), Text(117, "TC9")}},
    {"TradeDealItem",
     108,
     []
     {
         TradeDealItem r = Zeroed<TradeDealItem>();
         r.m_byStatus = 'c';
         Gf_SetTradeText(r.m_szContract, "rb2410");
         // This value and the next lie side by side and are expected as one run of eight bytes
         // from 24: 00 00 01 02, then 00 03 00 00.
         r.m_dwBought = 0x00000102;
         r.m_dwSold = 0x00030000;
         Gf_SetTradeText(r.m_szPrice, "3650");
         Gf_SetTradeText(r.m_szCustomer, "C3");
         r.m_chOpenClose = '3';
         r.m_chHedge = '1';
         // Three u32 values follow each other from 60 to 71, so one piece of twelve bytes covers
         // them all.
         r.m_dwUnread60 = 0x04000000;
         r.m_dwUnread64 = 0x00000005;
         r.m_dwOrderNo = 0x06070809;
         Gf_SetTradeText(r.m_szSystemNo, "S123");
         r.m_chCloseToday = '1';
         Gf_SetTradeText(r.m_szDealNo, "D456");
         Gf_SetTradeText(r.m_szTradeCode, "TC1");
         return NetworkBytes(r);
     },
     {Bytes(11, {'c'}), Text(12, "rb2410"), Bytes(24, {0, 0, 1, 2, 0, 3, 0, 0}), Text(32, "3650"), Text(40, "C3"),
      Bytes(50, {'3', '1'}), Bytes(60, {4, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8, 9}), Text(72, "S123"), Bytes(83, {'1'}),
      Text(84, "D456"), Text(95, "TC1")}},
    {"TradeCustomer",
     46,
     []
     {
         TradeCustomer r = Zeroed<TradeCustomer>();
         Gf_SetTradeText(r.m_szAccount, "A1");
         // The spaces on both sides are part of the value. Storing the text must not trim them,
         // and the expected piece contains them too.
         Gf_SetTradeText(r.m_szCustomer, "  C4      ");
         Gf_SetTradeText(r.m_szAccount2, "A1");
         r.m_wUnread44 = 0x0201; // not converted: as the sender put it
         // RawBytes is used because nothing is converted. On the little-endian host 0x0201 lies in
         // memory as 01 02, which is what the image has at 44.
         return RawBytes(r);
     },
     {Text(0, "A1"), Text(10, "  C4      "), Text(36, "A1"), Bytes(44, {0x01, 0x02})}},
    {"TradeContract",
     136,
     []
     {
         TradeContract r = Zeroed<TradeContract>();
         r.m_byExchange = 3;
         // 300 is 0x012C and is expected as 01 2C at 2.
         r.m_wLotsPerHand = 300;
         Gf_SetTradeText(r.m_szContract, "IF2406");
         // The field and the expected piece come from the same literal, so the comparison holds in
         // whatever character set the compiler stores it, as long as the text fits the field.
         Gf_SetTradeText(r.m_szName, "沪深300指数2406");
         Gf_SetTradeText(r.m_szLastDate, "20240621");
         // Five 16-bit values count up from 0x0100 to 0x0104 across 66 to 75, the two lot limits
         // among them, so exchanged neighbours are noticed.
         r.m_wUnread66[0] = 0x0100;
         r.m_wUnread66[1] = 0x0101;
         r.m_nMinLots = 0x0102;
         r.m_nMaxLots = 0x0103;
         r.m_wUnread74 = 0x0104;
         Gf_SetTradeText(r.m_szHedgeMargin, "0.12");
         Gf_SetTradeText(r.m_szSpeculationMargin, "0.15");
         return NetworkBytes(r);
     },
     {Bytes(0, {3}), Bytes(2, {0x01, 0x2C}), Text(12, "IF2406"), Text(22, "沪深300指数2406"), Text(50, "20240621"),
      Bytes(66, {1, 0, 1, 1, 1, 2, 1, 3, 1, 4}), Text(86, "0.12"), Text(96, "0.15")}},
    {"TradeQuote", 96,
     []
     {
         TradeQuote r = Zeroed<TradeQuote>();
         r.m_wUnread0 = 0x0102;
         Gf_SetTradeText(r.m_szContract, "cu2407");
         r.m_wUnread10 = 0x0304;
         r.m_wUnread14 = 0x0506;
         for (int i = 0; i < 20; i++)
             r.m_dwValues[i] = 0x10000000u + i;
         // Replaces the counting value of its slot; QuotePieces expects the replacement at 36.
         r.m_dwValues[TRADE_QUOTE_BID_PRICE] = 2350;
         return NetworkBytes(r);
     },
     QuotePieces()},
    {"TradeClosableInfo",
     136,
     []
     {
         TradeClosableInfo r = Zeroed<TradeClosableInfo>();
         Gf_SetTradeText(r.m_szAvailable, "123456.78");
         r.m_wClosable = 0x0102;
         r.m_wClosableToday = 3;
         return NetworkBytes(r);
     },
     {Text(20, "123456.78"), Bytes(36, {1, 2, 0, 3})}},
    {"TradeExchange",
     26,
     []
     {
         TradeExchange r = Zeroed<TradeExchange>();
         r.m_byUnread0[0] = 'S';
         r.m_wUnread2 = 0x0102;
         r.m_wUnread4 = 0x0304;
         return NetworkBytes(r);
     },
     {Bytes(0, {'S'}), Bytes(2, {1, 2, 3, 4})}},
    {"TradePositionItem",
     76,
     []
     {
         TradePositionItem r = Zeroed<TradePositionItem>();
         r.m_wUnread22 = 0x0A0B;
         r.m_wUnread24 = 0x0C0D;
         return NetworkBytes(r);
     },
     {Bytes(22, {0x0A, 0x0B, 0x0C, 0x0D})}},
    {"TradeFundItem",
     171,
     []
     {
         TradeFundItem r = Zeroed<TradeFundItem>();
         r.m_byUnread0[0] = 1;
         // Index 170 is the last byte of a record of 171, so together with the first byte this
         // pins both ends.
         r.m_byUnread0[170] = 2;
         return RawBytes(r);
     },
     {Bytes(0, {1}), Bytes(170, {2})}},
    {"TradeLoginReply",
     160,
     []
     {
         TradeLoginReply r = Zeroed<TradeLoginReply>();
         Gf_SetTradeText(r.m_szNextLocalNo, "42");
         Gf_SetTradeText(r.m_szDate, "20240607");
         Gf_SetTradeText(r.m_szTime, "09:30:05");
         Gf_SetTradeText(r.m_szRights, "ABCQ");
         r.m_dwUnread156 = 0x01020304;
         return NetworkBytes(r);
     },
     {Text(33, "42"), Text(43, "20240607"), Text(51, "09:30:05"), Text(75, "ABCQ"), Bytes(156, {1, 2, 3, 4})}},
    {"TradeLogoutRecord",
     22,
     []
     {
         TradeLogoutRecord r = Zeroed<TradeLogoutRecord>();
         Gf_SetTradeText(r.m_szTrader, "T0001");
         Gf_SetTradeText(r.m_szAccount, "A7");
         r.m_byLoginMode = 7;
         r.m_byFlag = 0;
         return RawBytes(r);
     },
     {Text(0, "T0001"), Text(10, "A7"), Bytes(20, {7, 0})}},
    {"TradeFileListHead",
     20,
     []
     {
         TradeFileListHead r = Zeroed<TradeFileListHead>();
         r.m_byUnread0[19] = 0x55;
         return RawBytes(r);
     },
     {Bytes(19, {0x55})}},
    {"TradeFileEntry",
     43,
     []
     {
         TradeFileEntry r = Zeroed<TradeFileEntry>();
         r.m_byKind = 2;
         Gf_SetTradeText(r.m_szClass, "T_SETTLE");
         Gf_SetTradeText(r.m_szText, "2settle20240607.zip");
         return RawBytes(r);
     },
     {Bytes(0, {2}), Text(1, "T_SETTLE"), Text(12, "2settle20240607.zip")}},
    {"TradeCodeItem",
     31,
     []
     {
         TradeCodeItem r = Zeroed<TradeCodeItem>();
         r.m_byExchange = 4;
         // Ten characters from 21 end exactly at the record's size of 31, so a terminator would
         // already lie outside the record.
         Gf_SetTradeText(r.m_szTradeCode, "0123456789");
         return RawBytes(r);
     },
     {Bytes(20, {4}), Text(21, "0123456789")}},
    {"BatchGroupMember",
     28,
     []
     {
         BatchGroupMember r = Zeroed<BatchGroupMember>();
         Gf_SetTradeText(r.m_szTrader, "T0001");
         Gf_SetTradeText(r.m_szCustomer, "C5");
         r.m_wPriority = 2;
         r.m_wLots = 0x0100;
         r.m_wGroup = 0x0007;
         return NetworkBytes(r);
     },
     {Text(0, "T0001"), Text(10, "C5"), Bytes(20, {0, 2, 1, 0, 0, 7})}},
    {"TradeMessage",
     376,
     []
     {
         TradeMessage r = Zeroed<TradeMessage>();
         Gf_SetTradeText(r.m_szReceiver, "R1");
         Gf_SetTradeText(r.m_szSender, "S1");
         r.m_byKind = 1;
         // Has the high bit set, so a signed reading of the byte on the way to the hex text would
         // be noticed.
         r.m_byLevel = 0x82;
         Gf_SetTradeText(r.m_szTime, "14:05:09");
         Gf_SetTradeText(r.m_szSubject, "通知");
         Gf_SetTradeText(r.m_szText, "保证金不足");
         return RawBytes(r);
     },
     {Text(4, "R1"), Text(14, "S1"), Bytes(24, {1, 0x82}), Text(26, "14:05:09"), Text(34, "通知"),
      Text(118, "保证金不足")}},
    {"TradePing",
     40,
     []
     {
         TradePing r = Zeroed<TradePing>();
         r.m_dwSequence = 0x00000102;
         r.m_dwTime = 0x66626F70;
         // The run expected from 28 holds the time, this answer time as 01 00 00 00, and then the
         // two 16-bit counters as 00 00 00 05.
         r.m_dwAnswerTime = 0x01000000;
         r.m_wCounterA = 0;
         r.m_wCounterB = 5;
         return NetworkBytes(r);
     },
     {Bytes(20, {0, 0, 1, 2}), Bytes(28, {0x66, 0x62, 0x6F, 0x70, 1, 0, 0, 0, 0, 0, 0, 5})}},
    {"TradeHandshake",
     17,
     []
     {
         TradeHandshake r = Zeroed<TradeHandshake>();
         // Only the first nine bytes are given; the language sets the other eight to zero, and the
         // expected piece spells them out.
         const BYTE byClient[17] = {0x01, 0, 0, 0, 0, 0, 0, 0x50, 0x08};
         memcpy(r.m_byData, byClient, 17);
         return RawBytes(r);
     },
     {Bytes(0, {0x01, 0, 0, 0, 0, 0, 0, 0x50, 0x08, 0, 0, 0, 0, 0, 0, 0, 0})}},
    {"TradeQuery",
     61,
     []
     {
         TradeQuery r = Zeroed<TradeQuery>();
         r.m_bySelector = '*';
         Gf_SetTradeText(r.m_szAccount, "A1");
         Gf_SetTradeText(r.m_szCustomer, "#");
         Gf_SetTradeText(r.m_szAccount2, "A1");
         Gf_SetTradeText(r.m_szAccount3, "A1");
         Gf_SetTradeText(r.m_szText, "IF2406");
         Gf_SetTradeText(r.m_szText2, "IF2406");
         return RawBytes(r);
     },
     {Bytes(0, {'*'}), Text(1, "A1"), Text(11, "#"), Text(21, "A1"), Text(31, "A1"), Text(41, "IF2406"),
      Text(51, "IF2406")}},
    {"TradeLoginRequest",
     99,
     []
     {
         TradeLoginRequest r = Zeroed<TradeLoginRequest>();
         Gf_SetTradeText(r.m_szMethod, "cantrel");
         Gf_SetTradeText(r.m_szAccount, "A1");
         Gf_SetTradeText(r.m_szAccount2, "A1");
         Gf_SetTradeText(r.m_szPassword, "secret");
         Gf_SetTradeText(r.m_szAddress, "192.168.1.10");
         r.m_byLead = '*';
         r.m_byLoginMode = 7;
         r.m_byReserved = 0;
         Gf_SetTradeText(r.m_szAdapter1, "00163E0A0B0C");
         Gf_SetTradeText(r.m_szVersion, "5.0.12b7"); // cut to 6 characters
         return RawBytes(r);
     },
     {Text(0, "cantrel"), Text(10, "A1"), Text(20, "A1"), Text(30, "secret"), Text(46, "192.168.1.10"),
      Bytes(62, {'*', 7, 0}), Text(65, "00163E0A0B0C"), Text(93, "5.0.12")}},
    {"TradePasswordChange",
     68,
     []
     {
         TradePasswordChange r = Zeroed<TradePasswordChange>();
         Gf_SetTradeText(r.m_szAccount, "A1");
         Gf_SetTradeText(r.m_szAccount2, "A1");
         Gf_SetTradeText(r.m_szOldPassword, "old");
         Gf_SetTradeText(r.m_szNewPassword, "new1");
         Gf_SetTradeText(r.m_szNewPassword2, "new1");
         return RawBytes(r);
     },
     {Text(0, "A1"), Text(10, "A1"), Text(20, "old"), Text(36, "new1"), Text(52, "new1")}},
    {"TradeClosableQuery",
     44,
     []
     {
         TradeClosableQuery r = Zeroed<TradeClosableQuery>();
         Gf_SetTradeText(r.m_szAccount, "A1");
         Gf_SetTradeText(r.m_szCustomer, "C1");
         Gf_SetTradeText(r.m_szContract, "IF2406");
         Gf_SetTradeText(r.m_szTradeCode, "TC1");
         r.m_byDirection = '1';
         return RawBytes(r);
     },
     {Text(0, "A1"), Text(10, "C1"), Text(20, "IF2406"), Text(30, "TC1"), Bytes(40, {'1', 0, 0, 0})}},
    {"TradeFileQuery",
     43,
     []
     {
         TradeFileQuery r = Zeroed<TradeFileQuery>();
         Gf_SetTradeText(r.m_szTrader, "T0001");
         Gf_SetTradeText(r.m_szCustomer, "C1");
         r.m_byKind = 1;
         Gf_SetTradeText(r.m_szClass, "T_SETTLE");
         return RawBytes(r);
     },
     {Text(0, "T0001"), Text(10, "C1"), Bytes(20, {1}), Text(21, "T_SETTLE")}},
    {"TradeTransfer",
     169,
     []
     {
         TradeTransfer r = Zeroed<TradeTransfer>();
         Gf_SetTradeText(r.m_szSerial, "20240607000123");
         r.m_chBank = 'B';
         Gf_SetTradeText(r.m_szAccount, "A1");
         Gf_SetTradeText(r.m_szCustomer, "C1");
         Gf_SetTradeText(r.m_szAmount, "10000.00");
         Gf_SetTradeText(r.m_szPassword, "fpw");
         Gf_SetTradeText(r.m_szBankPassword, "bpw");
         Gf_SetTradeText(r.m_szKind, "01");
         Gf_SetTradeText(r.m_szBankAccount, "6222020200112233445");
         Gf_SetTradeText(r.m_szLocalInfo, "转帐成功");
         return RawBytes(r);
     },
     {Text(0, "20240607000123"), Bytes(14, {'B'}), Text(15, "A1"), Text(25, "C1"), Text(35, "10000.00"),
      Text(51, "fpw"), Text(67, "bpw"), Text(83, "01"), Text(86, "6222020200112233445"), Text(126, "转帐成功")}},
    {"TradeLQuery",
     188,
     []
     {
         TradeLQuery r = Zeroed<TradeLQuery>();
         Gf_SetTradeText(r.m_szAccount, "A1");
         Gf_SetTradeText(r.m_szCustomer, "C1");
         r.m_byCode = 38;
         // The six arguments lie 20 bytes apart: argument n begins at 21 + 20 * (n - 1), so the
         // sixth is at 121 and the kind byte follows at 141.
         Gf_SetTradeText(r.m_szArg1, "*");
         Gf_SetTradeText(r.m_szArg2, "arg2");
         Gf_SetTradeText(r.m_szArg3, "arg3");
         Gf_SetTradeText(r.m_szArg4, "arg4");
         Gf_SetTradeText(r.m_szArg5, "arg5");
         Gf_SetTradeText(r.m_szArg6, "arg6");
         r.m_byKind = 'D';
         Gf_SetTradeText(r.m_szProcedure, "LqueryCommonPosition");
         return RawBytes(r);
     },
     {Text(0, "A1"), Text(10, "C1"), Bytes(20, {38}), Text(21, "*"), Text(41, "arg2"), Text(61, "arg3"),
      Text(81, "arg4"), Text(101, "arg5"), Text(121, "arg6"), Bytes(141, {'D'}), Text(147, "LqueryCommonPosition")}},
    {"TradeLQueryResult",
     576,
     []
     {
         TradeLQueryResult r = Zeroed<TradeLQueryResult>();
         Gf_SetTradeText(r.m_szName, "settle.zip");
         r.m_byCode = 22;
         Gf_SetTradeText(r.m_szChunkLength, "512");
         Gf_SetTradeText(r.m_szResult, "a|b|c|");
         // Index 2 of this tail is offset 575, the last byte of a record of 576.
         r.m_byUnread573[2] = 0x33;
         return RawBytes(r);
     },
     {Text(10, "settle.zip"), Bytes(20, {22}), Text(21, "512"), Text(61, "a|b|c|"), Bytes(575, {0x33})}},
    {"TradeRecord189", 100, [] { return RawBytes(Zeroed<TradeRecord189>()); }, {}},
    {"TradeRecord205", 57, [] { return RawBytes(Zeroed<TradeRecord205>()); }, {}},
    {"TradeRecord252", 251, [] { return RawBytes(Zeroed<TradeRecord252>()); }, {}},
};
}

// Runs the whole table. The trace names the record, since a failure inside a helper would
// otherwise not say which case it belongs to.
TEST(TradeRecordsTest, GoldenImages)
{
    for (const GoldenCase& c : s_cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<BYTE> actual = c.build();
        // Stops the test at the first wrong size, because every offset behind the change would be
        // off and the dump would say little. The cases after it are then not run.
        ASSERT_EQ(static_cast<size_t>(c.nSize), actual.size());
        const std::vector<BYTE> expected = Image(c.nSize, c.expected);
        // Compared as text so that gtest prints the differing rows; comparing the vectors would
        // give one long list of numbers.
        EXPECT_EQ(Hex(expected), Hex(actual));
    }
}

TEST(TradeRecordsTest, TextFieldsWithoutTerminator)
{
    TradeOrder r = Zeroed<TradeOrder>();
    Gf_SetTradeText(r.m_szCustomer, "0123456789ABC"); // longer than the field: cut to 10
    // The contract lies directly behind the customer. A reader that looks for a terminator beyond
    // the ten bytes of the customer would return 0123456789IF2406.
    Gf_SetTradeText(r.m_szContract, "IF2406");
    EXPECT_EQ(0, memcmp(r.m_szCustomer, "0123456789", 10));
    EXPECT_STREQ("0123456789", Gf_GetTradeText(r.m_szCustomer));
    EXPECT_STREQ("IF2406", Gf_GetTradeText(r.m_szContract));

    // A shorter text clears what the field held behind it.
    Gf_SetTradeText(r.m_szCustomer, "C1");
    // The language fills the other eight elements with zero, so the comparison also covers the
    // bytes where 23456789 stood before.
    const char byExpected[10] = {'C', '1'};
    EXPECT_EQ(0, memcmp(r.m_szCustomer, byExpected, 10));
    // A null text counts as an empty one and clears the field, so C1 must no longer be readable.
    Gf_SetTradeText(r.m_szCustomer, nullptr);
    EXPECT_STREQ("", Gf_GetTradeText(r.m_szCustomer));

    // A version text of 8 characters reaches the login body cut to its first 6.
    TradeLoginRequest login = Zeroed<TradeLoginRequest>();
    Gf_SetTradeText(login.m_szVersion, "5.12.034");
    EXPECT_STREQ("5.12.0", Gf_GetTradeText(login.m_szVersion));
    // The cut text may touch its own field only, so this neighbouring filler byte must still be
    // zero.
    EXPECT_EQ(0, login.m_byZero89[3]);
}

TEST(TradeRecordsTest, OrderFlagsAndQuotePrice)
{
    // A buy that closes today's position: bits 0 and 3.
    EXPECT_EQ(9, TRADE_ORDER_BUY | TRADE_ORDER_CLOSE_TODAY);
    TradeQuote q = Zeroed<TradeQuote>();
    q.m_dwValues[TRADE_QUOTE_BID_PRICE] = 2350;
    q.ToNetwork();
    const BYTE* p = reinterpret_cast<const BYTE*>(&q);
    const BYTE byExpected[4] = {0x00, 0x00, 0x09, 0x2E};
    // 36 is the start of slot 5 in values that begin at 16. The offset is written out, so the test
    // also fails if the index constant moves.
    EXPECT_EQ(0, memcmp(p + 36, byExpected, 4));
}

TEST(TradeRecordsTest, RecordsOfABodyAndStateCode)
{
    // Received records are reached through copies of the body: its records are not aligned.
    std::vector<BYTE> body(3 * TRADE_CUSTOMER_SIZE + 8, 0);
    // Only the middle record gets the number looked for. The customer begins 10 bytes into a
    // record and its ten characters fill the field, so a wrong stride reads another number or a
    // shifted one.
    for (int i = 0; i < 3; i++)
        memcpy(body.data() + i * TRADE_CUSTOMER_SIZE + 10, i == 1 ? "C0000002  " : "C000000x  ", 10);
    TradeCustomer rec;
    memcpy(&rec, body.data() + TRADE_CUSTOMER_SIZE, sizeof(rec));
    // The two trailing spaces are returned with the text; a caller that compares customer numbers
    // has to allow for them.
    EXPECT_STREQ("C0000002  ", Gf_GetTradeText(rec.m_szCustomer));

    // The high byte comes first, so 01 02 reads as 0x0102. One byte is too short for a code, and
    // it gives 0 just as a null pointer does.
    const BYTE byState[2] = {0x01, 0x02};
    EXPECT_EQ(0x0102, Gf_ReadTradeStateCode(byState, 2));
    EXPECT_EQ(0, Gf_ReadTradeStateCode(byState, 1));
    EXPECT_EQ(0, Gf_ReadTradeStateCode(nullptr, 2));
}
