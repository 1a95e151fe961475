// Ex-rights events and the 'h'/3 reply.
#include "InfoSimPower.h"

#include <stdlib.h>
#include <string.h>

namespace infosim
{
// A code that is not found gets the same reply as goods without events: count 0 and the text, no
// records. The list pointer stays null then, so the loop below does not run.
Bytes PowerReply(Market& market, const Bytes& request, int64_t now)
{
    std::string code;
    for (size_t i = 2; i < request.size() && i < 2 + 9 && request[i] != 0; i++)
        code += static_cast<char>(request[i]);
    Goods* g = market.FindCode(code);
    const std::vector<PowerEvent>* list = g != nullptr ? &market.PowerEventsOf(*g, now) : nullptr;
    // The records stop at 127 and later events are left out; the loop uses this same number, so
    // the count byte and the records sent agree.
    const size_t count = list != nullptr ? std::min<size_t>(list->size(), 127) : 0;
    Bytes payload;
    Writer w(payload);
    w.U8(static_cast<uint32_t>(count));
    const char text[] = "除权资料";
    w.Raw(reinterpret_cast<const uint8_t*>(text), sizeof(text)); // with its terminator
    for (size_t i = 0; i < count; i++)
    {
        const PowerEvent& e = (*list)[i];
        auto f32 = [&](float f)
        {
            uint32_t u;
            memcpy(&u, &f, 4);
            w.U32(u);
        };
        // Thirteen fields of four bytes follow, 13 x 4 = 52 bytes a record; dropping or adding one
        // shifts the records after it.
        w.I32(e.date - 30 * 86400); // announced a month before
        f32(e.cash);
        f32(e.bonus);         // counted in the denominator only
        f32(0.0f);
        f32(e.rights);        // shares bought at the rights price
        f32(e.rightsPrice);
        f32(0.0f);
        f32(0.0f);
        w.I32(e.date);        // ex-rights date
        w.I32(e.date + 86400);
        w.U32(0);
        w.U32(0);
        w.U32(0);
    }
    return MakeReply('h', 3, payload);
}

bool ParsePowerEvents(const std::string& text, std::vector<PowerEvent>& events, std::string& error)
{
    events.clear();
    if (text == "none")
        return true;
    for (const std::string& item : simcommon::SplitList(text, ','))
    {
        PowerEvent e;
        char* end = nullptr;
        const char* p = item.c_str();
        double values[5];
        int n = 0;
        // n reaches 5 only when five numbers were read with a colon between them. For "1:2:3" the
        // third number is followed by the end of the text instead of a colon, so the loop breaks
        // with n = 2 and the item is refused.
        for (; n < 5; n++)
        {
            values[n] = strtod(p, &end);
            if (end == p)
                break;
            p = end;
            if (n < 4)
            {
                if (*p != ':')
                    break;
                p++;
            }
        }
        if (n != 5 || *p != '\0')
        {
            error = "bad event " + item + " (DATE:CASH:BONUS:RIGHTS:PRICE)";
            return false;
        }
        // The date is parsed as a double like the other values and cut to whole seconds here.
        e.date = static_cast<int32_t>(values[0]);
        e.cash = static_cast<float>(values[1]);
        e.bonus = static_cast<float>(values[2]);
        e.rights = static_cast<float>(values[3]);
        e.rightsPrice = static_cast<float>(values[4]);
        events.push_back(e);
    }
    return true;
}
} // namespace infosim
