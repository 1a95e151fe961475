/*
 * Answers a client's 'i' requests and the "login" control lines that change what those answers
 * hold. Load copies the market's goods, titles and exchanges into byte tables once; from then on
 * logins are compared with these tables, not with the market, so a goods that joins or leaves must
 * be reported through AddGoodsRecord or RemoveGoodsRecord. Login decodes the request, settles the
 * result code and, when accepted, sends the tables that differ, then client information, notice
 * and study block. Controls edit the same members, so their changes show in later replies.
 */
#include "InfoSimLogin.h"

#include "InfoSimControl.h"
#include "InfoSimMarket.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace infosim
{
namespace
{
constexpr size_t kUpdateInfoSize = 64;
constexpr size_t kServerInfoRequestSize = 2 + kUpdateInfoSize;
// Two leading bytes, the 180-byte block, program and exchange words up to byte 198, 64 group
// entries of 12 bytes up to 966, then the title count and checksum make 970.
constexpr size_t kLoginRequestSize = 970;
constexpr size_t kGoodsSize = 38;
constexpr size_t kClientInfoSize = 1108;
constexpr size_t kStudySize = 104;
constexpr int kGroups = 64;
constexpr uint8_t kAccepted = 8;

// Base 0 also takes 0x as hex and a leading 0 as octal, so "0x10" is 16 and "08" fails at the 8.
// For text that is not empty, value is written even when the result is false, so use it only after
// true.
bool Number(const std::string& text, long low, long high, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = strtol(text.c_str(), &end, 0);
    return end != nullptr && *end == '\0' && value >= low && value <= high;
}

// "A.B.C" or "A.B.C.D" into up to `count` numbers.
bool VersionNumbers(const std::string& text, uint16_t* out, int count)
{
    int index = 0;
    size_t start = 0;
    while (start <= text.size() && index < count)
    {
        size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        long n = 0;
        if (!Number(text.substr(start, end - start), 0, 65535, n))
            return false;
        out[index++] = static_cast<uint16_t>(n);
        start = end + 1;
    }
    // With count 4 a three-part text is enough, and the fourth number stays as the caller set it;
    // parts beyond count are not read.
    return index >= 3;
}

std::string Hex4(uint16_t v)
{
    char text[8];
    snprintf(text, sizeof(text), "%04X", v);
    return text;
}
}

// Login adds this amount to the received byte, modulo 256, to get the plain one: 0x26 at offset 0
// becomes 0x41, 'A'. The ranges follow the block's fields: user name, password, version word, 40
// reserved bytes; the rest travels unchanged.
uint8_t LoginWireAmount(size_t offset)
{
    if (offset < 32)
        return 0x1B;
    if (offset < 64)
        return 0x2D;
    if (offset < 66)
        return 0x07;
    if (offset < 106)
        return 0x35;
    return 0;
}

// Bytes 01 02 03 give 0x0201 + 0x0003 = 0x0204, negated to 0xFDFC; an empty block gives 0. Client
// and server must compute it alike, since Login decides by it whether a table is sent.
uint16_t WordChecksum(const uint8_t* data, size_t length)
{
    uint16_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
        sum = static_cast<uint16_t>(sum + (data[i] | (data[i + 1] << 8)));
    // The sign extension matters from 0x80 up: a last byte of 0x80 adds 0xFF80, not 0x0080.
    if (i < length)
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(data[i]))));
    return static_cast<uint16_t>(0 - sum);
}

// Splits at each colon, so no field can contain one. "u1:pw:1,2:1" gives exchanges 1 and 2, level
// 1 and the default news 1. On false, name and account may already be partly filled.
bool ParseAccount(const std::string& spec, std::string& name, Account& account)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t colon = spec.find(':', start);
        parts.push_back(spec.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 5 || parts[0].empty())
        return false;
    name = parts[0];
    account = Account();
    account.password = parts[1];
    if (parts.size() > 2 && parts[2] != "all")
    {
        account.allExchanges = false;
        size_t from = 0;
        // An empty field selects no exchange at all; a trailing comma is accepted, while an empty
        // piece between commas fails in Number.
        while (from < parts[2].size())
        {
            size_t comma = parts[2].find(',', from);
            if (comma == std::string::npos)
                comma = parts[2].size();
            long code = 0;
            if (!Number(parts[2].substr(from, comma - from), 0, 63, code))
                return false;
            account.exchanges.push_back(static_cast<int>(code));
            from = comma + 1;
        }
    }
    long n = 0;
    if (parts.size() > 3)
    {
        if (!Number(parts[3], 0, 2, n))
            return false;
        account.level = static_cast<int>(n);
    }
    if (parts.size() > 4)
    {
        if (!Number(parts[4], 0, 1, n))
            return false;
        account.news = static_cast<int>(n);
    }
    return true;
}

