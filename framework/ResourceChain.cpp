/*
 * Finds resources by asking several modules in a fixed order. BuildChain takes a fresh snapshot of
 * that order for each look-up, reading the registered modules under a shared lock, while
 * registering and unregistering take the same lock exclusively. The look-up functions then walk
 * the snapshot without the lock and stop at the first hit. Strings are read straight from the
 * string table blocks as UTF-16 and converted to GBK only when loaded into a caller's buffer.
 */
#include "ResourceChain.h"
#include "TextConvert.h"
#include "WinApp.h"
#include <string>
#include <vector>

namespace
{
struct ModuleRegistry
{
    // Guards modules, whose order is the order of registration and so the order of look-up.
    SRWLOCK lock = SRWLOCK_INIT;
    std::vector<HINSTANCE> modules;
};

ModuleRegistry& GetModuleRegistry()
{
    static ModuleRegistry* pRegistry = new ModuleRegistry; // DLLs may unregister during static destruction
    return *pRegistry;
}

// The module this code lives in: the framework DLL.
HINSTANCE FrameworkModule()
{
    // Filled on first use; the address of this very function tells Windows which module to return.
    // The reference count is left unchanged, so nothing has to be freed.
    static HINSTANCE s_hModule = NULL;
    if (s_hModule == NULL)
    {
        HMODULE hModule = NULL;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&FrameworkModule), &hModule);
        s_hModule = hModule;
    }
    return s_hModule;
}

// A module that turns up more than once keeps its earliest place. The snapshot holds no references
// on the modules, so they must stay loaded while a caller uses the handles.
std::vector<HINSTANCE> BuildChain()
{
    std::vector<HINSTANCE> chain;
    auto add = [&chain](HINSTANCE hInst)
    {
        if (hInst == NULL)
            return;
        for (HINSTANCE hExisting : chain)
        {
            if (hExisting == hInst)
                return;
        }
        chain.push_back(hInst);
    };
    add(AfxGetResourceHandle());
    ModuleRegistry& registry = GetModuleRegistry();
    ::AcquireSRWLockShared(&registry.lock);
    for (HINSTANCE hInst : registry.modules)
        add(hInst);
    ::ReleaseSRWLockShared(&registry.lock);
    add(AfxGetInstanceHandle());
    // Last the framework's own module (the split cursors and other shared resources).
    add(FrameworkModule());
    return chain;
}

// Ids and NULL pass through unchanged. For a name the result points into strBuffer, which must
// outlive its use.
LPCWSTR WideResourceName(LPCTSTR lpszName, std::wstring& strBuffer)
{
    if (lpszName == NULL || IS_INTRESOURCE(lpszName))
        return reinterpret_cast<LPCWSTR>(lpszName);
    strBuffer = AfxGbkToWide(lpszName);
    return strBuffer.c_str();
}

// The string nID of a module's table (length-counted UTF-16), empty when missing.
std::wstring FindStringResource(HINSTANCE hInst, UINT nID)
{
    // Block ids start at 1 with 16 strings each: string 100 lies in block (100 >> 4) + 1 = 7 at
    // index 100 & 15 = 4, so four entries are stepped over below.
    HRSRC hRes = ::FindResourceW(hInst, MAKEINTRESOURCEW((nID >> 4) + 1), MAKEINTRESOURCEW(6) /*RT_STRING*/);
    if (hRes == NULL)
        return std::wstring();
    DWORD dwSize = ::SizeofResource(hInst, hRes);
    HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
    const WORD* pWords = hGlobal != NULL ? static_cast<const WORD*>(::LockResource(hGlobal)) : NULL;
    if (pWords == NULL)
        return std::wstring();
    // A block holds 16 strings, each a length word and that many characters.
    size_t nWords = dwSize / sizeof(WORD);
    size_t nPos = 0;
    for (UINT i = 0; i < (nID & 15); i++)
    {
        if (nPos >= nWords)
            return std::wstring();
        // An unused entry still has its length word, 0, so it moves the position by one.
        nPos += 1 + pWords[nPos];
    }
    if (nPos >= nWords)
        return std::wstring();
    size_t nLen = pWords[nPos];
    // The stored length is checked against the size of the block before the characters are read.
    if (nPos + 1 + nLen > nWords)
        return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(pWords + nPos + 1), nLen);
}
} // namespace

