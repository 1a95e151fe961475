/*
 * Answers stock selection requests (kind 106) against the simulated market: sub-kind 1 filters a
 * list of goods, sub-kind 2 counts how often formula signals were followed by a given rise. A
 * request is decoded to its end before any work is done, and a malformed one is answered with
 * count 0. Selection passes goods through the filters the request carries, in a fixed order: an
 * SQL query over an in-memory company database, quote expressions, condition formulas, and one
 * indicator line. Formulas run in one shared library over the day bars of the goods. Control
 * commands can replace the bars, quote fields and company rows that these steps read.
 */
#include "InfoSimSelect.h"

#include "FormulaLibrary.h"
#include "InfoSimControl.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace infosim
{
namespace
{
const uint8_t kSelectKind = 106;

// Reads a request within its length; the first read that does not fit makes
// every later read fail.
class Reader
{
public:
    explicit Reader(const Bytes& bytes) : m_bytes(bytes) {}
    bool Ok() const { return m_ok; }
    uint8_t U8()
    {
        if (!Need(1))
            return 0;
        return m_bytes[m_pos++];
    }
    uint16_t U16()
    {
        if (!Need(2))
            return 0;
        const uint16_t v = ReadU16(m_bytes.data() + m_pos);
        m_pos += 2;
        return v;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32()
    {
        if (!Need(4))
            return 0;
        const int32_t v = ReadI32(m_bytes.data() + m_pos);
        m_pos += 4;
        return v;
    }
    float Float()
    {
        const int32_t v = I32();
        float f;
        memcpy(&f, &v, 4);
        return f;
    }
    // Takes the bytes up to the next zero and steps over that zero: "MA" with its terminator moves
    // the position by 3. The terminator must lie within the request. An empty result can be a real
    // empty text or a failed read, so callers have to look at Ok() to tell them apart.
    std::string Text()
    {
        if (!m_ok || m_pos >= m_bytes.size())
        {
            m_ok = false;
            return std::string();
        }
        const void* zero = memchr(m_bytes.data() + m_pos, 0, m_bytes.size() - m_pos);
        if (zero == nullptr)
        {
            m_ok = false;
            return std::string();
        }
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (m_bytes.data() + m_pos));
        std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
        m_pos += n + 1;
        return text;
    }
    size_t Remaining() const { return m_bytes.size() - m_pos; }
    void Fail() { m_ok = false; }

private:
    // The position never passes the end, so the subtraction cannot wrap; comparing m_pos + n with
    // the size instead would be open to overflow for a large n.
    bool Need(size_t n)
    {
        if (!m_ok || m_bytes.size() - m_pos < n)
        {
            m_ok = false;
            return false;
        }
        return true;
    }
    // Held by reference: the request has to outlive the reader.
    const Bytes& m_bytes;
    // Reading starts behind the kind and sub-kind bytes. Answer has already made sure that those
    // two exist; with a shorter request the size minus this position would wrap to a huge number.
    size_t m_pos = 2;
    bool m_ok = true;
};

// An entry is the formula text, up to four parameter names and then three runs of 16-bit numbers.
// An empty name ends the list early, but after a fourth name no end mark is read. With two names
// the numbers are two lower limits, two upper limits and two values, 12 bytes. The three runs get
// the length of the name list even when a read fails, which is what lets SourceOf index them by
// name.
bool ReadEntry(Reader& r, SelectionSide::Entry& entry)
{
    entry.text = r.Text();
    while (r.Ok() && entry.names.size() < 4)
    {
        std::string name = r.Text();
        if (name.empty())
            break;
        entry.names.push_back(name);
    }
    const size_t c = entry.names.size();
    for (auto* run : {&entry.lower, &entry.upper, &entry.values})
    {
        for (size_t i = 0; i < c; i++)
            run->push_back(r.I16());
    }
    return r.Ok();
}

std::vector<uint16_t> ReadGoods(Reader& r)
{
    const uint16_t n = r.U16();
    std::vector<uint16_t> goods;
    // Checked before the loop so that a count larger than the request fails at once with an empty
    // list, instead of filling it with zero ids. For n = 3 at least 6 bytes must be left.
    if (r.Remaining() < 2u * n)
    {
        r.Fail();
        return goods;
    }
    for (uint16_t i = 0; i < n; i++)
        goods.push_back(r.U16());
    return goods;
}

// The count goes out as given and is not derived from the items, so callers must raise it once for
// each item they write.
Bytes ReplyOf(uint8_t sub, uint16_t count, const Bytes& items)
{
    Bytes payload;
    Writer w(payload);
    w.U16(count);
    w.Raw(items.data(), items.size());
    return MakeReply(kSelectKind, sub, payload);
}

// The system indicators that NAME.LINE may name (this server's own copy).
std::vector<FormulaSource> SystemIndicators()
{
    struct Def
    {
        const char* name;
        std::vector<std::pair<const char*, int>> params;
        const char* text;
    };
    const Def defs[] = {
        {"MA",
         {{"P1", 5}, {"P2", 10}, {"P3", 20}, {"P4", 60}},
         "MA1: MA(C,P1);MA2: MA(C,P2);MA3: MA(C,P3);MA4: MA(C,P4)"},
        {"VOLUME", {{"M1", 5}, {"M2", 10}}, "VOLUME: VOL [VOLSTICK];MAVOL1: MA(VOL,M1);MAVOL2: MA(VOL,M2)"},
        {"MACD",
         {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}},
         "DIF: EMA(C,SHORT)-EMA(C,LONG);DEA: EMA(DIF,MID);MACD: 2*(DIF-DEA) [SIGNSTICK]"},
        {"KDJ",
         {{"N", 9}, {"M1", 3}, {"M2", 3}},
         "RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;K: SMA(RSV,M1,1);D: SMA(K,M2,1);J: 3*K-2*D"},
        {"RSI",
         {{"N1", 6}, {"N2", 12}, {"N3", 24}},
         "LC = REF(C,1);RSI1: SMA(MAX(C-LC,0),N1,1)/SMA(ABS(C-LC),N1,1)*100;"
         "RSI2: SMA(MAX(C-LC,0),N2,1)/SMA(ABS(C-LC),N2,1)*100;RSI3: SMA(MAX(C-LC,0),N3,1)/SMA(ABS(C-LC),N3,1)*100"},
        {"BIAS",
         {{"N1", 6}, {"N2", 12}, {"N3", 24}},
         "BIAS1: (C-MA(C,N1))/MA(C,N1)*100;BIAS2: (C-MA(C,N2))/MA(C,N2)*100;BIAS3: (C-MA(C,N3))/MA(C,N3)*100"},
        {"BOLL", {{"N", 20}, {"P", 2}}, "MID: MA(C,N);UPPER: MID+P*STD(C,N);LOWER: MID-P*STD(C,N)"},
    };
    std::vector<FormulaSource> out;
    for (const Def& def : defs)
    {
        FormulaSource source;
        // Kind 0 is what Select also gives the indicator of a request; condition formulas are
        // passed with kind 1.
        source.nKind = 0;
        source.strName = def.name;
        source.strText = def.text;
        source.nParams = static_cast<int>(def.params.size());
        for (size_t i = 0; i < def.params.size(); i++)
        {
            source.strParamNames[i] = def.params[i].first;
            source.nValue[i] = def.params[i].second;
            source.nLower[i] = 1;
            source.nUpper[i] = 250;
        }
        out.push_back(source);
    }
    return out;
}

// Relies on ReadEntry for its bounds: at most four names, and lower, upper and values as long as
// the name list.
FormulaSource SourceOf(const SelectionSide::Entry& entry, int kind)
{
    FormulaSource source;
    source.nKind = kind;
    source.strText = entry.text;
    source.nParams = static_cast<int>(entry.names.size());
    for (int i = 0; i < source.nParams; i++)
    {
        source.strParamNames[i] = entry.names[i];
        source.nLower[i] = entry.lower[i];
        source.nUpper[i] = entry.upper[i];
        source.nValue[i] = entry.values[i];
    }
    return source;
}

// The 21 quote fields, in their index order.
const char* const kQuoteFields[] = {"最新价", "开盘价", "最高价", "最低价", "收盘价", "现量",   "成交量",
                                    "金额",   "总金额", "涨跌",   "涨跌％", "外盘",   "内盘",   "委比％",
                                    "委差",   "量比",   "均价",   "手／比", "换手％", "市盈率", "市净率"};
// Must equal the length of the name table above. The indices 0 to 20 are also the cases of
// QuoteValue and the range that select-field accepts, so a new field needs a name, this count and
// a case there.
const int kQuoteFieldCount = 21;

// Evaluates a quote expression: numbers, + - * /, brackets and field names.
class ExpressionParser
{
public:
    ExpressionParser(const std::string& text, std::function<bool(int, double&)> field) : m_text(text), m_field(field) {}
    // Recursive descent: Sum calls Product, Product calls Unary, Unary calls Primary, which gives
    // * and / precedence over + and -. An error only clears m_ok and the calls then unwind. The
    // text must also be used up: "1+2)" computes 3, but the position stops before the bracket and
    // the result is false.
    bool Evaluate(double& value)
    {
        value = Sum();
        Blanks();
        return m_ok && m_pos == m_text.size();
    }

private:
    void Blanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            m_pos++;
    }
    // Works from left to right, so 10-4-3 is (10-4)-3 = 3.
    double Sum()
    {
        double v = Product();
        for (;;)
        {
            Blanks();
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
            {
                const char op = m_text[m_pos++];
                const double rhs = Product();
                v = op == '+' ? v + rhs : v - rhs;
            }
            else
                return v;
        }
    }
    double Product()
    {
        double v = Unary();
        for (;;)
        {
            Blanks();
            if (m_pos < m_text.size() && (m_text[m_pos] == '*' || m_text[m_pos] == '/'))
            {
                const char op = m_text[m_pos++];
                const double rhs = Unary();
                // Division by zero gives 0 and not an error, so the expression stays valid and its
                // row is compared with that result.
                if (op == '*')
                    v *= rhs;
                else
                    v = rhs != 0 ? v / rhs : 0;
            }
            else
                return v;
        }
    }
    // The sign binds tighter than * and / and may be repeated: 2*-3 is -6 and --3 is 3. There is
    // no unary plus; it would reach Primary and fail there.
    double Unary()
    {
        Blanks();
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
        {
            m_pos++;
            return -Unary();
        }
        return Primary();
    }
    double Primary()
    {
        Blanks();
        if (m_pos >= m_text.size())
        {
            m_ok = false;
            return 0;
        }
        const char c = m_text[m_pos];
        if (c == '(')
        {
            m_pos++;
            const double v = Sum();
            Blanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != ')')
                m_ok = false;
            else
                m_pos++;
            return v;
        }
        if ((c >= '0' && c <= '9') || c == '.')
        {
            size_t end = m_pos;
            while (end < m_text.size() && ((m_text[end] >= '0' && m_text[end] <= '9') || m_text[end] == '.'))
                end++;
            const double v = atof(m_text.substr(m_pos, end - m_pos).c_str());
            m_pos = end;
            return v;
        }
        // The longest field name at this position.
        int best = -1;
        size_t bestLength = 0;
        // One name can be the start of another: field 9 (涨跌) is the beginning of field 10 (涨跌％).
        // Stopping at the first match would read field 9 and leave the percent sign behind, which
        // fails the whole expression. Lengths and comparison are in bytes, so the request must use
        // the same encoding as the table.
        for (int i = 0; i < kQuoteFieldCount; i++)
        {
            const size_t n = strlen(kQuoteFields[i]);
            if (n > bestLength && m_text.compare(m_pos, n, kQuoteFields[i]) == 0)
            {
                best = i;
                bestLength = n;
            }
        }
        double v = 0;
        // A field callback that returns false fails the expression in the same way as an unknown
        // name.
        if (best < 0 || !m_field(best, v))
        {
            m_ok = false;
            return 0;
        }
        m_pos += bestLength;
        return v;
    }

    const std::string& m_text;
    std::function<bool(int, double&)> m_field;
    size_t m_pos = 0;
    bool m_ok = true;
};

