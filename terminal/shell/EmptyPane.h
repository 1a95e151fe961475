#pragma once
// CEmptyPane: the placeholder in every new cell. Paints the text of the
// empty-pane file (Data\System\Emptypane.dat under the user directory) when the
// settings' [EmptyPane] DisplayText is above 0, forwards a few commands to the
// frame and shows goods groups by the group commands.
#include "Pane.h"

const UINT EMPTY_PANE_TEMPLATE = 184;

#pragma pack(push, 1)
// The 352-byte head of the empty-pane file.
struct EmptyPaneFileHeader
{
    char szMagic[30];   // "PelmarEmpty", any case
    char szVersion[20]; // "1.0", any case
    BYTE byReserved[302];
};
// The display record after it (312 bytes).
struct EmptyPaneDisplay
{
    char szText[260];
    char szFaceName[32];
    DWORD dwStyleFlags; // bit 0 bold, 1 italic, 2 strike-out, 3 underline
    float fHeight;      // character height, truncated
    BYTE byCharSet;
    BYTE byFormat; // DrawText format flags
    BYTE byUnused[2];
    COLORREF crText;
    COLORREF crBackground;
};
#pragma pack(pop)
static_assert(sizeof(EmptyPaneFileHeader) == 352, "empty-pane file head");
static_assert(sizeof(EmptyPaneDisplay) == 312, "empty-pane display record");

class CEmptyPane : public CPane
{
    DECLARE_SERIAL(CEmptyPane)
public:
    CEmptyPane();
    virtual ~CEmptyPane();

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    // Greys the items that act on the page's chart panes while it holds none.
    virtual void OnPrepareContextMenu(HMENU hSubMenu) override;

    BOOL IsFileValid() const { return m_bFileValid; }
    const CString& GetDisplayText() const { return m_strDisplayText; }
    const LOGFONTA& GetDisplayFont() const { return m_logFont; }
    const EmptyPaneDisplay& GetDisplayRecord() const { return m_display; }

protected:
    EmptyPaneDisplay m_display;
    CString m_strDisplayText;
    LOGFONTA m_logFont;
    BOOL m_bFileValid;

    void ReadDisplayFile();

    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnPaint();
    afx_msg void OnDialogRequest();
    afx_msg void OnSendCommand33774();
    afx_msg void OnSendCommand19999();
    afx_msg void OnPostCommand32938();
    afx_msg void OnUpdateChartGroup(CCmdUI* pCmdUI);
    afx_msg void OnPrint();
    afx_msg void OnForwardRange(UINT nID);
    afx_msg void OnGroupRange(UINT nID);
    afx_msg void OnUserGroup(UINT nID);
    afx_msg void OnSelectGroup();
    DECLARE_MESSAGE_MAP()
};
