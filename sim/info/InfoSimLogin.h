#pragma once
// The information server's login side: accounts with their client
// information, the server-information request 'i'/1, the login request 'i'/5
// (the login block decoded with the server's copy of the wire amounts; the
// cached tables' counts and checksums compared with the market's, so only
// changed goods groups, titles and exchanges are sent), the logout 'i'/6 and
// the server version 'i'/7. Its replies carry two bytes after their content,
// as the server's list replies do.
//
// Controls (a control line beginning with "login"):
//   login info [action=N] [version=A.B.C] [category=N] [update-name=TEXT]
//              [update-address=A.B.C.D] [update-port=N] [anonymous-id=TEXT]
//   login result N|accounts       the result code of every login (accounts: by the accounts)
//   login notice TEXT | login notice-hex HEX | login notice-size N   (N bytes of text)
//   login study TEXT | login study-hex HEX
//   login server-version A.B.C.D  the 12-byte version of 'i'/7
//   login documents TEXT | login documents-hex HEX   the text of 103/2 (the
//                                 server's self-study documents), sent with its zero
//   login goods-change CODE       renames the first goods of an exchange
//   login goods-remove CODE       the exchange's goods are gone
//   login titles-change | login exchanges-change
//   login table goods|titles|exchanges   -> hex of the records as a login sends
//                                           them (goods in ascending exchange code)
//   login client USER             -> hex of the user's 1108-byte client information
//   login last                    -> the last login request's decoded line
// The user administration's requests and controls: InfoSimAdmin.cpp.
//   'i'/14 the market list: the 22-byte exchange records of the login tables
//   'i'/15 the news-source keys (51-byte records: key, 50-byte name)
//   'i'/16 the account table (1108-byte record and int32 logged-in flag per
//          account, in name order, then the int32 maximum number of users)
//   'i'/17 a whole 1108-byte record adds or edits that user; a name with its
//          zero deletes one; reply byte 10: 1 done, 0 unknown or empty name
//   'i'/20 a password change (user, old and new password, each a 16-bit
//          length, the text and its zero): reply byte 10: 0 changed, 1 unknown
//          user or wrong old password, 2 own changes refused
//   login password-refuse 0|1     refuse own password changes (answer 2)
//   login password-answer -1|N    answer N to every 'i'/20 (-1: by the accounts)
//   login news-source KEY NAME | login news-clear
//   login logged-in USER 0|1      the user's logged-in flag in the table
//   login max-users N
//   login users                   -> "N name,name,..." of the table
//   login user-record USER        -> hex of the record the table holds
#include "InfoSimCodec.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace infosim
{
class Market;
struct Goods;

// --user NAME:PASSWORD[:EXCHANGES[:LEVEL[:NEWS]]]; EXCHANGES a comma list of
// exchange codes or "all" (the default: every exchange of the market).
struct Account
{
    std::string password;
    bool allExchanges = true;
    std::vector<int> exchanges;
    int level = 0;
    int news = 1;
};

bool ParseAccount(const std::string& spec, std::string& name, Account& account);

class LoginSide
{
public:
    LoginSide(Market& market, std::function<void(const std::string&)> log);

    void AddAccount(const std::string& name, const Account& account) { m_accounts[name] = account; }
    // Answers an 'i' request; false for the sub-kinds it does not know.
    bool Answer(const std::string& connectionUser, const Bytes& request, Bytes& reply);
    // 103/2: the self-study documents' text and its zero.
    Bytes Documents() const;
    const Bytes& DocumentsText() const { return m_documents; }
    // A control line; false when it is not one of the login side's.
    bool Control(const std::string& line, std::string& answer);
    // The user administration's part of Control; false when not one of its verbs.
    bool AdminControl(const std::vector<std::string>& words, std::string& answer);
    // A goods joined or left the market: its record in the goods table.
    void AddGoodsRecord(const Goods& goods);
    void RemoveGoodsRecord(uint16_t id);

private:
    struct Group
    {
        Bytes records; // 38 bytes each
    };
    void Load();
    Bytes ServerInfo(const Bytes& request);
    Bytes Login(const Bytes& request);
    Bytes ClientInfo(const std::string& user) const;
    Bytes AllGoods() const;
    Bytes Reply(uint8_t sub, const Bytes& content) const;
    Bytes NewsSources() const;
    Bytes AccountTable() const;
    Bytes ChangeUser(const Bytes& request);
    Bytes MarketList();
    Bytes ChangePassword(const Bytes& request);

    Market& m_market;
    std::function<void(const std::string&)> m_log;
    bool m_loaded = false;
    std::map<int, Group> m_groups; // by exchange code
    Bytes m_titles;
    Bytes m_exchanges;
    std::map<std::string, Account> m_accounts;

    int m_action = 0;
    uint16_t m_version[3] = {2, 19, 9};
    uint32_t m_category = 1;
    std::string m_updateName;
    uint32_t m_updateAddress = 0x0100007F; // 127.0.0.1 in network order
    uint16_t m_updatePort = 0;
    std::string m_anonymousId;
    int m_result = -1; // -1: by the accounts
    Bytes m_notice;
    Bytes m_study;
    Bytes m_documents = Bytes{'S', 'e', 'l', 'f', '-', 's', 't', 'u', 'd', 'y', ' ', 'd', 'o', 'c', 's'};
    uint16_t m_serverVersion[6] = {2, 19, 9, 100, 0, 0};
    int m_renames = 0;
    std::string m_lastLogin;

    // The user administration's state: records edited through 'i'/17 replace
    // the generated ones, by user name.
    std::map<std::string, Bytes> m_records;
    std::map<std::string, int> m_loggedIn;
    std::vector<std::pair<uint8_t, std::string>> m_newsSources;
    bool m_newsSourcesSet = false;
    int32_t m_maxUsers = 1000;
    // 'i'/20: refuse self-service password changes (answer 2); an answer forced
    // by a control (-1: by the accounts).
    bool m_refuseOwnPassword = false;
    int m_passwordAnswer = -1;
};

// The login block's wire amounts, the server's own copy.
uint8_t LoginWireAmount(size_t offset);
// Checksum of a block: the little-endian 16-bit words added (an odd last byte
// as a signed byte), negated.
uint16_t WordChecksum(const uint8_t* data, size_t length);
}
