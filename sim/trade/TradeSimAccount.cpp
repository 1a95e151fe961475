/*
 * Plays the account side of the trading protocol: a request is decoded by fixed byte offsets,
 * checked, logged as one line and answered with packets put into a list that the connection sends.
 * Requests are dispatched by packet type, and type 88 once more by a query code, with answers
 * built as fixed-size records filled by the Put and Get helpers. A login sets the account and mode
 * that later answers are made of; orders, deals, batch groups, transfers and reserved requests are
 * kept in memory and shared by those methods. State changes at once, while some reports about it
 * are marked to be sent later. Texts for the client are converted to GBK, and numbers go high byte
 * first.
 */
#include "TradeSimAccount.h"

#include "TradeSimStatement.h"

#include <iconv.h>

#include <algorithm>
#include <iterator>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace tradesim
{
namespace
{
// Record sizes of the protocol.
constexpr size_t kOrder = 132;
constexpr size_t kOrderItem = 188;
constexpr size_t kDealReport = 128;
constexpr size_t kDealItem = 108;
constexpr size_t kCustomer = 46;
constexpr size_t kContract = 136;
constexpr size_t kQuote = 96;
constexpr size_t kClosable = 136;
constexpr size_t kLoginReply = 160;
constexpr size_t kLogout = 22;
// The file list starts with this many bytes, left zero here, and its entries follow directly.
constexpr size_t kFileHead = 20;
constexpr size_t kFileEntry = 43;
constexpr size_t kTradeCode = 31;
// A save's head record has the same size as its members; SaveBatchGroup tells it by its empty
// customer field.
constexpr size_t kBatchMember = 28;
constexpr size_t kPasswordChange = 68;
constexpr size_t kTransfer = 169;
constexpr size_t kLQuery = 188;
constexpr size_t kLQueryResult = 576;
// The text field of a result record starts at 61 and so ends at 573 of its 576 bytes. Rows and
// statement chunks are both bounded by this width.
constexpr size_t kResultText = 512;
constexpr size_t kMessage = 376;

// Removes blanks alone, from both ends; a text of nothing but blanks gives an empty one. Padded
// fields such as "800001    " need this before they are compared.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The attribute lets the compiler check the arguments against the format. The result is cut at
// 1023 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// In flags, 2 marks the first packet of an answer and 1 the last, so 3 is an answer in one packet.
// A result of 1 is a refusal whose reason is in the text.
Packet MakePacket(uint8_t type, uint8_t lead, uint8_t flags, uint8_t result, const std::string& text, Bytes body)
{
    Packet p;
    p.type = type;
    p.lead = lead;
    p.flags = flags;
    p.result = result;
    p.text.assign(text.begin(), text.end());
    p.body = std::move(body);
    return p;
}

Outgoing Now(Packet packet)
{
    Outgoing o;
    o.packet = std::move(packet);
    return o;
}

// The connection queues a packet with a delay above 0; with --deal-delay 0 the reports go out
// directly after the order's answer.
Outgoing Later(Packet packet, int delayMs)
{
    Outgoing o;
    o.packet = std::move(packet);
    o.delayMs = delayMs;
    return o;
}

// Fields joined into a row, each followed by '|'.
std::string Row(const std::vector<std::string>& fields)
{
    // The bar after the last field is part of the format: {"a", "", "b"} gives "a||b|". An empty
    // field keeps its place, so the client can count positions.
    std::string row;
    for (const std::string& field : fields)
        row += field + "|";
    return row;
}
}

// A field that does not fit into the record is left out without a word, so a wrong offset shows up
// as missing data and not as a crash. The field is cleared first, longer text is cut at the width,
// and a text of full width has no closing zero.
void PutText(Bytes& record, size_t offset, size_t width, const std::string& text)
{
    if (offset + width > record.size())
        return;
    memset(record.data() + offset, 0, width);
    memcpy(record.data() + offset, text.data(), std::min(width, text.size()));
}

// Reads up to the first zero byte, the width or the end of the record, whichever comes first.
// Short requests thus give shorter or empty texts, and blanks are kept.
std::string GetText(const Bytes& record, size_t offset, size_t width)
{
    if (offset >= record.size())
        return std::string();
    width = std::min(width, record.size() - offset);
    const char* p = reinterpret_cast<const char*>(record.data() + offset);
    return std::string(p, strnlen(p, width));
}

// High byte first: 300 is stored as 01 2C. A value that would reach past the end is not written.
void PutU16(Bytes& record, size_t offset, uint16_t value)
{
    if (offset + 2 > record.size())
        return;
    record[offset] = static_cast<uint8_t>(value >> 8);
    record[offset + 1] = static_cast<uint8_t>(value);
}

void PutU32(Bytes& record, size_t offset, uint32_t value)
{
    if (offset + 4 > record.size())
        return;
    record[offset] = static_cast<uint8_t>(value >> 24);
    record[offset + 1] = static_cast<uint8_t>(value >> 16);
    record[offset + 2] = static_cast<uint8_t>(value >> 8);
    record[offset + 3] = static_cast<uint8_t>(value);
}

// Gives 0 past the end of the record, which the caller cannot tell from a stored 0.
uint16_t GetU16(const Bytes& record, size_t offset)
{
    if (offset + 2 > record.size())
        return 0;
    return static_cast<uint16_t>((record[offset] << 8) | record[offset + 1]);
}

uint32_t GetU32(const Bytes& record, size_t offset)
{
    if (offset + 4 > record.size())
        return 0;
    // Widened before shifting, since a first byte of 80 or more would otherwise be shifted into
    // the sign of an int.
    return (uint32_t(record[offset]) << 24) | (uint32_t(record[offset + 1]) << 16) |
           (uint32_t(record[offset + 2]) << 8) | record[offset + 3];
}

// Every failure falls back to the UTF-8 input, so the caller always gets a usable text, if perhaps
// in the wrong encoding.
std::string Gbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return utf8;
    // Ample room, since GBK needs at most two bytes for a character. For "沪铜2407" the input has 10
    // bytes, the buffer 24 and the result 8; the 16 left over are cut off below.
    std::string out(utf8.size() * 2 + 4, '\0');
    // The iconv interface asks for a non-const pointer, though it does not change the input bytes.
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = &out[0];
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return utf8;
    out.resize(out.size() - outLeft);
    return out;
}

