// The TLS twin over SChannel (secur32) and crypt32, both part of Windows. Credentials are
// taken with SCH_CRED_MANUAL_CRED_VALIDATION: the handshake never fails on the certificate,
// which is judged afterwards by crypt32 (chain and SSL policy), so that pinning can still
// accept one the system does not trust. SChannel resumes a session by itself for the same
// credentials handle and target name, which is what a context's channels share; Wine's
// SChannel does not resume at all.
//
// Known differences, taken as the same thing: a close_notify comes back from DecryptMessage
// as SEC_I_CONTEXT_EXPIRED on Windows and as SEC_E_OK with no data under Wine; both end the
// stream. TLS 1.2 only (SCHANNEL_CRED cannot ask for 1.3 on older systems), no renegotiation.

#define SECURITY_WIN32
#include <windows.h>
// clang-format off
#include <wincrypt.h>
#include <schannel.h>
#include <security.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "lister/net/socket_api.h"
#include "lister/net/tls_channel.h"

namespace {

// The flags for every InitializeSecurityContextA call, both the handshake in Step and the shutdown
// in Close. ISC_REQ_ALLOCATE_MEMORY makes SChannel allocate each output token, which TakeToken
// frees; ISC_REQ_MANUAL_CRED_VALIDATION keeps SChannel from judging the certificate during the
// handshake, leaving that to Judge.
constexpr DWORD kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                           ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                           ISC_REQ_EXTENDED_ERROR | ISC_REQ_MANUAL_CRED_VALIDATION;
// A PEM file of CA certificates larger than this is not one.
constexpr std::size_t kMaxCaFile = 16 * 1024 * 1024;

// Formats "what (0x0000abcd)": the code as eight hex digits. It is also used for GetLastError
// values and chain error flags, not only SECURITY_STATUS values; snprintf cuts a text longer than
// 95 characters.
std::string CodeText(const char* what, SECURITY_STATUS status) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (0x%08lx)", what, static_cast<unsigned long>(status));
  return text;
}

// The first call asks only for the size, which counts the terminating null, so a size of 1 is an
// empty name. The second call fills the string and the resize drops that null.
std::string NameText(const CERT_NAME_BLOB* name) {
  DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG;
  DWORD size =
      CertNameToStrA(X509_ASN_ENCODING, const_cast<CERT_NAME_BLOB*>(name), type, nullptr, 0);
  if (size <= 1) return std::string();
  std::string text(size, '\0');
  CertNameToStrA(X509_ASN_ENCODING, const_cast<CERT_NAME_BLOB*>(name), type, text.data(), size);
  text.resize(size - 1);
  return text;
}

// FILETIME is converted without any time zone, so the fields are UTC and the text has the same
// form as the OpenSSL twin's.
std::string TimeText(const FILETIME& time) {
  SYSTEMTIME parts;
  if (!FileTimeToSystemTime(&time, &parts)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", parts.wYear, parts.wMonth,
                parts.wDay, parts.wHour, parts.wMinute, parts.wSecond);
  return text;
}

// True when the certificate's subject alternative names hold this address.
bool NamesAddress(PCCERT_CONTEXT certificate, const IpAddress& address) {
  // Only the subject alternative name extension is searched; a certificate without one names no
  // address, whatever its subject says.
  PCERT_EXTENSION extension =
      CertFindExtension(szOID_SUBJECT_ALT_NAME2, certificate->pCertInfo->cExtension,
                        certificate->pCertInfo->rgExtension);
  if (extension == nullptr) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  // CRYPT_DECODE_ALLOC_FLAG makes the decoder allocate names, which is why it is released with
  // LocalFree below.
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                           extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                           &size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    // An IPv4 address is compared as 4 bytes and anything else as 16, and the entry's length must
    // match, so an IPv4 address never matches a 16-byte entry.
    const DWORD length = address.family == 4 ? 4 : 16;
    found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == length &&
            std::memcmp(entry.IPAddress.pbData, address.bytes, length) == 0;
  }
  LocalFree(names);
  return found;
}

class SChannelContext;

// One TLS client session over a borrowed credentials handle and trust store, both owned by
// SChannelContext. Bytes from the peer collect in incoming_ until a whole handshake message or
// record is there; Step uses them until the handshake ends, then Feed decrypts records from them.
class SChannelChannel : public TlsChannel {
 public:
  SChannelChannel(CredHandle* credentials, HCERTSTORE trust, std::string host)
      : credentials_(credentials), trust_(trust), host_(std::move(host)) {}
  ~SChannelChannel() override {
    // context_ exists only after the first InitializeSecurityContextA call created it, so a
    // channel that never started deletes nothing.
    if (haveContext_) DeleteSecurityContext(&context_);
  }

