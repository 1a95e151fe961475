/*
 * Turns a line of text into a Command and carries nothing out itself. ParseCommand splits the line
 * into words, picks a branch by the first one, checks word count and ranges, and fills the
 * command's general fields (a, b, c, text, name, data), whose meaning depends on its kind. The
 * first failed check ends the parse with false and a message in error. LoadScript hands the same
 * parser to the shared script loader, so script lines follow the same rules.
 */
#include "InfoSimControl.h"
#include "InfoSimPower.h"

#include <cstdlib>
#include <fstream>

namespace infosim
{
namespace
{
// Another name for the shared number parser; calls pass the text, the lowest and highest value
// allowed, and the result.
bool (&Number)(const std::string&, long, long, long&) = simcommon::ParseNumber;

// A kind or sub-kind: a number, a single letter (its code) or * (any).
bool KindValue(const std::string& text, int& value)
{
    if (text == "*")
    {
        // -1 lies outside the byte range, so it cannot be mistaken for a real kind.
        value = -1;
        return true;
    }
    long n = 0;
    // A lone character other than a digit stands for its code: "i" gives 105. A digit is read as a
    // number, so "7" gives 7, and the character '7' has to be written as 55.
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9'))
    {
        // Through unsigned char, so that a byte above 127 does not turn negative and collide with
        // the -1 for any.
        value = static_cast<unsigned char>(text[0]);
        return true;
    }
    if (!Number(text, 0, 255, n))
        return false;
    value = static_cast<int>(n);
    return true;
}

using simcommon::ReadFile;
}

// On false the command may be half filled and must not be used. Surplus words are often ignored:
// "quit now" parses as quit.
bool ParseCommand(const std::string& line, Command& command, std::string& error)
{
    const std::vector<std::string> w = Words(line);
    if (w.empty())
    {
        error = "empty command";
        return false;
    }
    // Starts from a fresh command, because some branches append to data or scheduled and would
    // otherwise add to what an earlier line left. An empty line returns before this and leaves the
    // command as it was.
    command = Command();
    const std::string& verb = w[0];
    // The count includes the verb: need(3) asks for two arguments. It has to come before the words
    // are indexed.
    auto need = [&](size_t n)
    {
        if (w.size() < n)
        {
            error = verb + " needs more words";
            return false;
        }
        return true;
    };
    auto hex = [&](const std::string& text, Bytes& out)
    {
        if (!FromHex(text, out))
        {
            error = "bad hex " + text;
            return false;
        }
        return true;
    };
    if (verb == "on")
    {
        if (!need(4))
            return false;
        command.kind = Command::On;
        Rule& rule = command.rule;
        // The form is: on KIND SUB [key=value ...] ACTION [DATA]. "on i 20 times=2 delay=500 reply
        // 00" gives kind 105, sub 20, two times, a delay of 500 and one zero byte as the reply.
        if (!KindValue(w[1], rule.kind) || !KindValue(w[2], rule.sub))
        {
            error = "bad kind or sub-kind";
            return false;
        }
        size_t i = 3;
        // Options end at the first word without '=', which is then the action, so an option after
        // the action is not read as one. In the example above the loop stops at i = 5.
        for (; i < w.size(); i++)
        {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos)
                break;
            const std::string key = w[i].substr(0, eq);
            long n = 0;
            // The same limit holds for the three options; for the times in milliseconds it is one
            // hour. The number is checked before the key, so an unknown key with a bad number is
            // reported as a bad number.
            if (!Number(w[i].substr(eq + 1), 0, 3600000, n))
            {
                error = "bad number in " + w[i];
                return false;
            }
            if (key == "times")
                rule.times = static_cast<int>(n);
            else if (key == "delay")
                rule.delayMs = static_cast<int>(n);
            else if (key == "trickle")
                rule.trickleMs = static_cast<int>(n);
            else
            {
                error = "unknown option " + key;
                return false;
            }
        }
        // Nothing but options followed the kinds, so there is no action word to read.
        if (i >= w.size())
        {
            error = "on needs an action";
            return false;
        }
        const std::string& action = w[i];
        const bool withData =
            action == "reply" || action == "body" || action == "raw" || action == "rawclose" || action == "replyfile";
        // Checked once here, so that the branches below may read w[i + 1].
        if (withData && i + 1 >= w.size())
        {
            error = action + " needs its bytes";
            return false;
        }
        if (action == "normal")
        {
            rule.action = Rule::Normal;
        }
        else if (action == "reply")
        {
            rule.action = Rule::Reply;
            return hex(w[i + 1], rule.data);
        }
        else if (action == "replyfile")
        {
            // Same action as reply; only the source of the bytes differs, a file instead of hex on
            // the line.
            rule.action = Rule::Reply;
            if (!ReadFile(w[i + 1], rule.data))
            {
                error = "cannot read " + w[i + 1];
                return false;
            }
        }
        else if (action == "body")
        {
            rule.action = Rule::Body;
            return hex(w[i + 1], rule.data);
        }
        else if (action == "raw" || action == "rawclose")
        {
            rule.action = action == "raw" ? Rule::Raw : Rule::RawClose;
            return hex(w[i + 1], rule.data);
        }
        else if (action == "stall")
        {
            rule.action = Rule::Stall;
            // The order matters: the first call sets stallLength, which is then the upper limit
            // for the second. "stall 100 40" passes and "stall 100 101" is refused, so the sent
            // part never exceeds the announced one.
            if (i + 2 >= w.size() || !Number(w[i + 1], 0, 16 * 1024 * 1024, rule.stallLength) ||
                !Number(w[i + 2], 0, rule.stallLength, rule.stallSent))
            {
                error = "stall needs the announced and the sent length";
                return false;
            }
        }
        else if (action == "drop")
        {
            rule.action = Rule::Drop;
        }
        else if (action == "lost")
        {
            rule.action = Rule::Lost;
        }
        else if (action == "close")
        {
            rule.action = Rule::Close;
        }
        else
        {
            error = "unknown action " + action;
            return false;
        }
        return true;
    }
    if (verb == "clear-rules")
    {
        command.kind = Command::ClearRules;
        return true;
    }
    if (verb == "push" || verb == "push-raw" || verb == "push-raw-stamped")
    {
        if (!need(3))
            return false;
        command.kind = verb == "push" ? Command::Push : Command::PushRaw;
        // push-raw and push-raw-stamped share one kind; c = 1 marks the stamped form.
        command.c = verb == "push-raw-stamped" ? 1 : 0;
        command.user = w[1];
        return hex(w[2], command.data);
    }
    if (verb == "push-raw-at")
    {
        // Verb, user and whole pairs make an even number of words. "push-raw-at u 0 AA 1500 BB"
        // has six and schedules two entries; a time without its bytes makes the number odd and is
        // refused.
        if (!need(4) || w.size() % 2 != 0)
        {
            error = "push-raw-at needs USER and pairs of MICROSECONDS HEX";
            return false;
        }
        command.kind = Command::PushRawAt;
        command.user = w[1];
        for (size_t i = 2; i + 1 < w.size(); i += 2)
        {
            char* end = nullptr;
            // Read as long long and not through Number, whose long has only 32 bits on some
            // platforms. Decimal only, and the whole word must be used up.
            const long long at = strtoll(w[i].c_str(), &end, 10);
            if (w[i].empty() || *end != '\0' || at < 0)
            {
                error = "bad time " + w[i];
                return false;
            }
            // The entry is added first and its bytes are decoded in place. Times are kept in the
            // order given; they are not sorted or compared.
            command.scheduled.emplace_back(static_cast<int64_t>(at), Bytes());
            if (!hex(w[i + 1], command.scheduled.back().second))
                return false;
        }
        return true;
    }
    if (verb == "pushed-late")
    {
        command.kind = Command::PushedLate;
        return true;
    }
    if (verb == "push-body" || verb == "push-bodyfile")
    {
        // push-bodyfile: the body is a whole file, for pushes too large for a command line.
        if (!need(5))
            return false;
        command.kind = Command::PushBody;
        command.user = w[1];
        // Both must fit in one byte; a holds the class and b the type.
        if (!Number(w[2], 0, 255, command.a) || !Number(w[3], 0, 255, command.b))
        {
            error = "bad class or type";
            return false;
        }
        if (verb == "push-body")
            return hex(w[4], command.data);
        if (!ReadFile(w[4], command.data))
        {
            error = "cannot read " + w[4];
            return false;
        }
        return true;
    }
    if (verb == "push-goods")
    {
        if (!need(3))
            return false;
        command.kind = Command::PushGoods;
        command.user = w[1];
        // The count when the fourth word is left out; set before the check, which overwrites it if
        // the word is there.
        command.b = 1;
        // Goods ids run from 1 to 65534, so neither 0 nor 65535 is accepted as one.
        if (!Number(w[2], 1, 65534, command.a) || (w.size() > 3 && !Number(w[3], 1, 1000000, command.b)))
        {
            error = "bad goods id or count";
            return false;
        }
        return true;
    }
    if (verb == "trade")
    {
        if (!need(5))
            return false;
        command.kind = Command::Trade;
        command.user = w[1];
        long seconds = 0;
        if (!Number(w[2], 1, 65534, command.a) || !Number(w[3], 1, 100000, command.b) ||
            !Number(w[4], 1, 86400, seconds))
        {
            error = "bad goods id, count or seconds";
            return false;
        }
        // The id and the count take a and b; the seconds, already checked to be at most a day,
        // travel as decimal text.
        command.text = std::to_string(seconds);
        return true;
    }
    if (verb == "push-trade")
    {
        if (!need(4))
            return false;
        command.kind = Command::PushTrade;
        command.user = w[1];
        if (!Number(w[2], 1, 65534, command.a))
        {
            error = "bad goods id";
            return false;
        }
        // "first" and "close" put a code in b, while "skip" sets c and leaves b as the reset above
        // left it.
        if (w[3] == "first")
            command.b = 1;
        else if (w[3] == "close")
            command.b = 4;
        else if (w[3] == "skip")
            command.c = 1;
        else
        {
            error = "push-trade USER GOODS first|close|skip";
            return false;
        }
        return true;
    }
    if (verb == "push-levels")
    {
        if (!need(3))
            return false;
        command.kind = Command::PushLevels;
        command.user = w[1];
        // One unless a count is given, as with push-goods, but with a lower limit of 100000.
        command.b = 1;
        if (!Number(w[2], 1, 65534, command.a) || (w.size() > 3 && !Number(w[3], 1, 100000, command.b)))
        {
            error = "bad goods id or count";
            return false;
        }
        return true;
    }
    if (verb == "push-goods-added")
    {
        if (!need(5))
            return false;
        command.kind = Command::GoodsAdd;
        command.user = w[1];
        command.text = w[3];
        command.name = w[4];
        // Kind 0 and price 1000 hold when the words are left out. They go by position, so a price
        // can only be given after a kind.
        command.b = 0;
        command.c = 1000;
        // The code must be 1 to 12 bytes long; the name is taken as it is.
        if (!Number(w[2], 0, 63, command.a) || (w.size() > 5 && !Number(w[5], 0, 31, command.b)) ||
            (w.size() > 6 && !Number(w[6], 1, 100000000, command.c)) || w[3].empty() || w[3].size() > 12)
        {
            error = "goods-add USER EXCHANGE CODE NAME [KIND [PRICE]]";
            return false;
        }
        return true;
    }
    if (verb == "push-goods-removed")
    {
        if (!need(3))
            return false;
        command.kind = Command::GoodsRemove;
        command.user = w[1];
        if (!Number(w[2], 1, 65534, command.a))
        {
            error = "bad goods id";
            return false;
        }
        return true;
    }
    if (verb == "push-market-clear" || verb == "push-market-close")
    {
        if (!need(3))
            return false;
        command.kind = Command::MarketEvent;
        command.user = w[1];
        // Both verbs share one kind, and a tells them apart.
        command.a = verb == "push-market-clear" ? 80 : 81;
        for (const std::string& item : simcommon::SplitList(w[2], ','))
        {
            long code = 0;
            if (!Number(item, 0, 63, code))
            {
                error = "bad exchange list " + w[2];
                return false;
            }
            // One byte per exchange, in the order of the list: "0,3" gives the bytes 00 03.
            command.data.push_back(static_cast<uint8_t>(code));
        }
        return true;
    }
    if (verb == "push-market-stats")
    {
        if (!need(3))
            return false;
        command.kind = Command::MarketStats;
        command.user = w[1];
        if (!Number(w[2], 41, 48, command.a))
        {
            error = "bad statistics code (41 to 48)";
            return false;
        }
        return true;
    }
    if (verb == "power-events")
    {
        if (!need(3))
            return false;
        long id = 0;
        if (!Number(w[1], 0, 65535, id))
        {
            error = "bad goods " + w[1];
            return false;
        }
        std::vector<PowerEvent> events;
        // Parsed here only to refuse a bad list with its own message; the events are dropped and
        // the command carries the text.
        if (!ParsePowerEvents(w[2], events, error))
            return false;
        command.kind = Command::PowerEvents;
        command.a = id;
        command.text = w[2];
        return true;
    }
    if (verb == "formula")
    {
        if (!need(4))
            return false;
        long kind = 0;
        // Kind, name and hex share one message. The name must be 1 to 10 bytes long, and the hex
        // is decoded only once the other checks have passed.
        if (!Number(w[1], 0, 3, kind) || w[2].empty() || w[2].size() > 10 || !FromHex(w[3], command.data))
        {
            error = "bad formula " + w[1] + " " + w[2];
            return false;
        }
        command.kind = Command::PutFormula;
        command.a = kind;
        command.name = w[2];
        return true;
    }
    if (verb == "omit-title-goods")
    {
        if (!need(2))
            return false;
        command.kind = Command::OmitTitleGoods;
        // "none" leaves data empty, which stands for a list without goods.
        if (w[1] == "none")
            return true;
        for (const std::string& item : simcommon::SplitList(w[1], ','))
        {
            long id = 0;
            if (!Number(item, 0, 65535, id))
            {
                error = "bad goods list " + w[1];
                return false;
            }
            // Two bytes per id, low byte first: 300 becomes 2C 01.
            command.data.push_back(static_cast<uint8_t>(id));
            command.data.push_back(static_cast<uint8_t>(id >> 8));
        }
        return true;
    }
    if (verb == "close")
    {
        if (!need(3))
            return false;
        // The channel comes before the user here, while the push commands have the user as their
        // first argument.
        if (w[1] != "request" && w[1] != "push" && w[1] != "all")
        {
            error = "close request|push|all";
            return false;
        }
        command.kind = Command::CloseConnections;
        command.text = w[1];
        command.user = w[2];
        return true;
    }
    if (verb == "breadth")
    {
        if (!need(2))
            return false;
        command.kind = Command::Breadth;
        // Zero is accepted here, and so it is for rate below.
        if (!Number(w[1], 0, 86400, command.a))
        {
            error = "bad seconds";
            return false;
        }
        return true;
    }
    if (verb == "rate")
    {
        if (!need(2))
            return false;
        command.kind = Command::Rate;
        if (!Number(w[1], 0, 100000000, command.a))
        {
            error = "bad rate";
            return false;
        }
        return true;
    }
    if (verb == "refuse-push")
    {
        // The switch is required and the text optional; without it the text is empty. This message
        // replaces the one from need.
        if (!need(2) || (w[1] != "on" && w[1] != "off"))
        {
            error = "refuse-push on|off [TEXT]";
            return false;
        }
        command.kind = Command::RefusePush;
        command.a = w[1] == "on" ? 1 : 0;
        command.text = w.size() > 2 ? w[2] : "";
        return true;
    }
    if (verb == "last" || verb == "count")
    {
        if (!need(3))
            return false;
        command.kind = verb == "last" ? Command::Last : Command::Count;
        int kind = 0, sub = 0;
        // KindValue turns * into -1, which is refused here: last and count ask for one exact pair,
        // while a rule may match any.
        if (!KindValue(w[1], kind) || !KindValue(w[2], sub) || kind < 0 || sub < 0)
        {
            error = "bad kind or sub-kind";
            return false;
        }
        command.a = kind;
        command.b = sub;
        return true;
    }
    if (verb == "registered" || verb == "pushers")
    {
        if (!need(2))
            return false;
        command.kind = verb == "registered" ? Command::Registered : Command::Pushers;
        command.user = w[1];
        return true;
    }
    if (verb == "find")
    {
        if (!need(2))
            return false;
        command.kind = Command::Find;
        command.text = w[1];
        return true;
    }
    if (verb == "quote")
    {
        if (!need(2))
            return false;
        command.kind = Command::Quote;
        if (!Number(w[1], 1, 65534, command.a))
        {
            error = "bad goods id";
            return false;
        }
        return true;
    }
    if (verb == "table")
    {
        // Only these three names get through, so whoever carries out the command need not expect
        // another.
        if (!need(2) || (w[1] != "goods" && w[1] != "exchanges" && w[1] != "titles"))
        {
            error = "table goods|exchanges|titles";
            return false;
        }
        command.kind = Command::Table;
        command.text = w[1];
        return true;
    }
    if (verb == "stats")
    {
        command.kind = Command::Stats;
        return true;
    }
    if (verb == "quit")
    {
        command.kind = Command::Quit;
        return true;
    }
    // Reached only by a verb that matched no branch, since each branch above returns.
    error = "unknown command " + verb;
    return false;
}

bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error)
{
    return simcommon::LoadScript(path, commands, error, ParseCommand);
}
}