// Sets up the contracts, then the kept batch group, then the day's orders. The orders take their
// codes and prices from the contracts, so that order of steps has to stay.
Account::Account(const AccountOptions& options) : m_options(options)
{
    // The position in this list matters: the generated day orders use the first two contracts, and
    // query code 38 goes round all six.
    m_contracts = {
        {'G', "IF2406", Gbk("沪深300股指2406"), 300, "20240621", "0.12", "0.15", 3500, 1, 1000},
        {'S', "cu2407", Gbk("沪铜2407"), 5, "20240715", "0.08", "0.10", 68000, 1, 1000},
        // The one contract with a narrow quantity range.
        {'S', "au2408", Gbk("沪金2408"), 1000, "20240815", "0.07", "0.09", 480, 2, 50},
        {'D', "m2409", Gbk("豆粕2409"), 10, "20240913", "0.05", "0.07", 3300, 1, 1000},
        {'D', "i2409", Gbk("铁矿石2409"), 100, "20240913", "0.10", "0.12", 850, 1, 1000},
        {'Z', "SR409", Gbk("白糖409"), 10, "20240913", "0.06", "0.08", 6200, 1, 1000},
    };
    // A group kept from an earlier day: one lot each, in the order given.
    for (size_t i = 0; i < m_options.batchGroup.size(); i++)
    {
        // The trader's field at 0 stays zero because nobody has logged in yet; the group listing
        // fills it in. The group is number 0, and the members are numbered from 1 at offset 20.
        Bytes member(kBatchMember, 0);
        PutText(member, 10, 10, m_options.batchGroup[i]);
        PutU16(member, 20, static_cast<uint16_t>(i + 1));
        PutU16(member, 22, 1);
        m_batchGroups[0].push_back(member);
    }
    // The orders of a busy day so far, of the account's first customers:
    // every third one dealt, the others still waiting at the exchange.
    for (int i = 0; i < m_options.dayOrders; i++)
    {
        // Alternates between IF2406 and cu2407.
        const Contract& contract = m_contracts[static_cast<size_t>(i) % 2];
        Order order;
        order.number = m_nextOrder++;
        order.systemNo = Format("SYS%08u", order.number);
        // Goes round 800001, 800002 and 800003, whatever --customers says.
        order.customer = Format("%d", 800001 + i % 3);
        order.contract = contract.code;
        order.price = Format("%u", contract.price + static_cast<uint32_t>(i % 7));
        order.volume = 1 + static_cast<uint32_t>(i % 9);
        // Bit 2 is set on all of them and bit 1 on every second one; DealItem counts an order with
        // bit 1 as bought.
        order.flags = static_cast<uint8_t>((i % 2 ? 1 : 0) | 2);
        // Uses the same i % 3 as the customer, so the dealt orders all belong to 800001 and the
        // waiting ones to the other two.
        order.status = i % 3 == 0 ? 'c' : 'a';
        order.dealt = order.status == 'c' ? order.volume : 0;
        order.tradeCode = "G" + order.customer;
        order.record.assign(kOrder, 0);
        // No Deal goes with these orders: they appear in the order list and not in the deal list.
        // They take numbers from m_nextOrder, and orders placed later continue from there.
        m_orders.push_back(order);
    }
}

// Compares without regard to case, but over the whole code, so callers trim blanks first. Gives
// null for an unknown code; otherwise the pointer leads into m_contracts.
const Account::Contract* Account::FindContract(const std::string& code) const
{
    for (const Contract& contract : m_contracts)
        if (strcasecmp(contract.code.c_str(), code.c_str()) == 0)
            return &contract;
    return nullptr;
}

// In mode 7 the account is its own single customer. Otherwise the numbers run from 800001 up to
// the count in --customers, and 0 gives an empty list.
std::vector<std::string> Account::Customers() const
{
    std::vector<std::string> customers;
    if (m_mode == 7)
    {
        customers.push_back(m_account);
        return customers;
    }
    for (int i = 1; i <= m_options.customers; i++)
        customers.push_back(Format("%d", 800000 + i));
    return customers;
}

std::string Account::LoginTime() const
{
    if (!m_options.loginTime.empty())
        return m_options.loginTime;
    // Shifting by eight hours and then splitting the time as UTC makes the result independent of
    // the host's time zone. At 16:30 UTC it gives 00:30 of the next day.
    const time_t now = time(nullptr) + 8 * 3600; // Beijing time
    tm t;
    gmtime_r(&now, &t);
    char buffer[32];
    strftime(buffer, sizeof(buffer), "%Y%m%d %H:%M:%S", &t);
    return buffer;
}

// Splits a list into packets of perPacket records. Five records at two per packet go as 2, 2 and 1
// with the flags 2, 0 and 1; a list that fits into one packet gets 3.
void Account::ListAnswer(uint8_t type, const std::vector<Bytes>& records, int perPacket, std::vector<Outgoing>& out,
                         int delayMs)
{
    // With a step of 0 the loop below would never end.
    if (perPacket <= 0)
        perPacket = 1;
    if (records.empty())
    {
        // An empty list is still answered, with a packet that is first and last at once, so the
        // client does not wait for more.
        out.push_back(Later(MakePacket(type, '*', 3, 0, std::string(), Bytes()), delayMs));
        return;
    }
    for (size_t first = 0; first < records.size(); first += static_cast<size_t>(perPacket))
    {
        const size_t end = std::min(records.size(), first + static_cast<size_t>(perPacket));
        Bytes body;
        for (size_t i = first; i < end; i++)
            body.insert(body.end(), records[i].begin(), records[i].end());
        uint8_t flags = 0;
        if (first == 0)
            flags |= 2;
        if (end == records.size())
            flags |= 1;
        out.push_back(Later(MakePacket(type, '*', flags, 0, std::string(), std::move(body)), delayMs));
    }
}

// Collects rows into texts of up to 512 bytes, one text per result record, and sends the records
// as type 216. A row that fits into a text is never spread over two records.
void Account::ResultAnswer(uint8_t code, const std::vector<std::string>& rows, std::vector<Outgoing>& out,
                           const std::string& name)
{
    std::vector<std::string> texts;
    std::string text;
    for (const std::string& row : rows)
    {
        // With rows of 200 bytes the first two make 400; the third would make 600, so it opens a
        // new text.
        if (text.size() + row.size() > kResultText)
        {
            texts.push_back(text);
            text.clear();
        }
        text += row.substr(0, kResultText);
    }
    // Done even without any rows, so an empty result is one record with an empty text and not a
    // packet without a body.
    texts.push_back(text);
    std::vector<Bytes> records;
    for (const std::string& t : texts)
    {
        Bytes record(kLQueryResult, 0);
        PutText(record, 0, 10, m_account);
        PutText(record, 10, 10, name);
        record[20] = code;
        PutText(record, 61, kResultText, t);
        records.push_back(record);
    }
    ListAnswer(216, records, m_options.lqueryRecords, out);
}

// One complete packet with result 1. Most callers pass the request's record back as the body, so
// the client can see which request was turned down.
void Account::Refuse(uint8_t type, uint8_t lead, const std::string& text, const Bytes& body, std::vector<Outgoing>& out)
{
    out.push_back(Now(MakePacket(type, lead, 3, 1, text, body)));
}

Bytes Account::CustomerRecord(const std::string& customer) const
{
    Bytes record(kCustomer, 0);
    PutText(record, 0, 10, m_account);
    char padded[16];
    // Filled up with blanks to 10 characters, so no zero byte is left in the field: "800001" gets
    // four.
    snprintf(padded, sizeof(padded), "%-10s", customer.c_str()); // blank-padded
    PutText(record, 10, 10, padded);
    if (m_mode == 7)
        PutText(record, 36, 8, m_account);
    PutU16(record, 44, 1);
    return record;
}

// The record starts zeroed and the fields are put at fixed offsets. A field beyond its end would
// be dropped silently by PutText, so the record size and the offsets have to change together.
Bytes Account::ContractRecord(const Contract& contract) const
{
    Bytes record(kContract, 0);
    record[0] = contract.exchange;
    PutU16(record, 2, contract.lots);
    PutText(record, 12, 10, contract.code);
    PutText(record, 22, 28, contract.name);
    PutText(record, 50, 8, contract.lastDate);
    PutU16(record, 66, 1);
    PutU16(record, 68, 2);
    PutU16(record, 70, static_cast<uint16_t>(contract.minLots));
    PutU16(record, 72, static_cast<uint16_t>(contract.maxLots));
    PutU16(record, 74, 5);
    PutText(record, 86, 10, contract.hedgeMargin);
    PutText(record, 96, 10, contract.speculationMargin);
    return record;
}

