// InfoSim: the information server for tests, benchmarks and the demo run.
//
// It listens on two loopback ports: the request channel on --port and the push
// channel on the next port (with --port 0 it takes a free pair; the first log
// line is "LISTEN port=P push=P+1", and the --port-file gets "P P+1"). The
// control channel is a HELLO of channel 3 on the request port.
//
// Requests answered: 'e'/1 title values, 'e'/2 price registration (264-byte
// price records), 'e'/3 history (36-byte bar and tick records), 'e'/4 the
// goods categories (14-byte records), 'e'/5 the goods kinds (8-byte records),
// 'e'/8 period statistics, 'e'/41 to 'e'/48 market statistics (the 864-byte
// block of InfoSimMarketStats.cpp, pushed again to every push session when the
// rankings of a code that was asked for change), 103/2 the self-study
// documents, 103/3 their texts and 'h'/2 the company background
// (InfoSimDocuments.h); every other request gets an empty reply of its kind (logged
// UNHANDLED) unless a rule says otherwise; the login requests 'i'/1, 'i'/5,
// 'i'/6 and 'i'/7 are answered by the login side (InfoSimLogin.h). Push
// sessions log in with the 180-byte login block; goods that a user
// registered get class-10 packets of moving prices at --rate records a second
// (300 unless given; 0 stops them), shared by every push session of that user.
// A push session whose user registered an index also gets the market breadth
// of exchanges 12 and 13 (class 11, type 14) every --breadth seconds (3 unless
// given; 0: never).
//
// Every request is logged as one line (REQ conn=.. kind=.. sub=.. len=.. hex=..).
// The server ends after --idle-timeout seconds without any connection, or on
// the control command quit.
#include "InfoSimControl.h"
#include "InfoSimDocuments.h"
#include "InfoSimFormulas.h"
#include "InfoSimHistory.h"
#include "InfoSimPower.h"
#include "InfoSimLogin.h"
#include "InfoSimMarket.h"
#include "InfoSimNews.h"
#include "InfoSimSelect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace infosim;

namespace
{
// --port, --bind, --port-file, --log, --script and --idle-timeout: CommonOptions.
struct Options : simcommon::CommonOptions
{
    int heartbeatMs = 10000; // --heartbeat in seconds, fractions allowed
    bool quiet = false; // no LISTEN line on the standard output besides the log
    uint64_t seed = 1;
    int64_t now = 0;                          // 0: the real clock
    long rate = 300;                          // class-10 records a second: prices that visibly move
    int breadthSeconds = 3;                   // market breadth pushes; 0: none
    std::map<std::string, std::string> users; // user id -> password; empty: anyone
    std::map<std::string, Account> accounts;  // the same users with their client information
};

using simcommon::LogLine;

void Usage()
{
    fprintf(stderr, "usage: InfoSim [--port N] [--bind 127.x.x.x] [--port-file PATH] [--log PATH] [--script PATH]\n"
                    "               [--idle-timeout SECONDS] [--output PATH] [--heartbeat SECONDS] [--seed N] [--now EPOCH]\n"
                    "               [--rate RECORDS_PER_SECOND] [--user NAME:PASSWORD[:EXCHANGES[:LEVEL[:NEWS]]]]...\n"
                    "               [--breadth SECONDS] [--quiet]\n"
                    "  --port 0 picks a free pair of ports (request P, push P+1) and prints them.\n");
}

// Takes the arguments in pairs of name and value, the common options first and then those of this
// simulator. False leads to the usage text and status 64 in simcommon::Start.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++)
    {
        const std::string arg = argv[i];
        // The one option without a value, so it is taken before the check that a value follows.
        if (arg == "--quiet")
        {
            options.quiet = true;
            continue;
        }
        if (i + 1 >= argc)
        {
            fprintf(stderr, "InfoSim: %s needs a value\n", arg.c_str());
            return false;
        }
        const std::string value = argv[++i];
        if (simcommon::TakeCommonOption(arg, value, options))
            continue;
        // Seconds with fractions become whole milliseconds, rounded to the nearest: 0.25 gives
        // 250. A value that rounds to 0 is refused by the check at the end.
        if (arg == "--heartbeat")
            options.heartbeatMs = static_cast<int>(atof(value.c_str()) * 1000 + 0.5);
        else if (arg == "--seed")
            options.seed = strtoull(value.c_str(), nullptr, 0);
        else if (arg == "--now")
            options.now = strtoll(value.c_str(), nullptr, 0);
        else if (arg == "--rate")
            options.rate = atol(value.c_str());
        else if (arg == "--breadth")
            options.breadthSeconds = atoi(value.c_str());
        else if (arg == "--user")
        {
            std::string name;
            Account account;
            if (!ParseAccount(value, name, account))
                return false;
            // The same name given twice keeps the later entry in both maps. users decides the
            // password check of the push login; accounts is handed to the login side by the Server
            // constructor.
            options.users[name] = account.password;
            options.accounts[name] = account;
        }
        else
        {
            fprintf(stderr, "InfoSim: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    // The push port is the next one: the request port stops one short of the end.
    return simcommon::CheckCommonOptions("InfoSim", options, 65534) && options.heartbeatMs > 0 &&
           options.rate >= 0 && options.breadthSeconds >= 0;
}

// Taken from the steady clock, so that timers, heartbeats and the idle time do not jump when the
// system clock is set.
uint64_t MonotonicMs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::vector<std::string> GoodsCodes(Market& market)
{
    std::vector<std::string> codes;
    for (const Goods& g : market.AllGoods())
        codes.push_back(g.code);
    return codes;
}

// The state of one accepted socket. Close only marks the entry dead; it stays in the map until the
// sweep at the end of the turn in Run, so that references and iterators held meanwhile remain
// valid.
struct Connection
{
    int id = 0;
    int fd = -1;
    bool onPushPort = false;
    int channel = 0; // 0 until HELLO
    bool loggedIn = false;
    std::string user;
    // Bytes received but not yet taken as whole frames.
    Bytes in;
    // Bytes to be sent; those before outOffset have already gone to the socket.
    Bytes out;
    size_t outOffset = 0;
    Bytes deferred; // output held back while a trickled reply goes out
    // Trickled replies under way; while above 0, Send puts its bytes into deferred.
    int trickles = 0;
    bool closeAfterFlush = false;
    bool dead = false;
    bool stalled = false; // a reply stopped half way: nothing more is sent
    // Monotonic time at which the socket last took bytes, from which Heartbeats measures the
    // silence.
    uint64_t lastOutput = 0;
    // Running count from which GeneratePushes picks the next goods of this session in turn.
    size_t nextGoods = 0;
};

// A single-threaded event loop around the simulated market. Run waits for sockets and timers; Read
// cuts the input into frames, HandleFrame sends them to the login, request or control handling,
// and Answer, PushTo and the periodic pushes put their output through Send and Flush. As nothing
// runs in parallel, no member needs a lock, but a handler that blocked would hold up each
// connection and timer.
class Server
{
public:
    // m_options is a reference, so the options must outlive the server. The market is declared
    // before the login, news, documents and selection sides because they are built from it;
    // members are initialised in the order of declaration, whatever the order of this list.
    Server(const Options& options)
        : m_options(options), m_market(options.seed, options.now != 0 ? options.now : time(nullptr)),
          m_rate(static_cast<double>(options.rate)), m_breadthSeconds(options.breadthSeconds),
          m_login(m_market, LogLine),
          m_news(options.seed, options.now != 0 ? options.now : time(nullptr), GoodsCodes(m_market), LogLine),
          m_documents(m_market, options.now != 0 ? options.now : time(nullptr), LogLine),
          m_select(m_market, [this] { return Now(); }, LogLine)
    {
        // With a fixed --now, the simulated clock runs from this moment.
        m_startMs = MonotonicMs();
        for (const auto& entry : options.accounts)
            m_login.AddAccount(entry.first, entry.second);
    }

    bool Listen();
    int Port() const { return m_requestPort; }
    int Run(const std::vector<Command>& script);

private:
    int64_t Now() const;
    void Accept(int listener, bool push);
    void Read(Connection& c);
    void Flush(Connection& c);
    void Send(Connection& c, const Bytes& bytes);
    void SendFrame(Connection& c, uint8_t type, uint8_t flags, uint32_t sequence, const Bytes& payload);
    void Close(Connection& c, const std::string& reason);
    void HandleFrame(Connection& c, const Frame& frame);
    void HandleHello(Connection& c, const Frame& frame);
    void HandleRequest(Connection& c, const Frame& frame);
    void Answer(Connection& c, uint32_t sequence, const Rule* rule, const Bytes& reply);
    Bytes BuiltIn(Connection& c, const Bytes& request);
    Bytes TitleValues(const Bytes& request);
    Bytes Registration(Connection& c, const Bytes& request);
    Bytes History(const Bytes& request);
    Bytes PeriodStats(const Bytes& request);
    Bytes MarketStats(const Bytes& request);
    void PushChangedStats();
    std::string Execute(const Command& command);
    void PushTo(const std::string& user, const Bytes& bytes, bool framed, int& sessions);
    void GeneratePushes();
    void PushNews();
    void PushBreadth();
    void Heartbeats();
    void After(int ms, std::function<void()> action);
    void PushScheduled();
    void ArmScheduleTimer();
    bool HasPushTargets() const;
    Connection* FindConnection(int id);

    const Options& m_options;
    Market m_market;
    int m_epoll = -1;
    int m_requestListener = -1;
    int m_pushListener = -1;
    int m_requestPort = 0;
    // Ids are handed out once and not reused, while the kernel gives a closed descriptor's number
    // to the next socket. Delayed actions therefore remember the id.
    std::map<int, Connection> m_connections; // by id
    // Open descriptors only: Close removes the entry at once.
    std::map<int, int> m_byFd;
    int m_nextId = 1;
    std::vector<Rule> m_rules;
    // Goods by user, not by connection: a registration arrives on the request channel and steers
    // what the same user's push sessions get. It outlasts the connections.
    std::map<std::string, std::set<uint16_t>> m_registered;
    // By kind and sub, -1 standing for a byte the request was too short to have; read by the
    // command Last.
    std::map<std::pair<int, int>, Bytes> m_lastRequest;
    std::map<std::pair<int, int>, long> m_requestCount;
    // Actions by the monotonic time they are due. Entries of equal time keep the order in which
    // they were added, which keeps the pieces of a trickled reply in sequence.
    std::multimap<uint64_t, std::function<void()>> m_timers;
    // push-raw-at: bytes for a user's push streams by their wall-clock time
    // (microseconds since 1970), a timer of the wall clock that wakes the loop
    // at the first, and how late each of them left.
    std::multimap<int64_t, std::pair<std::string, Bytes>> m_scheduled;
    int m_scheduleTimer = -1;
    // Whether the timer was last set to a time, so that an idle loop need not switch it off again
    // on each turn.
    bool m_scheduleArmed = false;
    std::vector<int64_t> m_pushedLate;
    double m_rate;
    // Records that may be sent now. It grows with time at m_rate, shrinks with each packet and may
    // fall below 0 for a while.
    double m_budget = 0;
    uint64_t m_lastPushMs = 0;
    int m_breadthSeconds = 3;
    uint64_t m_lastBreadthMs = 0;
    bool m_refusePush = false;
    std::string m_refuseText;
    // The last turn that still had a connection, or the start of Run.
    uint64_t m_idleSinceMs = 0;
    uint64_t m_startMs = 0;
    bool m_quit = false;
    long m_pushedRecords = 0;
    long m_pushedPackets = 0;
    std::map<uint8_t, Bytes> m_statsSent; // the last block of each code asked for
    uint64_t m_lastStatsMs = 0;
    std::set<uint16_t> m_omitTitleGoods; // left out of 'e'/1 replies
    FormulaTable m_formulaTable;         // the formulas of 107/1
    LoginSide m_login;
    NewsSide m_news;
    DocumentsSide m_documents;
    SelectionSide m_select;
};

// Seconds since 1970: the real clock, or with --now a clock that starts there and advances with
// real time. With --now 1000, 2500 ms after the start it gives 1002.
int64_t Server::Now() const
{
    if (m_options.now == 0)
        return time(nullptr);
    return m_options.now + static_cast<int64_t>((MonotonicMs() - m_startMs) / 1000);
}

// Opens the two listeners on neighbouring ports and registers them and the schedule timer with
// epoll. False leaves nothing to run on; main then ends with status 71.
bool Server::Listen()
{
    // Opens one listener and returns its port, or 0 with fd at -1 when the port cannot be had.
    auto open = [this](int port, int& fd)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int yes = 1;
        // Lets a restarted simulator take its port again while old connections still linger in the
        // kernel.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, m_options.bind.c_str(), &address.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0)
        {
            close(fd);
            fd = -1;
            return 0;
        }
        socklen_t length = sizeof(address);
        // With port 0 the kernel has chosen the port; this is where it becomes known.
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return static_cast<int>(ntohs(address.sin_port));
    };
    // With port 0 the kernel's choice may have a taken neighbour or be 65535, which has none; the
    // request listener is then closed and a new pair tried, up to 50 times. A port given by the
    // user gets a single try, since repeating it would ask for the same pair.
    for (int attempt = 0; attempt < 50; attempt++)
    {
        m_requestPort = open(m_options.port, m_requestListener);
        if (m_requestPort == 0)
            return false;
        if (m_requestPort < 65535 && open(m_requestPort + 1, m_pushListener) != 0)
            break;
        close(m_requestListener);
        m_requestListener = -1;
        if (m_options.port != 0)
            return false;
    }
    if (m_pushListener < 0)
        return false;
    m_epoll = epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = m_requestListener;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_requestListener, &ev);
    ev.data.fd = m_pushListener;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_pushListener, &ev);
    // Based on the wall clock, because push-raw-at gives its times as wall-clock times. If it
    // cannot be made, the loop still sends the scheduled pushes, at the pace of its ordinary
    // wake-ups.
    m_scheduleTimer = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_scheduleTimer >= 0)
    {
        ev.data.fd = m_scheduleTimer;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_scheduleTimer, &ev);
    }
    return true;
}

