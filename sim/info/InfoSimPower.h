#pragma once
// Ex-rights events of the simulated goods and the 'h'/3 reply that carries
// them: a count byte, a terminated text and one 52-byte record an event.
#include "InfoSimCodec.h"
#include "InfoSimMarket.h"

#include <string>
#include <vector>

namespace infosim
{
// The 'h'/3 reply for the code of the request (9 characters at most,
// terminated or ending with the request): count 0 for goods without events.
Bytes PowerReply(Market& market, const Bytes& request, int64_t now);
// "none" or DATE:CASH:BONUS:RIGHTS:PRICE[,..]; false with a message when malformed.
bool ParsePowerEvents(const std::string& text, std::vector<PowerEvent>& events, std::string& error);
} // namespace infosim