Bytes Account::QuoteRecord(const Contract& contract) const
{
    Bytes record(kQuote, 0);
    PutU16(record, 0, 1);
    PutText(record, 2, 8, contract.code);
    PutU16(record, 10, 2);
    PutU16(record, 14, 3);
    // Fills bytes 16 to 95 with twenty different values, price + 0 up to price + 19. The named
    // fields are written afterwards and must stay below this loop, or it would overwrite them.
    for (int i = 0; i < 20; i++)
        PutU32(record, 16 + 4 * i, contract.price + static_cast<uint32_t>(i));
    PutU32(record, 36, contract.price - 1);       // bid
    PutU32(record, 40, contract.price + 1);       // ask
    PutU32(record, 56, 12);                       // bid volume
    PutU32(record, 60, 34);                       // ask volume
    // Whole numbers, multiplied before dividing so that less is lost: a price of 3500 gives the
    // limits 3850 and 3150.
    PutU32(record, 88, contract.price * 11 / 10); // limit up
    PutU32(record, 92, contract.price * 9 / 10);  // limit down
    return record;
}

Bytes Account::OrderItem(const Order& order) const
{
    Bytes record(kOrderItem, 0);
    PutText(record, 0, 10, m_account);
    PutU32(record, 20, order.number);
    PutText(record, 24, 11, order.systemNo);
    PutText(record, 35, 10, order.contract);
    record[53] = order.status;
    // Bit 2 comes before bit 8: an order with both is shown as '0', one with bit 8 alone as '3',
    // one with neither as '1'.
    record[54] = (order.flags & 2) ? '0' : ((order.flags & 8) ? '3' : '1');
    record[55] = (order.flags & 4) ? '1' : '0';
    record[56] = (order.flags & 1) ? '0' : '1';
    PutText(record, 57, 8, order.price);
    PutU32(record, 68, order.volume);
    // Cannot go below zero, because an order is never dealt beyond its volume. An order of 5 with
    // 3 dealt shows 5 here above, 2 here and 3 at offset 84.
    PutU32(record, 72, order.volume - order.dealt);
    PutU32(record, 84, order.dealt);
    PutText(record, 105, 10, order.customer);
    record[115] = (order.flags & 8) ? '1' : '0';
    PutText(record, 146, 39, order.tradeCode);
    return record;
}

Bytes Account::DealItem(const Order& order, const Deal& deal) const
{
    Bytes record(kDealItem, 0);
    record[11] = order.status;
    PutText(record, 12, 10, order.contract);
    // The volume stands in one of two columns, at 24 when bit 1 is set and at 28 when not, with 0
    // in the other. The total line adds up the columns separately.
    PutU32(record, 24, (order.flags & 1) ? deal.volume : 0);
    PutU32(record, 28, (order.flags & 1) ? 0 : deal.volume);
    PutText(record, 32, 8, order.price);
    PutText(record, 40, 10, order.customer);
    record[50] = (order.flags & 2) ? '0' : ((order.flags & 8) ? '3' : '1');
    record[51] = (order.flags & 4) ? '1' : '0';
    PutU32(record, 60, 60);
    PutU32(record, 64, 64);
    PutU32(record, 68, order.number);
    PutText(record, 72, 11, order.systemNo);
    record[83] = (order.flags & 8) ? '1' : '0';
    PutText(record, 84, 11, deal.dealNo);
    PutText(record, 95, 10, order.tradeCode);
    return record;
}

// Volume and number of the deal are passed in, while status and flags come from the order, so the
// order has to be brought up to date before the call.
Bytes Account::DealReport(const Order& order, uint32_t volume, uint32_t dealNo) const
{
    Bytes record(kDealReport, 0);
    PutText(record, 0, 10, m_account);
    PutText(record, 10, 10, order.customer);
    PutText(record, 20, 10, order.contract);
    PutU32(record, 56, order.volume);
    PutU32(record, 68, order.number);
    PutU32(record, 72, volume);
    PutText(record, 76, 8, order.price);
    PutU32(record, 84, dealNo);
    record[112] = order.status;
    record[113] = order.flags;
    PutText(record, 117, 10, order.tradeCode);
    return record;
}

