#include "foundation/crypto/crypto.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "engine/asset/builtin_resources.h"
#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/file_read.h"

namespace Quillmore {
namespace {

constexpr std::size_t kBlock = 16;
constexpr std::string_view kKeyResource = "crypto";

// Overwrites key material before its memory is given back.
void Wipe(std::vector<std::uint8_t>& bytes) {
  OPENSSL_cleanse(bytes.data(), bytes.size());
}
void Wipe(std::string& text) {
  OPENSSL_cleanse(text.data(), text.size());
}

struct CipherState {
  std::mutex mutex;
  std::unique_ptr<Crypto::AesProxy> proxy;
  bool keyed = false;
};

CipherState& State() {
  static CipherState state;
  // The key comes from the built-in resources of the run that loaded it.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] {
                                         std::lock_guard lock(state.mutex);
                                         state.proxy.reset();
                                         state.keyed = false;
                                       }),
                                       true);
  (void)resetRegistered;
  return state;
}

// Loads "crypto" and sets the key; the caller holds the state's lock.
void SetKeyLocked(CipherState& state) {
  if (!state.proxy) state.proxy = std::make_unique<Crypto::AesProxy>();
  std::optional<std::string> text = engine::BuiltinResources::LoadText(kKeyResource);
  if (!text) {
    throw engine::CryptoError("cipher set-up failed: the built-in resource \"crypto\" is missing");
  }
  const std::size_t bar = text->find('|');
  if (bar == std::string::npos) {
    Wipe(*text);
    throw engine::CryptoError("cipher set-up failed: the resource \"crypto\" has no \"|\" between its parts");
  }
  // Parts as a split at every "|" gives them: anything after a second "|" is not used.
  const std::size_t ivEnd = text->find('|', bar + 1);
  const std::string_view whole(*text);
  const std::string_view first = whole.substr(0, bar);
  const std::string_view second =
      whole.substr(bar + 1, ivEnd == std::string::npos ? std::string::npos : ivEnd - bar - 1);
  if (second.size() != kBlock) {
    const std::size_t size = second.size();
    Wipe(*text);
    throw engine::CryptoError(fmt::format(
        "cipher set-up failed: the second part of the resource \"crypto\" is {} bytes, it must be 16", size));
  }
  std::vector<std::uint8_t> key = MD5::ComputeHash(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()));
  std::vector<std::uint8_t> iv(second.begin(), second.end());
  state.proxy->SetKey(key, iv);
  state.keyed = true;
  Wipe(key);
  Wipe(iv);
  Wipe(*text);
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

Crypto::AesProxy::~AesProxy() {
  if (KEY) Wipe(*KEY);
}

void Crypto::AesProxy::SetKey(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) {
  if (KEY) Wipe(*KEY);
  KEY.emplace(key.begin(), key.end());
  IV.emplace(iv.begin(), iv.end());
}

std::vector<std::uint8_t> Crypto::AesProxy::Encode(std::span<const std::uint8_t> buf) {
  return Run(buf, true);
}

std::vector<std::uint8_t> Crypto::AesProxy::Decode(std::span<const std::uint8_t> buf) {
  return Run(buf, false);
}

std::vector<std::uint8_t> Crypto::AesProxy::Run(std::span<const std::uint8_t> buf, bool encrypt) const {
  if (!KEY || !IV) throw engine::CryptoError("AES: no key has been set");
  if (KEY->size() != kBlock) {
    throw engine::ArgumentError(fmt::format("AES: the key must be 16 bytes, it is {}", KEY->size()));
  }
  if (IV->size() != kBlock) {
    throw engine::ArgumentError(fmt::format("AES: the IV must be 16 bytes, it is {}", IV->size()));
  }
  if (buf.size() > static_cast<std::size_t>(INT32_MAX) - kBlock) {
    throw engine::ArgumentError("AES: the buffer is too large");
  }
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::bad_alloc();
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, KEY->data(), IV->data(), encrypt ? 1 : 0) !=
      1) {
    throw engine::CryptoError("AES: the cipher could not be initialised");
  }
  std::vector<std::uint8_t> out(buf.size() + kBlock);
  int written = 0, last = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, buf.data(), static_cast<int>(buf.size())) != 1) {
    throw engine::CryptoError(encrypt ? "AES: encryption failed" : "AES: decryption failed");
  }
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    Wipe(out);
    throw engine::CryptoError(encrypt ? "AES: encryption failed"
                                      : "AES: padding is invalid; the data was not made with this key");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

Crypto::IProxy& Crypto::Proxy() {
  CipherState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.keyed) SetKeyLocked(state);
  return *state.proxy;
}

void Crypto::SetKeyFromResource() {
  CipherState& state = State();
  std::lock_guard lock(state.mutex);
  SetKeyLocked(state);
}

std::vector<std::uint8_t> Crypto::Encode(std::span<const std::uint8_t> buf) {
  return Proxy().Encode(buf);
}

std::vector<std::uint8_t> Crypto::Decode(std::span<const std::uint8_t> buf) {
  return Proxy().Decode(buf);
}

std::span<std::uint8_t> Crypto::SimpleCrypto(std::span<std::uint8_t> buf, int secret) {
  const auto mask = static_cast<std::uint8_t>(secret & 0xFF);
  for (std::uint8_t& b : buf) b ^= mask;
  return buf;
}

std::vector<std::uint8_t> Crypto::SimpleCrypto(std::string_view path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw engine::FileNotFoundError("File not exist.", std::string(path));
  }
  std::vector<std::uint8_t> bytes = foundation::ReadAllBytes(path);
  SimpleCrypto(bytes, ScriptMask);
  return bytes;
}

}  // namespace Quillmore
