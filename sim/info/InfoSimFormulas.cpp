/*
 * Keeps a table of indicator formulas and answers 107/1 requests from it. The constructor fills
 * the table, and an answer checks the request's shape, looks up kind and name together, and writes
 * the entry out field by field in a fixed order. Names are folded to upper case both when stored
 * and when looked up, so their case does not matter.
 */
#include "InfoSimFormulas.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace infosim
{
namespace
{
// Changes only a to z, independent of the locale: "PuBu" is stored and found as "PUBU".
std::string Upper(const std::string& text)
{
    std::string out(text);
    for (char& ch : out)
    {
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    }
    return out;
}

// The separator goes between statements and not after the last: "A" and "B" give "A;", a line
// break, then "B".
std::string Join(std::initializer_list<const char*> statements)
{
    std::string text;
    for (const char* statement : statements)
        text += (text.empty() ? "" : ";\r\n") + std::string(statement);
    return text;
}

struct Param
{
    const char* name;
    // The order the initialisers rely on: {"P1", 5, 1, 250, 0} means value 5, range 1 to 250, step
    // 0. The reply sends these in a different order.
    int value, lower, upper, step;
};

// The list may hold at most four parameters, the number a reply carries, as the index is not
// checked here. Numbers must fit 16 signed bits. Unused slots keep the defaults of ServerFormula.
ServerFormula Make(const char* description, std::initializer_list<Param> params,
                   std::initializer_list<const char*> statements)
{
    ServerFormula formula;
    formula.text = Join(statements);
    int i = 0;
    for (const Param& param : params)
    {
        formula.params[i] = param.name;
        formula.value[i] = static_cast<int16_t>(param.value);
        formula.lower[i] = static_cast<int16_t>(param.lower);
        formula.upper[i] = static_cast<int16_t>(param.upper);
        formula.step[i] = static_cast<int16_t>(param.step);
        i++;
    }
    formula.description = std::string("服务器版：") + description;
    formula.note = "取自信息服务器的系统公式。";
    return formula;
}

// The zero is the field's only end mark, so an empty string still takes one byte and a text must
// not contain a zero itself.
void Text(Writer& w, const std::string& text)
{
    w.Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    w.U8(0);
}
}

FormulaTable::FormulaTable()
{
    // The statements refer to parameters by name, so renaming P1 here means changing MA(C,P1) as
    // well.
    Put(0, "MA",
        Make("均线", {{"P1", 5, 1, 250, 0}, {"P2", 10, 1, 250, 0}, {"P3", 20, 1, 250, 0}, {"P4", 60, 1, 250, 0}},
             {"MA1: MA(C,P1)", "MA2: MA(C,P2)", "MA3: MA(C,P3)", "MA4: MA(C,P4)"}));
    Put(0, "VOLUME",
        Make("成交量", {{"M1", 5, 1, 250, 0}, {"M2", 10, 1, 250, 0}},
             {"VOLUME: VOL [VOLSTICK]", "MAVOL1: MA(VOL,M1)", "MAVOL2: MA(VOL,M2)"}));
    Put(0, "MACD",
        Make("平滑异同平均", {{"SHORT", 12, 2, 100, 0}, {"LONG", 26, 5, 200, 0}, {"MID", 9, 2, 100, 0}},
             {"DIF: EMA(C,SHORT)-EMA(C,LONG)", "DEA: EMA(DIF,MID)", "MACD: 2*(DIF-DEA) [SIGNSTICK]"}));
    Put(0, "KDJ",
        Make("随机指标", {{"N", 9, 2, 100, 0}, {"M1", 3, 1, 30, 0}, {"M2", 3, 1, 30, 0}},
             {"RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100", "K: SMA(RSV,M1,1)", "D: SMA(K,M2,1)", "J: 3*K-2*D"}));
    Put(0, "RSI",
        Make("相对强弱", {{"N1", 6, 2, 100, 0}, {"N2", 12, 2, 100, 0}, {"N3", 24, 2, 100, 0}},
             {"LC = REF(C,1)", "RSI1: SMA(MAX(C-LC,0),N1,1)/SMA(ABS(C-LC),N1,1)*100",
              "RSI2: SMA(MAX(C-LC,0),N2,1)/SMA(ABS(C-LC),N2,1)*100",
              "RSI3: SMA(MAX(C-LC,0),N3,1)/SMA(ABS(C-LC),N3,1)*100"}));
    Put(0, "BIAS",
        Make("乖离率", {{"N1", 6, 1, 250, 0}, {"N2", 12, 1, 250, 0}, {"N3", 24, 1, 250, 0}},
             {"BIAS1: (C-MA(C,N1))/MA(C,N1)*100", "BIAS2: (C-MA(C,N2))/MA(C,N2)*100",
              "BIAS3: (C-MA(C,N3))/MA(C,N3)*100"}));
    Put(0, "BOLL",
        Make("价格通道", {{"N", 20, 5, 100, 0}, {"P", 2, 1, 10, 0}},
             {"MID: MA(C,N)", "UPPER: MID+P*STD(C,N)", "LOWER: MID-P*STD(C,N)"}));
    Put(0, "SAR",
        Make("抛物线转向", {{"N", 10, 2, 100, 0}, {"STEP", 2, 1, 10, 0}, {"MAXP", 20, 5, 50, 0}},
             {"SAR: SAR(N,STEP,MAXP) [CIRCLE]"}));
    // Each line averages three spans: with P1 at 4 these are 4, 8 and 16 bars.
    Put(0, "PuBu",
        Make("瀑布线", {{"P1", 4, 1, 60, 0}, {"P2", 6, 1, 60, 0}, {"P3", 9, 1, 60, 0}, {"P4", 13, 1, 60, 0}},
             {"PB1: (EMA(C,P1)+MA(C,2*P1)+MA(C,4*P1))/3", "PB2: (EMA(C,P2)+MA(C,2*P2)+MA(C,4*P2))/3",
              "PB3: (EMA(C,P3)+MA(C,2*P3)+MA(C,4*P3))/3", "PB4: (EMA(C,P4)+MA(C,2*P4)+MA(C,4*P4))/3"}));
    Put(0, "SunMoon", Make("日月通道", {{"N", 20, 2, 250, 0}}, {"SUN: REF(HHV(H,N),1)", "MOON: REF(LLV(L,N),1)"}));
    // Does not replace the earlier BIAS, because the kind is part of the key.
    Put(1, "BIAS", Make("乖离率超跌", {{"N", 6, 1, 250, 0}, {"M", 5, 1, 50, 0}}, {"(C-MA(C,N))/MA(C,N)*100 < -M"}));
    Put(3, "Velpa", Make("均线上行着色", {{"N", 10, 2, 250, 0}}, {"MA(C,N) > REF(MA(C,N),1)"}));
    // Has no parameters; the spans 5 and 20 are fixed in the text.
    Put(2, "Soru", Make("均线交叉", {}, {"BUY: CROSS(MA(C,5),MA(C,20))", "SELL: CROSS(MA(C,20),MA(C,5))"}));
    Put(2, "QvxProm",
        Make("KD交叉", {{"N", 9, 5, 30, 1}, {"M1", 3, 2, 6, 1}, {"M2", 3, 2, 6, 1}},
             {"RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100", "K = SMA(RSV,M1,1)", "D = SMA(K,M2,1)",
              "BUY: CROSS(K,D) AND K<50", "SELL: CROSS(D,K) AND K>50"}));
}

// An entry with the same kind and name, in whatever case, is overwritten.
void FormulaTable::Put(int kind, const std::string& name, const ServerFormula& formula)
{
    m_formulas[std::make_pair(kind, Upper(name))] = formula;
}

Bytes FormulaTable::Answer(const Bytes& r, std::string& log) const
{
    Bytes payload;
    // 107, 1, kind, name, NUL: the length is exactly the name + 4.
    const uint8_t* end = r.size() > 3 ? static_cast<const uint8_t*>(memchr(r.data() + 3, 0, r.size() - 3)) : nullptr;
    // The size test comes first so that r[0] and r[1] are read only when present. A null end
    // covers both a short request and a name without its zero.
    if (r.size() < 4 || r[0] != 107 || r[1] != 1 || end == nullptr)
    {
        log = "ERROR request 107/1 without a terminated name";
        return MakeReply(107, 1, payload);
    }
    const std::string name(reinterpret_cast<const char*>(r.data() + 3), static_cast<size_t>(end - (r.data() + 3)));
    // Refuses bytes after the name's zero: "MA" needs exactly 6 bytes. An empty name passes with 4
    // and is then looked up like any other.
    if (r.size() != name.size() + 4)
    {
        log =
            "ERROR request 107/1 length " + std::to_string(r.size()) + " for a name of " + std::to_string(name.size());
        return MakeReply(107, 1, payload);
    }
    const auto it = m_formulas.find(std::make_pair(static_cast<int>(r[2]), Upper(name)));
    log = "FORMULA kind=" + std::to_string(r[2]) + " name=" + name + (it == m_formulas.end() ? " unknown" : " found");
    // An unknown name gets a reply with the full layout and default fields, whereas a malformed
    // request gets an empty payload.
    const ServerFormula unknown{};
    const ServerFormula& f = it != m_formulas.end() ? it->second : unknown;
    Writer w(payload);
    Text(w, f.text);
    Text(w, f.password);
    for (const std::string& param : f.params)
        Text(w, param);
    // Row by row, four numbers each, unused slots included. MA sends 1 1 1 1, then 250 four times,
    // then 5 10 20 60, then four zeros.
    for (const int16_t* row : {f.lower, f.upper, f.value, f.step})
    {
        for (int i = 0; i < 4; i++)
            w.U16(static_cast<uint16_t>(row[i]));
    }
    w.U8(f.option);
    Text(w, f.description);
    Text(w, f.note);
    // Set to 0 explicitly for an unknown name, so the default in ServerFormula does not matter
    // here.
    w.U8(it != m_formulas.end() ? f.system : 0);
    return MakeReply(107, 1, payload);
}
}