// True means the type belongs to the account, even when the request was refused; false lets the
// connection go on to its echo. Answer types are the request type plus 128, such as 57 and 185,
// apart from the later order reports 130, 131 and 67.
bool Account::Handle(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    const Bytes& body = request.body;
    switch (request.type)
    {
    case 50:
        Login(request, out, log);
        return true;
    case 51:
    {
        Bytes record(kLogout, 0);
        PutText(record, 0, 10, m_account);
        record[20] = static_cast<uint8_t>(m_mode);
        log.push_back("LOGOUT account=" + GetText(body, 0, 10) + " account2=" + GetText(body, 10, 10) +
                      " mode=" + std::to_string(body.size() > 20 ? body[20] : 0));
        // Account name and mode stay. Lists can still be asked for after a logout, while a new
        // order is refused until the next login.
        m_loggedIn = false;
        out.push_back(Now(MakePacket(179, '*', 3, 0, std::string(), record)));
        return true;
    }
    case 52:
        PlaceOrder(request, out, log);
        return true;
    case 53:
        CancelOrder(request, out, log);
        return true;
    case 39:
        CheckOrder(request, out, log);
        return true;
    case 54:
        ChangePassword(request, out, log);
        return true;
    case 57:
    {
        std::vector<Bytes> records;
        for (const std::string& customer : Customers())
            records.push_back(CustomerRecord(customer));
        ListAnswer(185, records, m_options.listPacket, out);
        return true;
    }
    case 58:
    {
        std::vector<Bytes> records;
        for (const Contract& contract : m_contracts)
            records.push_back(ContractRecord(contract));
        ListAnswer(186, records, m_options.listPacket, out);
        return true;
    }
    case 59:
    {
        std::vector<Bytes> records;
        // The deals set the order of the list, and each takes the fields of its order as they
        // stand now. A deal of an order cancelled later is thus shown with status 'd'.
        for (const Deal& deal : m_deals)
            for (const Order& order : m_orders)
                if (order.number == deal.order)
                    records.push_back(DealItem(order, deal));
        // Without any deal there is no total line, and the answer is an empty list.
        if (m_options.totals && !records.empty())
        {
            // The server's total line: customer "{合计}", the volume of all deals.
            Bytes total(kDealItem, 0);
            // Read back from the finished records at the offsets DealItem writes, so the three
            // places have to agree.
            uint32_t bought = 0, sold = 0;
            for (const Bytes& record : records)
            {
                bought += GetU32(record, 24);
                sold += GetU32(record, 28);
            }
            PutU32(total, 24, bought);
            PutU32(total, 28, sold);
            PutText(total, 40, 10, Gbk("{合计}"));
            records.push_back(total);
        }
        ListAnswer(187, records, m_options.listPacket, out);
        return true;
    }
    case 60:
    {
        std::vector<Bytes> records;
        for (const Order& order : m_orders)
            records.push_back(OrderItem(order));
        ListAnswer(188, records, m_options.listPacket, out);
        return true;
    }
    case 76:
    {
        // The code may come padded with blanks, which would not match in FindContract; the log
        // line shows it as it was sent.
        const Contract* contract = FindContract(Trim(GetText(body, 41, 10)));
        log.push_back("QUOTE contract=" + GetText(body, 41, 10));
        if (contract == nullptr)
            out.push_back(Now(MakePacket(204, '*', 3, 1, Gbk("合约代码不存在"), Bytes())));
        else
            out.push_back(Now(MakePacket(204, '*', 3, 0, std::string(), QuoteRecord(*contract))));
        return true;
    }
    case 80:
    {
        // The same figures for any request: the amount text and the counts 5 and 2 depend on
        // neither customer nor contract.
        Bytes record(kClosable, 0);
        PutText(record, 20, 16, "123456.78");
        PutU16(record, 36, 5);
        PutU16(record, 38, 2);
        log.push_back("CLOSABLE customer=" + GetText(body, 10, 10) + " contract=" + GetText(body, 20, 10) +
                      " direction=" + std::to_string(body.size() > 40 ? body[40] : 0));
        out.push_back(Now(MakePacket(208, '*', 3, 0, std::string(), record)));
        return true;
    }
    case 82:
    {
        Bytes answer(kFileHead, 0);
        struct Entry
        {
            uint8_t kind;
            const char* klass;
            const char* text;
        };
        const Entry standard[] = {
            {1, "T_SETTLE", "2 20240314"}, {2, "T_NOTICE", "notice"}, {3, "T_SETTLE", "1 20240313"}};
        std::vector<Entry> entries(std::begin(standard), std::end(standard));
        // One T_SETTLE entry with the chosen character, or none at all.
        const std::string settleText =
            m_options.settleFlag.empty() ? std::string() : m_options.settleFlag.substr(0, 1) + " 20240314";
        // The entries keep bare pointers, so settleText is declared outside this block and lives
        // until they have been copied into records. A flag of "2" gives the text "2 20240314",
        // "none" leaves just the notice.
        if (!m_options.settleFlag.empty())
        {
            entries = {{2, "T_NOTICE", "notice"}};
            if (m_options.settleFlag != "none")
                entries.push_back({1, "T_SETTLE", settleText.c_str()});
        }
        for (const Entry& entry : entries)
        {
            Bytes record(kFileEntry, 0);
            record[0] = entry.kind;
            PutText(record, 1, 11, entry.klass);
            PutText(record, 12, 31, entry.text);
            answer.insert(answer.end(), record.begin(), record.end());
        }
        log.push_back("FILES kind=" + std::to_string(body.size() > 20 ? body[20] : 0) +
                      " class=" + GetText(body, 21, 22));
        out.push_back(Now(MakePacket(210, '*', 3, 0, std::string(), answer)));
        return true;
    }
    case 85:
    {
        std::vector<Bytes> records;
        const std::string customer = Trim(GetText(body, 11, 10));
        const uint8_t exchanges[] = {'G', 'S', 'D', 'Z'};
        for (uint8_t exchange : exchanges)
        {
            Bytes record(kTradeCode, 0);
            // The code is the exchange letter with the customer behind it, such as S800001;
            // without a customer in the request the logged-in account is used.
            record[20] = exchange;
            PutText(record, 21, 10,
                    std::string(1, static_cast<char>(exchange)) + (customer.empty() ? m_account : customer));
            records.push_back(record);
        }
        log.push_back("TRADECODES exchange=" + std::to_string(body.empty() ? 0 : body[0]) + " customer=" + customer +
                      " text=" + GetText(body, 41, 10));
        // Fixed at two records per packet, so the four exchanges come in two packets, flagged 2
        // and 1, whatever --list-packet says.
        ListAnswer(213, records, 2, out);
        return true;
    }
    case 86:
    {
        std::vector<Bytes> records;
        // The members are copied in the inner loop, so the trader's name goes into the answer
        // alone. The stored group stays nameless, and after another login it names the new trader.
        for (const auto& group : m_batchGroups)
            for (Bytes member : group.second)
            {
                // A group kept from the start names the trader who asks.
                if (member[0] == 0)
                    PutText(member, 0, 10, m_account);
                records.push_back(member);
            }
        ListAnswer(214, records, m_options.listPacket, out);
        return true;
    }
    case 37:
        SaveBatchGroup(request, out, log);
        return true;
    case 34:
        Transfer(request, out, log);
        return true;
    case 88:
        StoredProcedure(request, out, log);
        return true;
    case 12:
        // Logged and not answered; returning true keeps the echo from answering it. Both ends of
        // the subject are held to the body size, so a short message gives an empty or shorter
        // subject.
        log.push_back("MESSAGE receiver=" + GetText(body, 4, 10) + " sender=" + GetText(body, 14, 10) +
                      " time=" + GetText(body, 26, 8) + " subject=" +
                      ToHex(Bytes(body.begin() + std::min<size_t>(34, body.size()),
                                  body.begin() + std::min<size_t>(34 + 84, body.size()))));
        return true;
    default:
        return false;
    }
}

// Reads a number packed with two digits per byte, or gives an empty text when the field is not
// packed or not valid. The first byte holds the mark 80, the odd-count bit 40 and the number of
// bytes; each half byte is a digit plus 1. So 83 91 11 12 is 800001.
std::string Account::UnpackCustomer(const Bytes& body, size_t offset)
{
    // Plain ASCII digits and letters have the top bit clear, so an ordinary account name is told
    // apart by its first byte.
    if (body.size() < offset + 10 || (body[offset] & 0x80) == 0)
        return std::string();
    const size_t bytes = body[offset] & 0x3F;
    const bool odd = (body[offset] & 0x40) != 0;
    // Eight bytes after the first still lie within the 10-byte field checked above.
    if (bytes < 1 || bytes > 8)
        return std::string();
    // With an odd count the last half byte is not read: 3 bytes give 6 digits, or 5 with the odd
    // bit.
    const size_t digits = bytes * 2 - (odd ? 1 : 0);
    std::string number;
    for (size_t i = 0; i < digits; i++)
    {
        // The high half comes first, so even positions shift and odd ones mask.
        const uint8_t byte = body[offset + 1 + i / 2];
        const int nibble = i % 2 == 0 ? byte >> 4 : byte & 15;
        // The halves 1 to 10 stand for 0 to 9. Anything else makes the whole field count as not
        // packed.
        if (nibble < 1 || nibble > 10)
            return std::string();
        number += static_cast<char>('0' + nibble - 1);
    }
    return number;
}

