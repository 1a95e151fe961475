/*
 * Loads and stores one group through a CArchive; both branches of Serialize must keep the same
 * field order, or existing archives become unreadable.
 */
#include "TitleGroupItem.h"

#include "Archive.h"

IMPLEMENT_SERIAL(CTitleGroupItem, CObject, 0)

CTitleGroupItem::CTitleGroupItem() : m_byKey(GROUP_KEY_USER) {}

CTitleGroupItem::~CTitleGroupItem() {}

void CTitleGroupItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_strName;
        m_aIds.Serialize(ar);
        ar << m_byKey;
    }
    else
    {
        ar >> m_strName;
        m_aIds.Serialize(ar);
        ar >> m_byKey;
    }
}