// The comparisons allow a tolerance of 1e-6, because values worked out from scaled prices seldom
// hit a decimal number exactly. The strict ones ask for more than the tolerance: 10.0000005 is not
// greater than 10, but it is equal to it. An unknown comparator never holds; 255, which Select
// reads as "no condition", would end there too.
bool Compare(double value, uint8_t comparator, double number)
{
    const double eps = 1e-6;
    switch (comparator)
    {
    case 0:
        return value > number + eps;
    case 1:
        return value >= number - eps;
    case 2:
        return value < number - eps;
    case 3:
        return value <= number + eps;
    case 4:
        return std::fabs(value - number) <= eps;
    case 5:
    {
        // Tests whether the digits of the number occur in the value written with two decimals. The
        // value 12.3 becomes "12.30" and the number 2.3 becomes "2.3", so it holds; %g drops
        // trailing zeros, so 5.0 is looked for as "5" and is found in "15.20".
        char a[64], b[64];
        snprintf(a, sizeof(a), "%.2f", value);
        snprintf(b, sizeof(b), "%g", number);
        return strstr(a, b) != nullptr;
    }
    default:
        return false;
    }
}

std::string DateText(int64_t t)
{
    // Beijing day of a time.
    const time_t s = static_cast<time_t>(t + 8 * 3600);
    struct tm parts;
    gmtime_r(&s, &parts);
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return buffer;
}