// Registrations are not counted: a repeated one keeps the module's first place, and a single
// unregister removes it.
void AFXAPI AfxRegisterResourceModule(HINSTANCE hInstance)
{
    if (hInstance == NULL)
        return;
    ModuleRegistry& registry = GetModuleRegistry();
    ::AcquireSRWLockExclusive(&registry.lock);
    bool bFound = false;
    for (HINSTANCE hInst : registry.modules)
        bFound = bFound || hInst == hInstance;
    if (!bFound)
        registry.modules.push_back(hInstance);
    ::ReleaseSRWLockExclusive(&registry.lock);
}

void AFXAPI AfxUnregisterResourceModule(HINSTANCE hInstance)
{
    ModuleRegistry& registry = GetModuleRegistry();
    ::AcquireSRWLockExclusive(&registry.lock);
    for (auto it = registry.modules.begin(); it != registry.modules.end(); ++it)
    {
        if (*it == hInstance)
        {
            registry.modules.erase(it);
            // The erase invalidates the iterator, and a module is listed at most once, so the
            // search ends here.
            break;
        }
    }
    ::ReleaseSRWLockExclusive(&registry.lock);
}

int AFXAPI AfxGetResourceChain(HINSTANCE* phModules, int nMaxModules)
{
    std::vector<HINSTANCE> chain = BuildChain();
    if (phModules != NULL)
    {
        for (int i = 0; i < nMaxModules && i < (int)chain.size(); i++)
            phModules[i] = chain[i];
    }
    // The full length is returned even when nMaxModules was smaller, so a caller can tell that the
    // list was cut.
    return (int)chain.size();
}

HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    std::wstring strName;
    std::wstring strType;
    LPCWSTR lpszNameW = WideResourceName(lpszName, strName);
    LPCWSTR lpszTypeW = WideResourceName(lpszType, strType);
    for (HINSTANCE hInst : BuildChain())
    {
        if (::FindResourceW(hInst, lpszNameW, lpszTypeW) != NULL)
            return hInst;
    }
    return AfxGetResourceHandle();
}

HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID)
{
    // An empty string counts as missing, so a blank entry in an earlier module does not hide the
    // text of a later one.
    for (HINSTANCE hInst : BuildChain())
    {
        if (!FindStringResource(hInst, nID).empty())
            return hInst;
    }
    return NULL;
}

int AFXAPI AfxLoadStringFromChain(UINT nID, LPTSTR lpszBuf, int nMaxBuf)
{
    if (lpszBuf == NULL || nMaxBuf <= 0)
        return 0;
    // Stored before the search, so the buffer holds an empty string when no module has the text.
    lpszBuf[0] = '\0';
    for (HINSTANCE hInst : BuildChain())
    {
        std::wstring strText = FindStringResource(hInst, nID);
        if (strText.empty())
            continue;
        std::string strGbk = AfxWideToGbk(strText.c_str(), (int)strText.size());
        // Cut on a character boundary.
        int nLen = 0;
        while (nLen < (int)strGbk.size())
        {
            // A byte from 0x81 up starts a two-byte character. With nMaxBuf 4 and two such
            // characters, 3 bytes are usable, the second character does not fit, and 2 bytes are
            // stored.
            int nChar = ((unsigned char)strGbk[nLen] >= 0x81 && nLen + 1 < (int)strGbk.size()) ? 2 : 1;
            if (nLen + nChar > nMaxBuf - 1)
                break;
            nLen += nChar;
        }
        memcpy(lpszBuf, strGbk.data(), nLen);
        lpszBuf[nLen] = '\0';
        return nLen;
    }
    return 0;
}
