#pragma once
// CSendMail: the alarm mails. The settings live in SendMail.ini of the folder
// SetIniPath names (the user directory, Data\System\, with its trailing
// backslash), section [Info]:
//   SmtpHost     mail server (a name or an address)
//   SmtpPort     its port (default 25)
//   SmtpTimeout  the limit of each step of a sending, in seconds (default 30)
//   EMail        the address the mail goes from and to
//   User         the login name (default: EMail)
//   UseAuth      1: the server wants a login (AUTH LOGIN or PLAIN)
//   PassData     the password, enciphered for the current user (hex text)
// TLS through the system (Schannel): on port 465 from the first byte; on any
// other port with STARTTLS whenever the server's EHLO offers it (then the
// login and the mail go enciphered). The server's certificate must chain to a
// trusted root and name the host. Only a server that offers no TLS gets the
// plain form, where a login's password is merely base64-coded.
#include "FenwarraDefs.h"
#include "String.h"

class CWnd;

// Results of SendEamil: the mail was taken by the server, or the stage at
// which the sending stopped.
#define SENDMAIL_SENT          1
#define SENDMAIL_ERR_SETTINGS  (-1) // no server or address, or CR, LF, '<' or '>' in server, address or login
#define SENDMAIL_ERR_CONNECT   (-2) // the server cannot be reached
#define SENDMAIL_ERR_GREETING  (-3) // no or a negative greeting
#define SENDMAIL_ERR_HELLO     (-4) // EHLO and HELO refused or unanswered
#define SENDMAIL_ERR_AUTH      (-5) // the login failed, or a login is wanted and the server offers none
#define SENDMAIL_ERR_MAIL_FROM (-6)
#define SENDMAIL_ERR_RCPT_TO   (-7)
#define SENDMAIL_ERR_DATA      (-8)
#define SENDMAIL_ERR_MESSAGE   (-9) // the message itself was refused or unanswered
#define SENDMAIL_ERR_TLS       (-10) // TLS offered or wanted, but refused, failed or with an untrusted certificate

// A certificate's SHA-1 thumbprint (hex) in this environment variable is
// trusted as the mail server's without a chain: for test servers only.
#define MAIL_TLS_PIN_VARIABLE "QUOVEX_MAIL_TLS_PIN"

class FENWARRA_API CSendMail
{
public:
    // The window that hears about the sending (may be NULL).
    explicit CSendMail(CWnd* pParent = nullptr);
    virtual ~CSendMail();
    // The library's version text (at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;

    // The folder of SendMail.ini, with its trailing backslash (one is added
    // when missing). Also the folder Gf_ReadMailPass reads from afterwards.
    void SetIniPath(char* pszPath);
    // Writes the settings and the protected password. 1 written; 0 when no
    // folder was set, server, address or login hold CR or LF, or the password
    // cannot be protected (then nothing is written).
    int SetMailInfo(CString strServer, CString strLogin, CString strAddress, CString strPassword, int nLoginRequired);
    // Sends one mail (GBK texts) to the stored address, in one blocking
    // exchange. SENDMAIL_SENT or one of the SENDMAIL_ERR_ codes.
    int SendEamil(CString strSubject, CString strBody);

private:
    CWnd* m_pParent;
    CString m_strIniFile;
};

// The stored password of SendMail.ini in the folder of the process's last
// SetIniPath; empty when there is none, or it is damaged or another user's.
FENWARRA_API void Gf_ReadMailPass(CString& strPassword);