  TlsStatus Start(std::string* wire) override { return Step(wire); }

  TlsStatus Feed(std::string_view received, std::string* plain, std::string* wire) override {
    if (status_ == TlsStatus::kFailed || status_ == TlsStatus::kClosed) return status_;
    incoming_.append(received);
    // When this call finishes the handshake, any bytes Step left in incoming_ past the last
    // handshake message fall through to the decryption loop below in the same call.
    if (status_ == TlsStatus::kHandshaking && Step(wire) != TlsStatus::kOpen) return status_;
    while (!incoming_.empty()) {
      // DecryptMessage decrypts one record in place inside incoming_ and rewrites these buffers: a
      // DATA buffer pointing at the plain text and, when more bytes follow the record, an EXTRA
      // buffer counting them.
      SecBuffer buffers[4] = {
          {static_cast<unsigned long>(incoming_.size()), SECBUFFER_DATA, incoming_.data()},
          {0, SECBUFFER_EMPTY, nullptr},
          {0, SECBUFFER_EMPTY, nullptr},
          {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc description = {SECBUFFER_VERSION, 4, buffers};
      SECURITY_STATUS status = DecryptMessage(&context_, &description, 0, nullptr);
      // A partial record stays in incoming_ for the next Feed.
      if (status == SEC_E_INCOMPLETE_MESSAGE) break;
      if (status == SEC_I_CONTEXT_EXPIRED) {
        status_ = TlsStatus::kClosed;
        return status_;
      }
      if (status != SEC_E_OK) return Fail(CodeText("DecryptMessage failed", status));
      std::string extra;
      bool data = false;
      for (SecBuffer& buffer : buffers) {
        if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0) {
          plain->append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
          data = true;
        } else if (buffer.BufferType == SECBUFFER_EXTRA) {
          // The EXTRA bytes are the last cbBuffer bytes of incoming_. For example, 100 bytes
          // holding a 60-byte record give cbBuffer 40, and bytes 60 to 99 are kept.
          extra.assign(incoming_.data() + incoming_.size() - buffer.cbBuffer, buffer.cbBuffer);
        }
      }
      // incoming_ is replaced only after the buffer loop, because the DATA buffer points into it.
      incoming_ = extra;
      // Wine's form of close_notify: a record that decrypts to nothing.
      if (!data) {
        status_ = TlsStatus::kClosed;
        return status_;
      }
    }
    return status_;
  }

  // Text longer than cbMaximumMessage goes out as several records. With a maximum of 16384, 40000
  // bytes become records of 16384, 16384 and 7232 bytes. sizes_ is filled when Step ends the
  // handshake, and the status check above ensures that has happened.
  bool Seal(std::string_view text, std::string* wire) override {
    if (status_ != TlsStatus::kOpen) return false;
    while (!text.empty()) {
      std::size_t size =
          text.size() < sizes_.cbMaximumMessage ? text.size() : sizes_.cbMaximumMessage;
      std::string record(sizes_.cbHeader + size + sizes_.cbTrailer, '\0');
      std::memcpy(record.data() + sizes_.cbHeader, text.data(), size);
      SecBuffer buffers[4] = {
          {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
          {static_cast<unsigned long>(size), SECBUFFER_DATA, record.data() + sizes_.cbHeader},
          {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes_.cbHeader + size},
          {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc description = {SECBUFFER_VERSION, 4, buffers};
      SECURITY_STATUS status = EncryptMessage(&context_, 0, &description, 0);
      if (status != SEC_E_OK) {
        Fail(CodeText("EncryptMessage failed", status));
        return false;
      }
      // The appended length uses the cbBuffer values EncryptMessage wrote back, since the trailer
      // it used may be shorter than the space reserved.
      wire->append(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
      text.remove_prefix(size);
    }
    return true;
  }

  // ApplyControlToken only marks the context for shutdown; the InitializeSecurityContextA call
  // after it produces the close_notify token. closeSent_ is set first, so a failed
  // ApplyControlToken also ends any further attempt.
  void Close(std::string* wire) override {
    if (closeSent_ || (status_ != TlsStatus::kOpen && status_ != TlsStatus::kClosed)) return;
    closeSent_ = true;
    DWORD type = SCHANNEL_SHUTDOWN;
    SecBuffer control = {sizeof type, SECBUFFER_TOKEN, &type};
    SecBufferDesc controlDescription = {SECBUFFER_VERSION, 1, &control};
    if (ApplyControlToken(&context_, &controlDescription) != SEC_E_OK) return;
    SecBuffer out = {0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDescription = {SECBUFFER_VERSION, 1, &out};
    ULONG attributes = 0;
    InitializeSecurityContextA(credentials_, &context_, const_cast<char*>(host_.c_str()), kRequest,
                               0, 0, nullptr, 0, nullptr, &outDescription, &attributes, nullptr);
    TakeToken(out, wire);
  }

  // Certificate hands over a context that must be freed, so the DER bytes are copied before
  // CertFreeCertificateContext.
  std::string PeerCertificate() const override {
    PCCERT_CONTEXT certificate = Certificate();
    if (certificate == nullptr) return std::string();
    std::string der(reinterpret_cast<const char*>(certificate->pbCertEncoded),
                    certificate->cbCertEncoded);
    CertFreeCertificateContext(certificate);
    return der;
  }

  bool PeerTrusted(std::string* reason) const override {
    PCCERT_CONTEXT certificate = Certificate();
    if (certificate == nullptr) {
      *reason = "no certificate";
      return false;
    }
    bool trusted = Judge(certificate, reason);
    CertFreeCertificateContext(certificate);
    return trusted;
  }

  bool DescribePeer(CertificateFacts* facts) const override {
    PCCERT_CONTEXT certificate = Certificate();
    if (certificate == nullptr) return false;
    facts->subject = NameText(&certificate->pCertInfo->Subject);
    facts->issuer = NameText(&certificate->pCertInfo->Issuer);
    facts->notBefore = TimeText(certificate->pCertInfo->NotBefore);
    facts->notAfter = TimeText(certificate->pCertInfo->NotAfter);
    CertFreeCertificateContext(certificate);
    return true;
  }

  // SChannel resumes on its own and this twin does not ask it whether it did.
  bool Resumed() const override { return false; }
  std::string Error() const override { return error_; }

 private:
  // One round of the handshake over what has arrived so far.
  TlsStatus Step(std::string* wire) {
    // The first call passes no input and creates context_, producing the ClientHello. Later calls
    // pass incoming_ as a token and an empty buffer that SChannel turns into SECBUFFER_EXTRA when
    // bytes remain past what it used. The loop runs again while such bytes remain.
    for (;;) {
      SecBuffer in[2] = {
          {static_cast<unsigned long>(incoming_.size()), SECBUFFER_TOKEN, incoming_.data()},
          {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc inDescription = {SECBUFFER_VERSION, 2, in};
      SecBuffer out = {0, SECBUFFER_TOKEN, nullptr};
      SecBufferDesc outDescription = {SECBUFFER_VERSION, 1, &out};
      ULONG attributes = 0;
      SECURITY_STATUS status = InitializeSecurityContextA(
          credentials_, haveContext_ ? &context_ : nullptr, const_cast<char*>(host_.c_str()),
          kRequest, 0, 0, haveContext_ ? &inDescription : nullptr, 0,
          haveContext_ ? nullptr : &context_, &outDescription, &attributes, nullptr);
      // A partial handshake message: incoming_ stays whole until Feed brings more.
      if (status == SEC_E_INCOMPLETE_MESSAGE) return status_;
      bool first = !haveContext_;
      // haveContext_ is set only after the call that creates context_ succeeds; from then on each
      // call passes the context and its input, and the destructor deletes it.
      if (first && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK)) haveContext_ = true;
      // The token is taken before the failure check, so any token written on a failure, which
      // ISC_REQ_EXTENDED_ERROR allows, still reaches the wire and its memory is freed.
      TakeToken(out, wire);
      if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED &&
          status != SEC_I_INCOMPLETE_CREDENTIALS) {
        return Fail(CodeText("InitializeSecurityContext failed", status));
      }
      // The first call read no input, so incoming_ stays as it is. Otherwise only the EXTRA bytes
      // are kept: with 1500 bytes and an EXTRA of 200, the first 1300 are erased.
      if (!first) {
        if (in[1].BufferType == SECBUFFER_EXTRA) {
          incoming_.erase(0, incoming_.size() - in[1].cbBuffer);
        } else {
          incoming_.clear();
        }
      }
      if (status == SEC_E_OK) {
        // The header, trailer and maximum message sizes read here are what Seal builds each record
        // from.
        SECURITY_STATUS sizes =
            QueryContextAttributesA(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
        if (sizes != SEC_E_OK) return Fail(CodeText("no stream sizes", sizes));
        status_ = TlsStatus::kOpen;
        return status_;
      }
      // Without a client certificate the same call goes on; otherwise more bytes are needed.
      if (status != SEC_I_INCOMPLETE_CREDENTIALS && incoming_.empty()) return status_;
    }
  }

  // Frees SChannel's token once it is copied, and clears the pointer so the same token is never
  // freed twice.
  void TakeToken(SecBuffer& out, std::string* wire) {
    if (out.pvBuffer == nullptr) return;
    wire->append(static_cast<const char*>(out.pvBuffer), out.cbBuffer);
    FreeContextBuffer(out.pvBuffer);
    out.pvBuffer = nullptr;
  }

  // Null before the handshake has created a context; any other result belongs to the caller, who
  // frees it with CertFreeCertificateContext.
  PCCERT_CONTEXT Certificate() const {
    PCCERT_CONTEXT certificate = nullptr;
    if (!haveContext_ ||
        QueryContextAttributesA(const_cast<CtxtHandle*>(&context_), SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &certificate) != SEC_E_OK) {
      return nullptr;
    }
    return certificate;
  }

  // crypt32's chain to a root (the system's, or one of the CA file's alone) and its SSL
  // policy for the host; an address is looked for among the certificate's IP names.
  bool Judge(PCCERT_CONTEXT certificate, std::string* reason) const {
    // The chain is built for server authentication usage only.
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof chainPara;
    LPSTR serverAuth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = &serverAuth;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // With a CA file, its store is the extra store searched for issuers; without one, the
    // certificate's own store is used.
    if (!CertGetCertificateChain(nullptr, certificate, nullptr,
                                 trust_ != nullptr ? trust_ : certificate->hCertStore, &chainPara,
                                 0, nullptr, &chain)) {
      *reason = CodeText("no certificate chain", GetLastError());
      return false;
    }
    IpAddress address;
    bool isAddress = ParseHostAddress(host_.c_str(), &address);
    // The host is widened byte by byte, so only ASCII names convert correctly.
    std::wstring wideHost(host_.begin(), host_.end());
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // For an address no server name is given, so the SSL policy does not match names; NamesAddress
    // checks the address afterwards.
    ssl.pwszServerName = isAddress ? nullptr : wideHost.data();
    CERT_CHAIN_POLICY_PARA policyPara = {};
    policyPara.cbSize = sizeof policyPara;
    policyPara.pvExtraPolicyPara = &ssl;
    bool rootOurs = true;
    if (trust_ != nullptr) {
      // Only the CA file's roots count: the chain must end at one of them.
      policyPara.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
      const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
      PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
      PCCERT_CONTEXT found = CertFindCertificateInStore(trust_, X509_ASN_ENCODING, 0,
                                                        CERT_FIND_EXISTING, root, nullptr);
      rootOurs = found != nullptr &&
                 CertCompareCertificateName(X509_ASN_ENCODING, &root->pCertInfo->Subject,
                                            &root->pCertInfo->Issuer);
      if (found != nullptr) CertFreeCertificateContext(found);
    }
    // The chain's own flags first: policies differ in what they forgive (Wine's SSL policy
    // passes a chain that ends at no root). Revocation is not asked for.
    DWORD chainErrors = chain->TrustStatus.dwErrorStatus &
                        ~(CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION);
    // With a CA file, an untrusted root is not an error here, since rootOurs has already required
    // the root to be one of the file's.
    if (trust_ != nullptr) chainErrors &= ~CERT_TRUST_IS_UNTRUSTED_ROOT;
    CERT_CHAIN_POLICY_STATUS policyStatus = {};
    policyStatus.cbSize = sizeof policyStatus;
    bool judged = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara,
                                                   &policyStatus) != FALSE;
    // The chain is freed before any verdict is given; only the flags, rootOurs and policyStatus
    // are kept, and none of them point into it.
    CertFreeCertificateChain(chain);
    // The checks run in this order, so the reason reported is the first one that fails: the CA
    // file's root, then the chain's flags, then the SSL policy, then the address.
    if (!rootOurs) {
      *reason = "not issued by a CA of the CA file";
      return false;
    }
    if (chainErrors != 0) {
      *reason = CodeText("certificate chain refused", chainErrors);
      return false;
    }
    if (!judged || policyStatus.dwError != 0) {
      *reason = CodeText("certificate chain or name refused", policyStatus.dwError);
      return false;
    }
    if (isAddress && !NamesAddress(certificate, address)) {
      *reason = "the certificate does not name this address";
      return false;
    }
    return true;
  }

  TlsStatus Fail(std::string text) {
    error_ = std::move(text);
    status_ = TlsStatus::kFailed;
    return status_;
  }

  CredHandle* credentials_;
  HCERTSTORE trust_;
  std::string host_;
  CtxtHandle context_ = {};
  bool haveContext_ = false;
  SecPkgContext_StreamSizes sizes_ = {};
  std::string incoming_;
  TlsStatus status_ = TlsStatus::kHandshaking;
  bool closeSent_ = false;
  std::string error_;
};

// Owns the credentials handle and the CA store. Each channel keeps pointers to both, so the
// context must outlive every channel it made.
class SChannelContext : public TlsContext {
 public:
  SChannelContext(CredHandle credentials, HCERTSTORE trust)
      : credentials_(credentials), trust_(trust) {}
  ~SChannelContext() override {
    FreeCredentialsHandle(&credentials_);
    if (trust_ != nullptr) CertCloseStore(trust_, 0);
  }

  // SChannel resumes by itself for the same credentials and target name.
  std::unique_ptr<TlsChannel> NewChannel(const std::string& host, const TlsChannel*) override {
    // resumeFrom is not used: channels that share credentials_ and the same host name are resumed
    // by SChannel itself.
    return std::make_unique<SChannelChannel>(&credentials_, trust_, host);
  }

 private:
  CredHandle credentials_;
  HCERTSTORE trust_;
};

// Every "-----BEGIN CERTIFICATE-----" block of a PEM file, in a store of its own; null when
// the file cannot be read or holds none.
HCERTSTORE LoadCaFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  std::string text;
  char block[8192];
  std::size_t got;
  // Reading stops at the first block after text reaches kMaxCaFile (16 MiB); bytes past that point
  // are never parsed.
  while ((got = std::fread(block, 1, sizeof block, file)) > 0 && text.size() < kMaxCaFile) {
    text.append(block, got);
  }
  std::fclose(file);
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (store == nullptr) return nullptr;
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  std::size_t at = 0;
  // Each BEGIN to END block is decoded on its own: the first call asks for the size and the second
  // decodes. A block that fails to decode or to be added is skipped and the search goes on after
  // its END line; a BEGIN without an END ends the scan.
  while ((at = text.find(kBegin, at)) != std::string::npos) {
    std::size_t end = text.find(kEnd, at);
    if (end == std::string::npos) break;
    end += kEnd.size();
    std::string pem = text.substr(at, end - at);
    DWORD size = 0;
    if (CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                             nullptr, &size, nullptr, nullptr)) {
      std::string der(size, '\0');
      if (CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                               CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()),
                               &size, nullptr, nullptr) &&
          CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                           reinterpret_cast<const BYTE*>(der.data()), size,
                                           CERT_STORE_ADD_ALWAYS, nullptr)) {
        ++added;
      }
    }
    at = end;
  }
  // A file with no usable certificate yields null, which Create reports as an unreadable CA file.
  if (added == 0) {
    CertCloseStore(store, 0);
    return nullptr;
  }
  return store;
}

}  // namespace

