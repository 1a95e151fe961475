#pragma once
// The information server's news (requests of kind 'f', 102), written from the
// protocol alone: its own decoder of the requests and encoder of the records.
//
// Replies: the payload follows the 10-byte head and two bytes follow the
// payload; the total of the head counts them (payload + 12).
//   'f'/1 the query: body dateFrom, dateTo (int32), a zero byte, then three texts
//         (expression, keyword, code) each as a length byte and its characters;
//         decoded and logged (NEWS QUERY ...), kept in the query log; the reply
//         holds the title records of every day of the range (76-byte head, title
//         text of titleLength bytes, GBK).
//   'f'/2 the text of the int32 key (unknown key: empty).
//   'f'/3 an 80-byte information block.
//   'f'/5 the news sources, 51-byte records (number, name zero-terminated).
//   'f'/6 the number of titles, int32.
//   'f'/7 the day list: int32 n, then n int32 days (yyyymmdd), oldest first.
//
// Generated news: the --now day (UTC+8) and the days before it (10 unless set),
// a few titles a day with a type of category codes (the table below) and the
// source number, stock codes of the market's goods, texts of varied length,
// some opening with a header line ("  2003年05月06日 10:30" CR LF).
//
// Control commands (answered OK/ERR):
//   news-days D[,D..] [count=N]       the day list (count=N: the count field says N)
//   news-add day=D [time=T] [num=N] [imp=I] [src=S] [code=TEXT|codehex=HEX]
//            [type=TEXT|typehex=HEX] [title=TEXT] [titlelen=N] [textlen=N]
//                                      a title of day D (added to the list when
//                                      missing); codehex/typehex fill the fields
//                                      as they are (no zero needed); titlelen is
//                                      the length the record claims -> the key
//   news-push USER|* [type=1|50] FIELDS  as news-add (day defaults to the --now
//                                      day; typetext= gives the type text, also
//                                      in news-add), and the title is pushed as a class-12
//                                      packet of that type: body = the type byte,
//                                      the 76-byte record, the title -> the key
//   news-rate MS                       a generated title of the --now day pushed to
//                                      every push session every MS milliseconds,
//                                      types 1 and 50 in turn (0, the start: none)
//   news-text KEY LEN                  the text of KEY becomes LEN bytes long
//   news-textform KEY FORM             the text of KEY takes a form for the text
//                                      window: screens (60 numbered lines, CR LF),
//                                      longline (4,500 bytes without a break, a
//                                      GBK character across byte 3999), crcrlf
//                                      ("first" CR CR LF "second"), crlfcrlf
//                                      ("first" CR LF CR LF "second")
//   news-queries                       -> the logged 'f'/1 bodies, hex, newest last
//   news-titles D                      -> number of titles of day D
#include "InfoSimCodec.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace infosim
{
// Category codes of the type texts and their names (GBK), as the terminal's news code table lists them.
struct NewsCode
{
    const char* code;
    const char* name;
};
extern const NewsCode kNewsCodes[];
extern const size_t kNewsCodeCount;

struct NewsItem
{
    int32_t day = 0;
    int32_t time = 0;
    int32_t num = 0;
    int32_t important = 0;
    uint8_t source = 1;
    uint8_t code[11] = {};
    uint8_t type[36] = {};
    std::string title;      // GBK
    int claimedLength = -1; // -1: the title's own length
    int32_t Key() const { return static_cast<int32_t>((static_cast<uint32_t>(num) << 1) | (important & 1)); }
};

class NewsSide
{
public:
    NewsSide(uint64_t seed, int64_t now, const std::vector<std::string>& goodsCodes,
             std::function<void(const std::string&)> log);

    // Answers an 'f' request; false for sub-kinds it does not know.
    bool Answer(const Bytes& request, Bytes& reply);
    // A control line; false when it is not one of the news side's.
    // Packets it asks to push go into pushes (user or "*", the whole packet).
    bool Control(const std::string& line, std::string& answer, std::vector<std::pair<std::string, Bytes>>& pushes);

    // Pushes due at nowMs (the news rate).
    void Tick(uint64_t nowMs, std::vector<std::pair<std::string, Bytes>>& pushes);

private:
    void MakeDay(int32_t day);
    NewsItem Generated(int32_t day, int k);
    Bytes PushPacket(const NewsItem& item, uint8_t type) const;
    std::string TextOf(int32_t key) const;
    // The text of a form of news-textform; empty for an unknown form.
    static std::string FormedText(const std::string& form);
    Bytes Reply(uint8_t sub, const Bytes& payload) const;
    void AppendTitle(Bytes& out, const NewsItem& item) const;

    uint64_t m_seed;
    std::vector<std::string> m_goodsCodes;
    std::function<void(const std::string&)> m_log;
    std::vector<int32_t> m_days;                       // oldest first
    long m_countOverride = -1;                         // the day list's count field, when set
    std::map<int32_t, std::vector<NewsItem>> m_titles; // by day
    std::map<int32_t, int> m_textLength;               // key -> length set by command
    std::map<int32_t, std::string> m_textForm;         // key -> form set by command
    std::vector<Bytes> m_queries;                      // 'f'/1 bodies
    int32_t m_nextNum = 1;
    int32_t m_today = 0;
    long m_pushMs = 0;
    uint64_t m_lastPushMs = 0;
    long m_pushed = 0;
};
}
