#pragma once
// A grid of any kind that counts its scroll-bar resets and how deeply they nest
// (each bar that appears or goes sends WM_SIZE, whose handler resets the bars).
#include <algorithm>

template <class TGrid> class CResetCountingGrid : public TGrid
{
public:
    int m_nResets = 0;
    int m_nDepth = 0;
    int m_nDeepest = 0;
    void ResetScrollBars() override
    {
        m_nResets++;
        m_nDeepest = std::max(m_nDeepest, ++m_nDepth);
        TGrid::ResetScrollBars();
        m_nDepth--;
    }
};