// The market is kept by reference and must outlive this object.
LoginSide::LoginSide(Market& market, std::function<void(const std::string&)> log)
    : m_market(market), m_log(std::move(log))
{
}

void LoginSide::Load()
{
    if (m_loaded)
        return;
    // Stays set, so later calls return at once and do not undo what the controls changed in the
    // tables.
    m_loaded = true;
    for (const Goods& g : m_market.AllGoods())
    {
        if (g.removed)
            continue;
        const Bytes record = m_market.GoodsRecord(g);
        Bytes& records = m_groups[g.exchange].records;
        records.insert(records.end(), record.begin(), record.end());
    }
    for (int id = 1; id <= Market::kTitleCount; id++)
    {
        const Bytes record = m_market.TitleRecord(id);
        m_titles.insert(m_titles.end(), record.begin(), record.end());
    }
    for (const Exchange& e : m_market.Exchanges())
    {
        const Bytes record = m_market.ExchangeRecord(e);
        m_exchanges.insert(m_exchanges.end(), record.begin(), record.end());
    }
}

Bytes LoginSide::Reply(uint8_t sub, const Bytes& content) const
{
    Bytes payload = content;
    payload.push_back(0);
    payload.push_back(0);
    return MakeReply('i', sub, payload);
}

bool LoginSide::Answer(const std::string& connectionUser, const Bytes& request, Bytes& reply)
{
    // The request must hold at least two bytes, the second being the sub-kind. On false the reply
    // is left as it was.
    switch (request[1])
    {
    case 1:
        reply = ServerInfo(request);
        return true;
    case 5:
        reply = Login(request);
        return true;
    case 6:
        m_log("LOGOUT user=" + connectionUser + " len=" + std::to_string(request.size()));
        reply = Reply(6, Bytes());
        return true;
    case 15:
        reply = Reply(15, NewsSources());
        return true;
    case 16:
        reply = Reply(16, AccountTable());
        return true;
    case 17:
        reply = Reply(17, ChangeUser(request));
        return true;
    case 14:
        reply = Reply(14, MarketList());
        return true;
    case 20:
        reply = Reply(20, ChangePassword(request));
        return true;
    case 7:
    {
        Bytes version;
        Writer w(version);
        for (uint16_t v : m_serverVersion)
            w.U16(v);
        reply = Reply(7, version);
        return true;
    }
    default:
        return false;
    }
}

Bytes LoginSide::Documents() const
{
    Bytes text = m_documents;
    text.push_back(0);
    return MakeReply(103, 2, text);
}

Bytes LoginSide::ServerInfo(const Bytes& request)
{
    if (request.size() != kServerInfoRequestSize)
    {
        m_log("SERVER-INFO bad-length=" + std::to_string(request.size()));
        return Reply(1, Bytes());
    }
    const uint8_t* info = request.data() + 2;
    m_log("SERVER-INFO user=" + simcommon::FieldText(info + 28, 30) + " version=" + std::to_string(ReadU16(info + 16)) +
          "." + std::to_string(ReadU16(info + 18)) + "." + std::to_string(ReadU16(info + 20)) +
          " category=" + std::to_string(ReadU32(info + 60)));
    Bytes content;
    Writer w(content);
    w.U16(0);
    w.U16(m_updatePort);
    // The low byte goes first, which puts an address in network order on the wire as it reads:
    // 0x0100007F is sent as 7F 00 00 01, 127.0.0.1.
    content.push_back(static_cast<uint8_t>(m_updateAddress));
    content.push_back(static_cast<uint8_t>(m_updateAddress >> 8));
    content.push_back(static_cast<uint8_t>(m_updateAddress >> 16));
    content.push_back(static_cast<uint8_t>(m_updateAddress >> 24));
    w.Zeros(8);
    for (uint16_t v : m_version)
        w.U16(v);
    w.Zeros(6);
    w.Text(m_updateName, 30);
    w.U8(static_cast<uint32_t>(m_action));
    w.U8(0);
    w.U32(m_category);
    w.Text(m_anonymousId, 32);
    return Reply(1, content);
}

