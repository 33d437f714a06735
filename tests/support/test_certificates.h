#pragma once
// Certificates made at test time: a test CA, a server certificate for 127.0.0.1 and localhost signed by
// it, and a self-signed server certificate that no one trusts. Keys are P-256; files are PEM. OpenSSL stays
// in test_certificates.cpp, compiled once in the test-support library.

#include <filesystem>
#include <string>

namespace zr5::test {

struct TestCertificates {
  std::filesystem::path caCertificate;
  std::filesystem::path serverCertificate;  // signed by the test CA
  std::filesystem::path serverKey;
  std::filesystem::path selfSignedCertificate;
  std::filesystem::path selfSignedKey;
};

struct TestPem {
  std::string caPem;
  std::string certPem;
  std::string keyPem;
};

// A test CA and one server certificate it issued for `subjectAltNames`, as PEM texts (for servers that take
// their certificate from memory and clients that add the CA as extra trust).
TestPem MakeTestPem(const std::string& subjectAltNames = "IP:127.0.0.1,DNS:localhost");

// Writes the certificates and keys into `folder`.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder);

}  // namespace zr5::test