// Takes the waiting connections until accept4 has none left; the listener is non-blocking, so the
// last call returns instead of holding up the loop.
void Server::Accept(int listener, bool push)
{
    for (;;)
    {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (fd < 0)
            return;
        const int yes = 1;
        // Small frames leave at once instead of being held back to be merged with later ones,
        // which would distort measured latencies.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        Connection c;
        c.id = m_nextId++;
        c.fd = fd;
        c.onPushPort = push;
        c.lastOutput = MonotonicMs();
        m_byFd[fd] = c.id;
        // c is empty after the move, which is why the log line below takes the id from the
        // counter.
        m_connections[c.id] = std::move(c);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
        LogLine("ACCEPT conn=" + std::to_string(m_nextId - 1) + " port=" + (push ? "push" : "request"));
    }
}

// Finds the connection of a delayed action; null when it was closed meanwhile, whether or not its
// entry has been swept.
Connection* Server::FindConnection(int id)
{
    auto it = m_connections.find(id);
    return it == m_connections.end() || it->second.dead ? nullptr : &it->second;
}

// Closes the socket and marks the entry dead; a second call does nothing. The entry itself is left
// to the sweep in Run, because callers often go on using c or are walking the map.
void Server::Close(Connection& c, const std::string& reason)
{
    if (c.dead)
        return;
    LogLine("CLOSE conn=" + std::to_string(c.id) + " reason=" + reason);
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    close(c.fd);
    // Must go now: the next accept may get the same descriptor number.
    m_byFd.erase(c.fd);
    c.dead = true;
}

// Sends what waits in out until it is gone or the socket is full, then tells epoll which events
// matter. It may close the connection, so callers check dead before going on.
void Server::Flush(Connection& c)
{
    while (!c.dead && c.outOffset < c.out.size())
    {
        const ssize_t n = send(c.fd, c.out.data() + c.outOffset, c.out.size() - c.outOffset, MSG_NOSIGNAL);
        if (n > 0)
        {
            c.outOffset += static_cast<size_t>(n);
            c.lastOutput = MonotonicMs();
            continue;
        }
        // The socket's buffer is full; the rest stays in out and goes on EPOLLOUT.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Close(c, "send-failed");
        return;
    }
    if (c.dead)
        return;
    if (c.outOffset == c.out.size())
    {
        c.out.clear();
        c.outOffset = 0;
        // Closing waits until out is empty, so that a refusal or a last raw answer has been handed
        // to the socket in full.
        if (c.closeAfterFlush)
        {
            Close(c, "after-answer");
            return;
        }
    }
    else if (c.outOffset > 1024 * 1024)
    {
        // The sent part is cut off only once it exceeds 1 MiB; cutting after each partial send
        // would move the remaining bytes again and again.
        c.out.erase(c.out.begin(), c.out.begin() + static_cast<long>(c.outOffset));
        c.outOffset = 0;
    }
    epoll_event ev{};
    // EPOLLOUT is asked for only while bytes wait. An idle socket is nearly always writable, and
    // epoll would otherwise wake the loop without pause.
    ev.events = c.out.empty() ? uint32_t(EPOLLIN) : uint32_t(EPOLLIN | EPOLLOUT);
    ev.data.fd = c.fd;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
}