Bytes LoginSide::ClientInfo(const std::string& user) const
{
    // A stored record wins as a whole; the account's password, exchanges and level are then not
    // looked at.
    auto edited = m_records.find(user);
    if (edited != m_records.end())
        return edited->second;
    Bytes record(kClientInfoSize, 0);
    // At most 30 bytes of name and 20 of password go into the zeroed record, so bytes 30 and 51
    // remain as terminators.
    for (size_t i = 0; i < user.size() && i < 30; i++)
        record[i] = static_cast<uint8_t>(user[i]);
    auto it = m_accounts.find(user);
    // A user without an account, as when logins are open, gets the defaults: every exchange of the
    // market, level 0, news 1.
    const Account account = it != m_accounts.end() ? it->second : Account();
    for (size_t i = 0; i < account.password.size() && i < 20; i++)
        record[31 + i] = static_cast<uint8_t>(account.password[i]);
    std::vector<int> codes = account.exchanges;
    if (account.allExchanges)
    {
        codes.clear();
        for (const Exchange& e : m_market.Exchanges())
            codes.push_back(e.code);
    }
    // One bit per exchange from byte 52, lowest bit first: code 10 sets bit 2 (0x04) of byte 53.
    for (int code : codes)
        record[52 + code / 8] |= static_cast<uint8_t>(1 << (code % 8));
    record[74] = 0xFF; // every news source
    record[82] = 0x01; // the advanced functions
    PutU32(record.data() + 284, static_cast<uint32_t>(account.news));
    PutU32(record.data() + 288, static_cast<uint32_t>(account.level));
    return record;
}

void LoginSide::AddGoodsRecord(const Goods& goods)
{
    // Before the first load the table is made from the market, the goods with it.
    if (!m_loaded)
        return;
    // The longer group no longer matches the count a client has cached, so its next login gets the
    // whole group again.
    const Bytes record = m_market.GoodsRecord(goods);
    Bytes& records = m_groups[goods.exchange].records;
    records.insert(records.end(), record.begin(), record.end());
}

void LoginSide::RemoveGoodsRecord(uint16_t id)
{
    if (!m_loaded)
        return;
    for (auto& entry : m_groups)
    {
        Bytes& records = entry.second.records;
        // Each record begins with its 16-bit goods id. The search stops at the first match; a
        // group emptied this way stays in the map, and Login treats it like a missing one.
        for (size_t at = 0; at + 38 <= records.size(); at += 38)
        {
            if (ReadU16(records.data() + at) == id)
            {
                records.erase(records.begin() + static_cast<long>(at), records.begin() + static_cast<long>(at + 38));
                return;
            }
        }
    }
}

Bytes LoginSide::AllGoods() const
{
    Bytes all;
    for (const auto& entry : m_groups)
        all.insert(all.end(), entry.second.records.begin(), entry.second.records.end());
    return all;
}

