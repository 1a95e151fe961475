/*
 * Builds the replies to 103/3 and 104/2 requests and carries out the text commands that alter what
 * 104/2 returns. A 104/2 request is cut into code and date, the content for that code is settled,
 * and the body is rendered as text or page unless the dates agree. Commands write into
 * m_described, which is consulted before the market, so a change shows from the next request on.
 */
#include "InfoSimDocuments.h"

#include "InfoSimMarket.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

namespace infosim
{
namespace
{
const int64_t kBeijingOffset = 8 * 3600;
const char* const kUseLocal = "Use Local File";

// The offset is added first and the result read as UTC, so the host's time zone plays no part. A
// now of 57600 (16:00 UTC) becomes 86400 and gives 1970-01-02.
std::string DayText(int64_t now)
{
    time_t t = static_cast<time_t>(now + kBeijingOffset);
    struct tm parts;
    gmtime_r(&t, &parts);
    char text[32]; // room for any year the type can hold
    snprintf(text, sizeof(text), "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

// A start past the end gives an empty string, and a missing zero ends the text at the last byte,
// so callers need no length check.
std::string TextUntilZero(const Bytes& b, size_t from)
{
    std::string out;
    for (size_t i = from; i < b.size() && b[i] != 0; i++)
        out.push_back(static_cast<char>(b[i]));
    return out;
}
} // namespace

DocumentsSide::DocumentsSide(Market& market, int64_t now, std::function<void(const std::string&)> log)
    : m_market(market), m_today(DayText(now)), m_log(std::move(log))
{
}

Bytes DocumentsSide::Document(const Bytes& request, const Bytes& pathList) const
{
    const std::string path = TextUntilZero(request, 2);
    // Only whole entries of the list (each closed by ';') count.
    bool known = false;
    std::string entry;
    for (uint8_t b : pathList)
    {
        // A zero ends the list even when bytes follow it, and an entry still open at that point is
        // dropped.
        if (b == 0)
            break;
        if (b == ';')
        {
            // Without the empty check, a list holding ";;" would make an empty path count as
            // known.
            known = known || (entry == path && !path.empty());
            entry.clear();
        }
        else
        {
            entry.push_back(static_cast<char>(b));
        }
    }
    m_log("DOCUMENT path=\"" + path + "\"" + (known ? "" : " unknown"));
    std::string text;
    if (known)
    {
        text = "文档 " + path + "\r\n";
        for (int i = 1; i <= 5; i++)
            text += "第" + std::to_string(i) + "行: " + path + "\r\n";
    }
    Bytes payload(text.begin(), text.end());
    payload.push_back(0);
    return MakeReply(103, 3, payload);
}

// A described entry wins over the market, even for a code the market lacks. On false, content is
// left as the caller passed it.
bool DocumentsSide::ContentOf(const std::string& code, Content& content) const
{
    auto described = m_described.find(code);
    if (described != m_described.end())
    {
        content = described->second;
        return true;
    }
    Goods* g = m_market.FindCode(code);
    if (g == nullptr)
        return false;
    if (g->stockFlag == 1 && (g->exchange == 12 || g->exchange == 13))
        content.page = false;
    else if (g->stockFlag == 0)
        content.page = true;
    else
        return false;
    content.date = m_today;
    return true;
}

std::string DocumentsSide::MakeText(const std::string& code, const Content& content) const
{
    // substr throws when its start lies past the end, hence the size checks: a date of "2024-01"
    // gives year and month but an empty day.
    const std::string year = content.date.substr(0, 4);
    const std::string month = content.date.size() >= 7 ? content.date.substr(5, 2) : "";
    const std::string day = content.date.size() >= 10 ? content.date.substr(8, 2) : "";
    std::string text;
    text += "公司概况 " + code + "\r\n";
    // The blank line counts towards the position of the update date, which has to stay on the
    // seventh line.
    text += "\r\n";
    text += "证券代码：" + code + "\r\n";
    text += "公司名称：模拟股份有限公司\r\n";
    text += "所属行业：制造业\r\n";
    text += "注册地址：上海市\r\n";
    text += "  更新时间：" + year + "年" + month + "月" + day + "日\r\n";
    text += "主营业务：模拟产品的生产与销售。\r\n";
    // Whole lines are added until the text is long enough, then resize cuts it to exactly length
    // bytes. A length below the basic text shortens it too.
    while (content.length > 0 && text.size() < content.length)
        text += "补充说明：本行用于加长资料。\r\n";
    if (content.length > 0)
        text.resize(content.length, ' ');
    return text;
}

std::string DocumentsSide::MakePage(const std::string& code, const Content& content) const
{
    // The date stands directly before the html tag with no separator. length has no effect on a
    // page.
    std::string page = content.date;
    page += "<html><head><title>" + code + "</title>";
    page += "<style>p { color: red; }</style>";
    // The quoted p tag inside the script is not page text, so a reader has to drop the whole block
    // and not just the tags.
    page += "<script>var x = \"<p>no</p>\";</script></head><body>";
    page += "<h1>合约 " + code + "</h1>";
    page += "<p>交易单位&nbsp;10吨&#47;手</p>";
    page += "<p>最小变动价位 &lt;1元&gt; &amp; 涨跌停板</p>";
    page += "</body></html>";
    return page;
}

Bytes DocumentsSide::BackInfo(const Bytes& request)
{
    // Counted before the code is looked at, so requests for unknown codes are included.
    m_requests++;
    const std::string code = TextUntilZero(request, 2);
    // Two leading bytes, the code and its zero: for a code of six characters the date starts at 9.
    const size_t dateAt = 2 + code.size() + 1;
    const std::string date = TextUntilZero(request, dateAt);
    m_log("BACKINFO code=\"" + code + "\" date=\"" + date + "\" length=" + std::to_string(request.size()));
    Content content;
    if (code.empty() || !ContentOf(code, content))
        return MakeReply(104, 2, Bytes());
    std::string body;
    // Plain string equality: a client date that is newer than the content's still gets the full
    // body.
    if (date == content.date)
        body = kUseLocal;
    else
        body = content.page ? MakePage(code, content) : MakeText(code, content);
    Bytes payload(code.begin(), code.end());
    payload.push_back(0);
    payload.insert(payload.end(), body.begin(), body.end());
    payload.push_back(0);
    return MakeReply(104, 2, payload);
}

// True means the verb was handled here, also when the answer is an ERR.
bool DocumentsSide::Control(const std::string& line, std::string& answer)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "backinfo-requests")
    {
        answer = "OK " + std::to_string(m_requests);
        return true;
    }
    if (verb == "backinfo-date")
    {
        std::string code, date;
        in >> code >> date;
        Content content;
        if (code.empty() || date.empty() || !ContentOf(code, content))
        {
            answer = "ERR backinfo-date CODE DATE";
            return true;
        }
        content.date = date;
        // Stores the complete content with form and length kept, so from now on the market is no
        // longer asked about this code.
        m_described[code] = content;
        answer = "OK";
        return true;
    }
    if (verb != "backinfo")
        return false;
    std::string code, form, field;
    in >> code >> form;
    if (code.empty() || (form != "txt" && form != "htm"))
    {
        answer = "ERR backinfo CODE txt|htm [date=D] [length=N]";
        return true;
    }
    // Starts from defaults, so a repeated command forgets an earlier date or length. The code is
    // not looked up in the market.
    Content content;
    content.page = form == "htm";
    content.date = m_today;
    while (in >> field)
    {
        if (field.compare(0, 5, "date=") == 0)
            content.date = field.substr(5);
        else if (field.compare(0, 7, "length=") == 0)
            content.length = strtoul(field.c_str() + 7, nullptr, 10);
        else
        {
            answer = "ERR unknown field " + field;
            return true;
        }
    }
    // Reached only when every field was understood; an unknown field leaves the previous entry in
    // place.
    m_described[code] = content;
    answer = "OK";
    return true;
}
}
