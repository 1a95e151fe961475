#include "SendMail.h"

#include <string.h>

CSendMail::CSendMail(CWnd* pParent) : m_pParent(pParent) {}

CSendMail::~CSendMail() {}

void CSendMail::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.2");
}
