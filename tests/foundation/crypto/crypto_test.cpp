#include "foundation/crypto/crypto.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/crypto/md5.h"
#include "support/temp_package.h"

namespace Quillmore {
namespace {

using zr5::test::TempPackage;

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

constexpr std::string_view kKeyPart = "s3cret-key-part";
constexpr std::string_view kIv = "0123456789abcdef";

TEST(AesProxyTest, EncryptsToTheStandardCipherAndBack) {
  Crypto::AesProxy aes;
  aes.SetKey(FromHex("000102030405060708090a0b0c0d0e0f"), FromHex("0f0e0d0c0b0a09080706050403020100"));
  const std::vector<std::uint8_t> plain = Bytes("sixteen byte msg");
  const std::vector<std::uint8_t> cipher = aes.Encode(plain);
  // AES-128-CBC with PKCS7 padding: 16 bytes take a second, all-padding block.
  EXPECT_EQ(MD5::ToString(cipher), "c9abb1adad5edbf90cef36995d3574c842cfaea275541a9bbc63f89bdb0910ce");
  EXPECT_EQ(aes.Decode(cipher), plain);
}

TEST(AesProxyTest, PaddingRoundsUpToTheNextWholeBlock) {
  Crypto::AesProxy aes;
  aes.SetKey(FromHex("00112233445566778899aabbccddeeff"), Bytes(kIv));
  for (auto [in, out] : {std::pair{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {32, 48}}) {
    const std::vector<std::uint8_t> plain(static_cast<std::size_t>(in), 0x5c);
    const std::vector<std::uint8_t> cipher = aes.Encode(plain);
    EXPECT_EQ(cipher.size(), static_cast<std::size_t>(out)) << in;
    EXPECT_EQ(aes.Decode(cipher), plain) << in;
  }
}

TEST(AesProxyTest, DataOfAnotherKeyOrBrokenDataFailsToDecode) {
  Crypto::AesProxy writer;
  writer.SetKey(FromHex("000102030405060708090a0b0c0d0e0f"), Bytes(kIv));
  const std::vector<std::uint8_t> cipher = writer.Encode(Bytes("a message for the right reader"));

  Crypto::AesProxy reader;
  reader.SetKey(FromHex("0f0e0d0c0b0a09080706050403020100"), Bytes(kIv));
  EXPECT_THROW(reader.Decode(cipher), engine::CryptoError);

  EXPECT_THROW(writer.Decode(std::vector<std::uint8_t>(cipher.begin(), cipher.end() - 1)),
               engine::CryptoError);
  EXPECT_THROW(writer.Decode({}), engine::CryptoError);
}

TEST(AesProxyTest, RefusesToRunWithoutAUsableKey) {
  Crypto::AesProxy aes;
  EXPECT_THROW(aes.Encode(Bytes("x")), engine::CryptoError);
  aes.SetKey(std::vector<std::uint8_t>(15, 1), Bytes(kIv));
  EXPECT_THROW(aes.Encode(Bytes("x")), engine::ArgumentError);
  aes.SetKey(std::vector<std::uint8_t>(16, 1), Bytes("short iv"));
  EXPECT_THROW(aes.Decode(std::vector<std::uint8_t>(16)), engine::ArgumentError);
}

TEST(CryptoTest, KeyComesFromTheCryptoResource) {
  TempPackage package;
  package.WriteResource("crypto.txt", std::string(kKeyPart) + "|" + std::string(kIv));
  engine::LogCapture log;

  const std::vector<std::uint8_t> plain = Bytes("buffer to protect");
  const std::vector<std::uint8_t> cipher = Crypto::Encode(plain);
  Crypto::AesProxy expected;
  expected.SetKey(MD5::ComputeHash(Bytes(kKeyPart)), Bytes(kIv));
  EXPECT_EQ(cipher, expected.Encode(plain));
  EXPECT_EQ(Crypto::Decode(cipher), plain);
  EXPECT_EQ(&Crypto::Proxy(), &Crypto::Proxy());

  // Setting the key again (as the start-up controller does) keeps the same cipher.
  Crypto::SetKeyFromResource();
  EXPECT_EQ(Crypto::Decode(cipher), plain);
  for (const engine::LogEntry& entry : log.Entries())
    EXPECT_EQ(entry.message.find(kKeyPart), std::string::npos);
}

TEST(CryptoTest, PartsAfterASecondBarAreNotUsed) {
  TempPackage package;
  package.WriteResource("crypto.txt", std::string(kKeyPart) + "|" + std::string(kIv) + "|ignored");
  Crypto::AesProxy expected;
  expected.SetKey(MD5::ComputeHash(Bytes(kKeyPart)), Bytes(kIv));
  EXPECT_EQ(Crypto::Encode(Bytes("x")), expected.Encode(Bytes("x")));
}

TEST(CryptoTest, MissingOrMalformedKeyResourceFailsTheCipherOnly) {
  struct Case {
    const char* name;
    std::optional<std::string> resource;
    const char* complaint;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "missing"},
      {"no bar", std::string(kKeyPart) + std::string(kIv), "\"|\""},
      {"short vector", std::string(kKeyPart) + "|0123456789", "10 bytes"},
      {"long vector", std::string(kKeyPart) + "|0123456789abcdef\n", "17 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPackage package;
    if (c.resource) package.WriteResource("crypto.txt", *c.resource);
    engine::LogCapture log;
    try {
      Crypto::Encode(Bytes("data"));
      ADD_FAILURE() << "no error";
    } catch (const engine::CryptoError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.complaint), std::string::npos) << message;
      EXPECT_EQ(message.find(kKeyPart), std::string::npos) << message;
    }
    EXPECT_THROW(Crypto::Decode(Bytes("data")), engine::CryptoError);
    for (const engine::LogEntry& entry : log.Entries())
      EXPECT_EQ(entry.message.find(kKeyPart), std::string::npos);

    // The scrambler and the digests need no key.
    std::vector<std::uint8_t> bytes = Bytes("still works");
    Crypto::SimpleCrypto(Crypto::SimpleCrypto(bytes, Crypto::ScriptMask), Crypto::ScriptMask);
    EXPECT_EQ(bytes, Bytes("still works"));
    EXPECT_EQ(MD5::ComputeString("abc"), "900150983cd24fb0d6963f7d28e17f72");
  }
  // Once the package has a sound resource, the next use sets the cipher up.
  TempPackage package;
  package.WriteResource("crypto.txt", std::string(kKeyPart) + "|" + std::string(kIv));
  EXPECT_EQ(Crypto::Decode(Crypto::Encode(Bytes("late"))), Bytes("late"));
}

TEST(CryptoTest, ScramblerWorksInPlaceWithTheLowByteOfTheSecret) {
  const std::vector<std::uint8_t> original = Bytes(std::string_view("any script bytes \x00\xff", 19));
  std::vector<std::uint8_t> data = original;
  std::span<std::uint8_t> result = Crypto::SimpleCrypto(data, 0x3C);
  EXPECT_EQ(result.data(), data.data());
  EXPECT_NE(data, original);
  Crypto::SimpleCrypto(data, 0x3C);
  EXPECT_EQ(data, original);

  Crypto::SimpleCrypto(data, 256);  // low 8 bits are 0
  EXPECT_EQ(data, original);
  std::vector<std::uint8_t> high = original, low = original;
  Crypto::SimpleCrypto(high, 0x1A7);
  Crypto::SimpleCrypto(low, 0xA7);
  EXPECT_EQ(high, low);

  std::vector<std::uint8_t> empty;
  EXPECT_TRUE(Crypto::SimpleCrypto(empty, 0x3C).empty());
}

TEST(CryptoTest, ScrambledFileIsReadWithTheScriptMask) {
  zr5::test::TempFolder folder;
  std::vector<std::uint8_t> plain = Bytes("print('hello')\n");
  std::vector<std::uint8_t> stored = plain;
  Crypto::SimpleCrypto(stored, Crypto::ScriptMask);
  const std::string file = folder.Write("script.bytes", std::string(stored.begin(), stored.end())).string();
  EXPECT_EQ(Crypto::SimpleCrypto(file), plain);

  const std::string missing = (folder.Path() / "missing.bytes").string();
  try {
    Crypto::SimpleCrypto(missing);
    FAIL() << "no error";
  } catch (const engine::FileNotFoundError& e) {
    EXPECT_EQ(e.Message(), "File not exist.");
    EXPECT_EQ(e.Path(), missing);
  }
}

}  // namespace
}  // namespace Quillmore