// Checks password and mode and answers with type 178. A body needs at least 99 bytes, the end of
// the version field at 93. Two kinds of login get this far: an ordinary one, which sets the
// account state, and one with a packed number, which is just looked up.
void Account::Login(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    const Bytes& body = request.body;
    if (body.size() < 99)
    {
        Refuse(178, '*', Gbk("登录请求格式错误"), Bytes(), out);
        return;
    }
    std::string account = GetText(body, 10, 10);
    const std::string password = GetText(body, 30, 16);
    const int mode = body[63];
    bool accepted = password == m_options.password && (mode == 1 || mode == 7);
    // A packed customer number is answered with the number in the rights
    // text (an empty text when the number is unknown).
    const std::string packedNumber = UnpackCustomer(body, 10);
    std::string rights = m_options.rights;
    if (!packedNumber.empty())
    {
        const bool known = std::find(m_options.unknownPacked.begin(), m_options.unknownPacked.end(), packedNumber) ==
                           m_options.unknownPacked.end();
        log.push_back("PACKED bytes=" + ToHex(body.data() + 10, 10) + " number=" + packedNumber +
                      " known=" + (known ? "1" : "0"));
        // This name with '#' goes into the log line; a packed login returns before m_account is
        // set.
        account = "#" + packedNumber;
        if (accepted)
            rights = known ? packedNumber : std::string();
    }
    log.push_back("LOGIN account=" + account + " mode=" + std::to_string(mode) + " method=" + GetText(body, 0, 10) +
                  " account2=" + GetText(body, 20, 10) + " address=" + GetText(body, 46, 16) +
                  " lead=" + std::to_string(body[62]) + " reserved=" + std::to_string(body[64]) +
                  " mac1=" + GetText(body, 65, 12) + " mac2=" + GetText(body, 77, 12) +
                  " version=" + GetText(body, 93, 6) + " result=" + (accepted ? "0" : "1"));
    const std::string when = LoginTime();
    Bytes record(kLoginReply, 0);
    PutText(record, 33, 10, m_options.nextLocalNo);
    PutText(record, 43, 8, when.substr(0, 8));
    // For "20240314 09:30:00" the date is the first 8 characters and the time the 8 from position
    // 9. The size test matters for a short --login-time, as substr throws when it starts past the
    // end.
    PutText(record, 51, 8, when.size() > 9 ? when.substr(9, 8) : std::string());
    PutText(record, 75, 81, rights);
    PutU32(record, 156, 0x01020304);
    // A refused login changes nothing, so an earlier one on the same account object stays valid.
    if (!accepted)
    {
        Refuse(178, '*', Gbk("交易密码错误"), record, out);
        return;
    }
    // The result is 0 for an unknown number too; the client sees it by the empty rights text. No
    // login state is set, so orders need an ordinary login.
    if (!packedNumber.empty())
        return out.push_back(Now(MakePacket(178, '*', 3, 0, std::string(), record)));
    // From here on these three values shape the other answers: the name in their records, the
    // customer list and whether orders are taken.
    m_account = account;
    m_mode = mode;
    m_loggedIn = true;
    out.push_back(Now(MakePacket(178, '*', 3, 0, std::string(), record)));
}

// Checks the order, answers with type 180 and, unless the limit is 0, deals it in the same call.
// The account is changed right away and just the reports wait, so an order list asked for during
// the delay already shows the deal.
void Account::PlaceOrder(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    Bytes record = request.body;
    if (record.size() < kOrder)
    {
        Refuse(180, request.lead, Gbk("委托格式错误"), Bytes(), out);
        return;
    }
    // Has passed the size test, so this can only cut: whatever follows the 132 bytes is dropped.
    record.resize(kOrder);
    Order order;
    order.customer = Trim(GetText(record, 10, 10));
    order.contract = Trim(GetText(record, 20, 10));
    order.volume = GetU32(record, 40);
    order.price = GetText(record, 44, 8);
    order.flags = record[75];
    order.tradeCode = GetText(record, 76, 28);
    const std::string batch = GetText(record, 114, 10);
    log.push_back(
        Format("ORDER customer=%s contract=%s volume=%u price=%s flags=%u lead=%02X batch=%s program=%s local=%s",
               order.customer.c_str(), order.contract.c_str(), order.volume, order.price.c_str(), order.flags,
               request.lead, batch.c_str(), GetText(record, 104, 10).c_str(), GetText(record, 60, 8).c_str()));
    // May be null. In the chain below the null test has to come before the one that reads the
    // contract's exchange. The first reason that applies is the one sent, and the volume has to
    // stand in the record twice, at 40 and at 68.
    const Contract* contract = FindContract(order.contract);
    std::string refusal;
    if (!m_loggedIn)
        refusal = Gbk("请先登录");
    else if (contract == nullptr)
        refusal = Gbk("合约代码不存在");
    else if (order.volume == 0 || GetU32(record, 68) != order.volume)
        refusal = Gbk("委托数量错误");
    else if (contract->exchange != request.lead)
        refusal = Gbk("交易所代码错误");
    else if (std::find(m_options.refuseCustomers.begin(), m_options.refuseCustomers.end(), order.customer) !=
             m_options.refuseCustomers.end())
        refusal = Gbk("客户资金不足");
    if (!refusal.empty())
    {
        // The refused record goes back marked 'e' and is not stored, and no order number is used
        // up.
        record[74] = 'e';
        Refuse(180, request.lead, refusal, record, out);
        return;
    }
    order.number = m_nextOrder++;
    order.systemNo = Format("SYS%08u", order.number);
    order.status = 'a';
    PutU32(record, 52, order.number);
    record[74] = 'a';
    order.record = record;
    // Carries status 'a' even when the order is dealt at once; the dealt status follows with the
    // delayed packets.
    out.push_back(Now(MakePacket(180, request.lead, 3, 0, std::string(), record)));

    // The deal follows after a while: the whole order, or its first lots.
    const uint32_t dealt = std::min<uint32_t>(order.volume, static_cast<uint32_t>(m_options.fullDealLimit));
    // With a limit of 3 an order of 5 deals 3 and becomes 'p', with 2 left to cancel; an order of
    // 2 deals fully and becomes 'c'. A limit of 0 leaves orders waiting at 'a'.
    if (dealt > 0)
    {
        order.dealt = dealt;
        order.status = dealt == order.volume ? 'c' : 'p';
        Deal deal;
        deal.order = order.number;
        deal.volume = dealt;
        const uint32_t dealNo = m_nextDeal++;
        deal.dealNo = Format("D%u", dealNo);
        record[74] = order.status;
        PutU32(record, 56, dealt);
        order.record = record;
        // Both packets have the same delay, and the updated order is put in first, so the client
        // gets type 130 before the deal report, type 67.
        out.push_back(Later(MakePacket(130, request.lead, 3, 0, std::string(), record), m_options.dealDelayMs));
        out.push_back(Later(MakePacket(67, request.lead, 3, 0, std::string(), DealReport(order, dealt, dealNo)),
                            m_options.dealDelayMs));
        m_deals.push_back(deal);
        log.push_back(Format("DEAL order=%u volume=%u status=%c", order.number, dealt, order.status));
    }
    // A copy is stored, so this has to come after the changes to status, dealt volume and record.
    m_orders.push_back(order);
}

// Finds the order by its number alone and cancels what is still open. An order fully dealt or
// already cancelled is refused with the request's own record.
void Account::CancelOrder(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    Bytes record = request.body;
    if (record.size() < kOrder)
    {
        Refuse(181, request.lead, Gbk("撤单格式错误"), Bytes(), out);
        return;
    }
    record.resize(kOrder);
    const uint32_t number = GetU32(record, 52);
    log.push_back(Format("CANCEL order=%u lead=%02X", number, request.lead));
    // Points into m_orders and holds because nothing is added to it before this method returns.
    Order* found = nullptr;
    for (Order& order : m_orders)
        if (order.number == number)
            found = &order;
    if (found == nullptr || found->status == 'c' || found->status == 'd')
    {
        Refuse(181, request.lead, Gbk("委托不存在或已全部成交"), record, out);
        return;
    }
    found->status = 'd';
    // Built from the stored record and not from the request, so the client gets back the order as
    // it was placed.
    Bytes answer = found->record;
    answer[74] = 'd';
    PutU32(answer, 56, found->dealt);
    // Stored before offset 68 is changed below. For an order of 5 with 3 dealt the answer says 3
    // at 56 and 2 at 68, and the stored record keeps 5 at 68.
    found->record = answer;
    // The cancel answer and report name the quantity cancelled at 68 (what
    // was still open); the stored order keeps its volume there.
    PutU32(answer, 68, found->volume > found->dealt ? found->volume - found->dealt : 0);
    out.push_back(Now(MakePacket(181, request.lead, 3, 0, std::string(), answer)));
    // The same record a second time as a report, after the deal delay; the direct answer has gone
    // out before it.
    out.push_back(Later(MakePacket(131, request.lead, 3, 0, std::string(), answer), m_options.dealDelayMs));
}

