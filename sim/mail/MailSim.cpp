// MailSim: an SMTP server for the tests of the mail library. Its behaviour is
// chosen by options (see Usage); it logs every command line and reply (an
// AUTH exchange as one line: mechanism, user name, whether the password
// matched; never the password) and writes each accepted message,
// dot-unstuffed, to the mailbox folder as one file. With --starttls it offers
// STARTTLS, with --tls it speaks TLS from the first byte, both with a key and
// a self-signed certificate for 127.0.0.1 made at its start (OpenSSL); every
// AUTH line of the log says whether it came under TLS.
#include "SimCommon.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// ParseOptions fills this once, and each Session then reads it through a const reference, so the
// object in main must outlive the sessions. An empty string switches its feature off: no silent
// stage, no replaced reply, no gate, no stored messages, no thumbprint file.
struct Options : simcommon::CommonOptions
{
    // With this and authPlain both false, EHLO lists no AUTH line and MAIL is taken without a
    // login.
    bool authLogin = false;
    bool authPlain = false;
    std::string user = "user";
    std::string password = "secret";
    bool authOptional = false; // mail is taken without a login too
    bool refuseEhlo = false;
    bool multiline = false;
    std::string silentAt;  // stage whose command gets no answer, nor any later one
    std::string replyStage; // stage answered with replyCode
    // Read only when replyStage names the stage being answered; ParseOptions lets 200 to 599
    // through.
    int replyCode = 0;
    std::string gateFile;  // the greeting waits until this file exists
    std::string mailbox;   // folder of the accepted messages
    bool startTls = false;    // STARTTLS offered in EHLO
    bool implicitTls = false; // TLS from the first byte
    std::string thumbprintFile; // gets the certificate's SHA-1 thumbprint (hex)
};

void Usage()
{
    fprintf(stderr,
            "usage: MailSim [--port N] [--bind 127.x.x.x] [--port-file FILE] [--log FILE] [--idle-timeout S] [--output FILE]\n"
            "               [--auth none|login|plain|both] [--auth-optional] [--user U] [--password P]\n"
            "               [--refuse-ehlo]\n"
            "               [--multiline] [--silent-at STAGE] [--reply STAGE CODE] [--gate FILE]\n"
            "               [--mailbox DIR] [--starttls] [--tls] [--thumbprint-file FILE]\n"
            "stages: greeting ehlo helo starttls auth mail rcpt data message quit\n");
}

// The names are the ones Session passes to Answer as its stage. A stage added there has to be
// added here and in the usage text too, or --silent-at and --reply refuse it.
bool IsStage(const std::string& s)
{
    static const char* const stages[] = {"greeting", "ehlo", "helo", "starttls", "auth",
                                         "mail",     "rcpt", "data", "message",  "quit"};
    for (const char* stage : stages)
        if (s == stage)
            return true;
    return false;
}

// False for an unknown option, a missing value or a bad one. Options without a value are matched
// first; what is left takes the next argument as its value.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++)
    {
        const std::string arg = argv[i];
        if (arg == "--refuse-ehlo")
        {
            options.refuseEhlo = true;
            continue;
        }
        if (arg == "--auth-optional")
        {
            options.authOptional = true;
            continue;
        }
        if (arg == "--multiline")
        {
            options.multiline = true;
            continue;
        }
        if (arg == "--starttls")
        {
            options.startTls = true;
            continue;
        }
        if (arg == "--tls")
        {
            options.implicitTls = true;
            continue;
        }
        // From here on an option needs a value. A new flag without one must be tested above this
        // line, or it would swallow the argument after it.
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (simcommon::TakeCommonOption(arg, value, options))
            continue;
        if (arg == "--auth")
        {
            if (value != "none" && value != "login" && value != "plain" && value != "both")
                return false;
            // Both flags are set anew each time, so a later --auth replaces an earlier one, and
            // "none" clears both.
            options.authLogin = value == "login" || value == "both";
            options.authPlain = value == "plain" || value == "both";
        }
        else if (arg == "--user")
            options.user = value;
        else if (arg == "--password")
            options.password = value;
        else if (arg == "--silent-at")
        {
            if (!IsStage(value))
                return false;
            options.silentAt = value;
        }
        else if (arg == "--reply")
        {
            long code = 0;
            // This option takes two arguments: value is the stage and the code follows it. The
            // test of i + 1 has to come before argv[++i], which moves past the code. "--reply rcpt
            // 550" leaves i on "550".
            if (!IsStage(value) || i + 1 >= argc || !simcommon::ParseNumber(argv[++i], 200, 599, code))
                return false;
            options.replyStage = value;
            options.replyCode = (int)code;
        }
        else if (arg == "--gate")
            options.gateFile = value;
        else if (arg == "--mailbox")
            options.mailbox = value;
        else if (arg == "--thumbprint-file")
            options.thumbprintFile = value;
        else
            return false;
    }
    return simcommon::CheckCommonOptions("MailSim", options, 65535);
}

