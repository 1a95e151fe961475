// A helper the kill-while-saving tests start and kill by its id: it saves one
// file again and again through the programs' own code, switching between two
// known contents, until it is killed.
//   SaveLoopHelper cantrel <Cantrel.ini>   the stored orders (3 orders, then 1)
//   SaveLoopHelper store <file>            an archive object (4000 bytes, then 100)
// After its first whole save it creates <file>.ready.
#include "ByteArray.h"
#include "StoredObject.h"
#include "StoredOrders.h"
#include "TextConvert.h"
#include "TradeSettings.h"

#include <windows.h>

#include <string.h>
#include <string>

namespace
{
void SaveOrders(int nGeneration)
{
    // Generation 0: orders A0, A1, A2; generation 1: B0.
    CTradeOrderList list;
    const int nOrders = nGeneration % 2 == 0 ? 3 : 1;
    for (int i = 0; i < nOrders; i++)
    {
        TradeOrder order;
        memset(&order, 0, sizeof(order));
        order.m_szContract[0] = nGeneration % 2 == 0 ? 'A' : 'B';
        order.m_szContract[1] = (char)('0' + i);
        strcpy(order.m_szPrice, "3100");
        order.m_dwVolume = (DWORD)(i + 1);
        list.AddTail(order);
    }
    CString strRefused;
    Gf_WriteStoredOrders(list, "80001234", strRefused);
}

void StoreBytes(const CString& strPath, int nGeneration)
{
    CByteArray bytes;
    const bool bLong = nGeneration % 2 == 0;
    bytes.SetSize(bLong ? 4000 : 100);
    for (INT_PTR i = 0; i < bytes.GetSize(); i++)
        bytes[i] = bLong ? 0xA1 : 0xB2;
    Gf_StoreObject(bytes, strPath);
}
}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const std::wstring strMode = argv[1];
    const std::string strPathGbk = AfxWideToGbk(argv[2]);
    const CString strPath(strPathGbk.c_str());
    const bool bCantrel = strMode == L"cantrel";
    if (bCantrel)
        g_IniPath = strPath;
    else if (strMode != L"store")
        return 2;
    for (int nGeneration = 0;; nGeneration++)
    {
        if (bCantrel)
            SaveOrders(nGeneration);
        else
            StoreBytes(strPath, nGeneration);
        if (nGeneration == 0)
        {
            const std::wstring strReady = std::wstring(argv[2]) + L".ready";
            HANDLE hReady = ::CreateFileW(strReady.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (hReady != INVALID_HANDLE_VALUE)
                ::CloseHandle(hReady);
        }
    }
}
