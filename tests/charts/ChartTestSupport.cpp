/*
 * Defines the runtime serialization of the test classes and gives the fixture's pane a chart tip
 * window.
 */
#include "ChartTestSupport.h"

#include "ChartTip.h"

namespace charttest
{
IMPLEMENT_SERIAL(CTestGraph, CGraph, 0)
IMPLEMENT_SERIAL(CForeignObject, CObject, 0)
} // namespace charttest

namespace charttest
{
CChartTip* ChartFixture::ShowWithChartTip()
{
    ShowOnTopWithFocus();
    m_pPane->m_pChartTip = new CChartTip(1);
    EXPECT_TRUE(m_pPane->m_pChartTip->Create(m_pPane));
    // Saved once only; a second call would store the 1 set below and TearDown would restore that.
    if (!m_bTipSwitchSaved)
        m_bOldTipSwitch = g_bShowChartTip;
    m_bTipSwitchSaved = true;
    g_bShowChartTip = 1;
    return m_pPane->m_pChartTip;
}
} // namespace charttest
