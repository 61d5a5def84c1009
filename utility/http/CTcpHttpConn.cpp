/*
 * Carries an HTTP request and its reply over a blocking socket, through Schannel when the address
 * is https. parseUrl decides on TLS and so must run before connect, which resolves the host,
 * stores the socket and, for https, completes the handshake and certificate check before any
 * request byte is sent. Outgoing bytes pass through sendAll to sendRaw; incoming ones pass through
 * encrypted_ and decrypted_ to receive, and what follows the reply head waits in pending_ for
 * read. Another thread may call close, which touches only the atomic socket_ and closed_.
 */
#include "utility/http/CTcpHttpConn.h"

#include <ws2tcpip.h>
#include <wincrypt.h>
#include <wininet.h>

#include <stdlib.h>
#include <string.h>

#include "utility/http/CertificateError.h"
#include "utility/log/logger.h"
#include "utility/system/ustring.h"

namespace utility {

namespace {
// A peer that stops sending must not hold a worker forever.
const DWORD kReceiveTimeoutMs = 30000;
// A reply head larger than this is not an HTTP reply we want.
const size_t kMaxHeadBytes = 16 * 1024;
// TLS 1.2: one handshake, no post-handshake messages to handle mid-body.
const DWORD kTlsProtocols = SP_PROT_TLS1_2_CLIENT;
// ISC_REQ_ALLOCATE_MEMORY makes Schannel allocate the outgoing tokens, which is why handshake
// releases them with FreeContextBuffer. Manual validation leaves the verdict on the certificate to
// checkCertificate, so neither flag can be dropped alone.
const DWORD kTlsContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                               ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
// Only the amount asked of the socket per read: a TLS record that is larger or arrives in pieces
// is gathered in encrypted_.
const int kChunkBytes = 16 * 1024;

// The value of the named header in the head (lower-case name), or empty.
bool findHeader(const std::string& head, const char* name, std::string& value) {
    // The search runs on a lower-case copy but the value is cut from the original, so its case
    // survives. The offsets fit both only while lower-casing keeps the length.
    std::string lower = head;
    ustring::toLower(lower);
    // The leading line break ties the name to the start of a line, so "content-length" does not
    // match inside "x-content-length".
    std::string key = std::string("\r\n") + name + ":";
    size_t at = lower.find(key);
    if (at == std::string::npos)
        return false;
    size_t start = at + key.size();
    size_t end = head.find("\r\n", start);
    value = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ustring::trim(value);
    return true;
}
}  // namespace

CTcpHttpConn::~CTcpHttpConn() {
    close();
    freeTls();
}

// Called from another thread to end the running request: a connect still in
// progress sees the flag once its socket is stored and gives up.
void CTcpHttpConn::close() {
    // The flag is set before the socket is taken: a connect that stores its socket after the
    // exchange below then still finds closed_ set.
    closed_ = true;
    closeSocket();
}

void CTcpHttpConn::freeTls() {
    // The flags, not the handle values, tell what there is to free. Clearing them and both buffers
    // lets connect start anew, without bytes of an earlier connection reaching the next handshake.
    if (haveContext_)
        DeleteSecurityContext(&context_);
    if (haveCredentials_)
        FreeCredentialsHandle(&credentials_);
    haveContext_ = haveCredentials_ = false;
    encrypted_.clear();
    decrypted_.clear();
}

void CTcpHttpConn::closeSocket() {
    // The exchange hands the socket to exactly one caller, so two threads closing at once cannot
    // close the same handle value twice, which could hit a socket opened in between.
    SOCKET s = socket_.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET)
        closesocket(s);
}

bool CTcpHttpConn::open() {
    return true;
}