// The way out for whole frames and raw bytes. A stalled connection drops them, one with a trickled
// reply under way holds them back, and otherwise they are queued and sent at once.
void Server::Send(Connection& c, const Bytes& bytes)
{
    if (c.dead || c.stalled)
        return;
    if (c.trickles > 0)
    {
        // Put into out now, these bytes would land in the middle of the trickled frame and break
        // the stream.
        c.deferred.insert(c.deferred.end(), bytes.begin(), bytes.end());
        return;
    }
    c.out.insert(c.out.end(), bytes.begin(), bytes.end());
    Flush(c);
}

void Server::SendFrame(Connection& c, uint8_t type, uint8_t flags, uint32_t sequence, const Bytes& payload)
{
    Bytes frame;
    AppendFrame(frame, type, flags, sequence, payload);
    Send(c, frame);
}

// Empties the socket into c.in, then hands over each complete frame. A frame split over several
// packets stays in c.in until its rest arrives, and several frames in one packet are handled in
// order.
void Server::Read(Connection& c)
{
    uint8_t buffer[65536];
    for (;;)
    {
        const ssize_t n = recv(c.fd, buffer, sizeof(buffer), 0);
        if (n > 0)
        {
            c.in.insert(c.in.end(), buffer, buffer + n);
            continue;
        }
        if (n == 0)
        {
            Close(c, "peer");
            return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        Close(c, "recv-failed");
        return;
    }
    size_t offset = 0;
    while (!c.dead)
    {
        Frame frame;
        size_t used = 0;
        // 0 means that the frame is not complete yet and a negative result that the stream cannot
        // be read; otherwise used tells how many bytes the frame took.
        const int r = TakeFrame(c.in.data() + offset, c.in.size() - offset, used, frame);
        if (r == 0)
            break;
        if (r < 0)
        {
            LogLine("ERROR framing conn=" + std::to_string(c.id));
            Close(c, "broken-stream");
            return;
        }
        offset += used;
        HandleFrame(c, frame);
    }
    // The handled frames are removed in one go after the loop, so that many small frames do not
    // move the buffer once each.
    if (!c.dead)
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(offset));
}

// Lets the first frame be a HELLO and then takes from each channel the one frame type that belongs
// to it. A frame of another type after the HELLO is logged and the connection stays open.
void Server::HandleFrame(Connection& c, const Frame& frame)
{
    // Heartbeats carry nothing to act on and are accepted even before the HELLO.
    if (frame.type == kHeartbeat)
        return;
    if (c.channel == 0)
    {
        if (frame.type != kHello)
        {
            LogLine("ERROR conn=" + std::to_string(c.id) + " frame before HELLO type=" + std::to_string(frame.type));
            Close(c, "no-hello");
            return;
        }
        HandleHello(c, frame);
        return;
    }
    if (c.channel == kChannelRequest && frame.type == kRequest)
    {
        HandleRequest(c, frame);
    }
    else if (c.channel == kChannelControl && frame.type == kControl)
    {
        const std::string line(frame.payload.begin(), frame.payload.end());
        Command command;
        std::string error;
        std::string answer;
        std::vector<std::pair<std::string, Bytes>> newsPushes;
        // The sides are asked in this order until one takes the line; the && stops there. A line
        // that none of them takes is parsed as a command of the server itself.
        if (!m_login.Control(line, answer) && !m_news.Control(line, answer, newsPushes) &&
            !m_documents.Control(line, answer) && !m_select.Control(line, answer))
        {
            if (!ParseCommand(line, command, error))
                answer = "ERR " + error;
            else
                answer = Execute(command);
        }
        // News commands return the packets they cause instead of sending them; the session count
        // of each is added to the answer.
        for (const auto& push : newsPushes)
        {
            int sessions = 0;
            PushTo(push.first, push.second, true, sessions);
            answer += " " + std::to_string(sessions);
        }
        // The log shows the first 80 characters of the line and 60 of the answer; the client gets
        // the whole answer.
        LogLine("CONTROL conn=" + std::to_string(c.id) + " cmd=\"" + line.substr(0, 80) + "\" answer=\"" +
                answer.substr(0, 60) + "\"");
        SendFrame(c, kControlAnswer, 0, frame.sequence, Bytes(answer.begin(), answer.end()));
    }
    else
    {
        LogLine("ERROR conn=" + std::to_string(c.id) + " unexpected frame type=" + std::to_string(frame.type));
    }
}

// Opens a channel. Byte 0 of the payload is the channel; from byte 4 follows the user id on the
// request channel or the login block on the push channel. Success is answered with a WELCOME of
// flags 0 and an empty payload.
void Server::HandleHello(Connection& c, const Frame& frame)
{
    const Bytes& p = frame.payload;
    if (p.size() < 4)
    {
        Close(c, "bad-hello");
        return;
    }
    const int channel = p[0];
    // Answers with a WELCOME of flags 1 whose payload is the reason, then closes. closeAfterFlush
    // has to be set before the frame is sent, because SendFrame may empty the buffer at once and
    // that is when Flush looks at it.
    auto refuse = [&](const std::string& text)
    {
        LogLine("LOGIN conn=" + std::to_string(c.id) + " channel=" + std::to_string(channel) +
                " result=refused reason=" + text);
        c.channel = channel;
        c.closeAfterFlush = true;
        SendFrame(c, kWelcome, 1, 0, Bytes(text.begin(), text.end()));
    };
    // The push channel belongs to the push port, and the request and control channels to the
    // request port; the first comparison covers both directions.
    if (c.onPushPort != (channel == kChannelPush) || channel < kChannelRequest || channel > kChannelControl)
    {
        refuse("wrong-port");
        return;
    }
    if (channel == kChannelRequest)
    {
        const size_t n = std::min<size_t>(kUserIdSize, p.size() - 4);
        const uint8_t* user = p.data() + 4;
        // strnlen ends at a zero byte or at n, so an id that fills its field without a zero is
        // taken whole. A payload of 4 bytes gives an empty user.
        c.user.assign(reinterpret_cast<const char*>(user), strnlen(reinterpret_cast<const char*>(user), n));
    }
    else if (channel == kChannelPush)
    {
        // The size must match exactly; the fixed offsets below rely on it.
        if (p.size() != 4 + kLoginBlockSize)
        {
            refuse("bad-block-size");
            return;
        }
        const uint8_t* block = p.data() + 4;
        // The block holds the user in bytes 0-31, the password in 32-63, the version in 64-65, the
        // edition in 106 and a byte that must be 1 in 107; the rest must be zero. Both texts need
        // a zero within their 32 bytes, since they are read as C strings below.
        const bool terminated = memchr(block, 0, 32) != nullptr && memchr(block + 32, 0, 32) != nullptr;
        bool zeros = true;
        for (int i = 66; i < 106; i++)
            zeros = zeros && block[i] == 0;
        for (int i = 108; i < 180; i++)
            zeros = zeros && block[i] == 0;
        if (!terminated || !zeros || block[107] != 1 || ReadU16(block + 64) == 0)
        {
            refuse("bad-block");
            return;
        }
        c.user.assign(reinterpret_cast<const char*>(block));
        const std::string password(reinterpret_cast<const char*>(block + 32));
        // Named before the password check, so when users are configured this name must be among
        // them as well.
        if (c.user.empty())
            c.user = "AnonymityGuest";
        if (!m_options.users.empty())
        {
            auto it = m_options.users.find(c.user);
            if (it == m_options.users.end() || it->second != password)
            {
                refuse("bad-password");
                return;
            }
        }
        // Checked after block and password, so the commanded refusal meets only logins that would
        // have been accepted.
        if (m_refusePush)
        {
            refuse(m_refuseText.empty() ? "refused" : m_refuseText);
            return;
        }
        LogLine("LOGIN conn=" + std::to_string(c.id) + " user=" + c.user + " version=" +
                std::to_string(ReadU16(block + 64)) + " edition=" + std::to_string(block[106]) + " result=accepted");
    }
    // Set on success only: a push session receives nothing from PushTo or GeneratePushes before
    // loggedIn is true.
    c.channel = channel;
    c.loggedIn = true;
    LogLine("HELLO conn=" + std::to_string(c.id) + " channel=" + std::to_string(channel) + " user=" + c.user);
    SendFrame(c, kWelcome, 0, 0, Bytes());
}

