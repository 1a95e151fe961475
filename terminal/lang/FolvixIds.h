#pragma once
// Resource ids of the page tab bar library's organiser dialog and of the page
// bar's tool bar, kept in the terminal's language libraries. Shared by
// Folvix.dll and the language scripts: only #defines.

#define IDD_MYPAGE_DLG       6001 // My Page organiser
#define IDC_MYPAGE_LIST      6000 // the entries (multiple selection, unsorted)
#define IDC_MYPAGE_REMOVEALL 6002
#define IDC_MYPAGE_REMOVE    6003
#define IDC_MYPAGE_MOVEUP    6004
#define IDC_MYPAGE_MOVEDOWN  6005
#define IDC_MYPAGE_ADD       6006

#define IDR_PAGEBAR      352   // tool bar the frame creates the page bar from
#define ID_PAGEBAR_BLANK 33352 // its one blank button
#define IDC_PAGEBAR_TABS 353   // control id of the page bar's tab window
