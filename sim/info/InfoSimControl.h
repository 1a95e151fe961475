#pragma once
// Commands that steer the information server, from a script file (one a line,
// run at start) or a control connection (one a CONTROL frame, answered "OK ..."
// or "ERR ..."). '#' starts a comment.
//
//   on KIND SUB [times=N] [delay=MS] [trickle=MS] ACTION
//        answer the next N (default: every) request of KIND/SUB (a number, a
//        letter such as e, or *) with ACTION:
//          normal          the built-in answer
//          reply HEX       these reply bytes as they are
//          body HEX        a reply of KIND/SUB with this payload (header made here)
//          drop            no answer
//          lost            a REPLY frame flagged lost
//          close           close the request connection
//          raw HEX         these bytes on the stream instead of a frame
//          rawclose HEX    these bytes, then the connection closes
//          stall N M       a REPLY header announcing N payload bytes and the
//                          first M of them (the built-in answer, zero-padded),
//                          then nothing more on that connection, kept open
//        delay: the answer leaves MS later; trickle: the answer frame leaves in ten
//        pieces spread over MS. The newest matching rule wins.
//   clear-rules
//   push USER|* HEX                  a packet (class, type, .., body) to push sessions
//   push-body USER|* CLASS TYPE HEX  a packet made of class, type and body
//   push-bodyfile USER|* CLASS TYPE PATH  the same with the body read from a file
//   push-raw USER|* HEX              bytes on the push streams instead of a frame
//   push-raw-stamped USER|* HEX      the same -> "OK SESSIONS MICROSECONDS": the
//                                    wall clock (microseconds since 1970) when
//                                    the bytes were handed to the sockets
//   push-raw-at USER|* MICROSECONDS HEX [MICROSECONDS HEX]...
//                                    each HEX goes on the push streams, as push-raw,
//                                    when the wall clock (microseconds since 1970)
//                                    reaches its MICROSECONDS (at once when past),
//                                    whatever the control channel does meanwhile:
//                                    a fixed schedule of pushes -> "OK N" (queued)
//   pushed-late                      -> "OK N L1 L2 ..": how many scheduled pushes
//                                    left since the last asking, and by how many
//                                    microseconds each left after its time, in
//                                    order of their times
//   push-goods USER|* GOODS [N]      N moving-price packets of a goods id
//   trade USER|* GOODS N SECONDS     N trades of a goods SECONDS apart (after the
//                                    later of now and its last trade), pushed;
//                                    -> the time of the last trade
//   push-trade USER|* GOODS first|close|skip
//                                    one trade of a goods a second after the later
//                                    of now and its last trade, flagged the first
//                                    of the trading day (flag bit 0), closing the
//                                    market (flag bit 2) or not counted (skip
//                                    byte 1), pushed -> the time of the trade
//   push-levels USER|* GOODS [N]     N changes of the goods' best ask and bid
//                                    (records 8 to 11) without a trade, pushed;
//                                    the pushed market also sends them now and
//                                    then (after every fourth trade of a goods)
//   push-goods-added USER|* EXCHANGE CODE NAME [KIND [PRICE]]
//                                    a new goods joins the market (next free id,
//                                    KIND default 0, PRICE in hundredths, default
//                                    1000) and its goods-added record (37) is pushed
//                                    -> the new goods id
//   push-goods-removed USER|* GOODS  the goods leaves the market; its goods-removed
//                                    record (38) is pushed
//   push-market-clear USER|* EXCH[,EXCH..] a market clear record (80) for the exchanges
//   push-market-close USER|* EXCH[,EXCH..] a market close record (81) for the exchanges
//   push-market-stats USER|* CODE    the market statistics block of CODE (41 to 48)
//                                    as a class-10 packet whose record type is CODE
//   power-events GOODS none|DATE:CASH:BONUS:RIGHTS:PRICE[,..]
//                                    the goods' ex-rights events of 'h'/3 replies
//                                    (per ten shares; none: no events), in place
//                                    of a stock's own; served bars at or before a
//                                    bonus-only event's date are divided by its
//                                    factor 10 / (10 + BONUS)
//   omit-title-goods GOODS[,GOODS..]|none
//                                    'e'/1 replies leave these goods out (none: no more)
//   close request|push|all USER|*    close connections
//   rate N                           class-10 records a second to registered goods
//   breadth SECONDS                  market breadth of exchanges 12 and 13 (class 11
//                                    type 14) to every push session whose user
//                                    registered an index, now and then every
//                                    SECONDS (0: no more)
//   refuse-push on|off [TEXT]        refuse push logins
//   formula KIND NAME HEX            the formula text (GBK bytes in hex) of a
//                                    107/1 answer for (KIND, NAME), no parameters
//   last KIND SUB                    -> hex of the last such request
//   count KIND SUB                   -> number of such requests
//   registered USER                  -> goods ids registered by the user
//   pushers USER|*                   -> number of push sessions logged in
//   find CODE                        -> goods id of a code
//   quote GOODS                      -> hex of the goods' 264-byte price record
//   table goods|exchanges|titles     -> hex of the master table's records
//   stats                            -> counters
//   quit                             the server ends
#include "InfoSimCodec.h"

#include <string>
#include <utility>
#include <vector>

namespace infosim
{
struct Rule
{
    int kind = -1; // -1: any
    int sub = -1;
    int times = -1; // -1: no limit
    int delayMs = 0;
    int trickleMs = 0;
    enum Action
    {
        Normal,
        Reply,
        Body,
        Drop,
        Lost,
        Close,
        Raw,
        RawClose,
        Stall
    } action = Normal;
    Bytes data;
    long stallLength = 0; // Stall: payload length announced
    long stallSent = 0;   // Stall: payload bytes sent
};

struct Command
{
    enum Kind
    {
        On,
        ClearRules,
        Push,
        PushBody,
        PushRaw,
        PushRawAt,
        PushedLate,
        PushGoods,
        Trade,
        PushTrade,
        PushLevels,
        GoodsAdd,
        GoodsRemove,
        MarketEvent,
        MarketStats,
        OmitTitleGoods,
        PowerEvents,
        PutFormula,
        CloseConnections,
        Rate,
        Breadth,
        RefusePush,
        Last,
        Count,
        Registered,
        Pushers,
        Find,
        Quote,
        Table,
        Stats,
        Quit,
    } kind = Stats;
    Rule rule;
    std::string user; // "*" for every user
    std::string text; // close: request|push|all; refuse-push text; find code; table name
    Bytes data;        // market-clear/close: the exchange codes
    std::string name;  // goods-add: the goods name
    long a = 0, b = 0; // numbers of the command
    long c = 0;
    std::vector<std::pair<int64_t, Bytes>> scheduled; // push-raw-at: wall-clock microseconds, bytes
};

bool ParseCommand(const std::string& line, Command& command, std::string& error);
// A script: false with the line's number in the message on the first bad line.
bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error);
// Splits a line into words; a double-quoted part keeps its blanks.
using simcommon::Words;
}