int YearOf(int64_t t)
{
    return atoi(DateText(t).substr(0, 4).c_str());
}
} // namespace

// The company database: three tables over the market's stocks.
class CompanyDatabase
{
public:
    // Builds and fills the tables at once. The generated values depend on the goods id and the
    // year of now alone, so the same market gives the same rows on each run and tests can predict
    // them.
    CompanyDatabase(Market& market, int64_t now, std::function<void(const std::string&)> log) : m_log(log)
    {
        sqlite3_open(":memory:", &m_db);
        // The texts are GBK: LIKE compares them by their characters, not as UTF-8.
        sqlite3_create_function(m_db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, GbkLike, nullptr,
                                nullptr);
        Exec("CREATE TABLE StockBasis (StockCode TEXT, ListedDate TEXT, ListedMarket TEXT, Address TEXT, "
             "Business TEXT, MainBusiness TEXT, OtherBusiness TEXT, SuperiorMaster TEXT, Notion1 TEXT, "
             "IssuingPrice REAL, IssuingAmount REAL, BallotRatio REAL, MainReleaseCompany TEXT, TaxRatio REAL)");
        std::string finance = "CREATE TABLE FinanceIndex (StockCode TEXT, FinanceDate TEXT";
        for (const char* column : kFinanceColumns)
            finance += std::string(", ") + column + " REAL";
        Exec(finance + ")");
        Exec("CREATE TABLE Dividend (StockCode TEXT, AnnounceDate TEXT, CashBonus REAL, StockBonus REAL, "
             "OtherStockBonus REAL, RightIssues REAL, SharesPlacingPrice REAL, A2Right REAL, A2SharesPrice REAL, "
             "RegisterDate TEXT, ExRightDate TEXT, BoundsTradingDate TEXT, CashPayingDate TEXT, "
             "A1SharesTradingDate TEXT)");
        // One transaction spans the inserts, so that they are not committed one by one.
        Exec("BEGIN");
        const int year = YearOf(now);
        const char* const businesses[] = {"制造业", "金融业", "房地产", "信息技术", "交通运输"};
        for (const Goods& g : market.AllGoods())
        {
            // Goods without the stock flag get no rows, so a query over these tables cannot return
            // their code.
            if (g.stockFlag == 0)
                continue;
            const int k = g.id;
            char sql[1024];
            // For id 25 this gives the listing date 1992-02-26 (1991 + 1, 1 + 1, 1 + 25), the
            // first of the five businesses, an issuing price of 26.25 and a tax ratio of 25. The
            // day stays between 1 and 28, so it is valid in any month.
            snprintf(sql, sizeof(sql),
                     "INSERT INTO StockBasis VALUES ('%s', '%04d-%02d-%02d', '%s', '地址%d', '%s', '主营%d', "
                     "'付营%d', '主管%d', '板块%d', %d.%02d, %d, %d.%02d, '承销%d', %d)",
                     g.code.c_str(), 1991 + k % 12, 1 + k % 12, 1 + k % 28, g.exchange % 2 ? "上海" : "深圳", k,
                     businesses[k % 5], k, k, k % 7, k % 9, 1 + k % 29, k % 100, 1000 + k * 7, k % 3, k % 100, k % 11,
                     15 + k % 3 * 10);
            Exec(sql);
            // Four years up to the current one, each with two finance rows dated like 2003.06 and
            // 2003.12 and one dividend row. The finance dates are written with a point, unlike the
            // dashes of the other dates, and company-set has to give them in that form.
            for (int y = year - 3; y <= year; y++)
            {
                for (const char* half : {".06", ".12"})
                {
                    std::string row =
                        "INSERT INTO FinanceIndex VALUES ('" + g.code + "', '" + std::to_string(y) + half + "'";
                    // Spreads the values between 0.5 and 100.1, with neighbouring columns 1.1
                    // apart until the remainder wraps. Id 1, column 0 and year 2003 give 2040 %
                    // 997 = 46, so 4.6 + 0.5 = 5.1.
                    for (size_t c = 0; c < kFinanceColumns.size(); c++)
                        row += ", " + std::to_string(((k * 37 + static_cast<int>(c) * 11 + y) % 997) / 10.0 + 0.5);
                    Exec(row + ")");
                }
                snprintf(sql, sizeof(sql),
                         "INSERT INTO Dividend VALUES ('%s', '%04d-04-20', %d.%d, %d, %d, %d, %d.%02d, 0, 0, "
                         "'%04d-05-10', '%04d-05-11', '%04d-05-12', '%04d-05-15', '%04d-06-01')",
                         g.code.c_str(), y, k % 5, k % 10, k % 4, k % 3, k % 2, 5 + k % 6, k % 100, y, y, y, y, y);
                Exec(sql);
            }
        }
        Exec("COMMIT");
    }
    ~CompanyDatabase() { sqlite3_close(m_db); }

    // The codes the query gives; false when it failed or was refused (logged).
    bool Query(const std::string& dialect, std::vector<std::string>& codes)
    {
        const std::string sql = Translate(dialect);
        // Leading blanks and opening brackets are skipped, so a bracketed SELECT is accepted. Six
        // letters in upper case are compared, which makes the case of the word irrelevant.
        size_t start = sql.find_first_not_of(" \t\r\n(");
        std::string head = start == std::string::npos ? std::string() : sql.substr(start, 6);
        for (char& c : head)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (head != "SELECT")
        {
            m_log("SELECT QUERY refused: not a SELECT: " + sql.substr(0, 200));
            return false;
        }
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        // Set just for the time of the query: the inserts of the constructor and the updates of
        // Set need actions that Authorize denies. Each return below must therefore take it off
        // again, or the next company-set would fail.
        sqlite3_set_authorizer(m_db, Authorize, nullptr);
        const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
        if (rc != SQLITE_OK || statement == nullptr)
        {
            m_log(std::string("SELECT QUERY failed: ") + sqlite3_errmsg(m_db) + ": " + sql.substr(0, 200));
            sqlite3_finalize(statement);
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
            return false;
        }
        // prepare compiles the first statement and leaves tail at whatever follows it. Blanks and
        // semicolons are dropped from that rest; when nothing else is there, find_first_not_of
        // gives npos and erase clears the string. "SELECT ...; DELETE ..." leaves the second
        // statement in rest and is refused.
        std::string rest = tail != nullptr ? tail : "";
        rest.erase(0, rest.find_first_not_of(" \t\r\n;"));
        if (!rest.empty() || !sqlite3_stmt_readonly(statement))
        {
            m_log("SELECT QUERY refused: not one read-only SELECT: " + sql.substr(0, 200));
            sqlite3_finalize(statement);
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
            return false;
        }
        int step;
        // The first column is taken as the stock code whatever its name, and NULLs are skipped.
        // Duplicates do no harm, since Select only asks whether a code is in the list. After a
        // failed step codes may already hold some rows; Select drops them because of the false
        // result.
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            if (text != nullptr)
                codes.push_back(reinterpret_cast<const char*>(text));
        }
        const bool ok = step == SQLITE_DONE;
        if (!ok)
            m_log(std::string("SELECT QUERY failed: ") + sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        if (ok)
            m_log("SELECT QUERY rows=" + std::to_string(codes.size()));
        return ok;
    }