std::unique_ptr<TlsContext> TlsContext::Create(const std::string& caFile, std::string* error) {
  HCERTSTORE trust = nullptr;
  // An empty caFile leaves trust null, so Judge builds chains with the system's roots alone.
  if (!caFile.empty()) {
    trust = LoadCaFile(caFile);
    if (trust == nullptr) {
      *error = "cannot read CA certificates from " + caFile;
      return nullptr;
    }
  }
  SCHANNEL_CRED settings = {};
  settings.dwVersion = SCHANNEL_CRED_VERSION;
  settings.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
  // Manual validation keeps the handshake from failing on the certificate, and
  // SCH_CRED_NO_DEFAULT_CREDS keeps SChannel from offering a client certificate on its own.
  settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  CredHandle credentials;
  TimeStamp expiry;
  SECURITY_STATUS status =
      AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND,
                                nullptr, &settings, nullptr, nullptr, &credentials, &expiry);
  if (status != SEC_E_OK) {
    *error = CodeText("AcquireCredentialsHandle failed", status);
    // The CA store would otherwise be left open, since no context is created to close it.
    if (trust != nullptr) CertCloseStore(trust, 0);
    return nullptr;
  }
  // The context takes ownership of the credentials and of the store, and releases both in its
  // destructor.
  return std::make_unique<SChannelContext>(credentials, trust);
}
