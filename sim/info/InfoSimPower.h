#pragma once
// Ex-rights events of the simulated goods and the 'h'/3 reply that carries
// them: a count byte, a terminated text and one 52-byte record an event.
#include "InfoSimCodec.h"
#include "InfoSimMarket.h"

#include <map>
#include <string>
#include <vector>

namespace infosim
{
struct PowerEvent
{
    int32_t date = 0;         // ex-rights date (epoch seconds)
    float cash = 0.0f;        // cash per ten shares
    float bonus = 0.0f;       // bonus shares per ten shares
    float rights = 0.0f;      // rights shares per ten shares
    float rightsPrice = 0.0f; // price of a rights share
};
using PowerEvents = std::map<uint16_t, std::vector<PowerEvent>>;

// The 'h'/3 reply for the code of the request (9 characters at most,
// terminated or ending with the request): count 0 for goods without events.
Bytes PowerReply(Market& market, const PowerEvents& events, const Bytes& request);
// "none" or DATE:CASH:BONUS:RIGHTS:PRICE[,..]; false with a message when malformed.
bool ParsePowerEvents(const std::string& text, std::vector<PowerEvent>& events, std::string& error);
} // namespace infosim
