/*
 * Holds one WORD that the same Serialize writes when storing and reads when loading, so collection
 * tests can check objects after a round trip.
 */
#pragma once
// A small serializable object for the collection tests.
#include "Object.h"
#include "Archive.h"

class CCollectionsTestItem : public CObject
{
    DECLARE_SERIAL(CCollectionsTestItem)
public:
    explicit CCollectionsTestItem(WORD wValue = 0) : m_wValue(wValue) {}

    virtual void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_wValue;
        else
            ar >> m_wValue;
    }

    WORD m_wValue;
};