Bytes LoginSide::Login(const Bytes& request)
{
    Load();
    if (request.size() != kLoginRequestSize)
    {
        m_log("LOGIN-REQUEST bad-length=" + std::to_string(request.size()) + " result=9");
        // A wrong length leaves m_lastLogin alone, so "login last" still shows the previous
        // request of the right size.
        return Reply(5, Bytes(1, 9));
    }
    uint8_t block[180];
    for (size_t i = 0; i < sizeof(block); i++)
        block[i] = static_cast<uint8_t>(request[2 + i] + LoginWireAmount(i));
    const std::string user = simcommon::FieldText(block, 32);
    const std::string password = simcommon::FieldText(block + 32, 32);
    const uint8_t* p = request.data();
    const uint16_t clientExchanges = ReadU16(p + 194);
    const uint16_t clientExchangeSum = ReadU16(p + 196);
    const uint16_t clientTitles = ReadU16(p + 966);
    const uint16_t clientTitleSum = ReadU16(p + 968);

    // Only reported in the log line; it has no effect on the result.
    bool reserved = true;
    for (int i = 66; i < 106; i++)
        reserved = reserved && block[i] == 0;
    // Without accounts, or for the anonymous id, the login is accepted and logged as check=open.
    // Otherwise 2 means an unknown user and 3 a wrong password.
    int result = kAccepted;
    std::string check = "open";
    if (!m_accounts.empty() && user != m_anonymousId)
    {
        auto it = m_accounts.find(user);
        if (it == m_accounts.end())
        {
            result = 2;
            check = "unknown-user";
        }
        else if (it->second.password != password)
        {
            result = 3;
            check = "wrong-password";
        }
        else
        {
            check = "password-ok";
        }
    }
    // A result forced by control replaces the verdict either way, while the check= text still
    // tells what the accounts said.
    if (m_result >= 0)
        result = m_result;

    std::string line = "LOGIN-REQUEST user=" + user + " check=" + check +
                       " version=" + std::to_string(ReadU16(block + 64)) + " edition=" + std::to_string(block[106]) +
                       " flag=" + std::to_string(block[107]) + " reserved=" + (reserved ? "zero" : "changed") +
                       " program=" + std::to_string(ReadU16(p + 182)) + "." + std::to_string(ReadU16(p + 184)) + "." +
                       std::to_string(ReadU16(p + 186)) + " exchanges=" + std::to_string(clientExchanges) + "/" +
                       Hex4(clientExchangeSum) + " titles=" + std::to_string(clientTitles) + "/" +
                       Hex4(clientTitleSum) + " groups=";
    // Built before the result is acted on, so refused logins are logged with their groups too. A
    // first byte of 255 marks an unused entry; others are shown as code:count:checksum.
    std::string groupsText;
    for (int code = 0; code < kGroups; code++)
    {
        const uint8_t* entry = p + 198 + 12 * code;
        if (entry[0] == 255)
            continue;
        groupsText += (groupsText.empty() ? "" : ",") + std::to_string(entry[0]) + ":" +
                      std::to_string(ReadU16(entry + 2)) + ":" + Hex4(ReadU16(entry + 4));
    }
    line += groupsText.empty() ? "none" : groupsText;
    line += " result=" + std::to_string(result);
    // A code other than 8 is the whole content of the reply; no tables follow.
    if (result != kAccepted)
    {
        m_lastLogin = line;
        m_log(line);
        return Reply(5, Bytes(1, static_cast<uint8_t>(result)));
    }

    // The client's groups by code (entry n is for exchange code n).
    struct ClientGroup
    {
        bool used = false;
        uint16_t count = 0;
        uint16_t sum = 0;
    };
    ClientGroup client[kGroups];
    for (int code = 0; code < kGroups; code++)
    {
        const uint8_t* entry = p + 198 + 12 * code;
        // The entry's own code byte, not its position, picks the slot, so it must be below 64 to
        // stay inside the array. If a code comes twice, the later entry counts.
        if (entry[0] == 255 || entry[0] >= kGroups)
            continue;
        client[entry[0]].used = true;
        client[entry[0]].count = ReadU16(entry + 2);
        client[entry[0]].sum = ReadU16(entry + 4);
    }
    Bytes entries;
    Bytes records;
    uint16_t k = 0;
    std::string sent;
    for (int code = 0; code < kGroups; code++)
    {
        auto it = m_groups.find(code);
        const bool have = it != m_groups.end() && !it->second.records.empty();
        uint16_t count = 0;
        bool send = false;
        if (have)
        {
            const Bytes& group = it->second.records;
            count = static_cast<uint16_t>(group.size() / kGoodsSize);
            const uint16_t sum = WordChecksum(group.data(), group.size());
            // With 4 goods here against 5 at the client, one 12-byte entry and 4 * 38 = 152 record
            // bytes go out; a group equal in count and checksum adds nothing.
            send = !client[code].used || client[code].count != count || client[code].sum != sum;
            if (send)
                records.insert(records.end(), group.begin(), group.end());
        }
        else
        {
            // An exchange that is gone: count 0 empties the client's group.
            send = client[code].used && client[code].count > 0;
        }
        if (!send)
            continue;
        Writer w(entries);
        w.U8(static_cast<uint32_t>(code));
        w.U8(0);
        w.U16(count);
        // Relies on this group having just been appended: the last count * 38 bytes of records are
        // exactly its goods.
        w.U16(have ? WordChecksum(records.data() + records.size() - count * kGoodsSize, count * kGoodsSize) : 0);
        w.U16(0);
        w.U32(0);
        k++;
        sent += (sent.empty() ? "" : ",") + std::to_string(code) + ":" + std::to_string(count);
    }
    const uint16_t titleCount = static_cast<uint16_t>(m_titles.size() / 28);
    const uint16_t exchangeCount = static_cast<uint16_t>(m_exchanges.size() / 22);
    const bool sendTitles =
        clientTitles != titleCount || clientTitleSum != WordChecksum(m_titles.data(), m_titles.size());
    const bool sendExchanges =
        clientExchanges != exchangeCount || clientExchangeSum != WordChecksum(m_exchanges.data(), m_exchanges.size());

    Bytes content;
    Writer w(content);
    // The parts carry no markers, so a reader finds each one from the counts before it; order and
    // widths must stay as they are.
    w.U8(kAccepted);
    w.U16(k);
    w.U16(static_cast<uint32_t>(records.size() / kGoodsSize));
    w.Raw(entries.data(), entries.size());
    w.Raw(records.data(), records.size());
    // A count of 0 stands for a table that already matches, and no records follow it.
    w.U16(sendTitles ? titleCount : 0);
    if (sendTitles)
        w.Raw(m_titles.data(), m_titles.size());
    w.U16(sendExchanges ? exchangeCount : 0);
    if (sendExchanges)
        w.Raw(m_exchanges.data(), m_exchanges.size());
    const Bytes info = ClientInfo(user);
    w.Raw(info.data(), info.size());
    w.U32(static_cast<uint32_t>(m_notice.size()));
    w.Raw(m_notice.data(), m_notice.size());
    // Resized on a copy: the reply carries 104 bytes whatever was set, shorter data padded with
    // zeros and longer data cut, and m_study stays as given.
    Bytes study = m_study;
    study.resize(kStudySize, 0);
    w.Raw(study.data(), study.size());

    line += " sent=" + (sent.empty() ? std::string("none") : sent) +
            " titles-sent=" + std::to_string(sendTitles ? titleCount : 0) +
            " exchanges-sent=" + std::to_string(sendExchanges ? exchangeCount : 0) +
            " notice=" + std::to_string(m_notice.size());
    m_lastLogin = line;
    m_log(line);
    return Reply(5, content);
}

