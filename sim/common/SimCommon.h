#pragma once
// What the simulators share besides their protocols: hex texts, numbers and
// words of script lines, reading files and scripts, the options every
// simulator takes, the log, the port file and the start of main. Each
// simulator keeps its own protocol codec: that independence is what lets the
// end-to-end tests catch a misread field.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace simcommon
{
using Bytes = std::vector<uint8_t>;

// Hex of bytes, upper case.
std::string ToHex(const uint8_t* data, size_t length);
inline std::string ToHex(const Bytes& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}
// Bytes of a hex text (either case; blanks, ':' and '-' between digits are
// skipped); false on another character or an odd number of digits.
bool FromHex(const std::string& hex, Bytes& out);

// The text of a fixed-width field: up to its first zero byte or its width.
std::string FieldText(const uint8_t* p, size_t width);
// A whole number (decimal, 0x hex or 0 octal) within [low, high], nothing after it.
bool ParseNumber(const std::string& text, long low, long high, long& value);
// Splits a line into words; a double-quoted part keeps its blanks (quotes
// dropped), '#' outside quotes starts a comment.
std::vector<std::string> Words(const std::string& line);
// The items of a list separated by one character, empty items kept ("1,,2"
// gives three, "" one empty item).
std::vector<std::string> SplitList(const std::string& text, char separator);
// The whole file; false when it cannot be read.
bool ReadFile(const std::string& path, Bytes& out);
bool ReadTextFile(const std::string& path, std::string& out);

// A script file, one command a line: parse(line, command, message) reads each
// line that has words; false with "cannot read PATH" or "line N: message".
template <class Command, class ParseLine>
bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error, ParseLine parse)
{
    std::string text;
    if (!ReadTextFile(path, text))
    {
        error = "cannot read " + path;
        return false;
    }
    size_t start = 0;
    int number = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        number++;
        if (Words(line).empty())
            continue;
        Command command;
        std::string message;
        if (!parse(line, command, message))
        {
            error = "line " + std::to_string(number) + ": " + message;
            return false;
        }
        commands.push_back(command);
    }
    return true;
}

// The options every simulator takes.
struct CommonOptions
{
    int port = 0;
    std::string bind = "127.0.0.1";
    std::string portFile;
    std::string logFile;
    std::string scriptFile;
    int idleSeconds = 30;
    // --output: the standard output and error go to this file (appended),
    // not to what the starter handed down.
    std::string outputFile;
};
// Takes arg with its value when it is one of the common options (--port,
// --bind, --port-file, --log, --script, --idle-timeout, --output); false otherwise.
bool TakeCommonOption(const std::string& arg, const std::string& value, CommonOptions& options);
// The common options make sense: a loopback address (the simulator never
// listens where other machines can reach it; told on the standard error), a
// port up to highestPort and an idle time.
bool CheckCommonOptions(const char* program, const CommonOptions& options, int highestPort);

// Lines go to the log file when one is open, else to the standard output.
void LogLine(const std::string& line);
bool HasLogFile();

// Writes the port file through a temporary file, so that a reader never sees
// it half-written.
bool WritePortFile(const std::string& path, const std::string& text);

// Ignores SIGPIPE and opens the log (66 when it cannot); 0 when it could.
int StartProcess(const char* program, const std::string& logFile);
// Sends the standard output and error to the file (appended; 66 when it
// cannot be opened): a starter that reads their pipe to its end is not held
// for the simulator's idle time. 0 when done or no file is given.
int RedirectOutput(const char* program, const std::string& outputFile);

// After listening: logs the LISTEN line (and prints it when the log is a file
// and echo is asked) and writes the port file. 0, or 73 when the port file
// cannot be written.
int Announce(const std::string& listening, bool echo, const std::string& portFile, const std::string& portText);
// Closes the log; the status.
int Finish(int status);

// The start of main: parses the options (usage and 64 when they are bad),
// ignores SIGPIPE, opens the log (66 when it cannot), loads the script (65
// when it is bad). 0 when the simulator may go on.
template <class Options, class Command>
int Start(const char* program, int argc, char** argv, Options& options, bool (*parseOptions)(int, char**, Options&),
          void (*usage)(), bool (*loadScript)(const std::string&, std::vector<Command>&, std::string&),
          std::vector<Command>& script)
{
    if (!parseOptions(argc, argv, options))
    {
        usage();
        return 64;
    }
    int status = RedirectOutput(program, options.outputFile);
    if (status != 0)
        return status;
    status = StartProcess(program, options.logFile);
    if (status != 0)
        return status;
    if (!options.scriptFile.empty())
    {
        std::string error;
        if (!loadScript(options.scriptFile, script, error))
        {
            LogLine("ERROR script " + error);
            return 65;
        }
    }
    return 0;
}
}