// Logs and remembers the request, looks for a rule and then answers, by the built-in handlers or
// as the rule says.
void Server::HandleRequest(Connection& c, const Frame& frame)
{
    const Bytes& request = frame.payload;
    const int kind = request.size() > 0 ? request[0] : -1;
    const int sub = request.size() > 1 ? request[1] : -1;
    LogLine("REQ conn=" + std::to_string(c.id) + " seq=" + std::to_string(frame.sequence) +
            " kind=" + std::to_string(kind) + " sub=" + std::to_string(sub) + " len=" + std::to_string(request.size()) +
            " hex=" + ToHex(request.data(), std::min<size_t>(request.size(), 256)));
    // Recorded before any rule applies, so the commands Last and Count also see requests that are
    // dropped or stalled. The log line shows 256 bytes at most; here the whole request is kept.
    m_lastRequest[{kind, sub}] = request;
    m_requestCount[{kind, sub}]++;

    const Rule* rule = nullptr;
    // The newest matching rule wins. A negative kind or sub fits any request; a negative times has
    // no limit and 0 is used up. With a general rule followed by one of times 1, the first request
    // takes the newer rule and the next falls back to the older.
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it)
    {
        if ((it->kind < 0 || it->kind == kind) && (it->sub < 0 || it->sub == sub) && it->times != 0)
        {
            if (it->times > 0)
                it->times--;
            rule = &*it;
            break;
        }
    }
    if (rule == nullptr)
    {
        Answer(c, frame.sequence, nullptr, BuiltIn(c, request));
        return;
    }
    switch (rule->action)
    {
    case Rule::Drop:
        LogLine("DROP conn=" + std::to_string(c.id) + " seq=" + std::to_string(frame.sequence));
        return;
    case Rule::Close:
        Close(c, "rule");
        return;
    case Rule::Stall:
    {
        // The header tells the whole length; only the start follows.
        Bytes payload = BuiltIn(c, request);
        // Cuts the built-in reply to stallSent bytes, or fills it up with zeros when it is
        // shorter.
        payload.resize(static_cast<size_t>(rule->stallSent), 0);
        Bytes wire;
        AppendFrame(wire, kReply, 0, frame.sequence, payload);
        const uint32_t length = static_cast<uint32_t>(rule->stallLength);
        // Overwrites the length field, bytes 8 to 11 of the frame header, low byte first, so that
        // the client waits for stallLength bytes.
        for (int k = 0; k < 4; k++)
            wire[8 + k] = static_cast<uint8_t>(length >> (8 * k));
        LogLine("STALL conn=" + std::to_string(c.id) + " seq=" + std::to_string(frame.sequence) +
                " len=" + std::to_string(length) + " sent=" + std::to_string(payload.size()));
        Send(c, wire);
        // Set after Send, which drops everything for a stalled connection, including this start of
        // the reply.
        c.stalled = true;
        return;
    }
    case Rule::Reply:
        Answer(c, frame.sequence, rule, rule->data);
        return;
    case Rule::Body:
        Answer(c, frame.sequence, rule, MakeReply(static_cast<uint8_t>(kind), static_cast<uint8_t>(sub), rule->data));
        return;
    default:
        // Only Normal computes the built-in reply. For the other actions that come here Answer
        // builds its own frame or sends an empty reply, and running the built-in handler would
        // have side effects such as a registration.
        Answer(c, frame.sequence, rule, rule->action == Rule::Normal ? BuiltIn(c, request) : Bytes());
        return;
    }
}

// Sends a reply, at once or as the rule says (later, in pieces, lost or raw).
void Server::Answer(Connection& c, uint32_t sequence, const Rule* rule, const Bytes& reply)
{
    Bytes frame;
    if (rule != nullptr && (rule->action == Rule::Raw || rule->action == Rule::RawClose))
        frame = rule->data;
    else if (rule != nullptr && rule->action == Rule::Lost)
        AppendFrame(frame, kReply, kReplyLost, sequence, nullptr, 0);
    else
        AppendFrame(frame, kReply, 0, sequence, reply);
    LogLine("REPLY conn=" + std::to_string(c.id) + " seq=" + std::to_string(sequence) +
            " len=" + std::to_string(frame.size()) + (rule != nullptr ? " rule=1" : ""));
    // The delayed actions below keep the id and a copy of the frame instead of the reference c,
    // because the connection may be gone when they run.
    const int id = c.id;
    const int delay = rule != nullptr ? rule->delayMs : 0;
    const int trickle = rule != nullptr ? rule->trickleMs : 0;
    if (trickle > 0)
    {
        After(delay,
              [this, id, frame, trickle]
              {
                  Connection* target = FindConnection(id);
                  if (target == nullptr)
                      return;
                  // Counted before the first piece leaves, so that from here on other output is
                  // deferred. Several trickled replies can overlap, hence a count and not a flag.
                  target->trickles++;
                  const size_t pieces = 10;
                  for (size_t k = 0; k < pieces; k++)
                  {
                      // Neighbouring pieces share their bound, so together they cover the frame
                      // exactly. A frame of 25 bytes is cut at 0, 2, 5, 7 and so on up to 22 and
                      // 25.
                      const size_t from = frame.size() * k / pieces;
                      const size_t to = frame.size() * (k + 1) / pieces;
                      const bool last = k + 1 == pieces;
                      // Spreads the starts evenly: with trickle 500 the pieces leave 0, 50, 100
                      // and up to 450 ms from now.
                      After(static_cast<int>(trickle * k / pieces),
                            [this, id, from, to, frame, last]
                            {
                                Connection* t = FindConnection(id);
                                if (t == nullptr)
                                    return;
                                // Written straight to out: Send would defer the piece, because
                                // trickles is above 0.
                                t->out.insert(t->out.end(), frame.begin() + static_cast<long>(from),
                                              frame.begin() + static_cast<long>(to));
                                // The last piece of the last trickled reply releases what was held
                                // back, in the order in which it came.
                                if (last && --t->trickles == 0)
                                {
                                    t->out.insert(t->out.end(), t->deferred.begin(), t->deferred.end());
                                    t->deferred.clear();
                                }
                                Flush(*t);
                            });
                  }
              });
        return;
    }
    const bool closeAfter = rule != nullptr && rule->action == Rule::RawClose;
    if (delay > 0)
    {
        After(delay,
              [this, id, frame, closeAfter]
              {
                  Connection* target = FindConnection(id);
                  if (target == nullptr)
                      return;
                  // The or keeps an earlier decision to close. The flag goes in before Send, since
                  // its Flush may empty the buffer at once.
                  target->closeAfterFlush = target->closeAfterFlush || closeAfter;
                  Send(*target, frame);
              });
        return;
    }
    c.closeAfterFlush = c.closeAfterFlush || closeAfter;
    Send(c, frame);
}

// Computes the reply the server gives without a rule, choosing the handler by the first two bytes,
// kind and sub. A side's Answer returns false for a request it does not take, which then falls
// through to the later cases and at last to the empty reply logged as UNHANDLED.
Bytes Server::BuiltIn(Connection& c, const Bytes& request)
{
    // Without a sub there is nothing to choose by; the missing bytes count as 0 in the reply.
    if (request.size() < 2)
        return MakeReply(request.empty() ? 0 : request[0], 0, Bytes());
    Bytes loginReply;
    if (request[0] == 'i' && m_login.Answer(c.user, request, loginReply))
        return loginReply;
    if (request[0] == 'e')
    {
        switch (request[1])
        {
        case 1:
            return TitleValues(request);
        case 2:
            return Registration(c, request);
        case 3:
            return History(request);
        case 4:
            LogLine("CATEGORIES");
            return MakeReply('e', 4, m_market.CategoryRecords());
        case 5:
            LogLine("KINDS");
            return MakeReply('e', 5, m_market.KindRecords());
        case 8:
            return PeriodStats(request);
        default:
            // The statistics codes form a range, so they are tested here and not listed as cases.
            if (request[1] >= Market::kFirstStatsCode && request[1] <= Market::kLastStatsCode)
                return MarketStats(request);
            break;
        }
    }
    if (request[0] == 'f' && m_news.Answer(request, loginReply))
        return loginReply;
    if (request[0] == 106 && m_select.Answer(request, loginReply))
        return loginReply;
    if (request[0] == 'h' && request[1] == 3)
    {
        LogLine("POWER");
        return PowerReply(m_market, request, Now());
    }
    if (request[0] == 107 && request[1] == 1)
    {
        std::string log;
        Bytes reply = m_formulaTable.Answer(request, log);
        LogLine(log);
        return reply;
    }
    if (request[0] == 103 && request[1] == 2)
    {
        LogLine("DOCUMENTS");
        return m_login.Documents();
    }
    if (request[0] == 103 && request[1] == 3)
        return m_documents.Document(request, m_login.DocumentsText());
    if (request[0] == 'h' && request[1] == 2)
        return m_documents.BackInfo(request);
    LogLine("UNHANDLED kind=" + std::to_string(request[0]) + " sub=" + std::to_string(request[1]));
    return MakeReply(request[0], request[1], Bytes());
}

