#pragma once
// What the session tests share: a temporary folder, the trading-server
// simulator started on a loopback port, a recording host and dispatcher for
// the session, clocks for the time limits, a small SOCKS5 proxy, and helpers
// to write expected records byte by byte.
#include "Clock.h"
#include "MessagePump.h"
#include "TempFolder.h"
#include "TradeSession.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tradetest
{
std::string UnixPath(const std::wstring& strDosPath);
std::wstring DosPath(const std::string& strUnixPath);
std::string Hex(const BYTE* p, size_t n);
inline std::string Hex(const std::vector<BYTE>& v)
{
    return Hex(v.data(), v.size());
}
// The value of name=... in a simulator log line (up to the next blank).
std::string Field(const std::string& strLine, const std::string& strName);
using testsupport::PumpUntil;
using testsupport::ReadWholeFile;
// Writes the whole file; a failure fails the test.
inline void WriteWholeFile(const std::wstring& strPath, const std::string& strText)
{
    ASSERT_TRUE(testsupport::WriteWholeFile(strPath, strText)) << "cannot write the file";
}

// The temporary folder of a session test.
class TempFolder : public tempfolder::TempFolder
{
public:
    TempFolder() : tempfolder::TempFolder(L"tradesession") {}
};

// One run of the simulator: it serves the connections it is told to and ends
// by itself after its idle time.
class Simulator
{
public:
    explicit Simulator(const TempFolder& folder) : m_folder(folder) {}
    // Starts it with the options (and a script); fills m_nPort.
    void Start(const std::string& strOptions, const std::string& strScript = std::string());
    // The log as it is now, line by line.
    std::vector<std::string> Log() const;
    // The lines that begin with the prefix.
    std::vector<std::string> Lines(const char* pszPrefix) const;
    // Waits until at least n lines begin with the prefix.
    std::vector<std::string> WaitForLines(const char* pszPrefix, size_t n, DWORD dwTimeoutMs = 5000) const;
    // The log once the simulator has ended.
    std::vector<std::string> FinalLog() const;

    int m_nPort = 0;

private:
    const TempFolder& m_folder;
    std::wstring m_strLog;
};

// The client around the session, recording what the session asks of it.
class CRecordingHost : public ITradeLinkHost
{
public:
    BOOL HasMainWindow() override { return m_bMainWindow; }
    void ShowStatusText(LPCTSTR pszText) override { m_statusTexts.push_back(pszText); }
    void ShowMessageBox(LPCTSTR pszText) override { m_messageBoxes.push_back(pszText); }
    void StartReconnectTimer() override { m_nTimerStarts++; }
    void StopReconnectTimer() override { m_nTimerStops++; }
    void EnableReconnectCommand(BOOL bEnable) override { m_reconnectCommand.push_back(bEnable != FALSE); }
    void SetTransferStateInfo(LPCTSTR pszText) override { m_stateInfos.push_back(pszText); }
    void ForEachBatchSaveMember(const std::function<BOOL(const BatchGroupMember&)>& visit) override
    {
        for (const BatchGroupMember& member : m_batchSaveList)
            if (!visit(member))
                break;
    }
    int GetClientMode() override { return m_nClientMode; }
    CString GetNetMask() override { return CString(m_strNetMask.c_str()); }
    BOOL IsProxyInUse() override { return m_bProxy; }
    DWORD GetTransferWaitTime() override { return m_dwTransferWait; }
    BOOL IsClockFromLoginEnabled() override { return m_bClockFromLogin; }
    void SetCustomerDetailPending(BOOL bPending) override { m_pendingCalls.push_back(bPending != FALSE); }

    bool HasStatus(const std::string& strText) const;
    bool HasMessageBox(const std::string& strText) const;

    BOOL m_bMainWindow = TRUE;
    int m_nClientMode = 1;
    std::string m_strNetMask = "255.255.255.0";
    BOOL m_bProxy = FALSE;
    DWORD m_dwTransferWait = 20;
    BOOL m_bClockFromLogin = TRUE;
    std::vector<BatchGroupMember> m_batchSaveList;

    std::vector<std::string> m_statusTexts;
    std::vector<std::string> m_messageBoxes;
    std::vector<std::string> m_stateInfos;
    std::vector<bool> m_reconnectCommand;
    std::vector<bool> m_pendingCalls;
    int m_nTimerStarts = 0;
    int m_nTimerStops = 0;
};

// A packet as the dispatcher saw it.
struct DispatchedPacket
{
    BYTE byType = 0;
    BYTE byLead = 0;
    BYTE byFlags = 0;
    BYTE byResult = 0;
    std::string strText;
    std::vector<BYTE> body; // as the socket left it (records in host order)
};

class CRecordingDispatcher : public ITradeDispatcher
{
public:
    BOOL OnPacket(CTradeSession& session) override;
    void OnFileEntry(CTradeSession& session, LPCTSTR pszText, BYTE byKind, int nEntry) override;

    int Count(BYTE byType) const;
    const DispatchedPacket* Last(BYTE byType) const;
    std::vector<DispatchedPacket> OfType(BYTE byType) const;

    std::vector<DispatchedPacket> m_packets;
    struct FileEntry
    {
        std::string strText;
        BYTE byKind;
        int nEntry;
    };
    std::vector<FileEntry> m_fileEntries;
    // Runs for each packet after it is recorded; its result is the dispatcher's.
    std::function<BOOL(CTradeSession&, const DispatchedPacket&)> m_onPacket;
};

// A clock whose tick count runs m_nScale times faster than the real one.
class CScaledClockSource : public CClockSource
{
public:
    explicit CScaledClockSource(int nScale);
    void GetSystemTimeAsFileTime(FILETIME* pFileTime) override;
    DWORD GetTickCount() override;

private:
    int m_nScale;
    DWORD m_dwStart;
};

// Installs a clock source for the scope of a test.
class ClockScope
{
public:
    explicit ClockScope(CClockSource* pSource) { AfxSetClockSource(pSource); }
    ~ClockScope() { AfxSetClockSource(nullptr); }
};

// A small SOCKS5 proxy on loopback for one client.
class Socks5Proxy
{
public:
    struct Options
    {
        bool bRequireUser = false; // choose method 2
        std::string strUser;
        std::string strPassword;
        BYTE byReply = 0;     // reply code to the connect request
        BYTE byBoundType = 1; // address type of the reply's bound address
        BYTE byVersion = 5;   // version byte of the replies
        bool bNoAcceptableMethod = false;
        int nTargetPort = 0; // where "connect" really goes (the simulator)
    };
    explicit Socks5Proxy(const Options& options);
    ~Socks5Proxy();
    int Port() const { return m_nPort; }
    // What the client sent.
    std::vector<BYTE> Methods() const;
    std::string User() const;
    std::string Password() const;
    BYTE AddressType() const;
    std::string Address() const; // dotted or the name
    int RequestedPort() const;
    bool Relayed() const { return m_bRelayed; }

private:
    void Run();
    Options m_options;
    SOCKET m_listener = INVALID_SOCKET;
    int m_nPort = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<BYTE> m_methods;
    std::string m_strUser, m_strPassword, m_strAddress;
    BYTE m_byAddressType = 0;
    int m_nRequestedPort = 0;
    std::atomic<bool> m_bRelayed{false};
    std::atomic<bool> m_bStop{false};
};

// Expected records: writes into a byte vector by offset.
void PutText(std::vector<BYTE>& record, size_t nOffset, const char* pszText);
void PutU16(std::vector<BYTE>& record, size_t nOffset, WORD w);   // big-endian
void PutU32(std::vector<BYTE>& record, size_t nOffset, DWORD dw); // big-endian
// An order of the simulator's trader "80001234" at price 3500, local number
// "0001", as the client fills it before sending (numbers in host order).
TradeOrder TestOrder(const char* pszCustomer, const char* pszContract, DWORD dwVolume, BYTE byFlags,
                     const char* pszTradeCode);
// Fixed adapter addresses for the tests.
int TwoAdapters(BYTE (*pAddresses)[6], int nMax);

// A session connected to a simulator, with a recording host and dispatcher.
class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the simulator and connects the session (handshake done).
    void StartAndConnect(const std::string& strOptions, const std::string& strScript = std::string());
    // Logs in as the simulator's trader (or customer with mode 7).
    void LogIn(BYTE byMode = 1, const char* pszAccount = "80001234", const char* pszPassword = "888888");

    TempFolder m_folder;
    Simulator m_sim{m_folder};
    CRecordingHost m_host;
    CRecordingDispatcher m_dispatcher;
    CTradeSession m_session;
};

bool SimulatorAvailable();
}