// Returns true for every line whose first word is "login", even a refused one, whose reason is in
// answer after ERR. Verbs that only set state run on to the common OK at the end.
bool LoginSide::Control(const std::string& text, std::string& answer)
{
    const std::vector<std::string> w = Words(text);
    if (w.empty() || w[0] != "login")
        return false;
    // The change and table verbs work on the loaded tables, which may not exist before a first
    // login.
    Load();
    auto bad = [&](const std::string& why)
    {
        answer = "ERR " + why;
        return true;
    };
    if (w.size() < 2)
        return bad("login what");
    if (AdminControl(w, answer))
        return true;
    const std::string& verb = w[1];
    const std::string arg = w.size() > 2 ? w[2] : std::string();
    long n = 0;
    if (verb == "info")
    {
        for (size_t i = 2; i < w.size(); i++)
        {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos)
                return bad("info KEY=VALUE");
            const std::string key = w[i].substr(0, eq);
            const std::string value = w[i].substr(eq + 1);
            // A number or version that fails its check falls through the chain to the final else
            // and is refused as "info KEY". Pairs are applied as they are read, so those before a
            // refused one stay in force.
            if (key == "action" && Number(value, 0, 255, n))
                m_action = static_cast<int>(n);
            else if (key == "version" && VersionNumbers(value, m_version, 3))
                continue;
            else if (key == "category" && Number(value, 0, 0x7FFFFFFF, n))
                m_category = static_cast<uint32_t>(n);
            else if (key == "update-name")
                m_updateName = value;
            else if (key == "update-address")
            {
                in_addr address;
                if (inet_pton(AF_INET, value.c_str(), &address) != 1)
                    return bad("address");
                // Kept in network order, the form ServerInfo relies on when it sends the bytes.
                m_updateAddress = address.s_addr;
            }
            else if (key == "update-port" && Number(value, 0, 65535, n))
                m_updatePort = static_cast<uint16_t>(n);
            else if (key == "anonymous-id")
                m_anonymousId = value;
            else
                return bad("info " + key);
        }
    }
    else if (verb == "result")
    {
        // -1 lies outside 0..255, so it cannot clash with a forced code; forcing 8 accepts every
        // login of the right length.
        if (arg == "accounts")
            m_result = -1;
        else if (Number(arg, 0, 255, n))
            m_result = static_cast<int>(n);
        else
            return bad("result N|accounts");
    }
    else if (verb == "notice")
    {
        m_notice.assign(arg.begin(), arg.end());
    }
    else if (verb == "notice-hex")
    {
        if (!FromHex(arg, m_notice))
            return bad("hex");
    }
    else if (verb == "notice-size")
    {
        if (!Number(arg, 0, 1 << 20, n))
            return bad("notice-size N");
        m_notice.assign(static_cast<size_t>(n), 'N');
    }
    else if (verb == "study")
    {
        m_study.assign(arg.begin(), arg.end());
    }
    else if (verb == "study-hex")
    {
        if (!FromHex(arg, m_study))
            return bad("hex");
    }
    else if (verb == "documents")
    {
        m_documents.assign(arg.begin(), arg.end());
    }
    else if (verb == "documents-hex")
    {
        if (!FromHex(arg, m_documents))
            return bad("hex");
    }
    else if (verb == "server-version")
    {
        // Parsed into a local array so that a bad text leaves the version as it was. "A.B.C" sets
        // the fourth number to 0, and the last two of the six are not touched.
        uint16_t numbers[4] = {};
        if (!VersionNumbers(arg, numbers, 4))
            return bad("server-version A.B.C.D");
        for (int i = 0; i < 4; i++)
            m_serverVersion[i] = numbers[i];
    }
    else if (verb == "goods-change" || verb == "goods-remove")
    {
        if (!Number(arg, 0, 63, n))
            return bad(verb + " CODE");
        auto it = m_groups.find(static_cast<int>(n));
        if (it == m_groups.end() || it->second.records.empty())
            return bad("no goods of exchange " + arg);
        // Only the login table loses the goods, not the market. Clients that still report some get
        // a count of 0, and Load does not bring the group back.
        if (verb == "goods-remove")
        {
            m_groups.erase(it);
        }
        else
        {
            // The counter makes each rename new, CHG1, CHG2 and so on, so repeating the control
            // changes the record again. The name replaces the 20 bytes after the id, zero-filled,
            // and the count stays the same.
            const std::string name = "CHG" + std::to_string(++m_renames);
            for (size_t i = 0; i < 20; i++)
                it->second.records[2 + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
        }
    }
    else if (verb == "titles-change")
    {
        // Flipping bit 0 of the first word's high byte moves the checksum by 0x0100 while the
        // count stays, so a client holding the old titles is sent the table. A second flip
        // restores it.
        m_titles[1] = static_cast<uint8_t>(m_titles[1] ^ 0x01);
    }
    else if (verb == "exchanges-change")
    {
        m_exchanges[1] = static_cast<uint8_t>(m_exchanges[1] ^ 0x01);
    }
    else if (verb == "table")
    {
        if (arg == "goods")
            answer = "OK " + ToHex(AllGoods());
        else if (arg == "titles")
            answer = "OK " + ToHex(m_titles);
        else if (arg == "exchanges")
            answer = "OK " + ToHex(m_exchanges);
        else
            return bad("table goods|titles|exchanges");
        return true;
    }
    else if (verb == "client")
    {
        // A user without an account is answered too, with the default record.
        answer = "OK " + ToHex(ClientInfo(arg));
        return true;
    }
    else if (verb == "last")
    {
        answer = m_lastLogin.empty() ? "ERR none" : "OK " + m_lastLogin;
        return true;
    }
    else
    {
        return bad("unknown login control " + verb);
    }
    answer = "OK";
    return true;
}
}