// Answers with one record for each goods found: its id, then the values of the titles asked for in
// their order. The request holds the goods count n at byte 2, n ids from byte 4, the title count
// at 4 + 2n and the titles after it; with n = 2 the title count is byte 8.
Bytes Server::TitleValues(const Bytes& r)
{
    Bytes payload;
    if (r.size() < 5)
    {
        LogLine("ERROR request e/1 too short");
        return MakeReply('e', 1, payload);
    }
    const size_t n = ReadU16(r.data() + 2);
    // The first test makes sure that the title count can be read before the second uses it; the
    // order of the two matters.
    if (r.size() < 4 + 2 * n + 1 || r.size() < 5 + 2 * n + r[4 + 2 * n])
    {
        LogLine("ERROR request e/1 shorter than its counts");
        return MakeReply('e', 1, payload);
    }
    const size_t titles = r[4 + 2 * n];
    Writer w(payload);
    for (size_t i = 0; i < n; i++)
    {
        Goods* g = m_market.Find(ReadU16(r.data() + 4 + 2 * i));
        // Unknown and omitted goods leave no gap. The reply may have fewer records than were asked
        // for, and the leading id tells which goods each one belongs to.
        if (g == nullptr || m_omitTitleGoods.count(g->id) != 0)
            continue;
        w.U16(g->id);
        for (size_t k = 0; k < titles; k++)
        {
            const int t = r[5 + 2 * n + k];
            // These two titles take one byte, the others four. A record for one ordinary title and
            // title 246 is therefore 2 + 4 + 1 = 7 bytes long, and a reader must apply the same
            // widths.
            if (t == 246 || t == 247)
                w.U8(static_cast<uint32_t>(m_market.TitleValue(*g, t)));
            else
                w.I32(m_market.TitleValue(*g, t));
        }
    }
    return MakeReply('e', 1, payload);
}

// Changes the goods the user is registered for and returns the price record of each one added. The
// request holds a release list and an add list, optionally followed by a zero-terminated verify
// text and a list of page goods. Everything is parsed before the registration is touched, so a
// malformed request changes nothing.
Bytes Server::Registration(Connection& c, const Bytes& r)
{
    Bytes payload;
    size_t offset = 2;
    // Reads one list, a two-byte count and that many two-byte ids, and moves offset past it. False
    // when the request ends too early.
    auto list = [&](std::vector<uint16_t>& ids)
    {
        if (r.size() < offset + 2)
            return false;
        const size_t n = ReadU16(r.data() + offset);
        offset += 2;
        if (r.size() < offset + 2 * n)
            return false;
        for (size_t i = 0; i < n; i++)
            ids.push_back(ReadU16(r.data() + offset + 2 * i));
        offset += 2 * n;
        return true;
    };
    std::vector<uint16_t> release, add, page;
    if (!list(release) || !list(add))
    {
        LogLine("ERROR request e/2 shorter than its counts");
        return MakeReply('e', 2, payload);
    }
    std::string verify;
    if (offset < r.size())
    {
        // Finds the closing zero inside the request first; the assign below would otherwise read
        // on past its end.
        const void* end = memchr(r.data() + offset, 0, r.size() - offset);
        if (end == nullptr)
        {
            LogLine("ERROR request e/2 verify text without end");
            return MakeReply('e', 2, payload);
        }
        verify.assign(reinterpret_cast<const char*>(r.data() + offset));
        offset += verify.size() + 1;
        if (!list(page))
        {
            LogLine("ERROR request e/2 page goods shorter than their count");
            return MakeReply('e', 2, payload);
        }
    }
    std::set<uint16_t>& registered = m_registered[c.user];
    // Releases come before additions, so an id in both lists ends up registered.
    for (uint16_t id : release)
        registered.erase(id);
    for (uint16_t id : add)
    {
        Goods* g = m_market.Find(id);
        if (g == nullptr)
            continue;
        // Adding goods that are already registered changes nothing in the set, but their price
        // record is sent again.
        registered.insert(id);
        const Bytes record = m_market.PriceRecord(*g);
        payload.insert(payload.end(), record.begin(), record.end());
    }
    LogLine("REGISTER user=" + c.user + " release=" + std::to_string(release.size()) +
            " add=" + std::to_string(add.size()) + " page=" + std::to_string(page.size()) + " verify=" + verify +
            " registered=" + std::to_string(registered.size()));
    return MakeReply('e', 2, payload);
}

// Returns the bars or ticks of one goods behind a header of 10 bytes: goods id, period, position
// and the number of records. Unknown goods give the header with a count of 0.
Bytes Server::History(const Bytes& r)
{
    if (r.size() < 16)
    {
        LogLine("ERROR request e/3 too short");
        // Ten zero bytes are that same header with a count of 0, so the client can parse the reply
        // to a bad request like any other.
        return MakeReply('e', 3, Bytes(10, 0));
    }
    const uint16_t goodsId = ReadU16(r.data() + 4);
    const int32_t period = ReadI32(r.data() + 6);
    const int32_t position = ReadI32(r.data() + 10);
    const uint16_t count = ReadU16(r.data() + 14);
    Bytes records;
    uint16_t outCount = 0;
    Goods* g = m_market.Find(goodsId);
    if (g != nullptr)
        m_market.History(*g, period, position, count, Now(), outCount, records);
    Bytes payload;
    Writer w(payload);
    w.U16(goodsId);
    w.U16(static_cast<uint32_t>(period));
    w.I32(position);
    w.U16(outCount);
    w.Raw(records.data(), records.size());
    LogLine("HISTORY goods=" + std::to_string(goodsId) + " period=" + std::to_string(period) + " position=" +
            std::to_string(position) + " asked=" + std::to_string(count) + " sent=" + std::to_string(outCount));
    // Bytes 2 and 3 of the request are handed back with the reply.
    return MakeReply('e', 3, payload, r[2], r[3]);
}

// Returns one record for each goods found, for the span between two numbers. The request holds
// from at byte 2, to at byte 6, the goods count at byte 10 and the ids from byte 12.
Bytes Server::PeriodStats(const Bytes& r)
{
    Bytes payload;
    if (r.size() < 12)
    {
        LogLine("ERROR request e/8 too short");
        return MakeReply('e', 8, payload);
    }
    const int32_t from = ReadI32(r.data() + 2);
    const int32_t to = ReadI32(r.data() + 6);
    const size_t n = ReadU16(r.data() + 10);
    if (r.size() < 12 + 2 * n)
    {
        LogLine("ERROR request e/8 shorter than its count");
        return MakeReply('e', 8, payload);
    }
    for (size_t i = 0; i < n; i++)
    {
        Goods* g = m_market.Find(ReadU16(r.data() + 12 + 2 * i));
        if (g == nullptr)
            continue;
        const Bytes record = m_market.PeriodStat(*g, from, to, Now());
        payload.insert(payload.end(), record.begin(), record.end());
    }
    return MakeReply('e', 8, payload);
}

Bytes Server::MarketStats(const Bytes& r)
{
    const uint8_t code = r[1];
    if (r.size() < 4 || r[2] != code || r[3] != 1)
    {
        LogLine("ERROR request e/" + std::to_string(code) + " is not code, code, 1");
        return MakeReply('e', code, Bytes());
    }
    const Bytes block = m_market.StatsBlock(code);
    // Asking also subscribes: PushChangedStats compares the later blocks of this code with the one
    // kept here.
    m_statsSent[code] = block;
    LogLine("MARKETSTATS code=" + std::to_string(code));
    return MakeReply('e', code, block);
}