// A server context with a new RSA key and a certificate for 127.0.0.1 signed
// by itself, valid from a day ago for a year; its SHA-1 thumbprint in hex.
SSL_CTX* MakeTlsContext(std::string& thumbprint)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    SSL_CTX* ctx = nullptr;
    if (key != nullptr && cert != nullptr)
    {
        // The version field counts from zero, so 2 means X.509 version 3, the version that may
        // carry the extension added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), (long)time(nullptr));
        // The start lies 86400 seconds back, so a client whose clock runs up to a day behind still
        // finds the certificate valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -86400L);
        X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 86400L);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char*)"127.0.0.1", -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, (const unsigned char*)"MailSim test", -1, -1, 0);
        // The subject name belongs to the certificate and is not freed here. The issuer gets a
        // copy of it, so the entries must be in place before this call; equal names make the
        // certificate self-issued.
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        // Clients that connect by address look for it among the alternative names of type IP, so
        // the common name alone may not satisfy them.
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
        if (san != nullptr)
        {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // The signature covers the names, dates, key and extensions, so signing comes after the
        // last change to the certificate.
        if (X509_sign(cert, key, EVP_sha256()) > 0)
        {
            ctx = SSL_CTX_new(TLS_server_method());
            // The context takes its own references to the certificate and the key, which is why
            // both can be released at the end of this function whether or not it succeeded.
            if (ctx != nullptr &&
                (SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1))
            {
                SSL_CTX_free(ctx);
                ctx = nullptr;
            }
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // The digest is taken over the signed certificate, so it can only be computed after
        // X509_sign. The hex digits are appended, so the caller passes in an empty string; SHA-1's
        // 20 bytes give 40 digits.
        if (ctx != nullptr && X509_digest(cert, EVP_sha1(), digest, &length) == 1)
        {
            static const char digits[] = "0123456789ABCDEF";
            for (unsigned int i = 0; i < length; i++)
            {
                // High half first: the byte 0xA7 becomes "A7".
                thumbprint += digits[digest[i] >> 4];
                thumbprint += digits[digest[i] & 15];
            }
        }
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ctx;
}

// Handed to simcommon::Start as its script parser. This server has no script, so it accepts
// everything and leaves the vector as it was.
bool NoScript(const std::string&, std::vector<int>&, std::string&)
{
    return true;
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return s;
}

// Base64 decoding of our own; false on a character outside the alphabet.
bool Base64Decode(const std::string& text, std::string& out)
{
    out.clear();
    // The number of low bits in value that have not been written out yet; it is below 8 whenever a
    // new character is taken.
    int bits = 0;
    unsigned value = 0;
    for (char c : text)
    {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            return false;
        // Each character adds 6 bits, and a byte goes out once 8 are there. For "TW", 19 and 22
        // give 19 * 64 + 22 = 1238 with 12 bits; 4 stay behind and 1238 >> 4 = 77 is "M". Bits
        // already written may shift out at the top of value without harm.
        value = (value << 6) | (unsigned)v;
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out += (char)((value >> bits) & 0xFF);
        }
    }
    // Decoding ends at the first "=" or at the end of the text, and leftover bits are dropped.
    // Padding is therefore optional: "TQ" and "TQ==" both give "M".
    return true;
}

