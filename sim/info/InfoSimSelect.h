#pragma once
// The information server's stock selection (requests of kind 106), written
// from the protocol alone: its own decoder of the requests (through a reader
// that never passes the request's end) and its own evaluation.
//
// Requests (little-endian, texts GBK closed by a zero byte):
//   106/1 select: u16 n, n goods ids, the background query text, u16 q and q
//         quote rows (expression text, 3 comparator bytes, a spare byte, 3
//         float32), u16 m and m formula entries, u8 indicator flag and, when 1,
//         a formula entry, u8 comparator, i32 value one, i32 value two and the
//         line name text; u8 flags; the date range (i32 start, i32 end) or one 0.
//   106/2 test: u16 n, n goods ids, u16 m, m formula entries, u16 test value,
//         float32 test rate, u8 flags, i32 start, i32 end.
//   A formula entry: its text, the parameter names up to an empty name (no
//   empty name after four), then c lower bounds, c upper bounds and c values
//   (i16), c the number of names.
// Replies: 106, the sub-kind, the reply head (total length at byte 4); at
//   offset 10 u16 count k, from 12 k goods ids (106/1) or k 12-byte items
//   (106/2: u16 goods, u16 successes, u16 failures, u16 unfinished, float32
//   rate). A malformed request gets the empty reply of its kind and a log line
//   "SELECT ERROR ...".
//
// What a select means here: a goods of the request is selected when every part
// the request holds lets it through.
//   - Background query: run on the company database (SQLite in memory) after
//     translating the dialect (#YYYY/MM/DD# becomes the text 'YYYY-MM-DD', an
//     asterisk inside a string literal that follows LIKE becomes %); only one
//     SELECT statement is run, read-only; the StockCode values it gives select
//     the goods of those codes. A query that fails or is refused selects
//     nothing and logs "SELECT QUERY failed ..." or "SELECT QUERY refused ...".
//     Tables: StockBasis (one row a stock), FinanceIndex (rows per report,
//     FinanceDate "YYYY.06" or "YYYY.12" of the last four years), Dividend
//     (one row a year, AnnounceDate 'YYYY-04-20'); dates are 'YYYY-MM-DD' texts.
//   - Quote rows: the expression (numbers, + - * / and brackets over the 21
//     quote fields below) is computed on the goods' live values; a row holds
//     when (condition one AND condition two) OR condition three, a missing
//     condition two (comparator 255) counting as true and a missing condition
//     three as false. Comparators: 0 >, 1 >=, 2 <, 3 <=, 4 =, 5 "含有" (the
//     value's text with two decimals contains the number's). Flag bit 0 set:
//     every row must hold, clear: one.
//     Fields and their values: 最新价 last, 开盘价 open, 最高价 high, 最低价
//     low, 收盘价 previous close, 现量 the last trade's volume, 成交量 volume,
//     金额 the last trade's amount, 总金额 amount, 涨跌 last - previous close,
//     涨跌％ that in percent, 外盘 outer, 内盘 inner, 委比％ (bid - ask volume)
//     / (bid + ask volume) x 100 over five levels, 委差 bid - ask volume, 量比
//     volume / (average volume a minute x 240), 均价 amount / volume, 手／比
//     volume / trades, 换手％ volume / circulation x 100, 市盈率 last /
//     earnings, 市净率 last / net assets; prices in their decimal units.
//   - Condition formulas (kind 1) run on the goods' day bars with the entry's
//     parameter values; flag bit 1 set: every formula must hold, clear: one.
//     With a date range a formula holds when it is true on a day of the range
//     (a day bar from start to the end of the end's day), without one on the
//     newest day.
//   - Indicator (kind 0): the named output line (empty: the first) against
//     value one: 0 above, 1 below, 2 equal, 3 between value one and two, on a
//     day of the range (without range: the newest day); 4 crossing value one
//     upwards (the day before below it, the day at or above) and 5 downwards,
//     on the newest day of the range. NAME.LINE refers to this server's own
//     copy of the system indicators (kinds 1 and 2 refuse it). An unknown line
//     name or a formula that does not compile selects nothing ("SELECT FORMULA
//     ..." logged).
// What a test (106/2) means here: for each goods, every day of the range on
//   which the condition formulas hold (bit 1 as for a select) is a signal:
//     - success when within "test value" days after it a close rises by
//       "test rate" percent over that day's close (close >= close x (1 + rate
//       / 100));
//     - failure when those days all pass without it;
//     - unfinished when fewer days follow and none of them reached it;
//     - rate = successes x 100 / (successes + failures), or 0 when both are 0.
//   The reply lists the goods with at least one signal, in request order.
//
// Control commands (answered OK/ERR):
//   select-days GOODS FIRSTTIME PRICE[,PRICE..]  day bars of the goods, one a day
//                   from FIRSTTIME (seconds), each opening, closing and ranging
//                   at its price (a decimal in the goods' units)
//   select-field GOODS INDEX VALUE   quote field INDEX (0 to 20, order above) of
//                   the goods reads VALUE from now on
//   company-set CODE TABLE COLUMN VALUE [FINANCEDATE]  sets a company value
//                   (of every row of the code, or of the report FINANCEDATE)
//   select-log      -> the selection log lines, newest last, joined by " | "
#include "InfoSimMarket.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace infosim
{
class CompanyDatabase;

class SelectionSide
{
public:
    SelectionSide(Market& market, std::function<int64_t()> now, std::function<void(const std::string&)> log);
    ~SelectionSide();

    // Answers a 106 request; false for sub-kinds it does not know.
    bool Answer(const Bytes& request, Bytes& reply);
    // A control line; false when it is not one of the selection side's.
    bool Control(const std::string& line, std::string& answer);

    struct Entry
    {
        std::string text;
        std::vector<std::string> names;
        std::vector<int> lower, upper, values;
    };
    struct QuoteRow
    {
        std::string expression;
        uint8_t comparator[3] = {};
        float value[3] = {};
    };

private:
    Bytes Select(const Bytes& request);
    Bytes Test(const Bytes& request);
    bool FormulaSignals(Goods& goods, const std::vector<Entry>& formulas, bool all, std::vector<uint8_t>& signals);
    bool QuoteValue(const Goods& goods, int field, double& value) const;
    void Log(const std::string& line);
    CompanyDatabase& Database();

    Market& m_market;
    std::function<int64_t()> m_now;
    std::function<void(const std::string&)> m_log;
    std::unique_ptr<CompanyDatabase> m_database;
    std::map<std::pair<uint16_t, int>, double> m_fieldValues; // set by select-field
    std::vector<std::string> m_logLines;
};
}