// Recomputes the block of each code that was asked for and pushes those that differ from the last
// one sent. Run calls it at most every 500 ms and not at all before the first code is asked for.
void Server::PushChangedStats()
{
    m_lastStatsMs = MonotonicMs();
    for (auto& entry : m_statsSent)
    {
        Bytes block = m_market.StatsBlock(entry.first);
        if (block == entry.second)
            continue;
        entry.second = block;
        int sessions = 0;
        PushTo("*", Market::StatsPacket(entry.first, block), true, sessions);
        LogLine("PUSH marketstats code=" + std::to_string(entry.first) + " sessions=" + std::to_string(sessions));
    }
}

// Sends bytes to the push sessions of one user, or of all users for "*", and counts them. With
// framed false the bytes go out as they are, which lets a test send broken or several frames. Send
// may close a connection here, but the entry stays in the map, so the loop goes on undisturbed.
void Server::PushTo(const std::string& user, const Bytes& bytes, bool framed, int& sessions)
{
    sessions = 0;
    for (auto& entry : m_connections)
    {
        Connection& c = entry.second;
        if (c.dead || c.channel != kChannelPush || !c.loggedIn || (user != "*" && c.user != user))
            continue;
        if (framed)
            SendFrame(c, kPush, 0, 0, bytes);
        else
            Send(c, bytes);
        sessions++;
    }
}

// Carries out one command, from the start script or from a control connection, and returns the
// answer line: "OK" with any results, or "ERR" with a reason. Run ignores the answers of script
// commands.
std::string Server::Execute(const Command& command)
{
    switch (command.kind)
    {
    case Command::On:
        m_rules.push_back(command.rule);
        return "OK";
    case Command::ClearRules:
        m_rules.clear();
        return "OK";
    case Command::Push:
    case Command::PushRaw:
    case Command::PushBody:
    {
        int sessions = 0;
        const Bytes bytes =
            command.kind == Command::PushBody
                ? MakePacket(static_cast<uint8_t>(command.a), static_cast<uint8_t>(command.b), command.data)
                : command.data;
        PushTo(command.user, bytes, command.kind != Command::PushRaw, sessions);
        if (command.kind == Command::PushRaw && command.c == 1)
        {
            // When the push left: for a latency measured on the client's side.
            const auto sent = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            return "OK " + std::to_string(sessions) + " " + std::to_string(sent.count());
        }
        return "OK " + std::to_string(sessions);
    }
    case Command::PushRawAt:
        for (const auto& entry : command.scheduled)
            m_scheduled.emplace(entry.first, std::make_pair(command.user, entry.second));
        // Entries whose time has already passed leave at once; the timer is set for the first of
        // the rest.
        PushScheduled();
        return "OK " + std::to_string(command.scheduled.size());
    case Command::PushedLate:
    {
        std::string answer = "OK " + std::to_string(m_pushedLate.size());
        for (int64_t late : m_pushedLate)
            answer += " " + std::to_string(late);
        // Each lateness is reported once; the next call starts from an empty list.
        m_pushedLate.clear();
        return answer;
    }
    case Command::PushGoods:
    {
        Goods* g = m_market.Find(static_cast<uint16_t>(command.a));
        if (g == nullptr)
            return "ERR no goods " + std::to_string(command.a);
        int sessions = 0;
        for (long k = 0; k < command.b; k++)
        {
            int records = 0;
            PushTo(command.user, m_market.UpdatePacket(*g, Now(), records), true, sessions);
        }
        return "OK " + std::to_string(sessions);
    }
    case Command::Trade:
    {
        Goods* g = m_market.Find(static_cast<uint16_t>(command.a));
        if (g == nullptr)
            return "ERR no goods " + std::to_string(command.a);
        int sessions = 0;
        for (const Bytes& packet : TradePackets(m_market, *g, Now(), command.b, atol(command.text.c_str())))
            PushTo(command.user, packet, true, sessions);
        return "OK " + std::to_string(g->tickTime);
    }
    case Command::PushTrade:
    {
        Goods* g = m_market.Find(static_cast<uint16_t>(command.a));
        if (g == nullptr)
            return "ERR no goods " + std::to_string(command.a);
        int sessions = 0;
        int records = 0;
        // One second past the later of the clock and the last tick, so the trade is newer than the
        // one before it even when trades come faster than one a second: with the clock at 100 and
        // the last tick at 105 it gets 106.
        const int64_t t = std::max<int64_t>(Now(), g->tickTime) + 1;
        PushTo(command.user,
               m_market.UpdatePacket(*g, t, records, static_cast<uint8_t>(command.b), static_cast<uint8_t>(command.c)),
               true, sessions);
        return "OK " + std::to_string(g->tickTime);
    }
    case Command::PushLevels:
    {
        Goods* g = m_market.Find(static_cast<uint16_t>(command.a));
        if (g == nullptr)
            return "ERR no goods " + std::to_string(command.a);
        int sessions = 0;
        for (long k = 0; k < command.b; k++)
        {
            int records = 0;
            const Bytes packet = m_market.LevelPacket(*g, records);
            if (packet.empty())
                return "ERR no order book for goods " + std::to_string(command.a);
            PushTo(command.user, packet, true, sessions);
        }
        return "OK " + std::to_string(sessions);
    }
    case Command::GoodsAdd:
    {
        const uint16_t id = m_market.AddGoods(static_cast<uint8_t>(command.a), command.text, command.name,
                                              static_cast<uint8_t>(command.b), static_cast<int32_t>(command.c));
        if (id == 0)
            return "ERR cannot add goods";
        // The login side learns of the goods before the push goes out, so a client that fetches
        // its tables on account of the packet finds the new record.
        m_login.AddGoodsRecord(*m_market.Find(id));
        int sessions = 0;
        PushTo(command.user, Market::GoodsAddedPacket(*m_market.Find(id)), true, sessions);
        return "OK " + std::to_string(id);
    }
    case Command::GoodsRemove:
    {
        if (!m_market.RemoveGoods(static_cast<uint16_t>(command.a)))
            return "ERR no goods " + std::to_string(command.a);
        m_login.RemoveGoodsRecord(static_cast<uint16_t>(command.a));
        // The id also leaves the registrations of each user, so that GeneratePushes does not go on
        // picking it.
        for (auto& entry : m_registered)
            entry.second.erase(static_cast<uint16_t>(command.a));
        int sessions = 0;
        PushTo(command.user, Market::GoodsRemovedPacket(static_cast<uint16_t>(command.a)), true, sessions);
        return "OK " + std::to_string(sessions);
    }
    case Command::MarketStats:
    {
        const uint8_t code = static_cast<uint8_t>(command.a);
        Bytes block = m_market.StatsBlock(code);
        // Remembered like an answered request, so PushChangedStats does not repeat this block and
        // pushes the code again once it changes.
        m_statsSent[code] = block;
        int sessions = 0;
        PushTo(command.user, Market::StatsPacket(code, block), true, sessions);
        return "OK " + std::to_string(sessions);
    }
    case Command::PowerEvents:
    {
        std::vector<PowerEvent> events;
        std::string error;
        ParsePowerEvents(command.text, events, error);
        Goods* g = m_market.Find(static_cast<uint16_t>(command.a));
        if (g == nullptr)
            return "ERR no goods " + std::to_string(command.a);
        m_market.SetPowerEvents(*g, events);
        return "OK " + std::to_string(events.size());
    }
    case Command::OmitTitleGoods:
        m_omitTitleGoods.clear();
        // Two bytes make one id, low byte first: 34 12 in hex is 0x1234. The list replaces the
        // former one, so empty data omits nothing.
        for (size_t i = 0; i + 1 < command.data.size(); i += 2)
            m_omitTitleGoods.insert(static_cast<uint16_t>(command.data[i] | (command.data[i + 1] << 8)));
        return "OK " + std::to_string(m_omitTitleGoods.size());
    case Command::MarketEvent:
    {
        int sessions = 0;
        PushTo(command.user, Market::MarketEventPacket(static_cast<uint8_t>(command.a), command.data), true, sessions);
        return "OK " + std::to_string(sessions);
    }
    case Command::CloseConnections:
    {
        int closed = 0;
        for (auto& entry : m_connections)
        {
            Connection& c = entry.second;
            // Control connections are spared, so the one that gave the command still gets its
            // answer.
            if (c.dead || c.channel == kChannelControl || (command.user != "*" && c.user != command.user))
                continue;
            const bool push = c.onPushPort;
            // "all" takes both sides and "push" those on the push port; any other word takes those
            // on the request port.
            if (command.text == "all" || (command.text == "push") == push)
            {
                Close(c, "control");
                closed++;
            }
        }
        return "OK " + std::to_string(closed);
    }
    case Command::Breadth:
        m_breadthSeconds = static_cast<int>(command.a);
        // Pushes at once and thereby restarts the interval. An interval of 0 leaves it at this
        // single push.
        PushBreadth();
        return "OK";
    case Command::PutFormula:
    {
        ServerFormula formula;
        formula.text.assign(command.data.begin(), command.data.end());
        formula.description = "服务器新增公式";
        formula.system = 0;
        m_formulaTable.Put(static_cast<int>(command.a), command.name, formula);
        return "OK";
    }
    case Command::Rate:
        m_rate = static_cast<double>(command.a);
        // Drops what was saved up or owed under the old rate, and counts from now, so the new rate
        // begins without a burst or a pause.
        m_budget = 0;
        m_lastPushMs = MonotonicMs();
        return "OK";
    case Command::RefusePush:
        m_refusePush = command.a != 0;
        m_refuseText = command.text;
        return "OK";
    case Command::Last:
    {
        auto it = m_lastRequest.find({static_cast<int>(command.a), static_cast<int>(command.b)});
        return it == m_lastRequest.end() ? "ERR none" : "OK " + ToHex(it->second);
    }
    case Command::Count:
    {
        auto it = m_requestCount.find({static_cast<int>(command.a), static_cast<int>(command.b)});
        return "OK " + std::to_string(it == m_requestCount.end() ? 0 : it->second);
    }
    case Command::Registered:
    {
        std::string text = "OK";
        for (uint16_t id : m_registered[command.user])
            text += " " + std::to_string(id);
        return text;
    }
    case Command::Pushers:
    {
        int n = 0;
        for (auto& entry : m_connections)
        {
            // Counts a push session only after its login, which lets a test wait until its client
            // is ready to receive.
            const Connection& c = entry.second;
            if (!c.dead && c.channel == kChannelPush && c.loggedIn && (command.user == "*" || c.user == command.user))
                n++;
        }
        return "OK " + std::to_string(n);
    }
    case Command::Find:
    {
        Goods* g = m_market.FindCode(command.text);
        return g == nullptr ? "ERR no code " + command.text : "OK " + std::to_string(g->id);
    }
    case Command::Quote:
    {
        Goods* g = m_market.Find(static_cast<uint16_t>(command.a));
        return g == nullptr ? "ERR no goods" : "OK " + ToHex(m_market.PriceRecord(*g));
    }
    case Command::Table:
    {
        Bytes all;
        if (command.text == "goods")
        {
            for (const Goods& g : m_market.AllGoods())
            {
                // Removed goods stay in the market's list with a mark and must not show up in the
                // table.
                if (g.removed)
                    continue;
                const Bytes b = m_market.GoodsRecord(g);
                all.insert(all.end(), b.begin(), b.end());
            }
        }
        else if (command.text == "exchanges")
        {
            for (const Exchange& e : m_market.Exchanges())
            {
                const Bytes b = m_market.ExchangeRecord(e);
                all.insert(all.end(), b.begin(), b.end());
            }
        }
        else
        {
            for (int id = 1; id <= Market::kTitleCount; id++)
            {
                const Bytes b = m_market.TitleRecord(id);
                all.insert(all.end(), b.begin(), b.end());
            }
        }
        return "OK " + ToHex(all);
    }
    case Command::Stats:
    {
        int push = 0, request = 0;
        for (auto& entry : m_connections)
        {
            if (entry.second.dead)
                continue;
            if (entry.second.channel == kChannelPush)
                push++;
            else if (entry.second.channel == kChannelRequest)
                request++;
        }
        // The record and packet totals cover the price generator only, not pushes by command, news
        // or breadth.
        return "OK push=" + std::to_string(push) + " request=" + std::to_string(request) +
               " records=" + std::to_string(m_pushedRecords) + " packets=" + std::to_string(m_pushedPackets);
    }
    case Command::Quit:
        // Run looks at this after the turn is finished, so the answer to the command is still
        // sent.
        m_quit = true;
        return "OK";
    }
    return "ERR";
}

