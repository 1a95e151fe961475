#pragma once
// The main frame's record of the next quote pane to open. A new quote pane
// reads it when it is set up; a quote pane that goes writes it back, so the
// next one starts where the last one stood.
#include "FrameworkDefs.h"
#include "String.h"

struct QuotePaneParam
{
    int m_nSysGroupId;       // key byte of a system goods group; -1 for a group by name
    int m_bSysTitleGroup;    // the title group is a built-in one (or none is named)
    int m_nGroupMode;        // 2 a system goods group by key, 1 a goods group by name
    CString m_strGoodsGroup; // the goods group's name (mode 1)
    CString m_strTitleGroup; // the title group's name; empty when unknown
    WORD m_wGoodsId;         // goods of the current row
    short m_nStartRow;       // row to show at the top; -1 none
    int m_bValid;            // set once a pane wrote or the frame asked
    int m_nSwitch;           // 1

    QuotePaneParam()
        : m_nSysGroupId(-1), m_bSysTitleGroup(0), m_nGroupMode(1), m_wGoodsId(0xFFFF), m_nStartRow(-1), m_bValid(0), m_nSwitch(1)
    {
    }
};
