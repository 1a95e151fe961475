#pragma once
// A generated trading account behind the simulator: customers, contracts,
// orders moving through their states with deals after a short delay,
// positions, funds, batch groups, transfers and the stored-procedure queries.
// Every record is written here byte by byte from the protocol, big-endian
// numbers and GBK texts, independent of the client's record definitions.
#include "TradeSimCodec.h"

#include <map>
#include <string>
#include <vector>

namespace tradesim
{
struct AccountOptions
{
    std::string password = "888888"; // trading password of every account
    std::string fundPassword = "666666";
    std::string rights = "ABCQ";
    std::string loginTime; // "YYYYMMDD HH:MM:SS" (UTC+8); empty: now
    std::string nextLocalNo = "7";
    int customers = 24;                     // customers of a trader
    int listPacket = 10;                    // records per packet of a list answer
    int dealDelayMs = 50;                   // from an accepted order to its deal
    int fullDealLimit = 50;                 // larger orders are dealt only this far
    int checkLimit = 100;                   // order checks above this volume are refused
    int lqueryRecords = 8;                  // result records per stored-procedure packet
    int positions = 30;                     // position rows
    int settleSize = 2600;                  // bytes of a settlement statement
    int settleChunk = 400;                  // statement bytes per result record
    std::string settleName;                 // file name of the statement records; empty: "S" and the date
    std::string settleLengthText;           // chunk length text of every record; empty: the chunk's length
    int settleRefusePacket = 0;             // this packet of a statement (from 1) comes refused and ends it
    int batchAnswerDelayMs = 30;            // quiet time after a batch-group save before its answer
    int batchRefuseSave = 0;                // this group save (from 1) is refused and changes nothing
    std::vector<std::string> refuseCustomers; // orders of these customers are refused
    std::vector<std::string> unknownPacked; // packed customer numbers the server does not know
    std::string settleFlag;                 // first character of the file list's T_SETTLE entry;
                                            // "none": no such entry; empty: the two standard entries
    char confirmChar = '1';                 // tenth character of the settlement-confirmation row
    bool settleZip = false;                 // statements as zip archives named after the customer
    bool settleDamage = false;              // a zip statement arrives with a damaged member
    std::vector<std::string> settleDates;   // dates with a zip statement; empty: any date up to today
    std::string bankAccounts = "ZQ";        // one transfer account row of each kind letter (code 4)
    int reservedBanks = 2;                  // reserved-withdrawal bank accounts of a customer (code 57)
    std::string refuseTransfers;            // non-empty: every transfer is refused with this text
    bool totals = false;                    // a "{合计}" line among the deals and the positions
    std::vector<std::string> batchGroup;    // customers of a batch group 0 the server holds from the start
    int dayOrders = 0;                      // orders the day already holds when the server starts
};

// A packet to send, at once or after a delay.
struct Outgoing
{
    Packet packet;
    int delayMs = 0;
    // Packets with a key are merged: a newer one replaces a waiting one.
    std::string key;
};

class Account
{
public:
    explicit Account(const AccountOptions& options);

    // Answers a request. False when the type is not one the account serves.
    bool Handle(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);

private:
    struct Contract
    {
        uint8_t exchange;
        std::string code;
        std::string name; // GBK
        uint16_t lots;
        std::string lastDate;
        std::string hedgeMargin;
        std::string speculationMargin;
        uint32_t price;
        int16_t minLots; // smallest and largest quantity of one order
        int16_t maxLots;
    };
    struct Order
    {
        uint32_t number = 0;
        Bytes record; // the 132-byte order as last reported (numbers big-endian)
        uint32_t volume = 0;
        uint32_t dealt = 0;
        uint8_t status = 'a';
        std::string customer;
        std::string contract;
        std::string price;
        uint8_t flags = 0;
        std::string tradeCode;
        std::string systemNo;
    };
    struct Deal
    {
        uint32_t order = 0;
        uint32_t volume = 0;
        std::string dealNo;
    };

    // A customer number in its packed form (0x80 + byte count, 0x40 for an
    // odd digit count, two digits a byte as value + 1 per nibble); empty
    // when the bytes are no packed number.
    static std::string UnpackCustomer(const Bytes& body, size_t offset);
    void Login(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);
    void PlaceOrder(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);
    void CancelOrder(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);
    void CheckOrder(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);
    void ChangePassword(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);
    void SaveBatchGroup(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);
    void Transfer(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);
    void StoredProcedure(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log);

    // A list answer in packets of `perPacket` records, first and last flags set.
    void ListAnswer(uint8_t type, const std::vector<Bytes>& records, int perPacket, std::vector<Outgoing>& out,
                    int delayMs = 0);
    // Rows (each its fields with a '|' after every field) packed whole into
    // 512-byte result texts, records into packets.
    void ResultAnswer(uint8_t code, const std::vector<std::string>& rows, std::vector<Outgoing>& out,
                      const std::string& name = std::string());
    void Refuse(uint8_t type, uint8_t lead, const std::string& text, const Bytes& body, std::vector<Outgoing>& out);

    Bytes CustomerRecord(const std::string& customer) const;
    Bytes ContractRecord(const Contract& contract) const;
    Bytes OrderItem(const Order& order) const;
    Bytes DealItem(const Order& order, const Deal& deal) const;
    Bytes DealReport(const Order& order, uint32_t volume, uint32_t dealNo) const;
    Bytes QuoteRecord(const Contract& contract) const;
    const Contract* FindContract(const std::string& code) const;
    std::vector<std::string> Customers() const;
    std::string LoginTime() const;

    AccountOptions m_options;
    std::vector<Contract> m_contracts;
    std::vector<Order> m_orders;
    std::vector<Deal> m_deals;
    std::map<int, std::vector<Bytes>> m_batchGroups;
    int m_savingGroup = -1;
    int m_groupSaves = 0; // saves begun (head records seen)
    std::string m_account;
    int m_mode = 0;
    bool m_loggedIn = false;
    uint32_t m_nextOrder = 1001;
    uint32_t m_nextDeal = 5001;
    uint32_t m_nextSerial = 1;
    // Transfers received (serial -> customer and amount) for the state query.
    struct TransferRecord
    {
        std::string customer;
        std::string amount;
        std::string kind;
    };
    std::map<std::string, TransferRecord> m_transfers;
    // Reserved-withdrawal requests: their nine fields without the date and time.
    struct ReservedRequest
    {
        std::string serial, customer, bankName, account, amount, state, result;
    };
    std::vector<ReservedRequest> m_reserved;
    bool m_reservedMade = false;
    uint32_t m_nextReserved = 1;
};

// Byte helpers of the simulator's own codec.
void PutText(Bytes& record, size_t offset, size_t width, const std::string& text);
std::string GetText(const Bytes& record, size_t offset, size_t width);
void PutU16(Bytes& record, size_t offset, uint16_t value);
void PutU32(Bytes& record, size_t offset, uint32_t value);
uint16_t GetU16(const Bytes& record, size_t offset);
uint32_t GetU32(const Bytes& record, size_t offset);
// UTF-8 to GBK (the protocol's texts).
std::string Gbk(const std::string& utf8);
}
