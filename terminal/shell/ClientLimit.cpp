/*
 * Counts how many grants of each right are left and takes or returns them one at a time. Every
 * lookup goes through Find, which checks kind and index, so an unknown right reads as 0 and
 * refuses changes. Decrease stops at 0 and Increase at the maximum, which keeps the remaining
 * count between the two.
 */
#include "ClientLimit.h"

CClientLimit* GpClientLimit = NULL;

CClientLimit::CClientLimit() : m_nUserLimit(CLIENT_LIMIT_USERS)
{
    for (Counter& c : m_Exchange)
        c = Counter{CLIENT_LIMIT_START, CLIENT_LIMIT_START};
    for (Counter& c : m_FixForm)
        c = Counter{CLIENT_LIMIT_START, CLIENT_LIMIT_START};
    for (Counter& c : m_NewsSource)
        c = Counter{CLIENT_LIMIT_START, CLIENT_LIMIT_START};
    for (Counter& c : m_Function)
        c = Counter{CLIENT_LIMIT_START, CLIENT_LIMIT_START};
}

const CClientLimit::Counter* CClientLimit::Find(int nKind, int nIndex) const
{
    if (nIndex < 0)
        return NULL;
    switch (nKind)
    {
    case CLIENT_LIMIT_EXCHANGE:
        return nIndex < CLIENT_LIMIT_EXCHANGES ? &m_Exchange[nIndex] : NULL;
    case CLIENT_LIMIT_FIX_FORM:
        return nIndex < CLIENT_LIMIT_FIX_FORMS ? &m_FixForm[nIndex] : NULL;
    case CLIENT_LIMIT_NEWS_SOURCE:
        return nIndex < CLIENT_LIMIT_NEWS_SOURCES ? &m_NewsSource[nIndex] : NULL;
    case CLIENT_LIMIT_FUNCTION:
        return nIndex < CLIENT_LIMIT_FUNCTIONS ? &m_Function[nIndex] : NULL;
    default:
        return NULL;
    }
}

CClientLimit::Counter* CClientLimit::Find(int nKind, int nIndex)
{
    // Reuses the const lookup so the range checks exist once; removing const is valid because this
    // object is not const here.
    return const_cast<Counter*>(static_cast<const CClientLimit*>(this)->Find(nKind, nIndex));
}

int CClientLimit::GetMax(int nKind, int nIndex) const
{
    const Counter* p = Find(nKind, nIndex);
    return p != NULL ? p->nMax : 0;
}

int CClientLimit::GetRemaining(int nKind, int nIndex) const
{
    const Counter* p = Find(nKind, nIndex);
    return p != NULL ? p->nRemaining : 0;
}

BOOL CClientLimit::Decrease(int nKind, int nIndex)
{
    Counter* p = Find(nKind, nIndex);
    if (p == NULL || p->nRemaining <= 0)
        return FALSE;
    p->nRemaining--;
    return TRUE;
}

BOOL CClientLimit::Increase(int nKind, int nIndex)
{
    Counter* p = Find(nKind, nIndex);
    if (p == NULL || p->nRemaining >= p->nMax)
        return FALSE;
    p->nRemaining++;
    return TRUE;
}

// Looks at the maximum, not at what is left: a right with 0 of 255 remaining still gives TRUE, and
// Decrease is what refuses it.
BOOL CClientLimit::CanGrant(int nKind, int nIndex) const
{
    return GetMax(nKind, nIndex) != 0;
}
