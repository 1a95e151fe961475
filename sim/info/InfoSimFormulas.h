#pragma once
// The server's formulas of request 107/1 (a formula fetched by kind and name):
// the shipped system formulas, with a server description and note of their
// own so that a fetch shows, and what the control command "formula" adds.
//
// Request: 107, 1, kind, the name and its NUL; its length is the name + 4.
// Reply 107/1, payload from byte 10, in this order, texts NUL-terminated and
// numbers little-endian: text, password, the four parameter names, four i16
// lower bounds, four upper bounds, four values, four steps, the option byte,
// description, note, the system byte. An unknown name gets the same layout
// with every text empty.
#include "InfoSimCodec.h"

#include <map>
#include <string>
#include <utility>

namespace infosim
{
struct ServerFormula
{
    std::string text, password;
    std::string params[4];
    int16_t lower[4] = {0, 0, 0, 0}, upper[4] = {0, 0, 0, 0}, value[4] = {0, 0, 0, 0}, step[4] = {0, 0, 0, 0};
    uint8_t option = 0;
    std::string description, note;
    uint8_t system = 1;
};

class FormulaTable
{
public:
    FormulaTable();
    // Adds or replaces the formula of (kind, name); names compare without case.
    void Put(int kind, const std::string& name, const ServerFormula& formula);
    // The reply to a 107/1 request; what was wrong with it goes to error (and
    // the reply is then an empty 107/1).
    Bytes Answer(const Bytes& request, std::string& log) const;

private:
    std::map<std::pair<int, std::string>, ServerFormula> m_formulas; // name in upper case
};
}
