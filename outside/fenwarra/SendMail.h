#pragma once
// CSendMail: e-mail sending. The terminal asks it for its version (the About
// box's version list); the alarm e-mails come with the analysis tools.
#include "FenwarraDefs.h"

class CWnd;

class FENWARRA_API CSendMail
{
public:
    // The window that hears about the sending (may be NULL).
    explicit CSendMail(CWnd* pParent = nullptr);
    virtual ~CSendMail();
    // The library's version text (at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;

private:
    CWnd* m_pParent;
};