// One client connection, from greeting to close. Run reads a line, picks the handler by its verb
// and replies through Answer; ReadLine and Send work the same in clear and under TLS because
// Receive and Transmit look at m_ssl. Handlers return false to stop the command loop: after Answer
// or Auth the caller still has to call Drain, while Message has by then logged the close itself.
// The TLS context is main's, the SSL object is the session's own.
class Session
{
public:
    Session(int fd, const Options& options, int number, SSL_CTX* tls)
        : m_fd(fd), m_options(options), m_number(number), m_tlsContext(tls)
    {
    }
    ~Session()
    {
        if (m_ssl != nullptr)
        {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
    }

    void Run()
    {
        simcommon::LogLine("CONNECT " + std::to_string(m_number));
        // The handshake comes before the gate, so under --tls the gate holds back the greeting and
        // not the handshake.
        if (m_options.implicitTls && !StartTls())
            return;
        if (!m_options.gateFile.empty())
        {
            struct stat st;
            while (stat(m_options.gateFile.c_str(), &st) != 0)
            {
                // The client may give up while the greeting is held.
                pollfd pfd = {m_fd, POLLIN, 0};
                // The poll is also the pause between two looks at the gate file, 20 milliseconds
                // at most.
                if (poll(&pfd, 1, 20) > 0)
                {
                    char c;
                    // Peeking leaves early bytes in the socket, where the command loop reads them
                    // later. A result of 0 means that the client has closed, below 0 that the
                    // connection failed.
                    if (recv(m_fd, &c, 1, MSG_PEEK) <= 0)
                    {
                        simcommon::LogLine("CLOSED");
                        return;
                    }
                }
            }
        }
        // A code set by --reply for the greeting is sent in place of 220, but the command loop
        // follows all the same.
        if (!Answer("greeting", 220, {"mailsim ready"}))
            return Drain();
        std::string line;
        while (ReadLine(line))
        {
            const std::string upper = Upper(line);
            // Without a space find gives npos and the whole line is the verb, as for "QUIT"; "MAIL
            // FROM:<a>" gives "MAIL".
            const std::string verb = upper.substr(0, upper.find(' '));
            // When STARTTLS is not offered, or TLS already runs, the command falls through to the
            // 500 reply at the end of the chain.
            if (verb == "STARTTLS" && m_options.startTls && m_ssl == nullptr)
            {
                simcommon::LogLine("C: " + line);
                bool positive = false;
                if (!Answer("starttls", 220, {"ready to start TLS"}, &positive))
                    return Drain();
                // A code of 400 or more set by --reply refuses the command, and the session goes
                // on in the clear.
                if (!positive)
                    continue;
                // Anything the client sent after the command in the clear is not taken.
                m_buffer.clear();
                if (!StartTls())
                    return;
                m_greeted = false;
                // A login made before TLS does not count under it; the client has to authenticate
                // again.
                m_authenticated = false;
                continue;
            }
            // AUTH has to be caught before the general log line below, since its line may carry
            // the password; Auth writes its own log line.
            if (verb == "AUTH")
            {
                if (!Auth(line))
                    return Drain();
                continue;
            }
            simcommon::LogLine("C: " + line);
            bool ok = true;
            if (verb == "EHLO")
            {
                if (m_options.refuseEhlo)
                    ok = Answer("ehlo", 502, {"EHLO not implemented"});
                else
                {
                    // The first line of an EHLO reply is the server's name; the extensions start
                    // with the second.
                    std::vector<std::string> lines = {"mailsim"};
                    if (m_options.multiline)
                        lines.push_back("SIZE 1000000");
                    // Collects the offered mechanisms, each with a leading space, so with both the
                    // line reads "AUTH LOGIN PLAIN".
                    std::string auth;
                    if (m_options.authLogin)
                        auth += " LOGIN";
                    if (m_options.authPlain)
                        auth += " PLAIN";
                    // Once TLS runs, the extension is left out of the list.
                    if (m_options.startTls && m_ssl == nullptr)
                        lines.push_back("STARTTLS");
                    if (!auth.empty())
                        lines.push_back("AUTH" + auth);
                    if (m_options.multiline)
                        lines.push_back("8BITMIME");
                    ok = Answer("ehlo", 250, lines);
                }
                m_greeted = m_greeted || !m_options.refuseEhlo;
            }
            else if (verb == "HELO")
            {
                ok = Answer("helo", 250, {"mailsim"});
                m_greeted = true;
            }
            else if (verb == "MAIL")
            {
                // A login is demanded only if some mechanism is offered and --auth-optional is not
                // given. The refusal belongs to the stage "mail" as well, so --reply mail also
                // replaces the 530.
                if ((m_options.authLogin || m_options.authPlain) && !m_options.authOptional && !m_authenticated)
                    ok = Answer("mail", 530, {"authentication required"});
                else
                {
                    // Keeps the text after the first colon, "<a>" for "MAIL FROM:<a>". Without a
                    // colon the result is empty, which DATA later treats as no sender.
                    m_from = line.substr(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
                    ok = Answer("mail", 250, {"sender ok"});
                }
            }
            else if (verb == "RCPT")
            {
                // Each RCPT overwrites the one before. The value only serves DATA as proof that a
                // recipient was named.
                m_to = line.substr(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
                ok = Answer("rcpt", 250, {"recipient ok"});
            }
            else if (verb == "DATA")
            {
                if (m_from.empty() || m_to.empty())
                    ok = Answer("data", 503, {"bad sequence"});
                else if (Answer("data", 354, {"end with <CRLF>.<CRLF>"}, &m_dataOk))
                {
                    // m_dataOk is false when --reply put a code of 400 or more in place of 354. No
                    // message follows then, and the next line is read as a command.
                    if (m_dataOk && !Message())
                        return;
                }
                else
                    ok = false;
            }
            else if (verb == "QUIT")
            {
                // The result does not matter here: even when the server is silent at this stage,
                // the session ends at once and does not drain.
                Answer("quit", 221, {"bye"});
                simcommon::LogLine("CLOSED");
                return;
            }
            else if (verb == "RSET" || verb == "NOOP")
                ok = Answer("", 250, {"ok"});
            else
                ok = Answer("", 500, {"unknown command"});
            // False means that the server has gone silent; the connection is then kept open and
            // read without replies.
            if (!ok)
                return Drain();
        }
        simcommon::LogLine("CLOSED");
    }

private:
    int m_fd;
    const Options& m_options;
    int m_number;
    // Bytes received but not yet handed out as lines, such as commands the client sent ahead.
    std::string m_buffer;
    // Set by Answer at the --silent-at stage and never cleared, so silence lasts for the rest of
    // the session.
    bool m_silent = false;
    bool m_greeted = false;
    bool m_authenticated = false;
    bool m_dataOk = false;
    std::string m_from, m_to;
    SSL_CTX* m_tlsContext;
    // Null while the connection is in the clear; Receive and Transmit choose their path by it.
    SSL* m_ssl = nullptr;

    // True only after a finished handshake, with m_ssl set. Run ends the session on false, without
    // draining.
    bool StartTls()
    {
        if (m_tlsContext == nullptr)
        {
            simcommon::LogLine("TLS unavailable");
            return false;
        }
        m_ssl = SSL_new(m_tlsContext);
        SSL_set_fd(m_ssl, m_fd);
        if (SSL_accept(m_ssl) != 1)
        {
            simcommon::LogLine("TLS failed");
            SSL_free(m_ssl);
            // Back to null, so that the destructor does not free the object a second time.
            m_ssl = nullptr;
            return false;
        }
        simcommon::LogLine(std::string("TLS started ") + SSL_get_version(m_ssl) + " " +
                           SSL_CIPHER_get_name(SSL_get_current_cipher(m_ssl)));
        return true;
    }

    // Callers test for n <= 0: a plain socket gives 0 on close and -1 on error, and the TLS path
    // turns each failure or close into -1.
    ssize_t Receive(char* data, size_t size)
    {
        if (m_ssl == nullptr)
            return recv(m_fd, data, size, 0);
        const int n = SSL_read(m_ssl, data, (int)size);
        return n > 0 ? n : -1;
    }

    ssize_t Transmit(const char* data, size_t size)
    {
        // MSG_NOSIGNAL makes a send to a client that has gone return an error where it would
        // otherwise raise SIGPIPE and could end the server.
        if (m_ssl == nullptr)
            return send(m_fd, data, size, MSG_NOSIGNAL);
        const int n = SSL_write(m_ssl, data, (int)size);
        return n > 0 ? n : -1;
    }

    // Gives the next line without its ending and keeps the rest: after "EHLO a\r\nMAIL" the line
    // is "EHLO a" and "MAIL" waits for more bytes. It blocks with no time limit. An unfinished
    // last line is dropped when the client closes.
    bool ReadLine(std::string& line)
    {
        for (;;)
        {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos)
            {
                line = m_buffer.substr(0, end);
                // The carriage return is optional, so a bare line feed ends a line too.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                m_buffer.erase(0, end + 1);
                return true;
            }
            // Reached only when the buffer holds no line feed, so it bounds a single unfinished
            // line; Run then treats it like a closed connection.
            if (m_buffer.size() > 100000)
                return false;
            char chunk[4096];
            const ssize_t n = Receive(chunk, sizeof(chunk));
            if (n <= 0)
                return false;
            m_buffer.append(chunk, (size_t)n);
        }
    }

    // Repeats until everything is out, as one call may take only part of the text. A failure is
    // not reported to the caller.
    void Send(const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size())
        {
            const ssize_t n = Transmit(text.data() + sent, text.size() - sent);
            if (n <= 0)
                return;
            sent += (size_t)n;
        }
    }

    // Answers the stage's command with code and the lines (one multi-line
    // reply); false once the server has gone silent. *pPositive tells whether
    // the code sent was the normal one.
    bool Answer(const std::string& stage, int code, const std::vector<std::string>& lines, bool* pPositive = nullptr)
    {
        // Silence is looked at before the replaced code, so a stage named by both options gets no
        // answer. An empty stage, used for RSET, NOOP and unknown commands, matches neither
        // option.
        if (!stage.empty() && stage == m_options.silentAt)
            m_silent = true;
        if (m_silent)
        {
            simcommon::LogLine("SILENT " + (stage.empty() ? std::string("command") : stage));
            return false;
        }
        if (!stage.empty() && stage == m_options.replyStage)
            code = m_options.replyCode;
        // Judged by the code really sent: 250 replaced by 251 still counts as positive, by 451 it
        // does not. When the server is silent the value is left untouched.
        if (pPositive != nullptr)
            *pPositive = code < 400;
        std::vector<std::string> out = lines;
        // Turns the greeting into two lines, "220-mailsim ready" and "220 no relaying".
        if (m_options.multiline && stage == "greeting")
            out.push_back("no relaying");
        for (size_t i = 0; i < out.size(); i++)
        {
            // A hyphen after the code announces another line and a space marks the last one, as
            // SMTP clients expect.
            const std::string reply = std::to_string(code) + (i + 1 < out.size() ? "-" : " ") + out[i];
            simcommon::LogLine("S: " + reply);
            Send(reply + "\r\n");
        }
        return true;
    }

    // Reads on without answering until the client goes.
    void Drain()
    {
        std::string line;
        while (ReadLine(line))
            simcommon::LogLine("C: " + line);
        simcommon::LogLine("CLOSED");
    }

    // One AUTH exchange; logged as one line without the password.
    bool Auth(const std::string& line)
    {
        const std::vector<std::string> words = simcommon::Words(line);
        const std::string mechanism = words.size() > 1 ? Upper(words[1]) : "";
        std::string user, password;
        // A mechanism the server knows but does not offer is refused like an unknown one.
        bool known = (mechanism == "LOGIN" && m_options.authLogin) || (mechanism == "PLAIN" && m_options.authPlain);
        if (!known)
        {
            // Only the mechanism is logged, because the rest of the line may hold credentials.
            simcommon::LogLine("C: AUTH " + mechanism + " tls=" + (m_ssl != nullptr ? "yes" : "no"));
            return Answer("auth", 504, {"mechanism not offered"});
        }
        std::string answer;
        if (mechanism == "LOGIN")
        {
            // A client may send its first answer on the AUTH line itself. For LOGIN that is the
            // user name, and the first prompt is then skipped.
            std::string encoded = words.size() > 2 ? words[2] : "";
            if (encoded.empty())
            {
                if (!Answer("auth", 334, {"VXNlcm5hbWU6"}) || !ReadLine(encoded))
                    return false;
            }
            Base64Decode(encoded, user);
            std::string encodedPassword;
            if (!Answer("auth", 334, {"UGFzc3dvcmQ6"}) || !ReadLine(encodedPassword))
                return false;
            Base64Decode(encodedPassword, password);
        }
        else
        {
            std::string encoded = words.size() > 2 ? words[2] : "";
            if (encoded.empty())
            {
                // The list needs its one empty text: Answer sends a line per element, so an empty
                // list would send no prompt at all.
                if (!Answer("auth", 334, {""}) || !ReadLine(encoded))
                    return false;
            }
            std::string decoded;
            Base64Decode(encoded, decoded);
            // authorization id \0 user \0 password
            const size_t first = decoded.find('\0');
            // With no first zero byte there is no second either, and user and password stay empty.
            const size_t second = first == std::string::npos ? first : decoded.find('\0', first + 1);
            if (second != std::string::npos)
            {
                // For "\0user\0secret" first is 0 and second is 5: the user is the 4 characters
                // from 1, the password all from 6. The authorization id before the first zero is
                // ignored.
                user = decoded.substr(first + 1, second - first - 1);
                password = decoded.substr(second + 1);
            }
        }
        const bool matched = user == m_options.user && password == m_options.password;
        simcommon::LogLine("C: AUTH " + mechanism + " user=" + user + " password=" + (matched ? "match" : "mismatch") +
                           " tls=" + (m_ssl != nullptr ? "yes" : "no"));
        // The session stays open after a mismatch, so the client may try again.
        if (!matched)
            return Answer("auth", 535, {"authentication failed"});
        m_authenticated = true;
        return Answer("auth", 235, {"authenticated"});
    }

    // The message after 354, up to the lone dot; written to the mailbox.
    bool Message()
    {
        std::string message, line;
        for (;;)
        {
            if (!ReadLine(line))
            {
                simcommon::LogLine("CLOSED in message");
                return false;
            }
            // The end must be tested before the leading dot is removed; otherwise a stuffed line
            // ".." would become "." and end the message early.
            if (line == ".")
                break;
            if (!line.empty() && line[0] == '.')
                line.erase(0, 1);
            // Lines are joined with CRLF, also where the client sent a bare line feed.
            message += line + "\r\n";
        }
        simcommon::LogLine("C: <message of " + std::to_string(message.size()) + " bytes>");
        bool positive = false;
        if (!Answer("message", 250, {"queued"}, &positive))
        {
            // The draining is done here, so false tells Run to return without draining or logging
            // again.
            Drain();
            return false;
        }
        if (positive && !m_options.mailbox.empty())
        {
            // Counts over the sessions of this process and starts at 1 in each run, so a mail1.eml
            // left by an earlier run is replaced. No lock is needed, as sessions run one after
            // another.
            static int s_count = 0;
            const std::string path = m_options.mailbox + "/mail" + std::to_string(++s_count) + ".eml";
            // Written under a temporary name and renamed afterwards, so a test watching for the
            // .eml file does not see it half written. The client already has its 250 by then and
            // may look before the file is there.
            const std::string temp = path + ".tmp";
            FILE* file = fopen(temp.c_str(), "wb");
            if (file != nullptr)
            {
                fwrite(message.data(), 1, message.size(), file);
                fclose(file);
                rename(temp.c_str(), path.c_str());
                simcommon::LogLine("STORED " + path);
            }
        }
        // The next message on this connection needs its own MAIL and RCPT; the login stays valid.
        m_from.clear();
        m_to.clear();
        return true;
    }
};
}