    // company-set: the column must be one of the table's.
    bool Set(const std::string& code, const std::string& table, const std::string& column, const std::string& value,
             const std::string& financeDate, std::string& error)
    {
        // Table and column names cannot be bound as SQL parameters and are pasted into the
        // statement. That is why the table has to match one of three fixed names here and the
        // column one that the table really has.
        if (table != "StockBasis" && table != "FinanceIndex" && table != "Dividend")
        {
            error = "unknown table";
            return false;
        }
        bool known = false;
        sqlite3_stmt* info = nullptr;
        // table_info gives one row a column, with the column's name at index 1. The comparison
        // below is exact, so the case of the letters counts.
        sqlite3_prepare_v2(m_db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &info, nullptr);
        while (info != nullptr && sqlite3_step(info) == SQLITE_ROW)
        {
            const unsigned char* name = sqlite3_column_text(info, 1);
            known = known || (name != nullptr && column == reinterpret_cast<const char*>(name));
        }
        sqlite3_finalize(info);
        // StockCode is refused with the same message, as it is the key that ties the rows to their
        // goods.
        if (!known || column == "StockCode")
        {
            error = "unknown column";
            return false;
        }
        std::string sql = "UPDATE " + table + " SET " + column + " = ? WHERE StockCode = ?";
        // Without a date the update reaches all rows of the stock, for example its eight finance
        // rows. With one, a third placeholder is added, and the bind further down depends on the
        // same condition; the two have to change together.
        if (!financeDate.empty())
            sql += table == "FinanceIndex" ? " AND FinanceDate = ?" : " AND AnnounceDate = ?";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        {
            error = sqlite3_errmsg(m_db);
            return false;
        }
        // A value that strtod reads to its end is stored as a number, anything else as text:
        // "12.5" is bound as a double, while "1999-01-01" stops at the first dash and stays text.
        // An empty value is bound as an empty text.
        char* end = nullptr;
        const double number = strtod(value.c_str(), &end);
        if (end != nullptr && *end == 0 && !value.empty())
            sqlite3_bind_double(statement, 1, number);
        else
            sqlite3_bind_text(statement, 1, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        if (!financeDate.empty())
            sqlite3_bind_text(statement, 3, financeDate.c_str(), -1, SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        // An UPDATE that matches nothing still ends with SQLITE_DONE, so the number of changed
        // rows is what shows an unknown code or date.
        if (!ok || sqlite3_changes(m_db) == 0)
        {
            error = ok ? "no such row" : sqlite3_errmsg(m_db);
            return false;
        }
        return true;
    }

    // The dialect: #YYYY/MM/DD# dates and * wildcards in LIKE literals.
    static std::string Translate(const std::string& text)
    {
        // One pass from left to right that rewrites two things and copies the rest: Notion1 LIKE
        // '*5' AND ListedDate > #2000/01/31# becomes Notion1 LIKE '%5' AND ListedDate >
        // '2000-01-31'. Literals are consumed whole, so a # or a word inside one is left alone.
        std::string out;
        size_t i = 0;
        // True from the word LIKE until the next literal, word or other sign; blanks in between do
        // not end it. The star is a wildcard only in that state, so = 'a*' keeps its star.
        bool afterLike = false;
        while (i < text.size())
        {
            const char c = text[i];
            if (c == '\'')
            {
                // A string literal ('' inside is a quote).
                size_t j = i + 1;
                std::string literal = "'";
                while (j < text.size())
                {
                    // A doubled quote is copied doubled and does not close the literal.
                    if (text[j] == '\'' && j + 1 < text.size() && text[j + 1] == '\'')
                    {
                        literal += "''";
                        j += 2;
                        continue;
                    }
                    if (text[j] == '\'')
                        break;
                    // GBK: a lead byte and its trail byte stay together.
                    if (static_cast<unsigned char>(text[j]) >= 0x81 && j + 1 < text.size())
                    {
                        literal += text.substr(j, 2);
                        j += 2;
                        continue;
                    }
                    literal += afterLike && text[j] == '*' ? '%' : text[j];
                    j++;
                }
                // The closing quote is added here in any case. If the text ended inside the
                // literal, i now lies past the end and the outer loop stops.
                out += literal + "'";
                i = j + 1;
                afterLike = false;
                continue;
            }
            // The twelve characters are checked by position: marks at 0 and 11, slashes at 5 and
            // 8. The result has the YYYY-MM-DD form in which the tables keep their full dates, so
            // comparing them as text also orders them by day. Any other # is copied as it is.
            if (c == '#' && i + 11 < text.size() && text[i + 11] == '#' && text[i + 5] == '/' && text[i + 8] == '/')
            {
                out += "'" + text.substr(i + 1, 4) + "-" + text.substr(i + 6, 2) + "-" + text.substr(i + 9, 2) + "'";
                i += 12;
                continue;
            }
            // Takes a whole word, digits and underscores included, so that a name which merely
            // contains "like" does not count as the operator. The upper-case copy serves the
            // comparison; the word goes out with its own letters.
            if (isalpha(static_cast<unsigned char>(c)))
            {
                size_t j = i;
                while (j < text.size() && (isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                    j++;
                std::string word = text.substr(i, j - i);
                std::string upper = word;
                for (char& u : upper)
                    u = static_cast<char>(toupper(static_cast<unsigned char>(u)));
                afterLike = upper == "LIKE";
                out += word;
                i = j;
                continue;
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                afterLike = false;
            out += c;
            i++;
        }
        return out;
    }

private:
    // LIKE over GBK texts: '%' any run of characters, '_' one character (a
    // lead byte and its trail byte are one), ASCII letters without case.
    static bool GbkMatch(const unsigned char* pattern, const unsigned char* text)
    {
        // Bytes from 0x81 up start a two-byte character. A lead byte that is the last of the text
        // counts as one byte, which keeps the steps from jumping over the terminator.
        auto width = [](const unsigned char* p) { return p[0] >= 0x81 && p[1] != 0 ? 2 : 1; };
        while (*pattern != 0)
        {
            if (*pattern == '%')
            {
                // A run of % signs equals one. At the end of the pattern it matches whatever is
                // left; otherwise the rest of the pattern is tried at each character start.
                // Stepping by width keeps a match from beginning on a trail byte, in the middle of
                // a character.
                while (*pattern == '%')
                    pattern++;
                if (*pattern == 0)
                    return true;
                for (; *text != 0; text += width(text))
                {
                    if (GbkMatch(pattern, text))
                        return true;
                }
                // The pattern left over starts with something other than % and so needs at least
                // one character, which an exhausted text cannot give.
                return false;
            }
            if (*text == 0)
                return false;
            const int n = width(text);
            if (*pattern == '_')
                pattern++;
            else if (n == 2)
            {
                // The second byte of the pattern is looked at only after its first has equalled a
                // non-zero lead byte, so the read goes no further than the terminator.
                if (pattern[0] != text[0] || pattern[1] != text[1])
                    return false;
                pattern += 2;
            }
            else
            {
                if (tolower(*pattern) != tolower(*text))
                    return false;
                pattern++;
            }
            text += n;
        }
        // With the pattern used up, the text must be too: 'ab' does not match "abc".
        return *text == 0;
    }
    // SQLite turns X LIKE Y into like(Y, X), so the pattern is the first argument. A NULL on
    // either side gives NULL, as with the built-in operator.
    static void GbkLike(sqlite3_context* context, int, sqlite3_value** values)
    {
        const unsigned char* pattern = sqlite3_value_text(values[0]);
        const unsigned char* text = sqlite3_value_text(values[1]);
        if (pattern == nullptr || text == nullptr)
        {
            sqlite3_result_null(context);
            return;
        }
        sqlite3_result_int(context, GbkMatch(pattern, text) ? 1 : 0);
    }
    static int Authorize(void*, int action, const char*, const char*, const char*, const char*)
    {
        return action == SQLITE_SELECT || action == SQLITE_READ || action == SQLITE_FUNCTION ? SQLITE_OK : SQLITE_DENY;
    }
    // A failure is logged and the caller carries on, so one bad insert costs its row and not the
    // whole database.
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        {
            m_log(std::string("SELECT ERROR database: ") + (error != nullptr ? error : "?"));
            sqlite3_free(error);
        }
    }

    static const std::vector<const char*> kFinanceColumns;
    sqlite3* m_db = nullptr;
    std::function<void(const std::string&)> m_log;
};

// The order counts twice: it is the column order of FinanceIndex and the column number in the
// generated values. An insertion in the middle changes the values of the columns behind it.
// Queries and company-set use these spellings.
const std::vector<const char*> CompanyDatabase::kFinanceColumns = {"NationShares",
                                                                   "CorporationShares",
                                                                   "PublicShares",
                                                                   "InternalShares",
                                                                   "A2Shares",
                                                                   "BShares",
                                                                   "HShares",
                                                                   "OtherShares",
                                                                   "TotalShares",
                                                                   "LiquidityCapital",
                                                                   "BackLog",
                                                                   "FixedAssets",
                                                                   "EquityCapital",
                                                                   "TotalCapital",
                                                                   "CurrentLiabilities",
                                                                   "FundedDebt",
                                                                   "MainBusinessIncome",
                                                                   "MainBusinessInterest",
                                                                   "OtherBusinessIncome",
                                                                   "BusinessInterest",
                                                                   "InvestIncome",
                                                                   "TotalInterest",
                                                                   "NetInterest",
                                                                   "UnDealedInterest",
                                                                   "CapitalReserve",
                                                                   "CashCowReserve",
                                                                   "CapitalReservePerShare",
                                                                   "EquityCapitalPerShara",
                                                                   "IncomePerShare",
                                                                   "WeightedIncomePerShare",
                                                                   "EquityCapitalRatio",
                                                                   "ExpectedIncomePerShare",
                                                                   "FloatingRatio",
                                                                   "SpeedRatio"};

SelectionSide::SelectionSide(Market& market, std::function<int64_t()> now, std::function<void(const std::string&)> log)
    : m_market(market), m_now(now), m_log(log)
{
}

// Made on first use: the clock is the server's, running by then.
CompanyDatabase& SelectionSide::Database()
{
    // The rows keep the year and the goods of this first use; later changes of the clock or the
    // market do not reach them.
    if (!m_database)
        m_database.reset(new CompanyDatabase(m_market, m_now(), [this](const std::string& line) { Log(line); }));
    return *m_database;
}

// Defaulted here, where CompanyDatabase is a complete type, because releasing m_database has to
// destroy one.
SelectionSide::~SelectionSide() = default;

// Keeps the latest 200 lines for select-log: when the 201st is added, the oldest goes.
void SelectionSide::Log(const std::string& line)
{
    m_log(line);
    m_logLines.push_back(line);
    if (m_logLines.size() > 200)
        m_logLines.erase(m_logLines.begin());
}

// False means that the request is not one of these two sub-kinds, and reply is then untouched. A
// malformed request of a known sub-kind still returns true, with a count 0 reply.
bool SelectionSide::Answer(const Bytes& request, Bytes& reply)
{
    if (request.size() < 2 || request[0] != kSelectKind)
        return false;
    if (request[1] == 1)
        reply = Select(request);
    else if (request[1] == 2)
        reply = Test(request);
    else
        return false;
    return true;
}

namespace
{
struct DayBars
{
    std::vector<FormulaBarView> bars;
    float scale = 100;
};

// Copies the day bars into the form the formula library takes. Prices stay the integers of the
// market and the scale goes along with them: two decimals give 100, so 1234 stands for 12.34. The
// memset gives the members not assigned here a defined value.
DayBars BarsOf(const Goods& g)
{
    DayBars out;
    out.scale = static_cast<float>(std::pow(10.0, g.decimals));
    for (const Bar& b : g.day)
    {
        FormulaBarView v;
        memset(&v, 0, sizeof(v));
        v.m_time = b.time;
        v.m_nOpen = b.open;
        v.m_nHigh = b.high;
        v.m_nLow = b.low;
        v.m_nClose = b.close;
        v.m_nVolume = b.volume;
        v.m_nAmount = b.amount;
        out.bars.push_back(v);
    }
    return out;
}

// The bars of the range: [first, last] indices, false when none.
bool RangeOf(const std::vector<FormulaBarView>& bars, bool hasRange, int32_t start, int32_t end, size_t& first,
             size_t& last)
{
    if (bars.empty())
        return false;
    // Without a range only the newest bar counts.
    if (!hasRange)
    {
        first = last = bars.size() - 1;
        return true;
    }
    // The end is the start of the last day, so a day is added to take in bars at any time of it.
    // The sum is made in 64 bits because a late 32-bit date could overflow. The indices describe
    // one unbroken stretch only if the bars are in time order.
    const int64_t to = static_cast<int64_t>(end) + 86400;
    bool any = false;
    for (size_t i = 0; i < bars.size(); i++)
    {
        if (bars[i].m_time >= start && bars[i].m_time < to)
        {
            if (!any)
                first = i;
            last = i;
            any = true;
        }
    }
    return any;
}

CFormulaLibrary& Library()
{
    // One library serves all requests. It gets the system indicators on the first call, before any
    // formula is compiled, as a formula may refer to their lines by name.
    static CFormulaLibrary library;
    static bool ready = false;
    if (!ready)
    {
        library.SetIndicators(SystemIndicators());
        ready = true;
    }
    return library;
}
} // namespace

// One byte a bar: the condition formulas hold (all of them or any, as asked).
bool SelectionSide::FormulaSignals(Goods& g, const std::vector<Entry>& formulas, bool all,
                                   std::vector<uint8_t>& signals)
{
    uint16_t count = 0;
    Bytes unused;
    // The output of this call is not used; it is made before g.day is read below.
    m_market.History(g, 1440, -1, 1, m_now(), count, unused);
    const DayBars day = BarsOf(g);
    const int n = static_cast<int>(day.bars.size());
    // Starts from the neutral value of each mode: 1 for "all", where a formula can only clear a
    // bar, and 0 for "any", where it can only set one. Starting "all" from 0 would leave no
    // signals.
    signals.assign(day.bars.size(), all ? 1 : 0);
    for (const Entry& entry : formulas)
    {
        const FormulaSource source = SourceOf(entry, 1);
        std::vector<uint8_t> result(day.bars.size() + 1, 0);
        int reach = 0;
        int params[4] = {};
        for (size_t i = 0; i < entry.values.size() && i < 4; i++)
            params[i] = entry.values[i];
        // One formula that cannot be calculated makes the whole call false, in "any" mode too, and
        // the callers then leave the goods out. Goods without bars end here as well.
        if (n == 0 || Library().Calculate(source, day.bars.data(), n, result.data(), 1440, day.scale, reach, nullptr, 1,
                                          params) == 0)
        {
            Log("SELECT FORMULA failed: " + Library().LastError() + ": " + entry.text.substr(0, 100));
            return false;
        }
        for (int i = 0; i < n; i++)
            signals[i] = all ? (signals[i] && result[i]) : (signals[i] || result[i]);
    }
    return true;
}

bool SelectionSide::QuoteValue(const Goods& g, int field, double& value) const
{
    // A value set by select-field takes the place of the quote and is used as given, without price
    // scaling.
    auto it = m_fieldValues.find({g.id, field});
    if (it != m_fieldValues.end())
    {
        value = it->second;
        return true;
    }
    const double scale = std::pow(10.0, g.decimals);
    auto price = [&](int32_t p) { return p / scale; };
    double bidVolume = 0, askVolume = 0;
    for (int k = 0; k < 5; k++)
    {
        bidVolume += g.bidVolume[k];
        askVolume += g.askVolume[k];
    }
    // Where a divisor is zero the ratios below give 0 and still return true, so a row compares
    // with 0 and does not fail. Only an unknown field returns false.
    switch (field)
    {
    case 0:
        value = price(g.last);
        break;
    case 1:
        value = price(g.open);
        break;
    case 2:
        value = price(g.high);
        break;
    case 3:
        value = price(g.low);
        break;
    case 4:
        value = price(g.prevClose);
        break;
    case 5:
        value = g.volume - g.prevVolume;
        break;
    case 6:
        value = g.volume;
        break;
    case 7:
        value = g.amount - g.prevAmount;
        break;
    case 8:
        value = g.amount;
        break;
    case 9:
        value = price(g.last - g.prevClose);
        break;
    case 10:
        // Raw integers are enough, since the scale cancels out: 1050 against a previous close of
        // 1000 gives 5.
        value = g.prevClose != 0 ? (g.last - g.prevClose) * 100.0 / g.prevClose : 0;
        break;
    case 11:
        value = g.outer;
        break;
    case 12:
        value = g.inner;
        break;
    case 13:
        // The difference of the five bid and ask volumes in percent of their sum, from -100 to
        // 100: 300 bid and 100 ask give 200 * 100 / 400 = 50.
        value = bidVolume + askVolume > 0 ? (bidVolume - askVolume) * 100 / (bidVolume + askVolume) : 0;
        break;
    case 14:
        value = bidVolume - askVolume;
        break;
    case 15:
        value = g.avgMinuteVolume > 0 ? g.volume / (g.avgMinuteVolume * 240.0) : 0;
        break;
    case 16:
        value = g.volume > 0 ? static_cast<double>(g.amount) / g.volume : 0;
        break;
    case 17:
        value = g.tickCount > 0 ? static_cast<double>(g.volume) / g.tickCount : 0;
        break;
    case 18:
        value = g.circulation > 0 ? g.volume * 100.0 / g.circulation : 0;
        break;
    case 19:
        value = g.earnings != 0 ? price(g.last) / price(g.earnings) : 0;
        break;
    case 20:
        value = g.netAssets != 0 ? price(g.last) / price(g.netAssets) : 0;
        break;
    default:
        return false;
    }
    return true;
}

// Works in three stages: decode the whole request, prepare what is common to all goods (the
// query's codes and the indicator's program), then filter goods by goods. The query and the
// indicator lookup thus happen once however long the list is.
Bytes SelectionSide::Select(const Bytes& request)
{
    Reader r(request);
    const std::vector<uint16_t> goods = ReadGoods(r);
    const std::string query = r.Text();
    std::vector<QuoteRow> rows(r.U16());
    for (QuoteRow& row : rows)
    {
        if (!r.Ok())
            break;
        row.expression = r.Text();
        for (int k = 0; k < 3; k++)
            row.comparator[k] = r.U8();
        // One byte after the three comparators is read and dropped; without this the three floats
        // would be taken one byte too early.
        r.U8();
        for (int k = 0; k < 3; k++)
            row.value[k] = r.Float();
    }
    std::vector<Entry> formulas(r.Ok() ? r.U16() : 0);
    for (Entry& entry : formulas)
    {
        if (!ReadEntry(r, entry))
            break;
    }
    const uint8_t hasIndicator = r.U8();
    Entry indicator;
    uint8_t comparator = 0;
    int32_t value1 = 0, value2 = 0;
    std::string lineName;
    if (hasIndicator == 1)
    {
        ReadEntry(r, indicator);
        comparator = r.U8();
        value1 = r.I32();
        value2 = r.I32();
        lineName = r.Text();
    }
    const uint8_t flags = r.U8();
    int32_t start = 0, end = 0;
    bool hasRange = false;
    // The range is recognised by what is left: eight bytes or more hold start and end. With fewer,
    // a marker byte is read and hasRange stays false.
    if (r.Remaining() >= 8)
    {
        start = r.I32();
        end = r.I32();
        hasRange = true;
    }
    else if (r.U8() != 0)
        r.I32(); // a marker other than 0 without a range: malformed
    // Leftover bytes count as an error just like missing ones, since both mean that the fields
    // were not where they were looked for. Values read after a failure are zeros, so nothing may
    // be evaluated before this check.
    if (!r.Ok() || r.Remaining() != 0 || hasIndicator > 1)
    {
        Log("SELECT ERROR request 106/1 malformed (" + std::to_string(request.size()) + " bytes)");
        return ReplyOf(1, 0, Bytes());
    }
    Log("SELECT goods=" + std::to_string(goods.size()) + " query=" + std::to_string(query.size()) +
        " rows=" + std::to_string(rows.size()) + " formulas=" + std::to_string(formulas.size()) + " indicator=" +
        std::to_string(hasIndicator) + " flags=" + std::to_string(flags) + " range=" + std::to_string(hasRange));

    // The background query's codes.
    std::vector<std::string> codes;
    bool queryOk = true;
    if (!query.empty())
        queryOk = Database().Query(query, codes);

    // The indicator's program and line.
    int lineIndex = 0;
    int lines = 0;
    bool indicatorOk = true;
    FormulaSource indicatorSource;
    if (hasIndicator == 1)
    {
        indicatorSource = SourceOf(indicator, 0);
        CFormulaError error;
        const CFormulaProgram* program = Library().Program(indicatorSource, error);
        if (program == nullptr)
        {
            Log("SELECT FORMULA failed: " + Library().LastError() + ": " + indicator.text.substr(0, 100));
            indicatorOk = false;
        }
        else
        {
            lines = static_cast<int>(program->m_lines.size());
            // An empty name picks the first line. Otherwise -1 starts the search, and a name that
            // is not found leaves it there; the goods are then all dropped by the indicator
            // filter.
            lineIndex = lineName.empty() ? 0 : -1;
            for (int i = 0; i < lines && lineIndex < 0; i++)
            {
                if (FormulaSameName(program->m_lines[i].strName, lineName))
                    lineIndex = i;
            }
            if (lineIndex < 0 || lines == 0)
            {
                Log("SELECT FORMULA unknown line " + lineName);
                indicatorOk = false;
            }
        }
    }

    Bytes items;
    uint16_t count = 0;
    // The reply keeps the order of the request, and an id listed twice is tested and returned
    // twice. Unknown ids are skipped without an error.
    for (uint16_t id : goods)
    {
        Goods* g = m_market.Find(id);
        if (g == nullptr)
            continue;
        // A query that failed selects nothing; an absent one filters nothing.
        if (!query.empty() && (!queryOk || std::find(codes.begin(), codes.end(), g->code) == codes.end()))
            continue;
        if (!rows.empty())
        {
            const bool allRows = (flags & 1) != 0;
            // Bit 0 of the flags asks for all rows, otherwise one is enough; the start value is
            // the neutral one of the mode. Bit 1 does the same for the condition formulas.
            bool pass = allRows;
            for (const QuoteRow& row : rows)
            {
                double value = 0;
                ExpressionParser parser(row.expression, [&](int field, double& v) { return QuoteValue(*g, field, v); });
                bool holds = false;
                // An expression that cannot be evaluated counts as not holding: it drops the goods
                // when all rows are needed and is passed over when one is enough.
                if (parser.Evaluate(value))
                {
                    // The row holds as (first and second) or third. 255 switches a condition off,
                    // which means true for the second and false for the third. Comparators 1, 3, 0
                    // with values 5, 10, 20 accept 5 to 10 or anything above 20.
                    const bool c1 = Compare(value, row.comparator[0], row.value[0]);
                    const bool c2 = row.comparator[1] == 255 || Compare(value, row.comparator[1], row.value[1]);
                    const bool c3 = row.comparator[2] != 255 && Compare(value, row.comparator[2], row.value[2]);
                    holds = (c1 && c2) || c3;
                }
                pass = allRows ? (pass && holds) : (pass || holds);
            }
            if (!pass)
                continue;
        }
        if (!formulas.empty())
        {
            std::vector<uint8_t> signals;
            if (!FormulaSignals(*g, formulas, (flags & 2) != 0, signals))
                continue;
            const DayBars day = BarsOf(*g);
            size_t first = 0, last = 0;
            if (!RangeOf(day.bars, hasRange, start, end, first, last))
                continue;
            // A single signal on any bar of the range is enough; without a range this is the
            // newest bar.
            bool any = false;
            for (size_t i = first; i <= last && !any; i++)
                any = signals[i] != 0;
            if (!any)
                continue;
        }
        if (hasIndicator == 1)
        {
            if (!indicatorOk)
                continue;
            uint16_t made = 0;
            Bytes unused;
            m_market.History(*g, 1440, -1, 1, m_now(), made, unused);
            const DayBars day = BarsOf(*g);
            const int n = static_cast<int>(day.bars.size());
            size_t first = 0, last = 0;
            if (n == 0 || !RangeOf(day.bars, hasRange, start, end, first, last))
                continue;
            std::vector<float> result(static_cast<size_t>(n) * (lines + 1));
            int reach = 0;
            int params[4] = {};
            for (size_t i = 0; i < indicator.values.size() && i < 4; i++)
                params[i] = indicator.values[i];
            if (Library().Calculate(indicatorSource, day.bars.data(), n, result.data(), 1440, day.scale, reach, nullptr,
                                    1, params) == 0)
                continue;
            auto at = [&](size_t i) { return result[i * (lines + 1) + lineIndex]; };
            // Values at or beyond FORMULA_NO_VALUE in either direction mean that the bar has none,
            // and they must not take part in a comparison. NaN fails both tests and is left out as
            // well.
            auto valid = [](float v) { return v < FORMULA_NO_VALUE && v > -FORMULA_NO_VALUE; };
            bool holds = false;
            // Comparators 4 and 5 ask for a crossing of value1, upwards or downwards, at the last
            // bar of the range. The bar before may lie outside the range. For value1 = 20, 19.5
            // followed by 20 is an upward crossing, but 20 followed by 21 is not, as the earlier
            // value must be strictly below.
            if (comparator == 4 || comparator == 5)
            {
                if (last >= 1 && valid(at(last)) && valid(at(last - 1)))
                    holds = comparator == 4 ? (at(last - 1) < value1 && at(last) >= value1)
                                            : (at(last - 1) > value1 && at(last) <= value1);
            }
            else
            {
                // Sorted so that the two limits may arrive in either order.
                const double low = std::min(value1, value2), high = std::max(value1, value2);
                for (size_t i = first; i <= last && !holds; i++)
                {
                    const float v = at(i);
                    if (!valid(v))
                        continue;
                    // These codes differ from those of Compare: here 1 is "less", 2 is "equal" and
                    // 3 is "between, limits included". Other codes never hold.
                    holds = comparator == 0   ? v > value1
                            : comparator == 1 ? v < value1
                            : comparator == 2 ? std::fabs(v - value1) < 1e-6
                            : comparator == 3 ? (v >= low && v <= high)
                                              : false;
                }
            }
            if (!holds)
                continue;
        }
        Writer w(items);
        w.U16(id);
        // Cannot overflow: it grows at most once for each id, and the ids themselves were counted
        // in 16 bits.
        count++;
    }
    Log("SELECT selected=" + std::to_string(count));
    return ReplyOf(1, count, items);
}

// Back-tests the formulas: each signal in the range is a trial that asks whether a close within
// the following testDays bars reached the wanted rise. Here the range is a fixed part of the
// request, unlike in Select.
Bytes SelectionSide::Test(const Bytes& request)
{
    Reader r(request);
    const std::vector<uint16_t> goods = ReadGoods(r);
    std::vector<Entry> formulas(r.Ok() ? r.U16() : 0);
    for (Entry& entry : formulas)
    {
        if (!ReadEntry(r, entry))
            break;
    }
    const uint16_t testDays = r.U16();
    const float testRate = r.Float();
    const uint8_t flags = r.U8();
    const int32_t start = r.I32();
    const int32_t end = r.I32();
    if (!r.Ok() || r.Remaining() != 0)
    {
        Log("SELECT ERROR request 106/2 malformed (" + std::to_string(request.size()) + " bytes)");
        return ReplyOf(2, 0, Bytes());
    }
    Log("SELECT TEST goods=" + std::to_string(goods.size()) + " formulas=" + std::to_string(formulas.size()) +
        " days=" + std::to_string(testDays) + " rate=" + std::to_string(testRate));
    Bytes items;
    uint16_t count = 0;
    for (uint16_t id : goods)
    {
        Goods* g = m_market.Find(id);
        std::vector<uint8_t> signals;
        if (g == nullptr || formulas.empty() || !FormulaSignals(*g, formulas, (flags & 2) != 0, signals))
            continue;
        const DayBars day = BarsOf(*g);
        size_t first = 0, last = 0;
        if (!RangeOf(day.bars, true, start, end, first, last))
            continue;
        uint32_t success = 0, failure = 0, unfinished = 0;
        for (size_t i = first; i <= last; i++)
        {
            if (!signals[i])
                continue;
            // The target is in the same integer units as the closes: a close of 1000 and a rate of
            // 5 give 1050.
            const double target = day.bars[i].m_nClose * (1.0 + testRate / 100.0);
            bool reached = false;
            size_t k = i + 1;
            // Looks at the bars after the signal, not at the signal's own: with three test days a
            // signal at bar 10 is checked on bars 11 to 13. They may lie behind the end of the
            // range. The 1e-9 absorbs rounding in the target.
            for (; k < day.bars.size() && k <= i + testDays && !reached; k++)
                reached = day.bars[k].m_nClose >= target - 1e-9;
            // A target not reached is a failure only if the full test period has passed; otherwise
            // the outcome is still open. With 100 bars and five days, a signal at bar 94 can fail
            // (94 + 5 = 99), while one at bar 95 stays unfinished.
            if (reached)
                success++;
            else if (i + testDays < day.bars.size())
                failure++;
            else
                unfinished++;
        }
        // Goods without a signal in the range are left out of the reply.
        if (success + failure + unfinished == 0)
            continue;
        // Unfinished signals do not enter the rate: 3 successes and 1 failure give 75, however
        // many are open. With open ones alone it is 0.
        const float rate = success + failure > 0 ? static_cast<float>(success * 100.0 / (success + failure)) : 0.0f;
        Writer w(items);
        w.U16(id);
        w.U16(success);
        w.U16(failure);
        w.U16(unfinished);
        // The float is sent as its bit pattern, which makes an item 12 bytes: four 16-bit numbers
        // and these four bytes.
        uint32_t bits;
        memcpy(&bits, &rate, 4);
        w.U32(bits);
        count++;
    }
    Log("SELECT TEST items=" + std::to_string(count));
    return ReplyOf(2, count, items);
}

// False means that the line is not one of these commands, which includes a known verb with the
// wrong number of words. A command that was recognised but could not be carried out returns true
// with an ERR answer.
bool SelectionSide::Control(const std::string& line, std::string& answer)
{
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return false;
    const std::string& verb = words[0];
    if (verb == "select-days" && words.size() == 4)
    {
        Goods* g = m_market.Find(static_cast<uint16_t>(atoi(words[1].c_str())));
        if (g == nullptr)
        {
            answer = "ERR unknown goods";
            return true;
        }
        const int64_t first = atoll(words[2].c_str());
        const double scale = std::pow(10.0, g->decimals);
        // The given prices replace the existing day bars; they are not appended to them.
        g->day.clear();
        size_t from = 0;
        const std::string& prices = words[3];
        // Runs once for each piece between commas. For the last piece comma is set to the length
        // of the text, so from ends one past it and the loop stops.
        while (from <= prices.size())
        {
            size_t comma = prices.find(',', from);
            if (comma == std::string::npos)
                comma = prices.size();
            // Rounded, not cut: a price times its scale can come out just below the whole number,
            // and cutting would lose a unit.
            const int32_t p =
                static_cast<int32_t>(std::llround(atof(prices.substr(from, comma - from).c_str()) * scale));
            Bar b;
            // The number of bars so far is the index of the new one, so the bars fall on
            // consecutive days from the first time given.
            b.time = static_cast<int32_t>(first + 86400 * static_cast<int64_t>(g->day.size()));
            b.open = b.high = b.low = b.close = p;
            b.volume = 1000;
            b.amount = p;
            g->day.push_back(b);
            from = comma + 1;
        }
        g->historyReady = true;
        answer = "OK " + std::to_string(g->day.size());
        return true;
    }
    if (verb == "select-field" && words.size() == 4)
    {
        const int field = atoi(words[2].c_str());
        // The check keeps out fields that QuoteValue has no case for; otherwise a stored value
        // would answer for a field that does not exist.
        if (m_market.Find(static_cast<uint16_t>(atoi(words[1].c_str()))) == nullptr || field < 0 ||
            field >= kQuoteFieldCount)
        {
            answer = "ERR goods or field";
            return true;
        }
        // The value stays in force until the same goods and field are set again.
        m_fieldValues[{static_cast<uint16_t>(atoi(words[1].c_str())), field}] = atof(words[3].c_str());
        answer = "OK";
        return true;
    }
    if (verb == "company-set" && (words.size() == 5 || words.size() == 6))
    {
        std::string error;
        // The optional sixth word is the date of the row; without it an empty date is passed.
        if (Database().Set(words[1], words[2], words[3], words[4], words.size() == 6 ? words[5] : "", error))
            answer = "OK";
        else
            answer = "ERR " + error;
        return true;
    }
    if (verb == "select-log" && words.size() == 1)
    {
        answer = "OK";
        // The size is still 2 at the first entry, so that one follows "OK" after a blank and the
        // later ones after a bar.
        for (const std::string& entry : m_logLines)
            answer += (answer.size() > 2 ? " | " : " ") + entry;
        return true;
    }
    return false;
}
}
