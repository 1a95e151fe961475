#pragma once
// The information server's documents, written from the protocol alone: the
// self-study documents' texts (103/3) and the company background (104/2, 'h'/2).
//
//   103/3 body: a document path and its zero. Reply payload: the text (CR LF
//         lines) and a zero. A path of the 103/2 list gets a text that names it;
//         any other path an empty text. (Refusals and faults: the "on 103 3 ..."
//         rules of InfoSimControl.h.)
//   104/2 body: the code and a zero, then the date of the client's copy as ten
//         characters ("%Y-%m-%d") and a zero, or "Empty" and a zero. Reply
//         payload: the code and a zero, then "Use Local File" when the request's
//         date equals the content's date, else the content; then a zero.
//         Content of a stock of exchange 12 or 13: a text whose 7th line carries
//         "更新时间：YYYY年MM月DD日"; of a futures contract: the date as
//         "YYYY-MM-DD", then a page with tags, a script block and entities.
//         Other goods (exchange 11 and 14 goods among them) only when a control
//         describes them; an unknown code is answered with an empty payload.
//
// Content dates default to the --now day (UTC+8). Control commands (answered OK/ERR):
//   backinfo CODE txt|htm [date=YYYY-MM-DD] [length=N]
//        the content of CODE: its form, its date (any ten characters are taken,
//        so a date that is no day can be sent) and, for a text, a length it is
//        padded to with further CR LF lines
//   backinfo-date CODE YYYY-MM-DD      changes the date of CODE's content
//   backinfo-requests                  -> the number of 104/2 requests answered
#include "InfoSimCodec.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace infosim
{
class Market;

class DocumentsSide
{
public:
    DocumentsSide(Market& market, int64_t now, std::function<void(const std::string&)> log);

    // 103/3 against the path list of 103/2 (paths each followed by ';').
    Bytes Document(const Bytes& request, const Bytes& pathList) const;
    // 104/2.
    Bytes BackInfo(const Bytes& request);
    // A control line; false when it is not one of the documents side's.
    bool Control(const std::string& line, std::string& answer);

private:
    struct Content
    {
        bool page = false; // .htm
        std::string date;  // ten characters
        size_t length = 0; // text padded to this length (0: as made)
    };
    bool ContentOf(const std::string& code, Content& content) const;
    std::string MakeText(const std::string& code, const Content& content) const;
    std::string MakePage(const std::string& code, const Content& content) const;

    Market& m_market;
    std::string m_today; // YYYY-MM-DD of the --now day
    std::function<void(const std::string&)> m_log;
    std::map<std::string, Content> m_described;
    long m_requests = 0;
};
}