// Prepares options and TLS, opens the listener, announces it and then serves one client at a time
// until none has come for the idle time.
int main(int argc, char** argv)
{
    Options options;
    std::vector<int> script;
    int status = simcommon::Start("MailSim", argc, argv, options, &ParseOptions, &Usage, &NoScript, script);
    if (status != 0)
        return status;

    SSL_CTX* tls = nullptr;
    if (options.startTls || options.implicitTls)
    {
        std::string thumbprint;
        tls = MakeTlsContext(thumbprint);
        if (tls == nullptr)
        {
            simcommon::LogLine("ERROR no TLS context");
            return simcommon::Finish(70);
        }
        simcommon::LogLine("CERT sha1=" + thumbprint);
        // Written before the port is announced, so a test that waits for the port finds the
        // thumbprint already there.
        if (!options.thumbprintFile.empty())
        {
            const std::string temp = options.thumbprintFile + ".tmp";
            FILE* file = fopen(temp.c_str(), "wb");
            if (file == nullptr || fwrite(thumbprint.data(), 1, thumbprint.size(), file) != thumbprint.size() ||
                fclose(file) != 0 || rename(temp.c_str(), options.thumbprintFile.c_str()) != 0)
            {
                simcommon::LogLine("ERROR cannot write " + options.thumbprintFile);
                return simcommon::Finish(73);
            }
        }
    }

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    // Lets a restarted server bind the same port while connections of the previous run are still
    // in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)options.port);
    inet_pton(AF_INET, options.bind.c_str(), &address.sin_addr);
    if (listener < 0 || bind(listener, (sockaddr*)&address, sizeof(address)) != 0 || listen(listener, 8) != 0)
    {
        simcommon::LogLine("ERROR cannot listen on " + options.bind);
        return simcommon::Finish(71);
    }
    // Asks the socket for its port, because binding to port 0 leaves the choice to the system.
    socklen_t length = sizeof(address);
    getsockname(listener, (sockaddr*)&address, &length);
    const int port = ntohs(address.sin_port);
    // Announced only after listen, so a client that reads the port can connect at once and waits
    // in the queue until accept.
    status = simcommon::Announce("LISTEN " + options.bind + ":" + std::to_string(port), true,
                                 options.portFile, std::to_string(port));
    if (status != 0)
        return simcommon::Finish(status);

    int number = 0;
    for (;;)
    {
        pollfd pfd = {listener, POLLIN, 0};
        // The idle time runs only between sessions; a client that stays connected is not cut off
        // by it. A poll error ends the server as well.
        const int ready = poll(&pfd, 1, options.idleSeconds * 1000);
        if (ready <= 0)
            break;
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Numbers start at 1 and count accepted connections. Others wait in the listen queue while
        // this session runs.
        Session session(fd, options, ++number, tls);
        session.Run();
        close(fd);
    }
    simcommon::LogLine("IDLE exit");
    close(listener);
    // Without a TLS option the context is null, which SSL_CTX_free accepts.
    SSL_CTX_free(tls);
    return simcommon::Finish(0);
}
