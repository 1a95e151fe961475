#pragma once
// A frame service that answers as a frame without status bar, menus or pages
// would; tests derive from it for what they record.
#include "PaneServices.h"

namespace testsupport
{
class CQuietFrameService : public CPaneFrameService
{
public:
    BOOL GetStatusBarFlag() override { return TRUE; }
    void SetStatusBarFlag(BOOL) override {}
    void ShowProgress(int, LPCTSTR) override {}
    HMENU GetDynamicQuoteMenu() override { return NULL; }
    HMENU GetNewsSourceMenu(CString&) override { return NULL; }
    HMENU GetNewsQueryMenu(CString&) override { return NULL; }
    HMENU GetOutsideInfoMenu() override { return NULL; }
    void ShowGoodsGroup(BYTE) override {}
    void ShowGoodsGroupByName(int, LPCTSTR) override {}
    void SetStockBarQuote(int, const void*, int, int) override {}
    int GetPageDialogMode() override { return 0; }
    BOOL SelectGoodsGroup(CString&) override { return FALSE; }
};
} // namespace testsupport
