#pragma once
// Resource ids of the document/view and control bar tests (DocViewTest.rc).
#define IDR_DVTEST_FRAME   46001 // frame: menu, title, accelerators, toolbar and its bitmap
#define IDR_DVTEST_TB16    46002 // the same buttons in the 16-bit toolbar layout
#define IDR_DVTEST_TBBAD   46003 // a toolbar resource whose count overruns its data
#define IDR_DVTEST_TBNOBMP 46004 // a toolbar without a bitmap

#define ID_DVTEST_VIEWCMD   46010 // handled by the view (first button)
#define ID_DVTEST_STATECMD  46011 // enabled and checked by the document's update handler
#define ID_DVTEST_NOHANDLER 46012 // handled nowhere
#define ID_DVTEST_FRAMECMD  46013 // handled by the frame
#define ID_DVTEST_DOCCMD    46014 // handled by the document
#define ID_DVTEST_BOTHCMD   46015 // handled by the view and by the document
#define ID_DVTEST_INDICATOR 46016 // a status pane whose text an update handler sets

#define IDD_DVTEST_BAR       46020 // dialog bar (a popup template on purpose)
#define IDC_DVTEST_BARBUTTON 46021 // its button: a command the frame handles
#define IDC_DVTEST_BAREDIT   46022
#define IDC_DVTEST_BARORPHAN 46023 // a button nothing handles

#define IDD_DVTEST_FORM      46030 // form view
#define IDC_DVTEST_FORMEDIT  46031
#define IDC_DVTEST_FORMCHECK 46032
