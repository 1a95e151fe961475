#pragma once
// The main frame's handling of pushed packets, apart from the frame so that it
// can be driven with hand-built packets: the walk of a class-10 quote packet
// record by record, and the service messages of class 11. The frame gives
// each a sink that reaches the real objects (FrameReceive.cpp).
//
// Packet (the receive library's slot buffer): u8 class, u8 type, 2 bytes, u32
// body length, 2 bytes, the body from byte 10. Class-10 body: u16 end offset
// of the records, u8 class (10), u16 goods id, records (u8 type, data).
#include "FrameworkDefs.h"
#include "String.h"

struct CGoodsPriceExItem;

const BYTE PACKET_CLASS_QUOTES = 10;
const BYTE PACKET_CLASS_SERVICE = 11;
const BYTE PACKET_CLASS_NEWS = 12;
const size_t PACKET_HEADER_SIZE = 10;
// A class-10 body up to its first record type, and up to the first record's
// first two data bytes (read for type 51).
const size_t QUOTE_BODY_FIRST_TYPE = 6;
const size_t QUOTE_BODY_FIRST_VALUE = 8;
// The data of the market-wide records: market statistics (41 to 48) and the
// exchange mask of a market clear or close (80, 81).
const size_t MARKET_STATS_RECORD_SIZE = 864;
const size_t MARKET_MASK_RECORD_SIZE = 8;

const BYTE QUOTE_RECORD_GOODS_ADDED = 37;
const BYTE QUOTE_RECORD_GOODS_REMOVED = 38;
// The data a goods-added record needs before the page reads it: the packed code.
const size_t GOODS_ADDED_CODE_SIZE = 4;
const BYTE QUOTE_RECORD_INVALIDATE = 51;
const BYTE QUOTE_RECORD_MARKET_STATS = 52;
const BYTE QUOTE_RECORD_MARKET_CLEAR = 80;
const BYTE QUOTE_RECORD_MARKET_CLOSE = 81;

// Service-message types (class 11).
const BYTE SERVICE_CLOCK = 1;
const BYTE SERVICE_RIGHTS = 2;
const BYTE SERVICE_NOTICE = 6;
const BYTE SERVICE_EXIT_REQUEST = 8;
const BYTE SERVICE_BREADTH = 14;
const BYTE SERVICE_SHUTDOWN = 15;
// The shortest data of the fixed-size service records.
const size_t SERVICE_CLOCK_SIZE = 16;
const size_t SERVICE_RIGHTS_SIZE = 3;
const size_t SERVICE_BREADTH_SIZE = 7;

// Texts of the service messages (GBK at run time).
extern const char* const SERVICE_EXIT_REQUEST_TEXT; // "请立即退出系统！"
extern const char* const SERVICE_SHUTDOWN_TEXT;     // "服务器已退出!"

// What the walk of a class-10 packet reaches, in this order per record.
class CQuoteWalkSink
{
public:
    virtual ~CQuoteWalkSink() {}
    virtual void InvalidateGoods(WORD wGoodsId, int nPeriod) = 0;
    // The price manager's record decoder, bounded by nBodyLength. *ppKnown: the
    // goods' item the decoder found for the packet's record before, or NULL;
    // the walk sets it back to NULL after any other call of the sink.
    virtual CGoodsPriceExItem* ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody,
                                                  int nBodyLength, int* pnSize, CGoodsPriceExItem** ppKnown) = 0;
    virtual void MergeRealTimeData(int nClass, int nType, WORD wGoodsId, int nPeriod) = 0;
    virtual void SetStockBarQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BYTE byExchange) = 0;
    virtual int PageReceive(BYTE byClass, BYTE byType, void* pRecord) = 0;
    // Whether a decoded record of the goods would change anything through the
    // three calls above (a merge, the ticker, the page) as things stand. The
    // walk asks once per packet and again after any of them ran; while the
    // answer is FALSE it only decodes.
    virtual BOOL WantsRecordsOf(WORD wGoodsId) { return TRUE; }
    // While nothing else wants the records: the run of one- and three-value
    // records from pRecords on (nLength bytes) applied to the goods' item the
    // decoder found before, as ReceiveQuoteRecord would one by one, stopping
    // before a record of another kind. The number applied (*pnUsed: their
    // bytes); 0 leaves every record to ReceiveQuoteRecord.
    virtual int ReceivePlainRecords(CGoodsPriceExItem* pItem, const BYTE* pRecords, size_t nLength, size_t* pnUsed)
    {
        return 0;
    }
};

// Walks a class-10 body of nLength readable bytes. A market-wide first record
// reaches the page only whole; 41 to 48 and 52 end the walk there. A goods
// added (37) or removed (38) first record gives no item: once decoded, the page
// gets it from the body's goods id on (u16 goods id, type, data). The records
// are read within the body and the end offset, whichever is shorter. The
// number of decoded records passed on.
int Gf_WalkQuotePacket(const BYTE* pBody, size_t nLength, CQuoteWalkSink& sink);

// What the service messages do to the frame and the program.
class CServiceMessageSink
{
public:
    virtual ~CServiceMessageSink() {}
    // [Enabled] SetLocalTime of the per-user settings (default 1).
    virtual BOOL IsClockSettingOn() = 0;
    virtual void SetLocalClock(const SYSTEMTIME& st) = 0;
    // WM_FRAME_NOTICE to the frame.
    virtual void ShowNotice(int nKind, LPCTSTR lpszText) = 0;
    // The server's shutdown text was "服务器已退出!": no more logouts, no reconnecting.
    virtual void OnServerExited() = 0;
    // The server-message dialog with a copy of the text, after the dispatch.
    virtual void ShowServerMessageLater(BYTE byType, LPCTSTR lpszText) = 0;
    // The market-breadth entry and the ticker's slot of it.
    virtual void SetMarketBreadth(BYTE bySlot, WORD wRising, WORD wFalling, WORD wUnchanged) = 0;
    // The rights notice's string resource formatted with the list of right kinds.
    virtual CString FormatRightsNotice(LPCTSTR lpszList) = 0;
};

// A service record (class 11) of type byType: pData the record's nLength
// bytes (a text must end within them). A record shorter than its type needs
// is ignored. 1.
int Gf_HandleServiceMessage(BYTE byType, const BYTE* pData, size_t nLength, CServiceMessageSink& sink);
// The list of the changed right kinds of a rights record ('C', 'F', 'N').
CString Gf_RightsChangeList(const BYTE* pbyKinds, size_t nCount);
// TRUE for a date and time the clock can take (Gregorian, 1601 to 30827).
BOOL Gf_IsValidClockTime(const SYSTEMTIME& st);

// The body length of a packet (the u32 at byte 4); the packet holds at least the header.
DWORD Gf_PacketBodyLength(const BYTE* pPacket);
// The working copy of a class-11 or class-12 packet: body length + 5 bytes,
// byte 2 the class, byte 3 the type, the body from byte 4 and a zero byte
// after it. NULL when the stated body does not fit the nAvailable readable
// bytes of the packet. The caller frees it with delete[].
BYTE* Gf_CopyServicePacket(const BYTE* pPacket, size_t nAvailable, size_t* pnBodyLength);
