/*
 * Serves the simulated news: it makes dated titles and their texts, answers the 'f' requests and
 * pushes new items. The constructor fills ten days; later items come from Tick at a set interval
 * or from the "news-" control lines. Items are kept by day in m_titles, while m_days is a separate
 * list of the days to report, so the two can differ. Texts are not stored: TextOf builds one per
 * request from the item, the seed and the settings made by control lines. Generated items draw
 * their numbers from one running counter, so the order of calls decides their codes and types too.
 */
#include "InfoSimNews.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace infosim
{
// Generated picks entries by item number modulo the table size, so adding or reordering entries
// changes the types and titles of generated news.
const NewsCode kNewsCodes[] = {
    {"GN", "国内"},    {"GJ", "国际"}, {"QH", "期货"}, {"CU", "铜"},   {"AL", "铝"},
    {"JYS", "交易所"}, {"YB", "研报"}, {"GG", "公告"}, {"CJ", "财经"}, {"HG", "宏观"},
};
const size_t kNewsCodeCount = sizeof(kNewsCodes) / sizeof(kNewsCodes[0]);

namespace
{
// Sub code 5 sends these with ids from 1, and Generated gives items the sources 1 to 3; the two
// must stay in step when an entry is added or taken out.
const char* const kSources[] = {"新华社", "路透社", "交易所公告"};

// Gives the Beijing date as yyyymmdd. Shifting the time by eight hours and then reading it as UTC
// keeps the host's own time zone out of it: 57600 (16:00 UTC on 1 January 1970) gives 19700102.
int32_t DayOf(int64_t epoch)
{
    const time_t t = static_cast<time_t>(epoch + 8 * 3600); // the terminal's zone, UTC+8
    struct tm parts;
    gmtime_r(&t, &parts);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

// Accepts a text only if it is a number to its last character. Base 0 lets the prefix choose:
// "0x10" is 16 and "010" is 8. `value` is written even when the result is false.
bool Number(const std::string& text, long& value)
{
    char* end = nullptr;
    value = strtol(text.c_str(), &end, 0);
    return !text.empty() && end != nullptr && *end == '\0';
}

// Cuts the text to the width and pads with zeros. Callers that pass the size less one keep a zero
// at the end of the field; the hex settings in Control pass the full size and can fill it.
void Fill(uint8_t* field, size_t width, const std::string& text)
{
    std::fill(field, field + width, 0);
    std::copy_n(text.begin(), std::min(text.size(), width), field);
}
}

NewsSide::NewsSide(uint64_t seed, int64_t now, const std::vector<std::string>& goodsCodes,
                   std::function<void(const std::string&)> log)
    : m_seed(seed), m_goodsCodes(goodsCodes), m_log(std::move(log))
{
    // Counts down so that the days go in oldest first and the last one is today, the date that
    // Tick and news-push give their items.
    for (int k = 9; k >= 0; k--)
        m_days.push_back(DayOf(now - static_cast<int64_t>(k) * 86400));
    for (int32_t day : m_days)
        MakeDay(day);
    m_today = m_days.back();
}

void NewsSide::MakeDay(int32_t day)
{
    // A day that has an entry is left as it is, so naming it again in news-days neither doubles
    // its titles nor drops added ones.
    if (m_titles.count(day) != 0)
        return;
    std::vector<NewsItem>& items = m_titles[day];
    // Three to six titles, fixed by the day and the seed.
    const int count = 3 + static_cast<int>((static_cast<uint64_t>(day) * 2654435761u + m_seed) % 4);
    for (int k = 0; k < count; k++)
        items.push_back(Generated(day, k));
}

// Builds item k of a day, counted from 0, and uses up one number of the running counter.
NewsItem NewsSide::Generated(int32_t day, int k)
{
    NewsItem item;
    item.day = day;
    // Every quarter of an hour from 08:00 (hhmmss).
    const int minutes = (k % 40) * 15;
    // k = 5 gives 75 minutes, so 91500 (09:15:00). k = 39 gives 174500, and k = 40 starts again at
    // 08:00.
    item.time = (8 + minutes / 60) * 10000 + (minutes % 60) * 100;
    item.num = m_nextNum++;
    item.important = k % 3 == 0 ? 1 : 0;
    item.source = static_cast<uint8_t>(1 + k % 3);
    if (!m_goodsCodes.empty())
        Fill(item.code, sizeof(item.code) - 1, m_goodsCodes[static_cast<size_t>(item.num) % m_goodsCodes.size()]);
    const NewsCode& first = kNewsCodes[static_cast<size_t>(item.num) % kNewsCodeCount];
    // Number 4 takes entry 4 as the first code and entry 4 / 3 + 2 = 3 as the second, giving "AL
    // CU" and then the source number.
    const NewsCode& second = kNewsCodes[static_cast<size_t>(item.num / 3 + 2) % kNewsCodeCount];
    Fill(item.type, sizeof(item.type) - 1,
         std::string(first.code) + " " + second.code + " " + std::to_string(item.source));
    item.title = std::string(first.name) + "新闻 " + std::to_string(day) + " 第" + std::to_string(k + 1) + "条";
    return item;
}

// Uses the same AppendTitle as the query reply, so a title has the same bytes either way. The two
// closing zeros of Reply are not added here.
Bytes NewsSide::PushPacket(const NewsItem& item, uint8_t type) const
{
    // The packet's type is the record type; the body is the title record.
    Bytes body;
    AppendTitle(body, item);
    return MakePacket(12, type, body);
}

// Adds and pushes at most one item per call; intervals missed between calls are not made up. A
// rate of 0 turns it off. nowMs must not run backwards, because the difference is unsigned.
void NewsSide::Tick(uint64_t nowMs, std::vector<std::pair<std::string, Bytes>>& pushes)
{
    if (m_pushMs <= 0 || nowMs - m_lastPushMs < static_cast<uint64_t>(m_pushMs))
        return;
    m_lastPushMs = nowMs;
    std::vector<NewsItem>& items = m_titles[m_today];
    // A news-days line may have taken today out of the list; it goes back in, in date order,
    // before an item is added to it.
    if (std::find(m_days.begin(), m_days.end(), m_today) == m_days.end())
    {
        m_days.push_back(m_today);
        std::sort(m_days.begin(), m_days.end());
    }
    // The item is stored before it is pushed, so a request for its text by key finds it.
    items.push_back(Generated(m_today, static_cast<int>(items.size())));
    const uint8_t type = m_pushed++ % 2 == 0 ? 1 : 50;
    pushes.emplace_back("*", PushPacket(items.back(), type));
    m_log("NEWS PUSH key=" + std::to_string(items.back().Key()) + " type=" + std::to_string(type));
}

// Gives the fixed text of a named form. An empty result means the name is unknown, which
// news-textform relies on to refuse it.
std::string NewsSide::FormedText(const std::string& form)
{
    if (form == "screens")
    {
        std::string text;
        for (int i = 1; i <= 60; i++)
            text += "line " + std::to_string(i) + " of a text three screens long\r\n";
        return text;
    }
    if (form == "longline")
    {
        // 3,998 letters, then a GBK character (bytes 3998 and 3999), then more.
        std::string text(3998, 'a');
        text += "\xD6\xD0";
        while (text.size() < 4500)
            text += 'b';
        return text + "\r\nend";
    }
    if (form == "crcrlf")
        return "first\r\r\nsecond";
    if (form == "crlfcrlf")
        return "first\r\n\r\nsecond";
    return std::string();
}

// An unknown key gives an empty text. For a known one a form set by news-textform wins over a set
// length, and a set length over the derived one.
std::string NewsSide::TextOf(int32_t key) const
{
    const NewsItem* found = nullptr;
    for (const auto& entry : m_titles)
        for (const NewsItem& item : entry.second)
            if (item.Key() == key)
                found = &item;
    if (found == nullptr)
        return std::string();
    auto form = m_textForm.find(key);
    if (form != m_textForm.end())
        return FormedText(form->second);
    auto set = m_textLength.find(key);
    // The derived length is 5 to 604 bytes and stays the same for a key and seed: key 100 with
    // seed 1 gives 5 + 3701 % 600 = 106.
    const size_t length = set != m_textLength.end()
                              ? static_cast<size_t>(set->second)
                              : static_cast<size_t>(5 + (static_cast<uint32_t>(key) * 37u + m_seed) % 600);
    std::string text;
    // Keys divisible by three start with a date line. It counts towards the length, so a short
    // text may cut it.
    if (key % 3 == 0)
    {
        char head[64];
        snprintf(head, sizeof(head), "  %04d年%02d月%02d日 %02d:%02d\r\n", found->day / 10000, found->day / 100 % 100,
                 found->day % 100, found->time / 10000, found->time / 100 % 100);
        text = head;
    }
    // The filler is never empty, otherwise the loop below would not end.
    const std::string filler = found->title.empty() ? std::string("news ") : found->title + "。 ";
    while (text.size() < length)
        text += filler;
    // Cut to the length; a cut character becomes blanks so the length stays exact and no zero enters.
    text.resize(length);
    size_t i = 0;
    // Walks from the start because the last byte alone does not tell whether it is the first or
    // second half of a character: second halves can be 0x81 or above as well.
    while (i < text.size())
    {
        const bool lead = static_cast<uint8_t>(text[i]) >= 0x81;
        if (lead && i + 1 >= text.size())
            text[i] = ' ';
        i += lead ? 2 : 1;
    }
    return text;
}

// Closes the payload with two zero bytes, so even an answer with nothing to say has a body.
Bytes NewsSide::Reply(uint8_t sub, const Bytes& payload) const
{
    Bytes body = payload;
    body.push_back(0);
    body.push_back(0);
    return MakeReply('f', sub, body);
}

void NewsSide::AppendTitle(Bytes& out, const NewsItem& item) const
{
    Writer w(out);
    w.I32(item.day);
    w.I32(item.time);
    // A claimed length replaces just this field; the title below is still written in full. That
    // lets a control line send a record whose length and title disagree.
    w.U16(static_cast<uint16_t>(item.claimedLength >= 0 ? item.claimedLength : static_cast<int>(item.title.size())));
    w.U16(0);
    w.I32(item.num);
    w.I32(item.important);
    w.U8(item.source);
    w.Raw(item.code, sizeof(item.code));
    w.I32(item.Key());
    w.I32(1);
    w.Raw(item.type, sizeof(item.type));
    w.Raw(reinterpret_cast<const uint8_t*>(item.title.data()), item.title.size());
}

// False means the request is not answered here and `reply` is untouched: it is too short, not an
// 'f' request or has an unknown sub code. A malformed query still gets a reply.
bool NewsSide::Answer(const Bytes& r, Bytes& reply)
{
    if (r.size() < 2 || r[0] != 'f')
        return false;
    Bytes payload;
    Writer w(payload);
    switch (r[1])
    {
    case 1:
    {
        // Kept before the length check, so news-queries lists requests that are too short as well.
        m_queries.push_back(r);
        if (r.size() < 11)
        {
            m_log("NEWS ERROR query too short len=" + std::to_string(r.size()));
            break;
        }
        const uint32_t from = ReadU32(r.data() + 2);
        const uint32_t to = ReadU32(r.data() + 6);
        std::string texts[3];
        size_t at = 11;
        bool whole = true;
        // Three texts follow from byte 11, each a length byte and that many characters; three
        // empty ones end at byte 14. A length that runs past the request stops the reading and
        // leaves the remaining texts empty.
        for (std::string& text : texts)
        {
            if (at >= r.size() || at + 1 + r[at] > r.size())
            {
                whole = false;
                break;
            }
            text.assign(r.begin() + static_cast<long>(at) + 1, r.begin() + static_cast<long>(at) + 1 + r[at]);
            at += 1 + r[at];
        }
        m_log("NEWS QUERY from=" + std::to_string(from) + " to=" + std::to_string(to) + " expr=\"" + texts[0] +
              "\" keyword=\"" + texts[1] + "\" code=\"" + texts[2] + "\"" + (whole && at == r.size() ? "" : " bad"));
        // Titles are chosen by day alone, both ends included; the three texts go to the log.
        for (const auto& entry : m_titles)
        {
            if (static_cast<uint32_t>(entry.first) < from || static_cast<uint32_t>(entry.first) > to)
                continue;
            for (const NewsItem& item : entry.second)
                AppendTitle(payload, item);
        }
        break;
    }
    case 2:
    {
        if (r.size() >= 6)
        {
            const std::string text = TextOf(ReadI32(r.data() + 2));
            w.Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
            m_log("NEWS TEXT key=" + std::to_string(ReadI32(r.data() + 2)) + " len=" + std::to_string(text.size()));
        }
        break;
    }
    case 3:
        w.Text("InfoSim news service", 80);
        break;
    case 5:
        for (size_t k = 0; k < sizeof(kSources) / sizeof(kSources[0]); k++)
        {
            w.U8(static_cast<uint32_t>(k + 1));
            w.Text(kSources[k], 50);
        }
        break;
    case 6:
    {
        size_t count = 0;
        for (const auto& entry : m_titles)
            count += entry.second.size();
        w.U32(static_cast<uint32_t>(count));
        break;
    }
    case 7:
        // The count can be overridden by news-days, but the days that follow are still those of
        // the list.
        w.I32(m_countOverride >= 0 ? static_cast<int32_t>(m_countOverride) : static_cast<int32_t>(m_days.size()));
        for (int32_t day : m_days)
            w.I32(day);
        break;
    default:
        return false;
    }
    reply = Reply(r[1], payload);
    return true;
}

// True means the line was a news command, even if the answer is an ERR; false leaves it to other
// handlers.
bool NewsSide::Control(const std::string& line, std::string& answer, std::vector<std::pair<std::string, Bytes>>& pushes)
{
    const std::vector<std::string> w = simcommon::Words(line);
    if (w.empty() || w[0].compare(0, 5, "news-") != 0)
        return false;
    long n = 0;
    if (w[0] == "news-days" && w.size() >= 2)
    {
        // The list is read in full before anything is changed, so a bad number leaves the old days
        // in place. The new days are kept in the order given, and titles of days no longer listed
        // stay in m_titles.
        std::vector<int32_t> days;
        for (const std::string& item : simcommon::SplitList(w[1], ','))
        {
            if (!Number(item, n))
            {
                answer = "ERR day list";
                return true;
            }
            days.push_back(static_cast<int32_t>(n));
        }
        // An override lasts until the next news-days line that is accepted.
        m_countOverride = -1;
        if (w.size() >= 3 && w[2].compare(0, 6, "count=") == 0 && Number(w[2].substr(6), n))
            m_countOverride = n;
        m_days = days;
        for (int32_t day : m_days)
            MakeDay(day);
        answer = "OK " + std::to_string(m_days.size());
        return true;
    }
    const bool push = w[0] == "news-push";
    // news-add takes its settings from the second word on; news-push has the receiver there and
    // its settings after it.
    if (w[0] == "news-add" || (push && w.size() >= 2))
    {
        NewsItem item;
        long packetType = 1;
        if (push)
            item.day = m_today;
        // Taken before the settings are read, so a refused line uses up a number too. A num=
        // setting replaces it without moving the counter.
        item.num = m_nextNum++;
        item.title = "新闻";
        long textLength = -1;
        for (size_t i = push ? 2 : 1; i < w.size(); i++)
        {
            const size_t eq = w[i].find('=');
            const std::string key = w[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? std::string() : w[i].substr(eq + 1);
            Bytes raw;
            if (key == "code")
                Fill(item.code, sizeof(item.code) - 1, value);
            else if (key == "codehex" && FromHex(value, raw))
                Fill(item.code, sizeof(item.code), std::string(raw.begin(), raw.end()));
            else if (key == "typetext" || (key == "type" && !push))
                Fill(item.type, sizeof(item.type) - 1, value);
            else if (key == "typehex" && FromHex(value, raw))
                Fill(item.type, sizeof(item.type), std::string(raw.begin(), raw.end()));
            else if (key == "title")
                item.title = value;
            else if (Number(value, n))
            {
                if (key == "day")
                    item.day = static_cast<int32_t>(n);
                else if (key == "time")
                    item.time = static_cast<int32_t>(n);
                else if (key == "num")
                    item.num = static_cast<int32_t>(n);
                else if (key == "imp")
                    item.important = static_cast<int32_t>(n);
                else if (key == "src")
                    item.source = static_cast<uint8_t>(n);
                else if (key == "titlelen")
                    item.claimedLength = static_cast<int>(n);
                else if (key == "textlen")
                    textLength = n;
                else if (key == "type" && push)
                    packetType = n;
                else
                {
                    answer = "ERR news-add " + key;
                    return true;
                }
            }
            else
            {
                answer = "ERR news-add " + w[i];
                return true;
            }
        }
        if (item.day == 0)
        {
            answer = "ERR news-add day=D";
            return true;
        }
        // A day that had no entry holds just the added item. MakeDay skips it from then on, so a
        // later news-days puts no generated titles beside it.
        if (std::find(m_days.begin(), m_days.end(), item.day) == m_days.end())
        {
            m_titles[item.day];
            m_days.push_back(item.day);
            std::sort(m_days.begin(), m_days.end());
        }
        m_titles[item.day].push_back(item);
        // Key() is read after the settings, so that the length is stored under the item's final
        // key.
        if (textLength >= 0)
            m_textLength[item.Key()] = static_cast<int>(textLength);
        answer = "OK " + std::to_string(item.Key());
        if (push)
        {
            pushes.emplace_back(w[1], PushPacket(item, static_cast<uint8_t>(packetType)));
            m_log("NEWS PUSH key=" + std::to_string(item.Key()) + " type=" + std::to_string(packetType));
        }
        return true;
    }
    if (w[0] == "news-text" && w.size() == 3 && Number(w[1], n))
    {
        long length = 0;
        if (!Number(w[2], length) || length < 0 || length > 1000000)
        {
            answer = "ERR news-text length";
            return true;
        }
        // The key need not exist yet, so a length can be set ahead of its item.
        m_textLength[static_cast<int32_t>(n)] = static_cast<int>(length);
        answer = "OK";
        return true;
    }
    if (w[0] == "news-textform" && w.size() == 3 && Number(w[1], n))
    {
        if (FormedText(w[2]).empty())
        {
            answer = "ERR news-textform form";
            return true;
        }
        m_textForm[static_cast<int32_t>(n)] = w[2];
        answer = "OK";
        return true;
    }
    if (w[0] == "news-rate" && w.size() == 2 && Number(w[1], n) && n >= 0)
    {
        // The time of the last push is kept, so the next Tick may push at once if the new interval
        // has already passed.
        m_pushMs = n;
        answer = "OK";
        return true;
    }
    if (w[0] == "news-queries")
    {
        answer = "OK";
        for (const Bytes& q : m_queries)
            answer += " " + ToHex(q.data(), q.size());
        return true;
    }
    if (w[0] == "news-titles" && w.size() == 2 && Number(w[1], n))
    {
        // Looked up with find because indexing would create an empty entry, and MakeDay would then
        // skip that day.
        auto it = m_titles.find(static_cast<int32_t>(n));
        answer = "OK " + std::to_string(it == m_titles.end() ? 0 : it->second.size());
        return true;
    }
    // Reached by unknown news commands and by known ones with missing or unreadable words.
    answer = "ERR " + w[0] + " what";
    return true;
}
}