// Tests an order without placing it: nothing is stored, no number is given out and no login is
// asked for. The record goes back unchanged either way, result and text make the difference.
void Account::CheckOrder(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    Bytes record = request.body;
    if (record.size() < kOrder)
    {
        Refuse(167, request.lead, Gbk("委托格式错误"), Bytes(), out);
        return;
    }
    record.resize(kOrder);
    const uint32_t volume = GetU32(record, 40);
    // The answer carries the check serial the client put at 56.
    const uint32_t value = GetU32(record, 56);
    log.push_back(Format("CHECK customer=%s contract=%s volume=%u value=%u lead=%02X local=[%s]",
                         Trim(GetText(record, 10, 10)).c_str(), Trim(GetText(record, 20, 10)).c_str(), volume, value,
                         request.lead, GetText(record, 60, 8).c_str()));
    // The limit itself still passes: with 10, a volume of 10 is accepted and 11 refused.
    if (volume > static_cast<uint32_t>(m_options.checkLimit))
    {
        Refuse(167, request.lead, Gbk("可用资金不足"), record, out);
        return;
    }
    out.push_back(Now(MakePacket(167, request.lead, 3, 0, std::string(), record)));
}

void Account::ChangePassword(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    Bytes record = request.body;
    // Short bodies are filled with zeros, so missing fields read as empty; an empty new password
    // is then refused by the last condition below.
    record.resize(kPasswordChange, 0);
    const std::string oldPassword = GetText(record, 20, 16);
    const std::string newPassword = GetText(record, 36, 16);
    const bool ok = oldPassword == m_options.password && newPassword == GetText(record, 52, 16) && !newPassword.empty();
    log.push_back("PASSWORD account=" + GetText(record, 0, 10) + " account2=" + GetText(record, 10, 10) +
                  " result=" + (ok ? "0" : "1"));
    if (!ok)
    {
        Refuse(182, '*', Gbk("原密码错误"), record, out);
        return;
    }
    // Changes the account's own copy of the options. Since the account outlives the connection,
    // the next login needs the new password also after a reconnect.
    m_options.password = newPassword;
    out.push_back(Now(MakePacket(182, '*', 3, 0, std::string(), record)));
}

// A group may come in several packets. The first starts with a head record that names and empties
// the group; packets without a head add to the group m_savingGroup remembers.
void Account::SaveBatchGroup(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    const Bytes& body = request.body;
    size_t offset = 0;
    // A save starts with its head record: the account, an empty customer, the group.
    if (body.size() >= kBatchMember)
    {
        bool emptyCustomer = true;
        for (size_t i = 10; i < 20; i++)
            emptyCustomer = emptyCustomer && body[i] == 0;
        if (emptyCustomer)
        {
            // In a head record the group number stands at 24.
            const int group = GetU16(body, 24);
            // Counts heads, not packets, so with --batch-refuse-save 2 it is the second save that
            // fails, however many packets each has.
            if (++m_groupSaves == m_options.batchRefuseSave)
            {
                // Keeps the refused save's following packets from being stored: the loop below
                // does not run for a negative group.
                m_savingGroup = -1;
                log.push_back(Format("BATCHSAVE group=%d refused", group));
                Refuse(165, '*', Gbk("批量组保存失败"), Bytes(), out);
                return;
            }
            m_savingGroup = group;
            // A save replaces the group as a whole; without this, members removed by the client
            // would stay.
            m_batchGroups[m_savingGroup].clear();
            offset = kBatchMember;
        }
    }
    const bool head = offset == kBatchMember;
    int members = 0;
    // Takes whole records and leaves an incomplete rest. A body of 84 bytes with a head holds two
    // members.
    for (; offset + kBatchMember <= body.size() && m_savingGroup >= 0; offset += kBatchMember)
    {
        Bytes member(body.begin() + offset, body.begin() + offset + kBatchMember);
        m_batchGroups[m_savingGroup].push_back(member);
        members++;
    }
    log.push_back(Format("BATCHSAVE group=%d bodylen=%zu head=%d members=%d total=%zu lead=%02X", m_savingGroup,
                         body.size(), head ? 1 : 0, members,
                         m_savingGroup >= 0 ? m_batchGroups[m_savingGroup].size() : 0, request.lead));
    Outgoing answer = Later(MakePacket(165, '*', 3, 0, std::string(), Bytes()), m_options.batchAnswerDelayMs);
    // All packets of a save share this key, so each one replaces the answer still waiting for the
    // one before, and a save whose packets follow closely gets a single answer after the last.
    answer.key = "batchsave";
    out.push_back(answer);
}

// Accepts or refuses a bank transfer; no balance is kept or changed. The tests run in a fixed
// order: kind, the general refusal from the options, then the bank password.
void Account::Transfer(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    Bytes record = request.body;
    record.resize(kTransfer, 0);
    const std::string kind = GetText(record, 83, 2);
    const std::string bankPassword = GetText(record, 67, 16);
    log.push_back("TRANSFER bank=" + std::string(1, static_cast<char>(record[14])) +
                  " account=" + GetText(record, 15, 10) + " customer=" + GetText(record, 25, 10) +
                  " amount=" + GetText(record, 35, 16) + " kind=" + kind + " bankaccount=" + GetText(record, 86, 40) +
                  " body=" + ToHex(request.body));
    if (kind != "01" && kind != "02" && kind != "05")
    {
        // The reason goes out twice, in the record at 126 and as the packet's text.
        PutText(record, 126, 43, Gbk("转账类型错误"));
        Refuse(162, '*', Gbk("转账类型错误"), record, out);
        return;
    }
    if (!m_options.refuseTransfers.empty())
    {
        PutText(record, 126, 43, Gbk(m_options.refuseTransfers));
        Refuse(162, '*', Gbk(m_options.refuseTransfers), record, out);
        return;
    }
    if (bankPassword.empty())
    {
        PutText(record, 126, 43, Gbk("银行端拒绝"));
        // Here the two texts differ: the record tells that the bank refused, the packet's text
        // names the password.
        Refuse(162, '*', Gbk("银行密码错误"), record, out);
        return;
    }
    // Two letters and twelve digits fill the 14-byte field at 0 exactly. The client can ask for
    // the transfer by this serial with query code 3.
    const std::string serial = Format("YQ%012u", m_nextSerial++);
    PutText(record, 0, 14, serial);
    m_transfers[serial] = TransferRecord{Trim(GetText(record, 25, 10)), GetText(record, 35, 16), kind};
    PutText(record, 126, 43, Gbk("银行已受理"));
    out.push_back(Now(MakePacket(162, '*', 3, 0, std::string(), record)));
}

