#pragma once
// Base64 decoding of the tests' own (for what a mail server stored): line
// breaks are skipped, the first other character outside the alphabet ends it.
#include <string>

namespace testsupport
{
inline std::string Decode64(const std::string& text)
{
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char c : text)
    {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '\r' || c == '\n')
            continue;
        else
            break;
        value = value << 6 | unsigned(v);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out += char(value >> bits & 0xFF);
        }
    }
    return out;
}
} // namespace testsupport
