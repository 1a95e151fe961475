/*
 * Gives the simulators their common plumbing: hex and text conversion, file reading, option
 * taking, logging and the steps around a run. The one piece of shared state is the log stream
 * g_log: StartProcess opens it, LogLine, HasLogFile and Announce look at it, and Finish closes it;
 * while it is null, lines go to the standard output. The Start template of the header calls
 * RedirectOutput before StartProcess, so that even a failure to open the log is told in the output
 * file. The steps that can stop a start return the exit status, with 0 meaning go on.
 */
#include "SimCommon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>
#include <netinet/in.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace simcommon
{
namespace
{
FILE* g_log = nullptr;
}

std::string ToHex(const uint8_t* data, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; i++)
    {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// Collects digits in pairs, high holding the first digit of a pair or -1 when none waits. "4a 4B"
// gives the bytes 4A and 4B; "4a4" leaves high at 4 and returns false, although out already holds
// one byte. An empty text is a valid empty result.
bool FromHex(const std::string& hex, Bytes& out)
{
    out.clear();
    auto value = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    int high = -1;
    for (char c : hex)
    {
        if (c == ' ' || c == ':' || c == '-')
            continue;
        const int v = value(c);
        if (v < 0)
            return false;
        if (high < 0)
        {
            high = v;
        }
        else
        {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return high < 0;
}

std::string FieldText(const uint8_t* p, size_t width)
{
    size_t n = 0;
    // The width is tested before the byte, so a field filled to its last byte without a zero is
    // not read past its end.
    while (n < width && p[n] != 0)
        n++;
    return std::string(reinterpret_cast<const char*>(p), n);
}

bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8, "10" is ten. value is written even
    // when the range test then fails, so it counts only after true.
    value = strtol(text.c_str(), &end, 0);
    return end != nullptr && *end == '\0' && value >= low && value <= high;
}

std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> items;
    size_t start = 0;
    // The test is <= so that start may equal the size once: this yields the empty item after a
    // last separator ("1," gives "1" and "") and the single empty item of an empty text.
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Tells that a word has begun even if it has no characters yet: a pair of quotes with nothing
    // between them gives an empty word, while a run of blanks gives none.
    bool any = false;
    for (char c : line)
    {
        if (c == '"')
        {
            quoted = !quoted;
            any = true;
        }
        else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        }
        else if (!quoted && c == '#')
        {
            break;
        }
        else
        {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

bool ReadFile(const std::string& path, Bytes& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool ReadTextFile(const std::string& path, std::string& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool TakeCommonOption(const std::string& arg, const std::string& value, CommonOptions& options)
{
    if (arg == "--port")
        options.port = atoi(value.c_str());
    else if (arg == "--bind")
        options.bind = value;
    else if (arg == "--port-file")
        options.portFile = value;
    else if (arg == "--log")
        options.logFile = value;
    else if (arg == "--script")
        options.scriptFile = value;
    else if (arg == "--idle-timeout")
        options.idleSeconds = atoi(value.c_str());
    else if (arg == "--output")
        options.outputFile = value;
    else
        return false;
    return true;
}

bool CheckCommonOptions(const char* program, const CommonOptions& options, int highestPort)
{
    in_addr address;
    if (inet_pton(AF_INET, options.bind.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 24) != 127)
    {
        fprintf(stderr, "%s: --bind must be a loopback address\n", program);
        return false;
    }
    return options.port >= 0 && options.port <= highestPort && options.idleSeconds > 0;
}

void LogLine(const std::string& line)
{
    FILE* out = g_log != nullptr ? g_log : stdout;
    fprintf(out, "%s\n", line.c_str());
    // Flushed line by line, so that a test following the log sees each event at once and the last
    // lines survive a killed process.
    fflush(out);
}

bool HasLogFile()
{
    return g_log != nullptr;
}

bool WritePortFile(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    FILE* file = fopen(temp.c_str(), "w");
    if (file == nullptr)
        return false;
    fprintf(file, "%s\n", text.c_str());
    fclose(file);
    // The temporary name lies in the same directory, hence on the same file system, where rename
    // replaces the target in one step.
    return rename(temp.c_str(), path.c_str()) == 0;
}

int RedirectOutput(const char* program, const std::string& outputFile)
{
    if (outputFile.empty())
        return 0;
    // Text still buffered belongs to the old destination and must leave before the descriptors
    // change.
    fflush(stdout);
    fflush(stderr);
    const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        fprintf(stderr, "%s: cannot open %s\n", program, outputFile.c_str());
        return 66;
    }
    // Both descriptors share one open file in append mode, so output and errors do not overwrite
    // each other.
    const bool ok = dup2(fd, 1) >= 0 && dup2(fd, 2) >= 0;
    close(fd);
    if (!ok)
    {
        fprintf(stderr, "%s: cannot write to %s\n", program, outputFile.c_str());
        return 66;
    }
    return 0;
}

int StartProcess(const char* program, const std::string& logFile)
{
    // Writing to a connection whose peer has gone then fails with an error code instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    if (!logFile.empty())
    {
        g_log = fopen(logFile.c_str(), "a");
        if (g_log == nullptr)
        {
            fprintf(stderr, "%s: cannot open %s\n", program, logFile.c_str());
            return 66;
        }
    }
    return 0;
}

int Announce(const std::string& listening, bool echo, const std::string& portFile, const std::string& portText)
{
    LogLine(listening);
    // Without a log file LogLine has already printed the line; printing it again would show it
    // twice.
    if (g_log != nullptr && echo)
    {
        printf("%s\n", listening.c_str());
        fflush(stdout);
    }
    if (!portFile.empty() && !WritePortFile(portFile, portText))
    {
        LogLine("ERROR cannot write " + portFile);
        return 73;
    }
    return 0;
}

int Finish(int status)
{
    if (g_log != nullptr)
    {
        fclose(g_log);
        g_log = nullptr;
    }
    return status;
}
}
