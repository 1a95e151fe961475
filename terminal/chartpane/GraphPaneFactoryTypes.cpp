// The one place where the chart pane makes a graph of a graph type's class:
// the factory, the default layouts and the layout slots all come here.
#include "GraphPane.h"

#include "ClosePriceChart.h"
#include "FormPriTable.h"
#include "Graph.h"
#include "KChart.h"
#include "MulAskBidPriVolTable.h"
#include "OXGraph.h"
#include "PriVolTable.h"
#include "TimeChart.h"
#include "TimePriVolTable.h"

CGraph* CreateChartTypeGraph(int nType, const CRect& rect, CGraphPane* pPane)
{
    switch (nType)
    {
    case GRAPH_FORM_PRICE_TABLE:
        return new CFormPriTable(rect, pPane);
    case GRAPH_PRICE_VOLUME_TABLE:
        return new CPriVolTable(rect, pPane);
    case GRAPH_PRICE_VOLUME_GRAPH:
        return new CPriVolGraph(rect, pPane);
    case GRAPH_TIME_PRICE_VOLUME_TABLE:
        return new CTimePriVolTable(rect, pPane);
    case GRAPH_TIME:
        return new CTimeChart(rect, pPane);
    case GRAPH_CLOSE_PRICE:
        return new CClosePriceChart(rect, pPane);
    case GRAPH_KLINE:
        return new CKChart(rect, pPane);
    case GRAPH_OX:
        return new COXGraph(rect, pPane);
    case GRAPH_ASK_BID_QUEUE:
        return new CMulAskBidPriVolTable(rect, pPane);
    // Classes that join the program with the intraday/tick charts and the
    // chart types still to come: the tick chart (105), the tick volume chart
    // (108), the time chart's special volume chart (167), the bar chart (111),
    // the new-price line (135) and the tower chart (136). Until then the
    // callers get no graph and leave the pane consistent.
    case GRAPH_TICK:
    case GRAPH_VOLUME:
    case GRAPH_SPECIAL_VOLUME:
    case GRAPH_BAR:
    case GRAPH_NEW_PRICE_LINE:
    case GRAPH_TOWER:
    default:
        return NULL;
    }
}
