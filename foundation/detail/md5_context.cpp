/*
 * Computes MD5 digests through the crypto library's EVP layer, with one reusable context per
 * object. Begin must come before Update and Finish; Digest and DigestFile run the whole sequence
 * themselves.
 */
#include "foundation/detail/md5_context.h"

#include "engine/log/error.h"
#include "foundation/detail/files.h"

namespace foundation::detail {
namespace {

// Fetched once and kept for the process: an explicit fetch spares every digest the implicit look-up.
const EVP_MD* Algorithm() {
  // A failed fetch is kept as well, so every later call throws the same error.
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  if (!md) throw engine::Error("MD5 is not available from the crypto library");
  return md;
}

void Check(int ok) {
  if (ok != 1) throw engine::Error("MD5 digest failed in the crypto library");
}

}  // namespace

Md5Context::Md5Context() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_) throw std::bad_alloc();
}

void Md5Context::Begin() {
  Check(EVP_DigestInit_ex(ctx_.get(), Algorithm(), nullptr));
}

void Md5Context::Update(std::span<const std::uint8_t> data) {
  // An empty span may carry a null pointer, so it is not passed on; the digest is the same without
  // it.
  if (!data.empty()) Check(EVP_DigestUpdate(ctx_.get(), data.data(), data.size()));
}

Md5Digest Md5Context::Finish() {
  Md5Digest digest{};
  unsigned int length = 0;
  Check(EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length));
  if (length != digest.size()) throw engine::Error("MD5 digest of unexpected length");
  return digest;
}

Md5Digest Md5Context::Digest(std::span<const std::uint8_t> data) {
  Begin();
  Update(data);
  return Finish();
}

Md5Digest Md5Context::DigestFile(std::string_view path) {
  Begin();
  // The file is hashed piece by piece; if reading throws, the next Begin drops the unfinished
  // digest.
  ReadChunks(path, [this](std::span<const std::uint8_t> chunk) { Update(chunk); });
  return Finish();
}

}  // namespace foundation::detail