bool CTcpHttpConn::parseUrl(std::wstring& host, unsigned short& port, std::wstring& path,
                            const std::wstring& url) {
    size_t schemeEnd = url.find(L"://");
    if (schemeEnd == std::wstring::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::wstring scheme = url.substr(0, schemeEnd);
    // TLS follows the scheme, whatever the port.
    secure_ = _wcsicmp(scheme.c_str(), L"https") == 0;
    // Zero marks a scheme that is neither http nor https; the check further down refuses it even
    // when the address names a port.
    unsigned short defaultPort = 0;
    if (secure_)
        defaultPort = 443;
    else if (_wcsicmp(scheme.c_str(), L"http") == 0)
        defaultPort = 80;
    size_t hostStart = schemeEnd + 3;
    size_t pathStart = url.find(L'/', hostStart);
    std::wstring authority = url.substr(hostStart, pathStart == std::wstring::npos ? std::wstring::npos
                                                                                    : pathStart - hostStart);
    size_t colon = authority.rfind(L':');
    host = authority.substr(0, colon);
    port = defaultPort;
    if (colon != std::wstring::npos) {
        wchar_t* end = nullptr;
        unsigned long value = wcstoul(authority.c_str() + colon + 1, &end, 10);
        // Refuses an empty port ("host:" converts to 0), text after the number ("80x") and values
        // such as 65536, which the cast below would wrap to 0.
        if (*end != L'\0' || value == 0 || value > 65535) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        port = static_cast<unsigned short>(value);
    }
    if (defaultPort == 0 || host.empty() || port == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    path = pathStart == std::wstring::npos ? std::wstring(L"/") : url.substr(pathStart);
    return true;
}

bool CTcpHttpConn::connect(const std::wstring& host, unsigned short port) {
    // The object can be used for several requests: whatever the last one left, including unread
    // body bytes in pending_, is dropped before the new connection.
    closeSocket();
    freeTls();
    closed_ = false;
    pending_.clear();
    ADDRINFOW hints = {};
    // Both IPv4 and IPv6 addresses are asked for; the loop below tries them in the order returned
    // and keeps the first that connects.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    std::wstring service = std::to_wstring(port);
    int rc = GetAddrInfoW(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        SetLastError(static_cast<DWORD>(rc));
        logger::doLog(logger::kError, L"cannot resolve %s: lasterror %d", host.c_str(), rc);
        return false;
    }
    // The socket stays in this local until it is connected, so a close during the loop can only
    // set closed_; it cannot interrupt a connection attempt.
    SOCKET s = INVALID_SOCKET;
    int error = 0;
    for (ADDRINFOW* a = found; a; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0)
            break;
        error = WSAGetLastError();
        closesocket(s);
        s = INVALID_SOCKET;
    }
    FreeAddrInfoW(found);
    if (s == INVALID_SOCKET) {
        logger::doLog(logger::kError, L"cannot connect to %s:%d: lasterror %d", host.c_str(), port, error);
        // Set after logging, so that nothing the log call does can replace the error the caller
        // reads.
        SetLastError(static_cast<DWORD>(error));
        return false;
    }
    // Set before the handshake, so its reads are bounded too. The limit applies to each recv, not
    // to the whole reply: a slow server that keeps sending is not cut off.
    DWORD timeout = kReceiveTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    // Store first, test second. Either close finds the socket in socket_ or the test finds closed_
    // set; in the opposite order a close falling between the two would be missed.
    socket_ = s;
    if (closed_) {
        closeSocket();
        SetLastError(WSAECONNABORTED);
        return false;
    }
    // A failure here leaves the socket and TLS state in place; the next connect or the destructor
    // releases them.
    return !secure_ || (handshake(host) && checkCertificate(host));
}

bool CTcpHttpConn::handshake(const std::wstring& host) {
    SCHANNEL_CRED settings = {};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    settings.grbitEnabledProtocols = kTlsProtocols;
    // The certificate is checked by checkCertificate, the same way everywhere.
    settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    SECURITY_STATUS status = AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W),
                                                       SECPKG_CRED_OUTBOUND, nullptr, &settings, nullptr, nullptr,
                                                       &credentials_, nullptr);
    if (status != SEC_E_OK) {
        logger::doLog(logger::kError, L"no TLS credentials: status 0x%08X", static_cast<unsigned>(status));
        SetLastError(static_cast<DWORD>(status));
        return false;
    }
    haveCredentials_ = true;
    // Each pass gives Schannel the server bytes held so far and sends whatever token it returns.
    // The first pass has no context and no input and produces the client's opening message.
    for (;;) {
        // Rebuilt on each pass, because Schannel rewrites the descriptors and appending to
        // encrypted_ may move its storage.
        SecBuffer in[2] = {{static_cast<ULONG>(encrypted_.size()), SECBUFFER_TOKEN, &encrypted_[0]},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
        ULONG attributes = 0;
        status = InitializeSecurityContextW(&credentials_, haveContext_ ? &context_ : nullptr,
                                            const_cast<wchar_t*>(host.c_str()), kTlsContextFlags, 0, 0,
                                            haveContext_ ? &inDesc : nullptr, 0, &context_, &outDesc,
                                            &attributes, nullptr);
        if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)
            haveContext_ = true;
        // The token goes out before the status is judged, since even the step that completes the
        // handshake may yield one the server still needs.
        if (out[0].pvBuffer) {
            bool sent = sendRaw(static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer);
            FreeContextBuffer(out[0].pvBuffer);
            if (!sent)
                return false;
        }
        // The message is cut short: the held bytes must stay as they are and more be appended, so
        // this skips the trimming below.
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (!receiveEncrypted())
                return false;
            continue;
        }
        // Bytes beyond the consumed message sit at the end of encrypted_. With 3000 held and 200
        // extra, the first 2800 go. After the last pass such a rest already belongs to the reply,
        // and decryptRecord starts with it.
        if (in[1].BufferType == SECBUFFER_EXTRA)
            encrypted_.erase(0, encrypted_.size() - in[1].cbBuffer);
        else
            encrypted_.clear();
        if (status == SEC_E_OK)
            break;
        if (status != SEC_I_CONTINUE_NEEDED) {
            logger::doLog(logger::kError, L"TLS handshake with %s failed: status 0x%08X", host.c_str(),
                          static_cast<unsigned>(status));
            SetLastError(ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
            return false;
        }
        // Reads only when nothing is left over; a complete message already held might otherwise
        // wait for bytes the server has no reason to send.
        if (encrypted_.empty() && !receiveEncrypted())
            return false;
    }
    // Known only once the handshake is complete. sendAll needs these sizes to lay out each record.
    status = QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
    if (status != SEC_E_OK) {
        logger::doLog(logger::kError, L"TLS stream sizes unknown: status 0x%08X", static_cast<unsigned>(status));
        SetLastError(ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
        return false;
    }
    return true;
}

