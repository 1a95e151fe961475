#pragma once
// Helpers of the outside-library tests: a temporary folder, a window that
// records the libraries' messages, a message pump with a deadline, and the
// information-server simulator (a native program started from QUOVEX_SIM_DIR)
// with its control connection.
#include "Dravenko.h"
#include "MessagePump.h"
#include "TempFolder.h"
#include "WholeFile.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace outsidetest
{
// A temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    // The folder's path with a closing backslash (narrow, ASCII).
    const std::string& Path() const { return m_strPath; }
    std::string File(const char* pszName) const { return m_strPath + pszName; }

private:
    tempfolder::TempFolder m_folder;
    std::string m_strPath;
};

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

struct RecordedMessage
{
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
};

// A top-level window with a CWnd attached. Messages from WM_USER on and
// WM_TIMER are recorded; a handler may answer them first (it is called for every message
// from WM_USER on and for WM_PAINT).
class TestWindow
{
public:
    // Shown only when asked: a window that was shown takes seconds to go under Xvfb.
    explicit TestWindow(bool bShow = false);
    ~TestWindow();
    HWND Handle() const { return m_hWnd; }
    CWnd* Wnd() { return &m_wnd; }

    std::vector<RecordedMessage> messages;
    int nPaints = 0;
    std::function<void(UINT, WPARAM, LPARAM)> handler;

    // Number of recorded messages of a kind.
    int Count(UINT nMessage) const;

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd;
    CWnd m_wnd;
};

using testsupport::PumpFor;
using testsupport::PumpUntil;

// The 180-byte login block of a user, in its restored form.
std::vector<char> LoginBlock(const char* pszUser, const char* pszPassword, WORD wVersion = 219);

// One run of the information-server simulator.
class InfoSimulator
{
public:
    InfoSimulator() = default;
    ~InfoSimulator();
    // Starts it with extra options and an optional script; fails the test when it cannot.
    // With "--bind ADDRESS" among the options the control link goes to that address.
    void Start(const std::string& strOptions = std::string(), const std::string& strScript = std::string());
    // Ends the simulator (quit) and waits until nothing listens on its ports any more.
    void Stop();
    // Starts it again, with the options and script of the last start, on the same
    // ports and with a fresh state (no logins, no registrations, no counts).
    void Restart();
    int Port() const { return m_nPort; }
    int PushPort() const { return m_nPort + 1; }
    // A control command; the answer text ("OK ..." or "ERR ...").
    std::string Control(const std::string& strCommand);
    // The log so far.
    std::string Log() const;
    // Asks until the answer begins with strExpected or the time is up.
    bool WaitForAnswer(const std::string& strCommand, const std::string& strExpected, int nTimeoutMs);

private:
    TempFolder m_folder;
    std::string m_strLog;
    std::string m_strOptions;
    std::string m_strScript;
    std::string m_strHost = "127.0.0.1";
    int m_nPort = 0;
    CDravenko m_control;
    DWORD m_dwSequence = 1;
};

// Hex of bytes, upper case; and back.
std::string Hex(const void* p, size_t n);
std::vector<BYTE> FromHex(const std::string& strHex);
}
