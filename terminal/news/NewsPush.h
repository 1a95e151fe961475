#pragma once
// Pushed news titles: the check that reads a pushed packet within its bytes,
// the process-wide hand-over that stores each pushed title once and shows it
// in the frame's headline line, and the beep of the news panes (replaceable,
// so tests count it).
#include "FrameworkDefs.h"
#include "NewsRecords.h"

// A pushed title taken out of its packet (the record-type byte, the record's
// head and its zero-terminated title): the head with stkcode and type
// terminated within their fields and titleLength set to the title kept; the
// title cut at a character boundary to what titleLength can hold.
struct NewsPushedTitle
{
    NewsTitleRecord head;
    const char* pszTitle; // points into the packet
    int nTitleLength;
};

// FALSE for a packet shorter than the head or whose title has no terminating
// zero within nLength bytes, or whose type byte is neither 1 nor 50.
BOOL Gf_ReadNewsPush(const void* pPacket, int nLength, NewsPushedTitle& title);

// The page's hook (OnNewsTitlePushed): headline "%02d:%02d  %s" to the main
// window (WM_NEWS_HEADLINE) and the title stored by the news database manager.
void Gf_OnNewsTitlePushed(BYTE byType, const void* pPacket, int nLength);

typedef void (*PFN_NEWS_BEEP)();
// Replaces the news panes' beep; returns the one before.
PFN_NEWS_BEEP Gf_SetNewsBeep(PFN_NEWS_BEEP pfnBeep);
void Gf_NewsBeep();
