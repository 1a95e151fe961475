// The user administration's side of the login server: the market list
// ('i'/14), the news-source keys ('i'/15), the account table ('i'/16), user
// changes ('i'/17) and password changes ('i'/20), decoded from the byte
// layouts on their own.
#include "InfoSimLogin.h"

#include "InfoSimControl.h"

#include <algorithm>
#include <cstdlib>

namespace infosim
{
namespace
{
// ChangeUser takes a body of exactly this length as an edit and a body of another length as a
// delete, so an edit request is 1110 bytes with its two leading bytes.
constexpr size_t kRecordSize = 1108;
constexpr size_t kNameWidth = 31;
constexpr size_t kPasswordOffset = 31;
// The field covers offsets 31 to 51 of the record; ChangePassword fills at most 20 of its bytes,
// so the last one stays zero.
constexpr size_t kPasswordWidth = 21;
constexpr size_t kKeyRecordSize = 51;
constexpr size_t kKeyNameWidth = 50;

const std::vector<std::pair<uint8_t, std::string>>& DefaultNewsSources()
{
    // Static, so the reference handed out stays valid after the call.
    static const std::vector<std::pair<uint8_t, std::string>> sources = {
        {0, "财经要闻"}, {1, "交易所公告"}, {2, "期货快讯"}, {5, "研究报告"}};
    return sources;
}
}

Bytes LoginSide::NewsSources() const
{
    // The flag decides, not the list being empty: after news-clear the answer is an empty body and
    // not the default list.
    const auto& sources = m_newsSourcesSet ? m_newsSources : DefaultNewsSources();
    Bytes content;
    Writer w(content);
    for (const auto& source : sources)
    {
        // One entry is 51 bytes, a key byte and a 50-byte name, so the four defaults make 204
        // bytes.
        w.U8(source.first);
        w.Text(source.second, kKeyNameWidth);
    }
    m_log("NEWS-SOURCES count=" + std::to_string(sources.size()));
    return content;
}

// Writes one ClientInfo record and a 32-bit logged-in flag per account, then the user limit once
// at the end. The body holds no count; only the log line names it.
Bytes LoginSide::AccountTable() const
{
    Bytes content;
    Writer w(content);
    for (const auto& account : m_accounts)
    {
        const Bytes record = ClientInfo(account.first);
        w.Raw(record.data(), record.size());
        auto flag = m_loggedIn.find(account.first);
        // An account without an entry counts as not logged in; the lookup adds none.
        w.I32(flag != m_loggedIn.end() ? flag->second : 0);
    }
    w.I32(m_maxUsers);
    m_log("USER-LIST count=" + std::to_string(m_accounts.size()));
    return content;
}

// Tells an edit from a delete by the body length alone. The answer is one byte, 1 for done and 0
// for an empty name or for deleting an unknown user; ChangePassword uses 0 for success instead.
Bytes LoginSide::ChangeUser(const Bytes& request)
{
    // The request must hold at least its two leading bytes, since the length is an unsigned
    // difference.
    const uint8_t* body = request.data() + 2;
    const size_t length = request.size() - 2;
    uint8_t result = 0;
    std::string line;
    if (length == kRecordSize)
    {
        const std::string name = simcommon::FieldText(body, kNameWidth);
        line = "USER-CHANGE edit user=" + name;
        if (!name.empty())
        {
            // The index operator creates a missing account, so an edit of an unknown name adds
            // that user.
            Account& account = m_accounts[name];
            account.password = simcommon::FieldText(body + kPasswordOffset, kPasswordWidth);
            // The whole record is kept, password field included, which is why ChangePassword has
            // to update this copy too.
            m_records[name] = Bytes(body, body + kRecordSize);
            result = 1;
        }
    }
    else
    {
        // A name and its terminating zero.
        const std::string name = simcommon::FieldText(body, length < kNameWidth ? length : kNameWidth);
        line = "USER-CHANGE delete user=" + name;
        if (!name.empty() && m_accounts.erase(name) > 0)
        {
            // The record and the flag go with the account, so a user added again under the same
            // name does not inherit them.
            m_records.erase(name);
            m_loggedIn.erase(name);
            result = 1;
        }
    }
    line += " len=" + std::to_string(length) + " result=" + std::to_string(result);
    m_log(line);
    return Bytes(1, result);
}

Bytes LoginSide::MarketList()
{
    Load();
    // The count takes 22 bytes per entry: a table of 44 bytes is logged as 2.
    m_log("MARKET-LIST count=" + std::to_string(m_exchanges.size() / 22));
    return m_exchanges;
}

// 'i', 20, then three fields (user, old password, new password), each a
// 16-bit length, the text and its zero; the request is one byte longer.
Bytes LoginSide::ChangePassword(const Bytes& request)
{
    // User, old and new password, in that order; a field that does not fit stays empty, as do
    // those after it.
    std::string fields[3];
    size_t at = 2;
    bool whole = true;
    for (std::string& field : fields)
    {
        if (at + 2 > request.size())
        {
            whole = false;
            break;
        }
        const size_t length = ReadU16(request.data() + at);
        at += 2;
        // Text and closing zero must both fit. With a 2-byte user the length is at offset 2, the
        // text at 4 and 5, the zero at 6, and the next field starts at 7.
        if (at + length + 1 > request.size())
        {
            whole = false;
            break;
        }
        field.assign(reinterpret_cast<const char*>(request.data() + at), length);
        at += length + 1;
    }
    // 1 is the answer for a broken request, an unknown user or a wrong old password.
    uint8_t result = 1;
    // A set answer wins over all checks and leaves the account as it was.
    if (m_passwordAnswer >= 0)
        result = static_cast<uint8_t>(m_passwordAnswer);
    else if (whole)
    {
        auto it = m_accounts.find(fields[0]);
        if (it != m_accounts.end() && it->second.password == fields[1])
        {
            // Tested only after the old password matched, so a wrong one still gets 1 and not 2.
            if (m_refuseOwnPassword)
                result = 2;
            else
            {
                it->second.password = fields[2];
                auto edited = m_records.find(fields[0]);
                if (edited != m_records.end())
                {
                    // The whole field is cleared first; otherwise "xyz" written over "abcdef"
                    // would read back as "xyzdef".
                    std::fill(edited->second.begin() + kPasswordOffset,
                              edited->second.begin() + kPasswordOffset + kPasswordWidth, 0);
                    for (size_t i = 0; i < fields[2].size() && i < kPasswordWidth - 1; i++)
                        edited->second[kPasswordOffset + i] = static_cast<uint8_t>(fields[2][i]);
                }
                result = 0;
            }
        }
    }
    m_log("PASSWORD user=" + fields[0] + " old=" + fields[1] + " new=" + fields[2] +
          " len=" + std::to_string(request.size()) + " hex=" + ToHex(request) + " result=" + std::to_string(result));
    return Bytes(1, result);
}

// True means the verb belongs here, even when the answer is an error; false leaves the answer
// untouched for the caller. The verb is the second word, so w needs at least two.
bool LoginSide::AdminControl(const std::vector<std::string>& w, std::string& answer)
{
    const std::string& verb = w[1];
    auto bad = [&](const std::string& why)
    {
        answer = "ERR " + why;
        return true;
    };
    auto number = [](const std::string& text, long low, long high, long& value)
    {
        char* end = nullptr;
        // Base 0 also takes hex and octal: "0x10" is 16 and "010" is 8. The text must be used up
        // to its end.
        value = strtol(text.c_str(), &end, 0);
        return !text.empty() && end != nullptr && *end == '\0' && value >= low && value <= high;
    };
    long n = 0;
    if (verb == "news-source")
    {
        if (w.size() < 4 || !number(w[2], 0, 255, n))
            return bad("news-source KEY NAME");
        // The first source given replaces the defaults; later ones are added to it.
        if (!m_newsSourcesSet)
            m_newsSources.clear();
        m_newsSourcesSet = true;
        m_newsSources.emplace_back(static_cast<uint8_t>(n), w[3]);
    }
    else if (verb == "news-clear")
    {
        m_newsSources.clear();
        m_newsSourcesSet = true;
    }
    else if (verb == "logged-in")
    {
        if (w.size() < 4 || !number(w[3], 0, 1, n))
            return bad("logged-in USER 0|1");
        // Flags are set only for existing accounts, in step with ChangeUser, which drops the flag
        // on a delete.
        if (m_accounts.find(w[2]) == m_accounts.end())
            return bad("no user " + w[2]);
        m_loggedIn[w[2]] = static_cast<int>(n);
    }
    else if (verb == "max-users")
    {
        if (w.size() < 3 || !number(w[2], 0, 0x7FFFFFFF, n))
            return bad("max-users N");
        m_maxUsers = static_cast<int32_t>(n);
    }
    else if (verb == "password-refuse")
    {
        if (w.size() < 3 || !number(w[2], 0, 1, n))
            return bad("password-refuse 0|1");
        m_refuseOwnPassword = n != 0;
    }
    else if (verb == "password-answer")
    {
        // -1 switches the fixed answer off again, and ChangePassword goes back to checking.
        if (w.size() < 3 || !number(w[2], -1, 255, n))
            return bad("password-answer -1|N");
        m_passwordAnswer = static_cast<int>(n);
    }
    else if (verb == "users")
    {
        std::string names;
        for (const auto& account : m_accounts)
            names += (names.empty() ? "" : ",") + account.first;
        answer = "OK " + std::to_string(m_accounts.size()) + " " + names;
        return true;
    }
    else if (verb == "user-record")
    {
        if (w.size() < 3 || m_accounts.find(w[2]) == m_accounts.end())
            return bad("user-record USER");
        answer = "OK " + ToHex(ClientInfo(w[2]));
        return true;
    }
    else
    {
        return false;
    }
    answer = "OK";
    return true;
}
}
