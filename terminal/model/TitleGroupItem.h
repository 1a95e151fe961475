#pragma once
// CTitleGroupItem: a named, ordered list of quote title ids (a title group), and
// the base of the goods groups. Archived as the name, the ids (count, then u16
// ids) and the key byte.
#include "Object.h"
#include "String.h"
#include "WordArray.h"

// Key bytes: 0 a user's own group; other values mark built-in groups.
const BYTE GROUP_KEY_USER = 0;
const BYTE GROUP_KEY_BOARD = 249;         // listed in the "板块" submenu
const BYTE GROUP_KEY_SELECT_RESULT = 250; // the stock-selection result
const BYTE GROUP_KEY_LISTED = 251;        // listed by the user dialogs with the user's own

class CTitleGroupItem : public CObject
{
    DECLARE_SERIAL(CTitleGroupItem)
public:
    // Empty name and list, key 0.
    CTitleGroupItem();
    virtual ~CTitleGroupItem() override;

    virtual void Serialize(CArchive& ar) override;

    CString m_strName; // compared without regard to case
    CWordArray m_aIds; // title ids (goods ids in goods groups), in display order
    BYTE m_byKey;

private:
    CTitleGroupItem(const CTitleGroupItem&) = delete;
    CTitleGroupItem& operator=(const CTitleGroupItem&) = delete;
};
