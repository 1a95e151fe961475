#pragma once
// Resource ids of the property sheet and resizing tests (PropertySheetTest.rc).
#define IDD_PSTEST_ORDER   61701 // page "下单": code and lots (checked 1..100)
#define IDD_PSTEST_QUERY   61702 // page "委托": a smaller page
#define IDD_PSTEST_LIST    61703 // page "预埋单": the anchored controls of a resizable page
#define IDD_PSTEST_CONFIRM 61704 // resizable dialog: text, choice, two buttons
#define IDD_PSTEST_MISSING 61709 // in no module
#define IDS_PSTEST_CAPTION 61710 // a page caption from the string table

// IDD_PSTEST_ORDER
#define IDC_PS_CODE  1001
#define IDC_PS_LOTS  1002
#define IDC_PS_LABEL 1003
#define IDC_PS_SEND  1004

// IDD_PSTEST_QUERY
#define IDC_PS_AUTO 1101
#define IDC_PS_NOTE 1102

// IDD_PSTEST_LIST
#define IDC_PS_LIST    1201 // both directions
#define IDC_PS_BUTTON1 1202 // keeps its distance to the right edge
#define IDC_PS_BUTTON2 1203 // keeps its distance to the right edge
#define IDC_PS_BOTTOM  1204 // keeps its distance to the bottom edge
#define IDC_PS_STRETCH 1205 // stretches horizontally, keeps to the bottom
#define IDC_PS_CENTER  1206 // keeps its relative horizontal place, keeps to the bottom
#define IDC_PS_FIXED   1207 // no rule
#define IDC_PS_HALF    1208 // right edge follows half the width change, bottom edge all of the height change

// IDD_PSTEST_CONFIRM
#define IDC_PSC_TEXT     1301
#define IDC_PSC_LABEL    1302
#define IDC_PSC_AGREE    1303
#define IDC_PSC_DISAGREE 1304
#define IDC_PSC_LINE     1305
