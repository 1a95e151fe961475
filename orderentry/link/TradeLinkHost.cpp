/*
 * Shows GBK text in a modal Windows message box, null as empty text.
 */
#include "TradeLinkHost.h"

#include "TextConvert.h"

#include <string>

void CTradeLinkDefaultHost::ShowMessageBox(LPCTSTR pszText)
{
    const std::wstring strText = AfxGbkToWide(pszText != nullptr ? pszText : "");
    MessageBoxW(nullptr, strText.c_str(), L"", MB_OK);
}