// Answers the queries of type 88. The code at offset 20 picks a case that fills rows, and
// ResultAnswer at the end turns them into records. Refusals return early, and code 22 sends its
// own records because a statement is not made of rows.
void Account::StoredProcedure(const Packet& request, std::vector<Outgoing>& out, std::vector<std::string>& log)
{
    Bytes query = request.body;
    // Filled with zeros, so all fixed offsets below can be read even when the client sent less.
    query.resize(kLQuery, 0);
    const uint8_t code = query[20];
    const std::string customer = GetText(query, 10, 10);
    std::string args;
    // Six arguments of 20 bytes lie side by side from 21 to 140; the kind follows at 141 and the
    // procedure name at 147.
    const size_t offsets[] = {21, 41, 61, 81, 101, 121};
    for (size_t offset : offsets)
        args += GetText(query, offset, 20) + "|";
    // The last value reads 40 bytes from 81, across the fourth and fifth argument: code 58
    // receives a bank account there that may need more than 20.
    log.push_back(Format("LQUERY code=%u proc=%s kind=%u account=%s customer=%s args=%s arg4long=%s", code,
                         GetText(query, 147, 40).c_str(), query[141], GetText(query, 0, 10).c_str(), customer.c_str(),
                         args.c_str(), GetText(query, 81, 40).c_str()));
    const std::string who = customer.empty() ? m_account : customer;
    // Takes UTF-8 and converts it itself, so callers pass plain literals. The code is repeated in
    // the record so that the client can match the refusal to its query.
    auto refuse = [&](const std::string& text)
    {
        Bytes record(kLQueryResult, 0);
        record[20] = code;
        out.push_back(Now(MakePacket(216, '*', 3, 1, Gbk(text), record)));
    };
    std::vector<std::string> rows;
    switch (code)
    {
    case 1:
        rows.push_back("12|");
        break;
    case 3:
    {
        // The state of one transfer, by its serial number.
        const std::string serial = Trim(GetText(query, 21, 20));
        // Finds the transfers Transfer has accepted since the start, over all connections;
        // customer, amount and kind come from there, the other fields are fixed.
        const auto found = m_transfers.find(serial);
        if (found == m_transfers.end())
        {
            refuse("流水号不存在");
            return;
        }
        rows.push_back(Row({serial, found->second.customer, Gbk("工商银行"), "6222000011112222", m_account, "20240314",
                            "10:01", found->second.kind, found->second.amount, Gbk("处理成功"), Gbk("转帐成功"), "0000",
                            "Z"}));
        break;
    }
    case 4:
        // Customer, bank code, short name, account, a fifth field, account kind.
        for (char kind : m_options.bankAccounts)
        {
            // Each character of --bank-accounts makes one row: Q gives code S, T gives C and any
            // other character gives B.
            const bool securities = kind == 'Q';
            rows.push_back(Row({Trim(who), securities ? "S" : (kind == 'T' ? "C" : "B"),
                                Gbk(securities ? "国泰证券" : (kind == 'T' ? "建设银行" : "工商银行")),
                                securities ? "3100000055556666" : (kind == 'T' ? "6227000033334444" : "6222000011112222"),
                                "RMB", std::string(1, kind)}));
        }
        break;
    case 5:
    {
        // Serial, customer, bank, account, operator, date, time, operation,
        // amount, state, result, a field not shown, transfer kind.
        struct Line
        {
            const char* serial;
            const char* amount;
            const char* state;
            const char* kind;
        } const lines[] = {{"YQ000000000101", " 500.00", "处理成功", "Z"},
                           {"YQ000000000102", "1200.00", " 处理失败 ", "T"},
                           {"ZQ000000000103", "300.00", "未处理", "Q"},
                           {"ZQ000000000104", "1234567890", "处理成功", "Q"},
                           {"YQ000000000105", "88.00", "已冲正", "Z"}};
        // The lines are fixed, apart from the customer, the account and the date, which repeats
        // the query's third argument. Blanks in amounts and states go out as written, since Row
        // trims nothing.
        for (const Line& line : lines)
            rows.push_back(Row({line.serial, Trim(who), Gbk("工商银行"), "6222000011112222", m_account,
                                GetText(query, 61, 20), "09:30", "01", line.amount, Gbk(line.state), Gbk("结果"), "-",
                                line.kind}));
        break;
    }
    case 6:
    {
        std::vector<std::string> fields = {who, Gbk("张三"), "1"};
        // Pads the row to 21 fields that name their own position: the fourth is "f4", the last
        // "f21".
        while (fields.size() < 21)
            fields.push_back("f" + std::to_string(fields.size() + 1));
        rows.push_back(Row(fields));
        break;
    }
    case 20:
        // The old password is the second argument and the new one the third. After a change, the
        // next query of this code has to give the new one.
        if (GetText(query, 41, 20) != m_options.fundPassword)
        {
            refuse("资金密码错误");
            return;
        }
        m_options.fundPassword = GetText(query, 61, 20);
        rows.push_back("1|");
        break;
    case 22:
    {
        const std::string date = GetText(query, 81, 20);
        // A date that is refused in both formats, so a client can get a refusal without any option
        // being set.
        if (date == "00000000")
        {
            refuse("无此日结算单");
            return;
        }
        // The statement travels in chunks, each record telling its length.
        std::string statement;
        std::string name;
        if (m_options.settleZip)
        {
            // One statement per date, a zip archive named after the customer.
            const bool known =
                date.empty() || (m_options.settleDates.empty()
                                     ? IsStatementDate(date)
                                     : std::find(m_options.settleDates.begin(), m_options.settleDates.end(), date) !=
                                           m_options.settleDates.end());
            // An empty date, meaning the latest statement, passes in any case. With --settle-date
            // just the listed dates exist; without it IsStatementDate decides.
            if (!known)
            {
                log.push_back("SETTLEMENT refused date=" + date);
                refuse("无此日结算单");
                return;
            }
            std::string error;
            // The member's name matters for the damage step below, which counts from the archive's
            // start: for customer 800001, a local header of 30 bytes and the 10 bytes of
            // 800001.txt end at 40, and the byte changed is at 30 + 6 + 8 = 44.
            if (!ZipStatement(StatementText(Trim(who), date.empty() ? StatementToday() : date), Trim(who) + ".txt",
                              statement, error))
            {
                log.push_back("SETTLEMENT zip failed: " + error);
                refuse("结算单生成失败");
                return;
            }
            // A damaged member: a byte of its packed data changes (the CRC no longer holds).
            if (m_options.settleDamage && statement.size() > 64)
                statement[30 + Trim(who).size() + 8] ^= 0x5A;
            name = !m_options.settleName.empty() ? m_options.settleName : Trim(who);
            log.push_back("SETTLEMENT date=" + date + " customer=" + Trim(who));
        }
        else
        {
            // Lines are added until the size is reached and the result is then cut to it exactly,
            // perhaps in the middle of a character. The line number is derived from the size so
            // far and is not a strict count.
            while (statement.size() < static_cast<size_t>(m_options.settleSize))
                statement +=
                    Gbk(Format("结算单 %s 客户 %s 第%zu行\r\n", date.c_str(), who.c_str(), statement.size() / 40));
            statement.resize(static_cast<size_t>(m_options.settleSize));
            // The latest statement (no date) is named after the customer.
            name = !m_options.settleName.empty() ? m_options.settleName
                   : date.empty()                ? Trim(who)
                                                 : "S" + date.substr(0, 8);
        }
        std::vector<Bytes> records;
        // A statement of 1200 bytes in chunks of 512 makes records of 512, 512 and 176 bytes. An
        // empty statement makes none and is answered with an empty body.
        for (size_t first = 0; first < statement.size(); first += static_cast<size_t>(m_options.settleChunk))
        {
            const size_t length = std::min(statement.size() - first, static_cast<size_t>(m_options.settleChunk));
            Bytes record(kLQueryResult, 0);
            PutText(record, 0, 10, m_account);
            PutText(record, 10, 10, name);
            record[20] = code;
            // An archive may contain zero bytes, so the client cannot find the end of a chunk by
            // itself. --settle-length-text replaces the length told, while the data stays the
            // same.
            PutText(record, 21, 20,
                    m_options.settleLengthText.empty() ? std::to_string(length) : m_options.settleLengthText);
            // No bounds test is made here; the copy stays inside the record because ParseOptions
            // holds the chunk to 512.
            memcpy(record.data() + 61, statement.data() + first, length);
            records.push_back(record);
        }
        log.push_back(
            Format("SETTLEMENT bytes=%zu records=%zu name=%s", statement.size(), records.size(), name.c_str()));
        if (m_options.settleRefusePacket <= 0)
        {
            ListAnswer(216, records, m_options.lqueryRecords, out);
            return;
        }
        // The packets before the refused one as usual, then the refusal ends the answer.
        const size_t perPacket = static_cast<size_t>(m_options.lqueryRecords);
        // With --settle-refuse-packet 3 and two records per packet, records 0 to 3 go out in two
        // packets flagged 2 and 0, and the refusal comes third.
        const size_t before = static_cast<size_t>(m_options.settleRefusePacket - 1);
        // Stops when the records run out, so for a short statement the refusal comes earlier than
        // the number asked for.
        for (size_t packet = 0; packet < before && packet * perPacket < records.size(); packet++)
        {
            Bytes body;
            for (size_t i = packet * perPacket; i < std::min(records.size(), (packet + 1) * perPacket); i++)
                body.insert(body.end(), records[i].begin(), records[i].end());
            out.push_back(Now(MakePacket(216, '*', packet == 0 ? 2 : 0, 0, std::string(), body)));
        }
        Bytes refused(kLQueryResult, 0);
        PutText(refused, 0, 10, m_account);
        PutText(refused, 10, 10, name);
        refused[20] = code;
        // Closes the answer with the last flag. When it is also the first packet the flags are 3.
        out.push_back(Now(MakePacket(216, '*', before == 0 ? 3 : 1, 1, Gbk("结算单生成失败"), refused)));
        return;
    }
    case 23:
        rows.push_back(std::string("20240314|") + m_options.confirmChar + "|");
        break;
    case 24:
        log.push_back("SETTLECONFIRM customer=" + customer + " proc=" + GetText(query, 147, 40));
        rows.push_back("1|");
        break;
    case 34:
        rows.push_back(Row({who, "123456.78"}));
        break;
    case 38:
    {
        const std::vector<std::string> customers = Customers();
        for (int i = 0; i < m_options.positions; i++)
        {
            // Contracts and customers go round independently: with six contracts and three
            // customers, position 7 (counted from 0) is the second contract, held by the second
            // customer.
            const Contract& contract = m_contracts[static_cast<size_t>(i) % m_contracts.size()];
            const std::string& holder = customers[static_cast<size_t>(i) % customers.size()];
            rows.push_back(
                Row({"P", holder, contract.code, std::to_string(i + 1), std::to_string(i % 3),
                     std::to_string(contract.price), std::to_string(contract.price + 2), "0", std::to_string(i),
                     "T" + holder, std::to_string(100 * i) + ".50", std::to_string(i % 2), "0"}));
        }
        // Added after the positions even when there are none, unlike the total of the deal list.
        if (m_options.totals)
            rows.push_back(Row({"P", Gbk("{合计}"), "", std::to_string(m_options.positions), "0", "0", "0", "0", "0",
                                "", "0.00", "0", "0"}));
        break;
    }
    case 55:
    {
        for (const std::string& holder : Customers())
        {
            std::vector<std::string> fields = {holder};
            // The values tell their place in the row: field 2 is 2000.02, field 15 is 15000.15.
            for (int k = 2; k <= 15; k++)
                fields.push_back(Format("%d.%02d", k * 1000, k));
            rows.push_back(Row(fields));
            // Three holders at most, however many customers the account has.
            if (rows.size() >= 3)
                break;
        }
        break;
    }
    case 56:
    case 59:
    {
        // The three sample requests are made at the first listing, for the customer it asks about.
        // They are kept, so a cancel can refer to them and later listings show the same serials.
        if (!m_reservedMade)
        {
            m_reservedMade = true;
            const char* const states[] = {"客户申报", "风控确认", "已出金"};
            for (const char* state : states)
                m_reserved.push_back({Format("R%05u", m_nextReserved++), Trim(who), Gbk("工商银行"),
                                      "6222000011112222", "1000.00", Gbk(state), Gbk("正常")});
        }
        // Serial, customer, bank, account, amount, state, result, date, time.
        const std::string date = GetText(query, 41, 20);
        // Lists all requests, whoever asks, and puts the date from the query into each row.
        for (const ReservedRequest& request : m_reserved)
            rows.push_back(Row({request.serial, request.customer, request.bankName, request.account, request.amount,
                                request.state, request.result, date, "10:00:00"}));
        break;
    }
    // The first row is bank code B; all further ones are C with the same account, so a count above
    // 2 repeats it.
    case 57:
        // Customer, bank code, short name, account, opening bank.
        for (int i = 0; i < m_options.reservedBanks; i++)
            rows.push_back(Row({Trim(who), i == 0 ? "B" : "C", Gbk(i == 0 ? "工商银行" : "建设银行"),
                                i == 0 ? "6222000011112222" : "6227000033334444", Gbk(i == 0 ? "北京分行" : "上海分行")}));
        break;
    case 58:
    {
        log.push_back("RESERVED apply customer=" + customer + " bank=" + std::string(1, static_cast<char>(query[141])) +
                      " password=" + GetText(query, 41, 20) + " amount=" + GetText(query, 61, 20) +
                      " account=" + GetText(query, 81, 40));
        // An application made before the first listing takes the place of the samples: with this
        // flag set they are not made any more.
        m_reservedMade = true;
        m_reserved.push_back({Format("R%05u", m_nextReserved++), Trim(who), Gbk("工商银行"), GetText(query, 81, 40),
                              GetText(query, 61, 20), Gbk("客户申报"), Gbk("正常")});
        rows.push_back(Gbk("申请已受理") + "|");
        break;
    }
    case 60:
    {
        const std::string serial = Trim(GetText(query, 21, 20));
        bool found = false;
        for (ReservedRequest& request : m_reserved)
            if (request.serial == serial)
            {
                // The request stays in the list with its new state, so the next listing shows it
                // as cancelled.
                request.state = Gbk("客户撤销");
                found = true;
            }
        log.push_back("RESERVED cancel serial=" + serial);
        if (!found)
        {
            refuse("流水号不存在");
            return;
        }
        rows.push_back(Gbk("撤销成功") + "|");
        break;
    }
    default:
        refuse("不支持的查询");
        return;
    }
    // Reached by the cases that end in break, with or without rows.
    ResultAnswer(code, rows, out);
}
}