// A push session whose user registered goods.
bool Server::HasPushTargets() const
{
    // Tells Run whether the price generator has anything to do; without a target the loop can
    // sleep its full 100 ms.
    for (const auto& entry : m_connections)
    {
        const Connection& c = entry.second;
        if (c.dead || c.channel != kChannelPush || !c.loggedIn)
            continue;
        auto it = m_registered.find(c.user);
        if (it != m_registered.end() && !it->second.empty())
            return true;
    }
    return false;
}

int64_t WallMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The scheduled pushes whose time has come, in order of their times; the timer
// set for the next.
void Server::PushScheduled()
{
    while (!m_scheduled.empty())
    {
        // The clock is read anew for each entry, so a push that falls due while an earlier one is
        // being sent leaves in the same call.
        const int64_t now = WallMicroseconds();
        auto first = m_scheduled.begin();
        if (first->first > now)
            break;
        int sessions = 0;
        PushTo(first->second.first, first->second.second, false, sessions);
        // Microseconds between the planned time and the end of the sending, reported by the
        // command PushedLate.
        m_pushedLate.push_back(WallMicroseconds() - first->first);
        // Erased last, because PushTo works on references into this entry.
        m_scheduled.erase(first);
    }
    ArmScheduleTimer();
}

// The wall-clock timer at the first scheduled push (its exact microsecond, not
// the loop's millisecond wait), or off when none waits.
void Server::ArmScheduleTimer()
{
    // Nothing to do without a timer, or when nothing waits and the timer is already off.
    if (m_scheduleTimer < 0 || (m_scheduled.empty() && !m_scheduleArmed))
        return;
    m_scheduleArmed = !m_scheduled.empty();
    itimerspec spec{};
    if (!m_scheduled.empty())
    {
        // A time of zero would switch the timer off instead of firing it, hence at least 1. The
        // microsecond time 1700000000250000 becomes 1700000000 seconds and 250000000 nanoseconds.
        const int64_t at = std::max<int64_t>(m_scheduled.begin()->first, 1);
        spec.it_value.tv_sec = static_cast<time_t>(at / 1000000);
        spec.it_value.tv_nsec = static_cast<long>(at % 1000000) * 1000;
    }
    // As an absolute time, one that has already passed fires at once. With spec left at zero the
    // call switches the timer off.
    timerfd_settime(m_scheduleTimer, TFD_TIMER_ABSTIME, &spec, nullptr);
}

// Queues an action for the loop of Run; it does not run inside this call, even with ms at 0. The
// action may find its connection gone and has to look it up again by id.
void Server::After(int ms, std::function<void()> action)
{
    m_timers.emplace(MonotonicMs() + static_cast<uint64_t>(ms < 0 ? 0 : ms), std::move(action));
}

// Class-10 packets of moving prices, as many records as the rate allows since
// the last round, to every push session whose user registered goods. A session
// whose stream is backed up gets nothing this round.
void Server::GeneratePushes()
{
    const uint64_t nowMs = MonotonicMs();
    if (m_rate <= 0)
    {
        // Time that passes while pushes are off earns no budget.
        m_lastPushMs = nowMs;
        return;
    }
    // The records earned since the last round: at 300 a second, 100 ms bring 30.
    m_budget += m_rate * static_cast<double>(nowMs - m_lastPushMs) / 1000.0;
    m_lastPushMs = nowMs;
    // Caps the savings at 50 ms of the rate plus 64 records, 79 at a rate of 300, so that a time
    // without sessions is not made up for in one burst.
    m_budget = std::min(m_budget, m_rate * 0.05 + 64);
    const int64_t now = Now();
    bool progress = true;
    // Goes round the sessions until the budget is spent. progress ends the loop when no session
    // could take a packet, which would otherwise leave the budget untouched and the loop endless.
    while (m_budget >= 1 && progress)
    {
        progress = false;
        for (auto& entry : m_connections)
        {
            Connection& c = entry.second;
            if (m_budget < 1)
                break;
            if (c.dead || c.channel != kChannelPush || !c.loggedIn || c.out.size() - c.outOffset > 256 * 1024)
                continue;
            auto it = m_registered.find(c.user);
            if (it == m_registered.end() || it->second.empty())
                continue;
            const std::set<uint16_t>& goods = it->second;
            Bytes frames;
            // A handful of packets per session and round keeps the sessions even.
            for (int k = 0; k < 16 && m_budget >= 1; k++)
            {
                auto pick = goods.begin();
                // Takes the user's goods in turn by ascending id: with three registered, the
                // first, second, third and then the first again. The modulo keeps the pick inside
                // the set when goods have been released meanwhile.
                std::advance(pick, static_cast<long>(c.nextGoods++ % goods.size()));
                Goods* g = m_market.Find(*pick);
                if (g == nullptr)
                    continue;
                int records = 0;
                const Bytes packet = m_market.UpdatePacket(*g, now, records);
                AppendFrame(frames, kPush, 0, 0, packet);
                // A packet may hold more records than the budget has left; the debt is made up
                // from the next rounds.
                m_budget -= records;
                m_pushedRecords += records;
                m_pushedPackets++;
                // Now and then the best level changes between trades.
                if (g->tickCount % 4 == 0)
                {
                    const Bytes levels = m_market.LevelPacket(*g, records);
                    // An empty packet means that these goods have no order book; nothing is then
                    // sent or counted.
                    if (!levels.empty())
                    {
                        AppendFrame(frames, kPush, 0, 0, levels);
                        m_budget -= records;
                        m_pushedRecords += records;
                        m_pushedPackets++;
                    }
                }
            }
            if (!frames.empty())
            {
                // The packets of this round go out in one Send, which saves a system call for
                // each.
                Send(c, frames);
                progress = true;
            }
        }
    }
}

