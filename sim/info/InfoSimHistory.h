#pragma once
// History that follows the live prices: every trade of a goods whose history
// has been made is written into its 1-minute, 15-minute and day bars and its
// ticks, the way a chart merges the pushed trades, so that bars fetched after
// trades equal the bars a client built from the pushes. And trades at chosen
// times (control command "trade"), so a test can cross bar boundaries without
// waiting for the clock.
#include "InfoSimMarket.h"

#include <vector>

namespace infosim
{
// Writes the goods' current trade (its tick time, last price and the volume
// since the previous trade) into its history; nothing before the history is
// made or for a trade older than the newest bar.
void RecordLiveTrade(Market& market, Goods& goods);

// `count` trades of the goods, `seconds` apart, the first `seconds` after the
// later of `now` and its last trade; the class-10 packet of each.
std::vector<Bytes> TradePackets(Market& market, Goods& goods, int64_t now, long count, long seconds);
}
