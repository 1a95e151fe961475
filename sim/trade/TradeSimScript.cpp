/*
 * Reads a simulator script line by line into a list of commands, stopping at the first line it
 * reports as bad. The first word of a line picks the command, and the numbers after it are
 * range-checked before the command is stored. Sending and answering commands share one option
 * parser, which fills a packet together with the way it is to be delivered. Nothing is executed
 * here; the result is plain data in script order.
 */
#include "TradeSimScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tradesim
{
namespace
{
using simcommon::ParseNumber;
using simcommon::ReadFile;
using simcommon::Words;

// Takes a single non-digit character as its own code and anything else as a number from 0 to 255:
// "C" gives 67, while "7" gives 7 and not the character code 0x37.
bool ParseByte(const std::string& text, uint8_t& value)
{
    long n = 0;
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9'))
    {
        value = static_cast<uint8_t>(text[0]);
        return true;
    }
    if (!ParseNumber(text, 0, 255, n))
        return false;
    value = static_cast<uint8_t>(n);
    return true;
}

// Applies the words from `first` on, in order, to `spec`. Options that set the same field replace
// each other, so the last of text and texthex wins. On failure `error` is set and `spec` keeps
// what was applied before the bad word.
bool ParsePacketOptions(const std::vector<std::string>& words, size_t first, PacketSpec& spec, std::string& error)
{
    for (size_t i = first; i < words.size(); i++)
    {
        const std::string& word = words[i];
        if (word == "badcrc")
        {
            spec.badChecksum = true;
            continue;
        }
        // Only the first '=' separates name and value, so a text may itself contain further ones.
        const size_t eq = word.find('=');
        if (eq == std::string::npos)
        {
            error = "unknown option " + word;
            return false;
        }
        const std::string name = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        Packet& p = spec.packet;
        bool ok = true;
        if (name == "lead")
        {
            ok = ParseByte(value, p.lead);
        }
        else if (name == "flags")
        {
            ok = ParseByte(value, p.flags);
        }
        else if (name == "result")
        {
            ok = ParseByte(value, p.result);
        }
        else if (name == "state")
        {
            // Bytes 38 and 47 lie beyond the fields that sealing writes itself, so values put into
            // the raw header here reach the wire.
            ok = ParseByte(value, p.raw[38]);
        }
        else if (name == "b47")
        {
            ok = ParseByte(value, p.raw[47]);
        }
        else if (name == "text")
        {
            p.text.assign(value.begin(), value.end());
        }
        else if (name == "texthex")
        {
            ok = FromHex(value, p.text);
        }
        else if (name == "body")
        {
            ok = FromHex(value, p.body);
        }
        else if (name == "bodyfile")
        {
            ok = ReadFile(value, p.body);
        }
        else if (name == "delay" || name == "gap" || name == "split" || name == "textlen" || name == "bodylen")
        {
            long n = 0;
            // The limit depends on the option: 600000 ms for delay and gap, 1000 segments for
            // split, and 65535 for the claimed lengths, the most a two-byte header field holds.
            // Split starts at 1 because a packet has at least one segment.
            long high = 600000;
            if (name == "split")
                high = 1000;
            else if (name == "textlen" || name == "bodylen")
                high = 65535;
            ok = ParseNumber(value, name == "split" ? 1 : 0, high, n);
            if (name == "delay")
                spec.delayMs = static_cast<int>(n);
            else if (name == "gap")
                spec.gapMs = static_cast<int>(n);
            else if (name == "split")
                spec.split = static_cast<int>(n);
            else if (name == "textlen")
                spec.textLength = static_cast<int>(n);
            else
                spec.bodyLength = static_cast<int>(n);
        }
        else if (name == "bodyfill")
        {
            // The first colon ends the count, so "16:0" gives sixteen zero bytes and "4::" gives
            // four colons (0x3A). The count is checked against the body limit before the body is
            // filled.
            const size_t colon = value.find(':');
            long n = 0;
            uint8_t by = 0;
            ok = colon != std::string::npos && ParseNumber(value.substr(0, colon), 0, kMaxBody, n) &&
                 ParseByte(value.substr(colon + 1), by);
            if (ok)
                p.body.assign(static_cast<size_t>(n), by);
        }
        else
        {
            error = "unknown option " + name;
            return false;
        }
        if (!ok)
        {
            error = "bad value in " + word;
            return false;
        }
    }
    // Checked once after all options, because the text, hex and file forms have no size limit of
    // their own in this function. The claimed lengths are not compared with the real sizes, so a
    // header can deliberately disagree with its contents.
    if (spec.packet.text.size() > static_cast<size_t>(kMaxText) ||
        spec.packet.body.size() > static_cast<size_t>(kMaxBody))
    {
        error = "text or body too long";
        return false;
    }
    return true;
}
}

// Appends to `commands` without clearing it; after a failure the commands of the earlier lines are
// still in there.
bool ParseScript(const std::string& text, std::vector<Command>& commands, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int connection = 0;
    while (std::getline(lines, line))
    {
        // Counted before empty lines are skipped, so that messages give the line's position in the
        // file.
        number++;
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        Command command;
        command.line = number;
        // Each command takes the connection in force at its line. After "connection 2" the
        // commands carry 2, until "connection *" sets 0 again.
        command.connection = connection;
        const std::string& verb = words[0];
        long n = 0;
        std::string problem;
        bool ok = true;
        if (verb == "send" || verb == "on")
        {
            command.kind = verb == "send" ? Command::Send : Command::On;
            ok = words.size() >= 2 && ParseNumber(words[1], 0, 255, n);
            if (ok)
            {
                command.type = static_cast<int>(n);
                // The type is kept twice: in the command for matching and in the packet for its
                // header, where a value from 0 to 255 fits the byte.
                command.spec.packet.type = static_cast<uint8_t>(n);
                ok = ParsePacketOptions(words, 2, command.spec, problem);
            }
        }
        else if (verb == "recv")
        {
            command.kind = Command::Recv;
            // Without a number the type stays at -1, which stands for any packet.
            if (words.size() >= 2)
            {
                ok = ParseNumber(words[1], 0, 255, n);
                command.type = static_cast<int>(n);
            }
        }
        else if (verb == "handshake")
        {
            command.kind = Command::Handshake;
            command.value = 1;
            for (size_t i = 1; ok && i < words.size(); i++)
            {
                // The prefix test guards the substr: "flag=" is five characters long, so "flag=0"
                // leaves "0". When the option is repeated the last value counts.
                ok = words[i].rfind("flag=", 0) == 0 && ParseNumber(words[i].substr(5), 0, 255, n);
                command.value = static_cast<int>(n);
            }
        }
        else if (verb == "sleep")
        {
            command.kind = Command::Sleep;
            ok = words.size() == 2 && ParseNumber(words[1], 0, 600000, n);
            command.value = static_cast<int>(n);
        }
        else if (verb == "ignore")
        {
            command.kind = Command::Ignore;
            ok = words.size() == 2 && ParseNumber(words[1], 0, 255, n);
            command.type = static_cast<int>(n);
        }
        else if (verb == "close")
        {
            command.kind = Command::Close;
        }
        else if (verb == "garbage")
        {
            command.kind = Command::Garbage;
            // The type field carries the seed for this command, with 1 when the script names none,
            // so the default of -1 must not remain.
            command.type = 1;
            ok = words.size() >= 2 && ParseNumber(words[1], 1, 1 << 24, n);
            command.value = static_cast<int>(n);
            for (size_t i = 2; ok && i < words.size(); i++)
            {
                ok = words[i].rfind("seed=", 0) == 0 && ParseNumber(words[i].substr(5), 0, 0x7FFFFFFF, n);
                command.type = static_cast<int>(n);
            }
        }
        else if (verb == "connection")
        {
            ok = words.size() == 2 && (words[1] == "*" || ParseNumber(words[1], 1, 1000000, n));
            if (ok)
                connection = words[1] == "*" ? 0 : static_cast<int>(n);
            // Changes only the state of the parser and adds no command to the list.
            continue;
        }
        else
        {
            ok = false;
            problem = "unknown command " + verb;
        }
        if (!ok)
        {
            error = "line " + std::to_string(number) + ": " + (problem.empty() ? "bad command" : problem);
            return false;
        }
        commands.push_back(command);
    }
    return true;
}

// A file that cannot be read is reported by its path, whereas errors inside it come from the
// parser with a line number.
bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error)
{
    std::string text;
    if (!simcommon::ReadTextFile(path, text))
    {
        error = "cannot read " + path;
        return false;
    }
    return ParseScript(text, commands, error);
}
}
