/*
 * Builds a certificate authority and two server identities with OpenSSL when the test program
 * first asks for them. NewKey makes P-256 keys, and NewCertificate fills and signs an X.509 v3
 * certificate, signing it again until both ECDSA numbers are full length. CertificatePem and
 * KeyPem serialise through memory BIOs into strings. The TestCertificates constructor writes the
 * CA as a PEM file into its scratch directory and keeps the server identities as PEM text.
 * SharedTestCertificates makes one instance on first use.
 */
#include "testing/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

namespace {

// These deleters let unique_ptr free each OpenSSL object on every return path.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Cert = std::unique_ptr<X509, X509Free>;
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
struct ExtensionFree {
  void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); }
};
using Extension = std::unique_ptr<X509_EXTENSION, ExtensionFree>;
struct EcdsaSignatureFree {
  void operator()(ECDSA_SIG* signature) const { ECDSA_SIG_free(signature); }
};
using EcdsaSignature = std::unique_ptr<ECDSA_SIG, EcdsaSignatureFree>;

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "test certificates: %s failed\n", what);
  std::abort();
}

// Turns OpenSSL's status results into an abort naming the step that failed.
void Check(bool ok, const char* what) {
  if (!ok) Die(what);
}

Pkey NewKey() {
  Pkey key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EVP_EC_gen");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Giving both issuer and subject lets "hash" and "keyid:always" be computed from the keys; for a
  // self-signed certificate both are the certificate itself.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  Extension ext(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  Check(ext != nullptr, "X509V3_EXT_conf_nid");
  // An index of -1 appends the extension after any already present.
  Check(X509_add_ext(cert, ext.get(), -1) == 1, "X509_add_ext");
}

// Whether both numbers of the certificate's ECDSA signature fill their 32
// bytes. Wine's crypt32 finds a signature invalid when one is shorter (one
// signature in about 128), so such a certificate is signed anew.
bool FullLengthSignature(const X509* cert) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, cert);
  // d2i advances the pointer it is given, so a local copy is passed and signature->data stays as
  // it was.
  const unsigned char* der = signature->data;
  const EcdsaSignature parsed(d2i_ECDSA_SIG(nullptr, &der, signature->length));
  Check(parsed != nullptr, "d2i_ECDSA_SIG");
  // BN_num_bytes drops leading zero bytes, so an r whose top byte is 0 counts 31 and makes the
  // caller sign again.
  return BN_num_bytes(ECDSA_SIG_get0_r(parsed.get())) == 32 &&
         BN_num_bytes(ECDSA_SIG_get0_s(parsed.get())) == 32;
}

// A certificate for `key` named `commonName`; self-signed when `issuer` is
// null, else signed with `issuerKey`.
Cert NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer,
                    EVP_PKEY* issuerKey, const char* subjectAltName) {
  // The serial generator is seeded once; masking to 31 bits keeps each serial positive in a long.
  static std::mt19937 serials(std::random_device{}());
  Cert cert(X509_new());
  Check(cert != nullptr, "X509_new");
  // Version 2 is X.509 v3, the version that can carry extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()),
                   static_cast<long>(serials() & 0x7fffffff));
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName),
                             -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (issuer == nullptr) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage,
                 "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    // The authority key identifier copies the CA's subject key identifier, which "keyid:always"
    // requires the issuer to have.
    AddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
    AddExtension(cert.get(), signer, NID_authority_key_identifier,
                 "keyid:always");
  }
  do {
    // Each ECDSA signing draws a fresh random nonce, so another pass gives new numbers and the
    // loop ends.
    Check(X509_sign(cert.get(), issuer != nullptr ? issuerKey : key,
                    EVP_sha256()) > 0,
          "X509_sign");
  } while (!FullLengthSignature(cert.get()));
  return cert;
}

std::string ReadBio(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The BIO owns the buffer, so its bytes are copied before the BIO is freed.
  return std::string(data, static_cast<size_t>(size));
}

std::string CertificatePem(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "PEM_write_bio_X509");
  return ReadBio(bio.get());
}

std::string KeyPem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  // With no cipher the private key is written unencrypted.
  Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0,
                                        nullptr, nullptr) == 1,
        "PEM_write_bio_PrivateKey");
  return ReadBio(bio.get());
}

TlsIdentity ServerIdentity(X509* authority, EVP_PKEY* authorityKey,
                           const char* commonName, const char* altNames) {
  Pkey key = NewKey();
  Cert cert =
      NewCertificate(key.get(), commonName, authority, authorityKey, altNames);
  return {CertificatePem(cert.get()), KeyPem(key.get())};
}

}  // namespace

TestCertificates::TestCertificates() {
  Check(!directory.path().empty(), "making a temporary folder");
  Pkey authorityKey = NewKey();
  Cert authority = NewCertificate(authorityKey.get(), "finder test CA", nullptr,
                                  nullptr, nullptr);
  authorityFile = (directory.path() / "ca.pem").string();
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before the constructor returns.
  std::ofstream(authorityFile, std::ios::binary)
      << CertificatePem(authority.get());

  loopback = ServerIdentity(authority.get(), authorityKey.get(), "127.0.0.1",
                            "IP:127.0.0.1,DNS:localhost");
  // Signed by the same CA but naming only other.example, so a loopback client sees a valid chain
  // with a name that does not match.
  otherName = ServerIdentity(authority.get(), authorityKey.get(),
                             "other.example", "DNS:other.example");
}

const TestCertificates& SharedTestCertificates() {
  // A function-local static is built once even with concurrent callers, and is destroyed at exit,
  // which removes its directory.
  static const TestCertificates certificates;
  return certificates;
}
