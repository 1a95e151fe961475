#pragma once
// Starting a native simulator (sim/, built for the host) from a program that
// runs under Wine, for the tests and the benchmarks.
//
// Wine starts a Unix program given its DOS path, but the process handle it
// gives back cannot be waited on: the simulator writes its port to a file
// and ends by itself after an idle time, so nobody ever has to kill it.
#include <windows.h>

#include "WholeFile.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace simlaunch
{
typedef WCHAR*(CDECL* PFN_WINE_GET_DOS_FILE_NAME)(LPCSTR);
typedef char*(CDECL* PFN_WINE_GET_UNIX_FILE_NAME)(LPCWSTR);

inline std::wstring Widen(const std::string& strAscii)
{
    return std::wstring(strAscii.begin(), strAscii.end());
}

// The DOS form of a Unix path; empty when not under Wine.
inline std::wstring DosPath(const std::string& strUnixPath)
{
    auto pfn = reinterpret_cast<PFN_WINE_GET_DOS_FILE_NAME>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (pfn == nullptr)
        return std::wstring();
    WCHAR* psz = pfn(strUnixPath.c_str());
    if (psz == nullptr)
        return std::wstring();
    std::wstring str(psz);
    HeapFree(GetProcessHeap(), 0, psz);
    return str;
}

// The Unix form of a DOS path; empty when not under Wine.
inline std::string UnixPath(const std::wstring& strDosPath)
{
    auto pfn = reinterpret_cast<PFN_WINE_GET_UNIX_FILE_NAME>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (pfn == nullptr)
        return std::string();
    char* psz = pfn(strDosPath.c_str());
    if (psz == nullptr)
        return std::string();
    std::string str(psz);
    HeapFree(GetProcessHeap(), 0, psz);
    return str;
}

inline std::string UnixPath(const std::string& strDosPath)
{
    return UnixPath(Widen(strDosPath));
}

// The DOS path of a simulator in QUOVEX_SIM_DIR; empty (with the reason in
// strError) when the folder is not set or holds no such program.
inline std::wstring SimulatorPath(const char* pszName, std::string& strError)
{
    const char* pszDir = getenv("QUOVEX_SIM_DIR");
    if (pszDir == nullptr)
    {
        strError = "QUOVEX_SIM_DIR is not set";
        return std::wstring();
    }
    const std::wstring strExe = DosPath(std::string(pszDir) + "/" + pszName);
    if (strExe.empty())
    {
        strError = std::string("cannot map ") + pszDir;
        return std::wstring();
    }
    if (GetFileAttributesW(strExe.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        strError = std::string("no ") + pszName + " in " + pszDir + ": build the simulators (sim/) first";
        return std::wstring();
    }
    return strExe;
}

inline std::string ReadPortFile(const std::wstring& strPath)
{
    return testsupport::ReadWholeFile(strPath);
}

// Starts simulator pszName from QUOVEX_SIM_DIR with the given ASCII options
// (after " --port 0 --port-file <file>") and waits up to six seconds for its
// port. Its own output and errors go to nowhere when bQuiet, else to the
// port file's name with ".out" added (shown in strError when it does not
// start): never to the test's output, which a simulator waiting out its idle
// time would hold open long after the test ended (a test runner reads that
// output to its end). The simulator sends them there itself (--output): Wine
// hands a Unix program its own standard error whatever the start asks.
// The port, or 0 with the reason in strError.
inline int StartSimulator(const char* pszName, const std::wstring& strPortFile, const std::string& strOptions,
                          bool bQuiet, std::string& strError)
{
    const std::wstring strExe = SimulatorPath(pszName, strError);
    if (strExe.empty())
        return 0;
    DeleteFileW(strPortFile.c_str());
    const std::wstring strOutFile = strPortFile + L".out";
    const std::string strArgs = " --port 0 --port-file \"" + UnixPath(strPortFile) + "\" --output \"" +
                                (bQuiet ? std::string("/dev/null") : UnixPath(strOutFile)) + "\" " + strOptions;
    std::wstring strCommandLine = L"\"" + strExe + L"\"" + Widen(strArgs);
    std::vector<WCHAR> buf(strCommandLine.begin(), strCommandLine.end());
    buf.push_back(0);

    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE hInput = CreateFileW(L"NUL", GENERIC_READ, SHARE_ALL, &sa, OPEN_EXISTING, 0, nullptr);
    HANDLE hOutput = bQuiet ? CreateFileW(L"NUL", GENERIC_WRITE, SHARE_ALL, &sa, OPEN_EXISTING, 0, nullptr)
                            : CreateFileW(strOutFile.c_str(), GENERIC_WRITE, SHARE_ALL, &sa, CREATE_ALWAYS, 0, nullptr);
    if (hInput == INVALID_HANDLE_VALUE || hOutput == INVALID_HANDLE_VALUE)
    {
        const DWORD dwError = GetLastError();
        if (hInput != INVALID_HANDLE_VALUE)
            CloseHandle(hInput);
        if (hOutput != INVALID_HANDLE_VALUE)
            CloseHandle(hOutput);
        strError = "no output file for the simulator: error " + std::to_string(dwError);
        return 0;
    }
    STARTUPINFOW si = {sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hOutput;
    si.hStdError = hOutput;
    si.hStdInput = hInput;
    PROCESS_INFORMATION pi = {};
    const BOOL bStarted = CreateProcessW(nullptr, buf.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    const DWORD dwError = GetLastError();
    CloseHandle(hInput);
    CloseHandle(hOutput);
    if (!bStarted)
    {
        strError = "CreateProcess failed: " + std::to_string(dwError);
        return 0;
    }
    if (pi.hThread != nullptr)
        CloseHandle(pi.hThread);
    if (pi.hProcess != nullptr)
        CloseHandle(pi.hProcess);
    for (int i = 0; i < 300; i++)
    {
        const std::string strPort = ReadPortFile(strPortFile);
        if (!strPort.empty())
            return atoi(strPort.c_str());
        Sleep(20);
    }
    strError = std::string(pszName) + " did not write its port";
    if (!bQuiet)
        strError += "; its output:\n" + testsupport::ReadWholeFile(strOutFile);
    return 0;
}
}
