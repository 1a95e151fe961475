#pragma once
// Resource ids of the window tests: the test program's own table
// (WndTest.rc) and the two resource libraries of resources/.
#define IDS_CHAIN_LANG_ONLY    61200 // language library only
#define IDS_CHAIN_LANG_AND_EXT 61201 // language and extension libraries
#define IDS_CHAIN_EXT_AND_EXE  61202 // extension library and program
#define IDS_CHAIN_EXE_ONLY     61203 // program only
#define IDS_CHAIN_NOWHERE      61204 // nowhere
#define IDS_WND_PROMPT         61205 // program: a message box prompt

#define IDD_CHAIN_LANG 61220 // dialog of the language library
#define IDD_CHAIN_EXT  61221 // dialog of the extension library
#define IDC_CHAIN_EDIT 61222
