/*
 * Takes a pushed title out of its packet, shows it as a headline and stores it.
 * Gf_OnNewsTitlePushed drops a packet that Gf_ReadNewsPush refuses, then sends the headline to the
 * main window and hands head and title to the news manager. The beep is separate and goes through
 * a replaceable function pointer that is not NULL at any time.
 */
#include "NewsPush.h"

#include "FrameMessages.h"
#include "NewsManager.h"
#include "NewsText.h"
#include "Wnd.h"
#include "WinApp.h"

#include <string.h>

namespace
{
void SystemBeep()
{
    ::MessageBeep(0xFFFFFFFF);
}
PFN_NEWS_BEEP s_pfnBeep = SystemBeep;
} // namespace

PFN_NEWS_BEEP Gf_SetNewsBeep(PFN_NEWS_BEEP pfnBeep)
{
    PFN_NEWS_BEEP pfnOld = s_pfnBeep;
    s_pfnBeep = pfnBeep != NULL ? pfnBeep : SystemBeep;
    return pfnOld;
}

void Gf_NewsBeep()
{
    s_pfnBeep();
}

BOOL Gf_ReadNewsPush(const void* pPacket, int nLength, NewsPushedTitle& title)
{
    // At least one byte must follow the head, for the title's terminating zero.
    const int nHead = 1 + (int)sizeof(NewsTitleRecord);
    if (pPacket == NULL || nLength <= nHead)
        return FALSE;
    const BYTE* pBytes = static_cast<const BYTE*>(pPacket);
    if (pBytes[0] != 1 && pBytes[0] != 50)
        return FALSE;
    const char* pszTitle = reinterpret_cast<const char*>(pBytes + nHead);
    const void* pEnd = memchr(pszTitle, 0, size_t(nLength - nHead));
    if (pEnd == NULL)
        return FALSE;
    memcpy(&title.head, pBytes + 1, sizeof(NewsTitleRecord));
    title.head.stkcode[sizeof(title.head.stkcode) - 1] = 0;
    title.head.type[sizeof(title.head.type) - 1] = 0;
    int nTitle = int(static_cast<const char*>(pEnd) - pszTitle);
    if (nTitle > 0x7FFF)
    {
        // Whole characters only, within what the 16-bit length holds.
        static char s_szCut[0x7FFF + 1];
        nTitle = Gf_CopyNewsText(pszTitle, nTitle, s_szCut, sizeof(s_szCut));
        pszTitle = s_szCut;
    }
    title.pszTitle = pszTitle;
    title.nTitleLength = nTitle;
    title.head.titleLength = (short)nTitle;
    return TRUE;
}

void Gf_OnNewsTitlePushed(BYTE, const void* pPacket, int nLength)
{
    NewsPushedTitle title;
    if (!Gf_ReadNewsPush(pPacket, nLength, title))
        return;
    // The time is one decimal number: 93015 gives 9 and 3015 / 100 = 30, shown as 09:30.
    const int nTime = title.head.daytime;
    CString strHeadline;
    strHeadline.Format("%02d:%02d  %s", nTime / 10000, nTime % 10000 / 100, title.pszTitle);
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
        pMain->SendMessage(WM_NEWS_HEADLINE, 0, reinterpret_cast<LPARAM>((LPCTSTR)strHeadline));
    if (GpNewsMgr != NULL)
        GpNewsMgr->WriteNews(&title.head, title.pszTitle, title.nTitleLength, TRUE);
}