// The market breadth of the two stock exchanges, to every push session whose
// user registered an index.
void Server::PushNews()
{
    std::vector<std::pair<std::string, Bytes>> pushes;
    // The news side decides by the time which packets are due and for which user; this method only
    // delivers them.
    m_news.Tick(MonotonicMs(), pushes);
    for (const auto& push : pushes)
    {
        int sessions = 0;
        PushTo(push.first, push.second, true, sessions);
    }
}

void Server::PushBreadth()
{
    m_lastBreadthMs = MonotonicMs();
    // Both packets are built once and the same bytes go to each session that qualifies.
    Bytes packets;
    for (uint8_t exchange : {uint8_t(12), uint8_t(13)})
        AppendFrame(packets, kPush, 0, 0, MakePacket(11, 14, m_market.BreadthRecord(exchange)));
    for (auto& entry : m_connections)
    {
        Connection& c = entry.second;
        if (c.dead || c.channel != kChannelPush || !c.loggedIn)
            continue;
        auto it = m_registered.find(c.user);
        if (it == m_registered.end())
            continue;
        // One index among the user's goods is enough, so the search stops at the first.
        bool watchesIndex = false;
        for (uint16_t id : it->second)
        {
            const Goods* g = m_market.Find(id);
            if (g != nullptr && Market::IsIndex(*g))
            {
                watchesIndex = true;
                break;
            }
        }
        if (watchesIndex)
            Send(c, packets);
    }
}

// Sends a heartbeat on request and push sessions that have been silent for the set time, so that
// the client can tell a quiet link from a dead one. Other output counts as a sign of life and puts
// the heartbeat off.
void Server::Heartbeats()
{
    const uint64_t nowMs = MonotonicMs();
    for (auto& entry : m_connections)
    {
        Connection& c = entry.second;
        // With bytes still waiting in out the client has output coming, and a heartbeat would only
        // queue up behind it.
        if (!c.dead && c.loggedIn && c.channel != kChannelControl &&
            nowMs - c.lastOutput >= static_cast<uint64_t>(m_options.heartbeatMs) && c.out.empty())
        {
            SendFrame(c, kHeartbeat, 0, 0, Bytes());
            // Set here as well because Send may have held the frame back or dropped it; otherwise
            // the heartbeat would be tried again on each turn.
            c.lastOutput = nowMs;
        }
    }
}

// The main loop: it waits, sends scheduled pushes, serves the sockets, runs due timers, makes the
// periodic pushes and finally sweeps out dead connections. It returns 0 after the command quit and
// 3 after the idle time, which become the exit status.
int Server::Run(const std::vector<Command>& script)
{
    // The script runs before the first connection is accepted, so its rules and settings hold from
    // the first request on.
    for (const Command& command : script)
        Execute(command);
    m_idleSinceMs = MonotonicMs();
    m_lastPushMs = MonotonicMs();
    epoll_event events[64];
    while (!m_quit)
    {
        // Wake often enough for the push rate: about one packet of each session per turn.
        int timeout = 100;
        // The wait is 16000 / rate in milliseconds, kept between 1 and 100: 53 ms at 300 records a
        // second, 1 ms from 16000 upwards.
        if (m_rate > 0 && HasPushTargets())
            timeout = static_cast<int>(std::min(100.0, std::max(1.0, 16000.0 / m_rate)));
        if (!m_timers.empty())
        {
            const uint64_t nowMs = MonotonicMs();
            const uint64_t first = m_timers.begin()->first;
            // Sleeps no longer than until the first timer, and not at all when that one is already
            // due.
            timeout = std::min<int>(timeout, first <= nowMs ? 0 : static_cast<int>(first - nowMs));
        }
        const int n = epoll_wait(m_epoll, events, 64, timeout);
        // Pushes of a fixed schedule first: they leave at their time, whatever else is to be done.
        PushScheduled();
        for (int i = 0; i < n; i++)
        {
            const int fd = events[i].data.fd;
            // The timer only wakes the loop: PushScheduled above set it again,
            // which clears its expirations (a read here could swallow the next one).
            if (fd == m_scheduleTimer)
                continue;
            if (fd == m_requestListener || fd == m_pushListener)
            {
                Accept(fd, fd == m_pushListener);
                continue;
            }
            auto it = m_byFd.find(fd);
            // An earlier event of the same batch may have closed this descriptor.
            if (it == m_byFd.end())
                continue;
            Connection* c = FindConnection(it->second);
            if (c == nullptr)
                continue;
            // Hang-ups and errors go to Read too, where recv reports them and the connection is
            // closed.
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                Read(*c);
            // Read may have closed the connection; its descriptor must not be used then.
            if (!c->dead && (events[i].events & EPOLLOUT))
                Flush(*c);
        }
        const uint64_t nowMs = MonotonicMs();
        // nowMs stays fixed during the loop, so timers that fall due later wait for the next turn
        // and actions that add new ones cannot hold up the sockets for long.
        while (!m_timers.empty() && m_timers.begin()->first <= nowMs)
        {
            // Taken out of the map before it runs, because the action may itself add timers.
            auto action = std::move(m_timers.begin()->second);
            m_timers.erase(m_timers.begin());
            action();
        }
        GeneratePushes();
        PushNews();
        if (!m_statsSent.empty() && MonotonicMs() - m_lastStatsMs >= 500)
            PushChangedStats();
        if (m_breadthSeconds > 0 && MonotonicMs() - m_lastBreadthMs >= static_cast<uint64_t>(m_breadthSeconds) * 1000)
            PushBreadth();
        Heartbeats();
        // The one place where entries leave the map. It has to come after everything in the turn
        // that holds a reference to a connection.
        for (auto it = m_connections.begin(); it != m_connections.end();)
        {
            if (it->second.dead)
                it = m_connections.erase(it);
            else
                ++it;
        }
        // The idle time counts from the last turn with a connection; before the first one arrives
        // it counts from the start.
        if (!m_connections.empty())
            m_idleSinceMs = nowMs;
        else if (nowMs - m_idleSinceMs > static_cast<uint64_t>(m_options.idleSeconds) * 1000)
        {
            LogLine("EXIT idle");
            return 3;
        }
    }
    // One last try to send what waits, the answer to quit included. Sockets that are full are not
    // waited for.
    for (auto& entry : m_connections)
    {
        if (!entry.second.dead)
            Flush(entry.second);
    }
    LogLine("EXIT quit");
    return 0;
}
}

// Exit status: 64 for bad options, 65 for a bad script, 66 for an output or log file that cannot
// be opened, 71 when no port pair can be had, 73 for the port file, otherwise the result of Run.
int main(int argc, char** argv)
{
    Options options;
    std::vector<Command> script;
    const int start = simcommon::Start("InfoSim", argc, argv, options, ParseOptions, Usage, LoadScript, script);
    if (start != 0)
        return start;
    Server server(options);
    if (!server.Listen())
    {
        LogLine(std::string("ERROR listen ") + strerror(errno));
        return 71;
    }
    const int port = server.Port();
    const std::string listening = "LISTEN port=" + std::to_string(port) + " push=" + std::to_string(port + 1) +
                                  " pid=" + std::to_string(getpid());
    // Comes after Listen, so whoever reads the port file or the LISTEN line can connect straight
    // away; the kernel queues connections until Run accepts them.
    const int announced = simcommon::Announce(listening, !options.quiet, options.portFile,
                                              std::to_string(port) + " " + std::to_string(port + 1));
    if (announced != 0)
        return announced;
    return simcommon::Finish(server.Run(script));
}
