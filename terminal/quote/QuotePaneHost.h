#pragma once
// What the quote pane asks of the main frame and of the analysis tools beyond
// the pane services: the frame's link toggle, opening a goods as a chart with
// its group, whether the frame is closing, and the indicator picker. The
// program installs its own; without one the frame's closing flag is read from
// the main frame and everything else does nothing.
#include "FrameworkDefs.h"
#include "String.h"

class CWnd;
class CGoodsGroupItem;

class CQuotePaneHost
{
public:
    virtual ~CQuotePaneHost() {}
    // The frame's link toggle: turns the document's LinkWnd setting on and
    // links every quote pane of the page with every chart pane of the page.
    virtual void ToggleLinkWnd() {}
    // Shows the goods as a chart of that graph type with the group (the chart
    // pane steps through the group).
    virtual void OpenChart(WORD wGoodsId, CGoodsGroupItem* pGroup, int nGraphType) {}
    // TRUE while the main frame closes.
    virtual BOOL IsFrameClosing();
    // The indicator picker of the analysis tools: FALSE when cancelled, else
    // the chosen indicator's name.
    virtual BOOL PickIndicator(CWnd* pParent, CString& strName) { return FALSE; }
};

// The host in use (never NULL): the installed one, else the default above.
CQuotePaneHost* Gf_GetQuotePaneHost();
// Installs a host (NULL: the default); returns the previous one (NULL for the default).
CQuotePaneHost* Gf_SetQuotePaneHost(CQuotePaneHost* pHost);