// The chain to a trusted root and the host name, as WinINet checks them; no
// error is ever overlooked.
bool CTcpHttpConn::checkCertificate(const std::wstring& host) {
    PCCERT_CONTEXT certificate = nullptr;
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK) {
        logger::doLog(logger::kError, L"server %s sent no certificate", host.c_str());
        SetLastError(ERROR_INTERNET_SEC_INVALID_CERT);
        return false;
    }
    // Asks for a chain whose certificate may be used for server authentication; one issued only
    // for another purpose shows up as an error in the chain's trust status.
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    char* usages[] = {serverAuth};
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof(chainPara);
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The certificate's own store holds the other certificates the server sent, so intermediates
    // missing on this machine can still link the chain to its root.
    BOOL built = CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0,
                                         nullptr, &chain);
    CertFreeCertificateContext(certificate);
    if (!built) {
        DWORD error = GetLastError();
        logger::doLog(logger::kError, L"no certificate chain for %s: lasterror %d", host.c_str(),
                      static_cast<int>(error));
        SetLastError(ERROR_INTERNET_SEC_INVALID_CERT);
        return false;
    }
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // This name makes the SSL policy compare the certificate with the host. It must be the host
    // taken from the address, or a valid certificate of another site would pass.
    ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS result = {};
    result.cbSize = sizeof(result);
    BOOL checked = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result);
    // The chain's own errors count too: a policy check may pass a chain
    // that does not reach a trusted root (Wine's does).
    DWORD trustErrors = chain->TrustStatus.dwErrorStatus;
    CertFreeCertificateChain(chain);
    DWORD error = checked ? certificateErrorFromChain(trustErrors) : certificateErrorFromPolicy(GetLastError());
    // A policy error takes precedence over the chain's own. When the policy reports none, the
    // error derived from the chain status stands.
    if (checked && result.dwError)
        error = certificateErrorFromPolicy(result.dwError);
    if (error == 0)
        return true;
    logger::doLog(logger::kError, L"certificate of %s refused: %s (lasterror %d, policy 0x%08X, chain 0x%08X)",
                  host.c_str(), certificateErrorName(error), static_cast<int>(error),
                  static_cast<unsigned>(result.dwError), static_cast<unsigned>(trustErrors));
    SetLastError(error);
    return false;
}

