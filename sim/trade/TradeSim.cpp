// TradeSim: a trading server for tests and the demo run. It listens on a
// loopback port, takes the handshake in either direction, enciphers or not as
// the handshake decides, answers heartbeats, plays a script and (with --echo)
// answers every other request with its answer type and the same body; with
// --account it serves a generated trading account (TradeSimAccount.h).
//
// Every packet it reads or writes is logged as one line (plain bodies in hex),
// and the account logs one line per request it understood (LOGIN, ORDER,
// CANCEL, LQUERY, BATCHSAVE, ...), so a test can see what the server
// understood; --quiet leaves the packet lines out. With --port 0 the port it
// took is in the first line, "LISTEN port=N", and in the --port-file.
// Faults come from the script: bad checksums, packets in segments with
// pauses, delays, refusals with a status text, false lengths, ignored
// requests and a dropped connection (TradeSimScript.h).
#include "TradeSimAccount.h"
#include "TradeSimCodec.h"
#include "TradeSimScript.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tradesim;

namespace
{
// --port, --bind, --port-file, --log, --script and --idle-timeout: CommonOptions.
struct Options : simcommon::CommonOptions
{
    // When set, Run sends a type 0 packet before the first script command, and the client's type
    // 128 answer then decides whether packets are enciphered.
    bool serverStarts = false; // --handshake server
    // Consulted when the client starts the handshake: On and Off force the answer, Auto compares
    // the two ends' subnets. In a handshake started by the server the client's answer decides
    // instead.
    enum
    {
        Auto,
        On,
        Off
    } encrypt = Auto;
    // Kept in network byte order, as inet_addr and inet_pton deliver it, so SubnetDiffers can
    // apply it to socket addresses without swapping bytes.
    in_addr_t netmask = 0;
    Key key{{'P', 'L', 'O', 'W', 'M', 'E', 'D', 'U'}};
    bool echo = false;
    // Counts turns of the accept loop in main, so a failed accept uses one up as well.
    int connections = 1;
    // Goes into body byte 0 of the server's own handshake; ParseOptions keeps the low eight bits,
    // so 257 becomes 1.
    int serverFlag = 1;
    bool refuse = false;
    std::string refuseText;
    bool account = false;
    AccountOptions accountOptions;
    bool quiet = false; // no line per packet (for timing runs)
};

// Lines go to the log file when one is given, else to the standard output.
using simcommon::LogLine;

void Usage()
{
    fprintf(stderr, "usage: TradeSim [--port N] [--bind 127.x.x.x] [--port-file PATH] [--log PATH] [--output PATH]\n"
                    "                [--handshake client|server] [--encrypt auto|on|off] [--netmask MASK]\n"
                    "                [--key KEY] [--script PATH] [--echo] [--connections N]\n"
                    "                [--idle-timeout SECONDS] [--server-flag N] [--refuse TEXT]\n"
                    "                [--account] [--password P] [--fund-password P] [--rights R]\n"
                    "                [--login-time \"YYYYMMDD HH:MM:SS\"] [--customers N] [--list-packet N]\n"
                    "                [--deal-delay MS] [--full-deal-limit N] [--check-limit N]\n"
                    "                [--lquery-records N] [--positions N] [--settle-size N] [--settle-chunk N]\n"
                    "                [--settle-name NAME] [--settle-length-text TEXT] [--settle-refuse-packet N]\n"
                    "                [--unknown-packed NUMBER] [--settle-flag C|none] [--confirm-char C]\n"
                    "                [--settle-format zip|raw] [--settle-damage on] [--settle-date YYYYMMDD]\n"
                    "                [--bank-accounts KINDS|none] [--reserved-banks N] [--refuse-transfers TEXT]\n"
                    "                [--totals on] [--batch-group C1,C2,...] [--day-orders N] [--quiet]\n"
                    "  --port 0 picks a free port and prints it (LISTEN port=N).\n");
}

// The three options without a value are tested first, because the test after them already takes
// the next argument as the value. For the same reason an unknown word at the end of the command
// line is reported as lacking a value, and a value may itself begin with dashes: "--key --echo"
// sets the key.
bool ParseOptions(int argc, char** argv, Options& options)
{
    // Set before the loop so that --netmask can replace it. With this mask two addresses that
    // share their first three bytes count as one subnet.
    options.netmask = inet_addr("255.255.255.0");
    for (int i = 1; i < argc; i++)
    {
        const std::string arg = argv[i];
        auto next = [&](std::string& value)
        {
            // Leaves i on the value taken, so the loop's own step moves on to the next option.
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        std::string value;
        AccountOptions& account = options.accountOptions;
        if (arg == "--echo")
        {
            options.echo = true;
        }
        else if (arg == "--account")
        {
            options.account = true;
        }
        else if (arg == "--quiet")
        {
            options.quiet = true;
        }
        else if (!next(value))
        {
            fprintf(stderr, "TradeSim: %s needs a value\n", arg.c_str());
            return false;
        }
        else if (simcommon::TakeCommonOption(arg, value, options))
        {
        }
        else if (arg == "--handshake")
        {
            if (value != "client" && value != "server")
                return false;
            options.serverStarts = value == "server";
        }
        else if (arg == "--encrypt")
        {
            if (value == "auto")
                options.encrypt = Options::Auto;
            else if (value == "on")
                options.encrypt = Options::On;
            else if (value == "off")
                options.encrypt = Options::Off;
            else
                return false;
        }
        else if (arg == "--netmask")
        {
            in_addr mask;
            if (inet_pton(AF_INET, value.c_str(), &mask) != 1)
                return false;
            options.netmask = mask.s_addr;
        }
        else if (arg == "--key")
        {
            // The default key is cleared first, so a short key is padded with zero bytes and no
            // letters of the default stay behind; characters beyond the key size are dropped.
            options.key.fill(0);
            for (size_t k = 0; k < value.size() && k < options.key.size(); k++)
                options.key[k] = static_cast<uint8_t>(value[k]);
        }
        else if (arg == "--connections")
        {
            // atoi gives 0 for text that is no number, and the check at the end of this method
            // turns down anything below 1.
            options.connections = atoi(value.c_str());
        }
        else if (arg == "--server-flag")
        {
            options.serverFlag = atoi(value.c_str()) & 0xFF;
        }
        else if (arg == "--refuse")
        {
            options.refuse = true;
            options.refuseText = value;
        }
        else if (arg == "--password")
        {
            account.password = value;
        }
        else if (arg == "--fund-password")
        {
            account.fundPassword = value;
        }
        else if (arg == "--rights")
        {
            account.rights = value;
        }
        else if (arg == "--login-time")
        {
            account.loginTime = value;
        }
        else if (arg == "--customers")
        {
            account.customers = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--day-orders")
        {
            account.dayOrders = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--list-packet")
        {
            account.listPacket = std::max(1, atoi(value.c_str()));
        }
        else if (arg == "--deal-delay")
        {
            account.dealDelayMs = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--full-deal-limit")
        {
            account.fullDealLimit = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--check-limit")
        {
            account.checkLimit = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--lquery-records")
        {
            // Held between 1 and 8: 20 becomes 8, 0 becomes 1. Eight result records of 576 bytes
            // make a body of 4608 bytes.
            account.lqueryRecords = std::min(8, std::max(1, atoi(value.c_str())));
        }
        else if (arg == "--positions")
        {
            account.positions = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--settle-size")
        {
            account.settleSize = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--settle-name")
        {
            account.settleName = value;
        }
        else if (arg == "--settle-length-text")
        {
            account.settleLengthText = value;
        }
        else if (arg == "--settle-refuse-packet")
        {
            account.settleRefusePacket = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--batch-group")
        {
            // Customers separated by commas.
            size_t start = 0;
            // The start may equal the size, as after the comma in "A,": substr then still works
            // and gives an empty name, which is skipped. "A,,B" gives A and B.
            while (start <= value.size())
            {
                const size_t comma = value.find(',', start);
                const std::string customer = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!customer.empty())
                    account.batchGroup.push_back(customer);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        else if (arg == "--batch-refuse-save")
        {
            account.batchRefuseSave = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--refuse-customer")
        {
            // Adds to the list, so the option may be given several times, once for each customer.
            account.refuseCustomers.push_back(value);
        }
        else if (arg == "--unknown-packed")
        {
            account.unknownPacked.push_back(value);
        }
        else if (arg == "--settle-flag")
        {
            account.settleFlag = value;
        }
        else if (arg == "--confirm-char")
        {
            account.confirmChar = value.empty() ? '1' : value[0];
        }
        else if (arg == "--settle-format")
        {
            if (value != "zip" && value != "raw")
            {
                fprintf(stderr, "TradeSim: --settle-format is zip or raw\n");
                return false;
            }
            account.settleZip = value == "zip";
        }
        else if (arg == "--settle-damage")
        {
            account.settleDamage = value == "on";
        }
        else if (arg == "--settle-date")
        {
            account.settleDates.push_back(value);
        }
        else if (arg == "--bank-accounts")
        {
            // An empty text makes the loop of query code 4 produce no rows, and the client gets
            // one record with an empty text.
            account.bankAccounts = value == "none" ? std::string() : value;
        }
        else if (arg == "--reserved-banks")
        {
            account.reservedBanks = std::max(0, atoi(value.c_str()));
        }
        else if (arg == "--refuse-transfers")
        {
            account.refuseTransfers = value;
        }
        else if (arg == "--totals")
        {
            account.totals = value == "on";
        }
        else if (arg == "--settle-chunk")
        {
            // The upper bound is a rule of the record layout: StoredProcedure copies a chunk to
            // offset 61 of a 576-byte record without a further check, and 61 + 512 = 573 still
            // fits.
            account.settleChunk = std::min(512, std::max(1, atoi(value.c_str())));
        }
        else
        {
            fprintf(stderr, "TradeSim: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return simcommon::CheckCommonOptions("TradeSim", options, 65535) && options.connections > 0;
}

using Clock = std::chrono::steady_clock;

// Holds the conversation on one accepted socket, all on one thread: waiting for input in ReadExact
// is also what sends delayed packets. The caller keeps the descriptor and closes it after Run. The
// account is shared with later connections, while rules, waiting packets and the key chain belong
// to this one.
class Connection
{
public:
    Connection(int fd, const Options& options, Account* account)
        : m_fd(fd), m_options(options), m_chain(options.key), m_account(account)
    {
    }

    // 0 done (peer closed or script closed), 1 idle time-out, 2 protocol failure.
    // The script's commands of other connections than `number` are skipped.
    int Run(const std::vector<Command>& script, int number);

private:
    // True when all n bytes have arrived. False covers time-out, close and errors; m_timedOut
    // tells the time-out from the rest.
    bool ReadExact(uint8_t* buffer, size_t n);
    // 1 packet, 2 packet with a bad checksum, 0 closed or timed out, -1 framing error.
    int ReadPacket(Packet& packet);
    bool Send(const PacketSpec& spec);
    // Sends what has come due of the packets sent later; false when sending fails.
    bool FlushDue();
    void Schedule(const Outgoing& outgoing);
    bool SendServerHandshake(int flag);
    // False means that sending failed and the connection is over; a request nobody takes still
    // gives true.
    bool Handle(const Packet& packet);
    bool SubnetDiffers() const;

    int m_fd;
    // A reference, so the options have to outlive the connection; main holds both.
    const Options& m_options;
    KeyChain m_chain;
    // The On and Ignore commands the script has reached so far, in script order. They stay in
    // force until the connection ends.
    std::vector<Command> m_rules;
    bool m_timedOut = false;
    bool m_closed = false;
    // Not owned, and null without --account.
    Account* m_account;
    // The due time is on the steady clock, so setting the system time does not move it.
    struct Pending
    {
        Clock::time_point due;
        Outgoing outgoing;
    };
    // In order of scheduling, which FlushDue relies on for equal due times. What still waits when
    // the connection ends is not sent on the next one.
    std::vector<Pending> m_pending;
};

// A packet with a key replaces the waiting one of the same key and starts its delay anew. With a
// delay of 300 ms, keyed packets scheduled at 0 and 100 ms lead to a single one, sent at 400 ms.
void Connection::Schedule(const Outgoing& outgoing)
{
    // Packets without a key must pass by this step: their empty keys are equal, and a deal report
    // would otherwise push out the order update scheduled just before it.
    if (!outgoing.key.empty())
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [&](const Pending& p) { return p.outgoing.key == outgoing.key; }),
                        m_pending.end());
    m_pending.push_back({Clock::now() + std::chrono::milliseconds(outgoing.delayMs), outgoing});
}

bool Connection::FlushDue()
{
    for (;;)
    {
        // The earliest due packet first; packets due at the same time keep their order.
        auto next = m_pending.end();
        // The strict comparison keeps the first of several equal due times, and thereby their
        // order.
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
            if (next == m_pending.end() || it->due < next->due)
                next = it;
        if (next == m_pending.end() || next->due > Clock::now())
            return true;
        // The packet is copied before the erase, which invalidates the iterator. The search then
        // starts over, since another packet may have come due while this one was sent.
        PacketSpec spec;
        spec.packet = next->outgoing.packet;
        m_pending.erase(next);
        if (!Send(spec))
            return false;
    }
}

// A request for 0 bytes returns true without touching the socket, which is how an empty text or
// body passes. The idle time counts from the last bytes received, not from the start of the call.
bool Connection::ReadExact(uint8_t* buffer, size_t n)
{
    size_t got = 0;
    Clock::time_point idleEnd = Clock::now() + std::chrono::seconds(m_options.idleSeconds);
    while (got < n)
    {
        if (!FlushDue())
            return false;
        // Sleeps until the nearest event, be it the idle limit or a waiting packet; with the idle
        // limit alone a delayed packet would go out late.
        Clock::time_point wake = idleEnd;
        for (const Pending& p : m_pending)
            wake = std::min(wake, p.due);
        // Rounded down to whole milliseconds, so just before the due time the wait is 0 and the
        // loop turns a few times. A due time already past gives a negative number, which is raised
        // to 0 because poll takes a negative time-out as endless.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(std::max<long long>(0, wait)));
        if (ready == 0)
        {
            // Poll also ends without input when a delayed packet is due. That is no idle time-out,
            // and the next turn sends the packet.
            if (Clock::now() < idleEnd)
                continue;
            m_timedOut = true;
            return false;
        }
        // With m_timedOut still false, Run reports a poll error as an ordinary end of the
        // connection.
        if (ready < 0)
            return false;
        const ssize_t r = recv(m_fd, buffer + got, n - got, 0);
        if (r <= 0)
        {
            m_closed = true;
            return false;
        }
        got += static_cast<size_t>(r);
        // Any received bytes renew the idle time, so a slow sender is not cut off in the middle of
        // a packet.
        idleEnd = Clock::now() + std::chrono::seconds(m_options.idleSeconds);
    }
    return true;
}

int Connection::ReadPacket(Packet& packet)
{
    uint8_t header[kHeaderSize];
    if (!ReadExact(header, kHeaderSize))
        return 0;
    // Lengths are two bytes each, high byte first: 01 2C is 300.
    const int textLength = (header[4] << 8) | header[5];
    const int bodyLength = (header[6] << 8) | header[7];
    // Checked before anything is allocated or read. With a length out of range the start of the
    // next packet cannot be found, so the connection ends instead of skipping one packet.
    if (textLength > kMaxText || bodyLength > kMaxBody)
    {
        LogLine("ERROR framing textlen=" + std::to_string(textLength) + " bodylen=" + std::to_string(bodyLength));
        return -1;
    }
    Bytes text(textLength), body(bodyLength);
    if (!ReadExact(text.data(), text.size()) || !ReadExact(body.data(), body.size()))
        return 0;
    std::string nextKey;
    // Runs before the test for quiet, so the key chain goes through the same steps whether packets
    // are logged or not.
    const bool good = m_chain.Open(header, text, body, packet, nextKey);
    if (m_options.quiet)
        return good ? 1 : 2;
    char line[200];
    snprintf(line, sizeof(line), "RECV type=%d lead=%02X flags=%d result=%d crc=%s key=%s textlen=%d bodylen=%d",
             packet.type, packet.lead, packet.flags, packet.result, good ? "ok" : "bad",
             nextKey.empty() ? "-" : nextKey.c_str(), textLength, bodyLength);
    // The hex dumps are joined outside the fixed buffer, which would cut long ones. The text is
    // shown as received, the body as Open delivered it.
    LogLine(std::string(line) + " hdr=" + ToHex(header, kHeaderSize) + " text=" + ToHex(text) +
            " body=" + ToHex(packet.body));
    return good ? 1 : 2; // 2: dropped for its checksum, handled by nobody
}

bool Connection::Send(const PacketSpec& spec)
{
    // Blocks the whole connection: nothing is read and no waiting packet goes out meanwhile.
    // Delays in Outgoing are handled by Schedule and do not block.
    if (spec.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(spec.delayMs));
    Bytes wire = m_chain.Seal(spec.packet, spec.badChecksum);
    // False lengths are written into the sealed bytes, so just the header changes and the data
    // keeps its real size. A negative value leaves the true length; 300 writes 01 2C.
    if (spec.textLength >= 0)
    {
        wire[4] = static_cast<uint8_t>(spec.textLength >> 8);
        wire[5] = static_cast<uint8_t>(spec.textLength);
    }
    if (spec.bodyLength >= 0)
    {
        wire[6] = static_cast<uint8_t>(spec.bodyLength >> 8);
        wire[7] = static_cast<uint8_t>(spec.bodyLength);
    }
    // In segments when asked, with a pause between them.
    const size_t segments = static_cast<size_t>(std::max(1, spec.split));
    // Rounded up so the last segment is the short one: 10 bytes in 3 segments go as 4, 4 and 2.
    // With more segments than bytes the size is 1, and there are as many segments as bytes.
    const size_t segment = (wire.size() + segments - 1) / segments;
    size_t sent = 0;
    while (sent < wire.size())
    {
        if (sent > 0 && segments > 1 && spec.gapMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(spec.gapMs));
        const size_t end = segments > 1 ? std::min(wire.size(), sent + segment) : wire.size();
        while (sent < end)
        {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; the signal would
            // end the process by default. The call may take fewer bytes than offered, hence the
            // inner loop.
            const ssize_t r = send(m_fd, wire.data() + sent, end - sent, MSG_NOSIGNAL);
            if (r <= 0)
                return false;
            sent += static_cast<size_t>(r);
        }
    }
    if (m_options.quiet)
        return true;
    char line[160];
    // The lengths here are the true ones, while the header dump below comes from the wire bytes
    // and shows the false ones. The temporary string with the key lives until snprintf has
    // returned.
    snprintf(line, sizeof(line), "SENT type=%d lead=%02X flags=%d result=%d key=%s textlen=%zu bodylen=%zu",
             spec.packet.type, spec.packet.lead, spec.packet.flags, spec.packet.result,
             m_chain.encrypt ? std::string(m_chain.sendKey.begin(), m_chain.sendKey.end()).c_str() : "-",
             spec.packet.text.size(), spec.packet.body.size());
    LogLine(std::string(line) + " hdr=" + ToHex(wire.data(), kHeaderSize) + " body=" + ToHex(spec.packet.body));
    return true;
}

bool Connection::SubnetDiffers() const
{
    sockaddr_in own{}, peer{};
    socklen_t ownLength = sizeof(own), peerLength = sizeof(peer);
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
        getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return true;
    return (own.sin_addr.s_addr & m_options.netmask) != (peer.sin_addr.s_addr & m_options.netmask);
}

// Sends type 0 with a 17-byte body whose byte 0 is the flag. The connection's own encipher state
// stays as it is; it changes in Handle when the client's type 128 arrives.
bool Connection::SendServerHandshake(int flag)
{
    PacketSpec spec;
    Packet& p = spec.packet;
    p.lead = '*';
    p.type = 0;
    p.flags = 3;
    p.result = 0;
    // Reserved bytes told apart, so a client that repeats them can be seen doing so.
    memcpy(p.raw.data() + 10, "SIMKEY10", 8);
    // Together the pieces fill header bytes 10 to 47 without a gap: 8 bytes from 10, 20 from 18,
    // one at 38, B1 to B8 at 39 to 46, and one at 47.
    memcpy(p.raw.data() + 18, "QuovexTradeSimulator", 20);
    p.raw[38] = 'O';
    for (int i = 39; i < 47; i++)
        p.raw[i] = static_cast<uint8_t>(0xB1 + i - 39);
    p.raw[47] = 0x2F;
    p.body = {static_cast<uint8_t>(flag), 0, 0, 0, 0, 0, 0, 0x50, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
    return Send(spec);
}

// The first taker wins, in this order: handshake, script rules, heartbeat, account, echo. Since
// the two handshake types return before the rules are looked at, a script rule for type 0 or 128
// has no effect.
bool Connection::Handle(const Packet& packet)
{
    if (packet.type == 0)
    {
        // The client's handshake: answer 128, body byte 0 the encipher flag.
        bool encrypt = m_options.encrypt == Options::On;
        if (m_options.encrypt == Options::Auto)
            encrypt = SubnetDiffers();
        // The answer repeats the client's body, cut or zero-filled to 17 bytes, with byte 0
        // replaced by the decision.
        PacketSpec answer;
        answer.packet.lead = '*';
        answer.packet.type = 128;
        answer.packet.body = packet.body;
        answer.packet.body.resize(17, 0);
        answer.packet.body[0] = encrypt ? 1 : 0;
        if (m_options.refuse)
        {
            answer.packet.result = 1;
            answer.packet.text.assign(m_options.refuseText.begin(), m_options.refuseText.end());
        }
        // Sent before m_chain.encrypt changes, because the client learns the decision from this
        // very packet and has to read it under the old state.
        if (!Send(answer))
            return false;
        if (!m_options.refuse)
        {
            m_chain.encrypt = encrypt;
            LogLine(std::string("HANDSHAKE by=client encrypt=") + (encrypt ? "1" : "0"));
        }
        return true;
    }
    if (packet.type == 128)
    {
        // The client's answer to our handshake decides.
        const bool encrypt = !packet.body.empty() && packet.body[0] != 0;
        // A refusing client leaves the state as it was, and the log line below shows the state in
        // force, not the flag in the answer.
        if (packet.result == 0)
            m_chain.encrypt = encrypt;
        LogLine(std::string("HANDSHAKE by=server encrypt=") + (m_chain.encrypt ? "1" : "0") +
                " result=" + std::to_string(packet.result));
        return true;
    }
    // The first rule for a type wins, so a later one for the same type is never reached. Standing
    // before the heartbeat, a rule can also silence heartbeats with Ignore on type 127.
    for (const Command& rule : m_rules)
    {
        if (rule.type == packet.type)
            return rule.kind == Command::Ignore ? true : Send(rule.spec);
    }
    // A heartbeat with a shorter body is passed on to the account and the echo, as the fields up
    // to byte 39 would not be there.
    if (packet.type == 127 && packet.body.size() >= 40)
    {
        PacketSpec answer;
        answer.packet.lead = '*';
        answer.packet.type = 255;
        answer.packet.body = packet.body;
        uint8_t* b = answer.packet.body.data();
        // Both counters are 16 bits wide and wrap: at 36, 00 FF becomes 01 00 and FF FF becomes 00
        // 00; at 38, 00 00 becomes FF FF.
        const uint16_t a = static_cast<uint16_t>(((b[36] << 8) | b[37]) + 1);
        const uint16_t c = static_cast<uint16_t>(((b[38] << 8) | b[39]) - 1);
        const uint32_t now = static_cast<uint32_t>(time(nullptr));
        b[32] = static_cast<uint8_t>(now >> 24);
        b[33] = static_cast<uint8_t>(now >> 16);
        b[34] = static_cast<uint8_t>(now >> 8);
        b[35] = static_cast<uint8_t>(now);
        b[36] = static_cast<uint8_t>(a >> 8);
        b[37] = static_cast<uint8_t>(a);
        b[38] = static_cast<uint8_t>(c >> 8);
        b[39] = static_cast<uint8_t>(c);
        return Send(answer);
    }
    if (m_account != nullptr)
    {
        std::vector<Outgoing> out;
        std::vector<std::string> lines;
        // The account sends nothing itself; it fills the two lists. Its lines are logged first, so
        // they stand before the SENT lines of the answers.
        const bool served = m_account->Handle(packet, out, lines);
        if (!m_options.quiet)
            for (const std::string& line : lines)
                LogLine(line);
        for (const Outgoing& outgoing : out)
        {
            // A keyed packet is queued even without a delay, because Schedule is where the
            // replacing of equal keys takes place.
            if (outgoing.delayMs > 0 || !outgoing.key.empty())
            {
                Schedule(outgoing);
                continue;
            }
            PacketSpec spec;
            spec.packet = outgoing.packet;
            if (!Send(spec))
                return false;
        }
        if (served)
            return true;
    }
    // Types from 128 up are answers; adding 128 to one would also overflow the type byte. Type 57
    // is echoed as 185.
    if (m_options.echo && packet.type < 128)
    {
        PacketSpec answer;
        answer.packet.lead = packet.lead;
        answer.packet.type = static_cast<uint8_t>(packet.type + 128);
        answer.packet.body = packet.body;
        return Send(answer);
    }
    return true;
}

// Plays the script first, answering requests during its Recv commands, and then serves until the
// connection ends. A failed send returns 0 like a close: a peer that went away is no protocol
// failure.
int Connection::Run(const std::vector<Command>& script, int number)
{
    m_chain.Reset();
    if (m_options.serverStarts && !SendServerHandshake(m_options.serverFlag))
        return 0;
    for (const Command& command : script)
    {
        // Connection 0 in a command stands for all connections; numbers start at 1.
        if (command.connection != 0 && command.connection != number)
            continue;
        switch (command.kind)
        {
        case Command::Garbage:
        {
            // Noise from a small seeded generator: the same bytes on every run.
            Bytes noise(static_cast<size_t>(command.value));
            // The command's type field serves as the seed here. Unsigned arithmetic wraps at 32
            // bits, so the sequence is the same on every platform.
            uint32_t state = static_cast<uint32_t>(command.type) * 2654435761u + 1;
            for (uint8_t& b : noise)
            {
                state = state * 1664525u + 1013904223u;
                // Takes the top byte, since the low bits of such a generator repeat after short
                // periods.
                b = static_cast<uint8_t>(state >> 24);
            }
            size_t sent = 0;
            while (sent < noise.size())
            {
                // Goes straight to the socket and around the key chain, so noise is neither sealed
                // nor counted as a packet.
                const ssize_t r = send(m_fd, noise.data() + sent, noise.size() - sent, MSG_NOSIGNAL);
                if (r <= 0)
                    return 0;
                sent += static_cast<size_t>(r);
            }
            LogLine("SENT garbage len=" + std::to_string(noise.size()));
            break;
        }
        case Command::Send:
            if (!Send(command.spec))
                return 0;
            break;
        case Command::On:
        case Command::Ignore:
            // In force from this point of the script on; requests handled by earlier Recv commands
            // did not see it.
            m_rules.push_back(command);
            break;
        case Command::Handshake:
            if (!SendServerHandshake(command.value))
                return 0;
            break;
        case Command::Sleep:
            // Requests stay in the socket and due packets wait until the sleep is over.
            std::this_thread::sleep_for(std::chrono::milliseconds(command.value));
            break;
        case Command::Close:
            LogLine("CLOSE by=script");
            return 0;
        case Command::Recv:
            for (;;)
            {
                Packet packet;
                const int r = ReadPacket(packet);
                if (r == 0)
                    return m_timedOut ? 1 : 0;
                if (r < 0)
                    return 2;
                // A packet with a bad checksum is neither handled nor taken as the awaited one.
                if (r == 2)
                    continue;
                if (!Handle(packet))
                    return 0;
                // The packet has been answered before it is compared, so a script that waits for a
                // type still gets handshakes and heartbeats served on the way. A negative type
                // accepts any packet.
                if (command.type < 0 || command.type == packet.type)
                    break;
            }
            break;
        }
    }
    for (;;)
    {
        Packet packet;
        const int r = ReadPacket(packet);
        if (r == 0)
            return m_timedOut ? 1 : 0;
        if (r < 0)
            return 2;
        // Result 2, a bad checksum, falls through here and the next packet is read.
        if (r == 1 && !Handle(packet))
            return 0;
    }
}
}

// Serves its clients one after the other. The exit code is 71 when listening fails and 3 when no
// client comes in time; a framing error on any connection is remembered as status 2.
int main(int argc, char** argv)
{
    Options options;
    std::vector<Command> script;
    const int start = simcommon::Start("TradeSim", argc, argv, options, ParseOptions, Usage, LoadScript, script);
    if (start != 0)
        return start;

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    // Lets a new run bind a fixed port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    inet_pton(AF_INET, options.bind.c_str(), &address.sin_addr);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0)
    {
        LogLine(std::string("ERROR listen ") + strerror(errno));
        return 71;
    }
    socklen_t length = sizeof(address);
    // With port 0 the system chooses the port during bind, so the real number has to be read back.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    const std::string listening = "LISTEN port=" + std::to_string(port) + " pid=" + std::to_string(getpid());
    // Announced after listen has succeeded, so whoever reads the port can connect at once.
    const int announced = simcommon::Announce(listening, true, options.portFile, std::to_string(port));
    if (announced != 0)
        return announced;

    // The account lives as long as the simulator: its orders outlast a reconnect.
    std::unique_ptr<Account> account;
    if (options.account)
        account.reset(new Account(options.accountOptions));
    // Never set back, so a good connection after a broken one does not hide the failure.
    int status = 0;
    for (int served = 0; served < options.connections; served++)
    {
        pollfd pfd{listener, POLLIN, 0};
        // Waits the idle time for each client anew. A poll error ends the run the same way, and
        // code 3 is returned even if status is already 2.
        if (poll(&pfd, 1, options.idleSeconds * 1000) <= 0)
        {
            LogLine("EXIT idle");
            close(listener);
            return 3;
        }
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Answers go out at once, not held back for coalescing.
        const int noDelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        LogLine("ACCEPT connection=" + std::to_string(served + 1));
        Connection connection(fd, options, account.get());
        const int result = connection.Run(script, served + 1);
        // Comes after Run for all of its outcomes, including a Close from the script, which merely
        // returns.
        close(fd);
        LogLine("DISCONNECT result=" + std::to_string(result));
        if (result == 2)
            status = 2;
    }
    close(listener);
    LogLine("EXIT status=" + std::to_string(status));
    return simcommon::Finish(status);
}
