/*
 * Builds short-lived X.509 certificates with OpenSSL and returns them as PEM, either as strings or
 * as files in a folder. Both entry points first make a CA key and certificate, because these sign
 * the server certificate; MakeCert fills and signs, and the PEM writers serialise the result.
 * Steps tested with Check throw std::runtime_error on failure, and the unique_ptr aliases then
 * free the keys and certificates. Keys are new on each call, so a server certificate verifies only
 * against the CA of the same call.
 */
#include "support/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zr5::test {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");
  return key;
}

// Parses `value` in OpenSSL's extension syntax and appends it to `cert`. X509_add_ext stores a
// copy, so the parsed extension is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `subject` with `key`, signed by `issuerKey` under `issuer` (itself when null); a server
// certificate names `subjectAltNames` in OpenSSL's form.
Cert MakeCert(const char* subject, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool ca, long serial,
              const char* subjectAltNames = "IP:127.0.0.1,DNS:localhost") {
  Cert cert(X509_new());
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Offsets are seconds from now: valid from an hour ago, which tolerates a slightly slow clock,
  // until 7 * 24 * 3600 = 604800 seconds ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(subject), -1,
                             -1, 0);
  // Verifiers find the issuer by matching this name to its subject, so the subject is set first
  // for the self-signed case.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  // Must precede the extensions: the "hash" key identifier is computed from this public key.
  X509_set_pubkey(cert.get(), key);
  X509* issuerCert = issuer ? issuer : cert.get();
  if (ca) {
    AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
  } else {
    AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), issuerCert, NID_subject_alt_name, subjectAltNames);
  }
  // Signing comes last because the signature covers every field above. X509_sign returns the
  // signature's length, or 0 on failure.
  Check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "sign");
  return cert;
}

void WriteCert(const std::filesystem::path& path, X509* cert) {
  FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "open");
  // The result is kept so that the file is closed before Check can throw.
  bool ok = PEM_write_X509(file, cert) == 1;
  std::fclose(file);
  Check(ok, "write certificate");
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "open");
  // No cipher and no passphrase: the key is stored unencrypted, so it loads without a prompt.
  bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(file);
  Check(ok, "write key");
}

// Runs `write` on a memory BIO. The BIO owns the buffer, so the text is copied out before it is
// freed.
std::string Pem(const std::function<int(BIO*)>& write) {
  std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), BIO_free);
  Check(bio && write(bio.get()) == 1, "write PEM");
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

TestPem MakeTestPem(const std::string& subjectAltNames) {
  Key caKey = NewKey();
  Cert ca = MakeCert("zr5 test CA", caKey.get(), nullptr, caKey.get(), true, 1);
  Key serverKey = NewKey();
  Cert server =
      MakeCert("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), false, 2, subjectAltNames.c_str());
  return {Pem([&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); }),
          Pem([&](BIO* b) { return PEM_write_bio_X509(b, server.get()); }), Pem([&](BIO* b) {
            return PEM_write_bio_PrivateKey(b, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
          })};
}

// `folder` must already exist, since fopen creates no directories. Everything is generated before
// the first write, so a failed generation leaves no files.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder) {
  TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server.key", folder / "self.pem",
                         folder / "self.key"};
  Key caKey = NewKey();
  Cert ca = MakeCert("zr5 test CA", caKey.get(), nullptr, caKey.get(), true, 1);
  Key serverKey = NewKey();
  Cert server = MakeCert("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), false, 2);
  Key selfKey = NewKey();
  // With no issuer and its own key as signer, this certificate does not chain to the CA above.
  Cert self = MakeCert("127.0.0.1", selfKey.get(), nullptr, selfKey.get(), false, 3);
  WriteCert(files.caCertificate, ca.get());
  WriteCert(files.serverCertificate, server.get());
  WriteKey(files.serverKey, serverKey.get());
  WriteCert(files.selfSignedCertificate, self.get());
  WriteKey(files.selfSignedKey, selfKey.get());
  return files;
}

}  // namespace zr5::test
