#pragma once
// CClientLimit: the user administration's counters of rights that may still be
// granted. For each right (64 exchange codes, 113 fixed-form numbers, 64
// news-source keys, 8 function rights) a remaining count and a maximum, all
// starting at 255, and a limit on the number of users (1000). The main frame
// creates the one object (GpClientLimit) and deletes it; nothing loads other
// values into it.
#include "FrameworkDefs.h"

enum ClientLimitKind
{
    CLIENT_LIMIT_EXCHANGE = 0,    // 64 exchange codes
    CLIENT_LIMIT_FIX_FORM = 1,    // 113 fixed-form numbers
    CLIENT_LIMIT_NEWS_SOURCE = 2, // 64 news-source keys
    CLIENT_LIMIT_FUNCTION = 3,    // 8 function rights
};

const int CLIENT_LIMIT_EXCHANGES = 64;
const int CLIENT_LIMIT_FIX_FORMS = 113;
const int CLIENT_LIMIT_NEWS_SOURCES = 64;
const int CLIENT_LIMIT_FUNCTIONS = 8;
const int CLIENT_LIMIT_START = 255;
const int CLIENT_LIMIT_USERS = 1000;

class CClientLimit
{
public:
    CClientLimit();

    // The maximum and the remaining count of right nIndex of a kind; 0 for a
    // right outside the kind's range.
    int GetMax(int nKind, int nIndex) const;
    int GetRemaining(int nKind, int nIndex) const;
    // One grant more or less; FALSE (and nothing changed) when the count is
    // already 0, respectively already at the maximum, or the right is unknown.
    BOOL Decrease(int nKind, int nIndex);
    BOOL Increase(int nKind, int nIndex);
    // TRUE when the right may be granted at all (its maximum is not 0).
    BOOL CanGrant(int nKind, int nIndex) const;
    int GetUserLimit() const { return m_nUserLimit; }

private:
    struct Counter
    {
        int nRemaining;
        int nMax;
    };
    Counter* Find(int nKind, int nIndex);
    const Counter* Find(int nKind, int nIndex) const;

    Counter m_Exchange[CLIENT_LIMIT_EXCHANGES];
    Counter m_FixForm[CLIENT_LIMIT_FIX_FORMS];
    Counter m_NewsSource[CLIENT_LIMIT_NEWS_SOURCES];
    Counter m_Function[CLIENT_LIMIT_FUNCTIONS];
    int m_nUserLimit;
};

// The one object of the program; NULL until the frame creates it (no user limit then).
extern CClientLimit* GpClientLimit;