bool CTcpHttpConn::sendAll(const std::string& bytes) {
    if (!secure_)
        return sendRaw(bytes.data(), bytes.size());
    std::string record;
    // Splits the data into records of at most cbMaximumMessage bytes. With a limit of 16384, 40000
    // bytes leave as 16384, 16384 and 7232; empty input sends nothing and succeeds.
    for (size_t at = 0; at < bytes.size();) {
        ULONG n = static_cast<ULONG>(bytes.size() - at < sizes_.cbMaximumMessage ? bytes.size() - at
                                                                                  : sizes_.cbMaximumMessage);
        // Header, data and trailer must lie side by side, because EncryptMessage works in place
        // and the record is sent as one block.
        record.assign(sizes_.cbHeader, '\0');
        record.append(bytes, at, n);
        record.append(sizes_.cbTrailer, '\0');
        SecBuffer parts[4] = {{sizes_.cbHeader, SECBUFFER_STREAM_HEADER, &record[0]},
                              {n, SECBUFFER_DATA, &record[sizes_.cbHeader]},
                              {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, &record[sizes_.cbHeader + n]},
                              {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, parts};
        SECURITY_STATUS status = EncryptMessage(&context_, 0, &desc, 0);
        if (status != SEC_E_OK) {
            logger::doLog(logger::kError, L"TLS encryption failed: status 0x%08X", static_cast<unsigned>(status));
            SetLastError(ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
            return false;
        }
        // The sizes are read back from the buffers, as encryption may use less trailer than was
        // reserved; sending record.size() could add stray bytes.
        if (!sendRaw(record.data(), parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer))
            return false;
        at += n;
    }
    return true;
}

bool CTcpHttpConn::sendRaw(const char* data, size_t size) {
    size_t sent = 0;
    // send may accept only part of the data, so the loop goes on from the first unsent byte.
    while (sent < size) {
        int n = send(socket_.load(), data + sent, static_cast<int>(size - sent), 0);
        if (n <= 0) {
            int error = WSAGetLastError();
            logger::doLog(logger::kError, L"socket send failed: lasterror %d", error);
            SetLastError(static_cast<DWORD>(error));
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

int CTcpHttpConn::receiveRaw(char* buffer, int size) {
    // A count of 0 means the peer closed its side in order; the last error is set only for a
    // negative result.
    int n = recv(socket_.load(), buffer, size, 0);
    if (n < 0)
        SetLastError(static_cast<DWORD>(WSAGetLastError()));
    return n;
}

bool CTcpHttpConn::receiveEncrypted() {
    char chunk[kChunkBytes];
    int n = receiveRaw(chunk, sizeof(chunk));
    if (n <= 0) {
        // A caller here still needs bytes to go on with the handshake, so an orderly end counts as
        // a failure with ERROR_HANDLE_EOF.
        DWORD error = n == 0 ? ERROR_HANDLE_EOF : GetLastError();
        logger::doLog(logger::kError, L"TLS connection ended: lasterror %d", static_cast<int>(error));
        SetLastError(error);
        return false;
    }
    encrypted_.append(chunk, static_cast<size_t>(n));
    return true;
}

int CTcpHttpConn::decryptRecord() {
    for (;;) {
        // Held bytes are tried before the socket is read: one recv can bring several records, and
        // waiting for more could block although the next one is complete.
        if (!encrypted_.empty()) {
            SecBuffer parts[4] = {{static_cast<ULONG>(encrypted_.size()), SECBUFFER_DATA, &encrypted_[0]},
                                  {0, SECBUFFER_EMPTY, nullptr},
                                  {0, SECBUFFER_EMPTY, nullptr},
                                  {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, parts};
            SECURITY_STATUS status = DecryptMessage(&context_, &desc, 0, nullptr);
            if (status == SEC_E_OK) {
                size_t extra = 0;
                // Decryption is done in place, so the data part points into encrypted_ and must be
                // copied before the erase below.
                for (const SecBuffer& part : parts) {
                    if (part.BufferType == SECBUFFER_DATA)
                        decrypted_.append(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
                    else if (part.BufferType == SECBUFFER_EXTRA)
                        extra = part.cbBuffer;
                }
                // Keeps the start of the next record: with 5000 bytes held and 1200 extra, 3800
                // are removed.
                encrypted_.erase(0, encrypted_.size() - extra);
                // A record may carry no data. Returning 1 for it would make receive answer 0,
                // which callers take for the end.
                if (!decrypted_.empty())
                    return 1;
                continue;
            }
            // The server has announced the end of the TLS stream, which is a regular end and not
            // an error.
            if (status == SEC_I_CONTEXT_EXPIRED)
                return 0;
            if (status != SEC_E_INCOMPLETE_MESSAGE) {
                logger::doLog(logger::kError, L"TLS decryption failed: status 0x%08X", static_cast<unsigned>(status));
                SetLastError(ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
                return -1;
            }
        }
        char chunk[kChunkBytes];
        int n = receiveRaw(chunk, sizeof(chunk));
        if (n <= 0)
            return n;
        encrypted_.append(chunk, static_cast<size_t>(n));
    }
}

int CTcpHttpConn::receive(char* buffer, int size) {
    if (!secure_)
        return receiveRaw(buffer, size);
    if (decrypted_.empty()) {
        int status = decryptRecord();
        if (status <= 0)
            return status;
    }
    // Hands out at most size bytes and keeps the rest. A decrypted record of 16384 bytes read with
    // a 4096-byte buffer serves four calls before the next one is decrypted.
    int n = static_cast<int>(decrypted_.size() < static_cast<size_t>(size) ? decrypted_.size() : size);
    memcpy(buffer, decrypted_.data(), static_cast<size_t>(n));
    decrypted_.erase(0, static_cast<size_t>(n));
    return n;
}

bool CTcpHttpConn::sendGet(const std::wstring& path, const std::wstring& headers) {
    return sendAll("GET " + ustring::toUtf8(path) + " " + ustring::toUtf8(headers));
}

bool CTcpHttpConn::sendPost(const std::wstring& path, const std::wstring& headers, const char* body,
                            int bodyLength) {
    // The body is taken by its length and may contain zero bytes. No Content-Length is added here,
    // so the headers passed in must already carry it.
    return sendAll("POST " + ustring::toUtf8(path) + " " + ustring::toUtf8(headers) +
                   std::string(body, static_cast<size_t>(bodyLength)));
}

bool CTcpHttpConn::queryResponse(int& status, int& contentLength) {
    std::string head;
    size_t headEnd;
    // Reads until the blank line that ends the head. The limit is tested before each read, so up
    // to 16384 + 4096 = 20480 bytes can gather before a head without an end is refused.
    while ((headEnd = head.find("\r\n\r\n")) == std::string::npos) {
        if (head.size() > kMaxHeadBytes) {
            logger::doLog(logger::kError, L"reply head too large");
            SetLastError(ERROR_INVALID_DATA);
            return false;
        }
        char buffer[4096];
        int n = receive(buffer, sizeof(buffer));
        if (n <= 0) {
            int error = n == 0 ? ERROR_HANDLE_EOF : static_cast<int>(GetLastError());
            logger::doLog(logger::kError, L"reading reply head failed: lasterror %d", error);
            SetLastError(static_cast<DWORD>(error));
            return false;
        }
        head.append(buffer, static_cast<size_t>(n));
    }
    // The last read may run into the body. In "HTTP/1.1 200 OK", "Content-Length: 5", blank line,
    // "hello", headEnd is 34: pending_ takes "hello" from 38 on, and head keeps 36 characters,
    // including the line break that ends the last header.
    pending_ = head.substr(headEnd + 4);
    head.resize(headEnd + 2);

    // "HTTP/1.1 200 OK"
    size_t blank = head.find(' ');
    if (head.compare(0, 5, "HTTP/") != 0 || blank == std::string::npos) {
        logger::doLog(logger::kError, L"not an http reply");
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    // In "HTTP/1.1 200 OK" the blank is at 8, so atoi starts at 9 and stops after 200.
    status = atoi(head.c_str() + blank + 1);
    // -1 tells the caller that the length is unknown. It stays for a missing, empty, malformed or
    // negative header, and the reply is still accepted.
    contentLength = -1;
    std::string value;
    if (findHeader(head, "content-length", value) && !value.empty()) {
        char* end = nullptr;
        long long length = _strtoi64(value.c_str(), &end, 10);
        if (*end != '\0' || length < 0)
            return true;
        // contentLength is an int: 2147483647 still fits, while one more would turn negative in
        // the cast below.
        if (length > 0x7FFFFFFF) {
            logger::doLog(logger::kError, L"reply content length %S is 2 GB or more, refused", value.c_str());
            SetLastError(ERROR_FILE_TOO_LARGE);
            return false;
        }
        contentLength = static_cast<int>(length);
    }
    return true;
}

int CTcpHttpConn::read(char* buffer, int size) {
    // Body bytes that came with the head go first, or the body would be out of order. With 100
    // pending and room for 4096 this returns 100 without touching the socket, so a short count is
    // not the end; only 0 is.
    if (!pending_.empty()) {
        int n = static_cast<int>(pending_.size() < static_cast<size_t>(size) ? pending_.size() : size);
        memcpy(buffer, pending_.data(), static_cast<size_t>(n));
        pending_.erase(0, static_cast<size_t>(n));
        return n;
    }
    int n = receive(buffer, size);
    return n < 0 ? -1 : n;
}

}  // namespace utility
