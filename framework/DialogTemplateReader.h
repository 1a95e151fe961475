#pragma once
// Reading dialog templates (plain and extended) within their size, for the
// dialog's rich edit check and the property pages' header reader.
#include "BoundedReader.h"

#include <string>

// A reader over a template of cbTemplate bytes; a size of 0 means the size is
// not known and the template is trusted to be well formed: nTrustedSize bytes.
inline CBoundedReader AfxDialogTemplateReader(const void* pTemplate, DWORD cbTemplate, size_t nTrustedSize)
{
    return CBoundedReader(pTemplate, cbTemplate != 0 ? cbTemplate : nTrustedSize);
}

// A name field of a template: 0x0000 (nothing), 0xFFFF and an ordinal, or a
// zero-terminated UTF-16 text (appended to pstrText when it is not NULL).
inline bool AfxReadTextOrOrdinal(CBoundedReader& reader, std::wstring* pstrText)
{
    WORD w;
    if (!reader.ReadU16(w))
        return false;
    if (w == 0)
        return true;
    if (w == 0xFFFF)
        return reader.ReadU16(w);
    reader.Seek(reader.GetPosition() - 2);
    return reader.ReadWideText(pstrText);
}
