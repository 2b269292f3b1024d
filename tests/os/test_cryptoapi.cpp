// The CryptoAPI wrapper: SHA-256 against published test vectors, fed whole and in pieces, and
// signatures that verify only with the matching key over the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "os/cryptoapi.h"
#include "setup/manifest.h"

namespace {

std::string Sha256(const std::string& data, size_t piece) {
  SHA256HASH hash;
  for (size_t at = 0; at < data.size(); at += piece) hash.Add(data.data() + at, std::min(piece, data.size() - at));
  uint8_t digest[32];
  EXPECT_TRUE(hash.Finish(digest)) << hash.Status().Text();
  return HexText(digest, 32);
}

TEST(CryptoApi, Sha256OfKnownTexts) {
  struct Case {
    std::string data;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 20));
    EXPECT_EQ(Sha256(c.data, c.data.size() + 1), c.digest);
    EXPECT_EQ(Sha256(c.data, 7), c.digest);
  }
}

TEST(CryptoApi, SignatureVerifiesOnlyWithItsKeyAndItsData) {
  std::vector<uint8_t> privateKey, publicKey, otherPrivate, otherPublic;
  ASSERT_TRUE(CRYPTO::MakeKeyPair(2048, &privateKey, &publicKey).Ok());
  ASSERT_TRUE(CRYPTO::MakeKeyPair(2048, &otherPrivate, &otherPublic).Ok());
  EXPECT_TRUE(CRYPTO::IsPrivateKeyBlob(privateKey.data(), privateKey.size()));
  EXPECT_FALSE(CRYPTO::IsPublicKeyBlob(privateKey.data(), privateKey.size()));
  EXPECT_TRUE(CRYPTO::IsPublicKeyBlob(publicKey.data(), publicKey.size()));
  EXPECT_FALSE(CRYPTO::IsPrivateKeyBlob(publicKey.data(), publicKey.size()));

  const std::string data = "OxLan setup manifest 1\r\nproduct Notely\r\n";
  std::vector<uint8_t> signature;
  ASSERT_TRUE(CRYPTO::Sign(privateKey, data.data(), data.size(), &signature).Ok());
  EXPECT_EQ(signature.size(), 256u);
  EXPECT_TRUE(CRYPTO::Verify(publicKey, data.data(), data.size(), signature).Ok());

  std::string changed = data;
  changed[30] ^= 1;
  std::vector<uint8_t> flipped = signature;
  flipped[100] ^= 1;
  std::vector<uint8_t> cut(signature.begin(), signature.end() - 1);
  struct Case {
    const char* what;
    const std::vector<uint8_t>& key;
    const std::string& data;
    const std::vector<uint8_t>& signature;
  } refused[] = {{"other key", otherPublic, data, signature},
                 {"changed data", publicKey, changed, signature},
                 {"flipped signature bit", publicKey, data, flipped},
                 {"signature cut short", publicKey, data, cut}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    CRYPTOSTATUS status = CRYPTO::Verify(c.key, c.data.data(), c.data.size(), c.signature);
    EXPECT_FALSE(status.Ok());
    EXPECT_NE(status.Text(), "ok");
  }
  // A key blob that is no key fails at its import, and says so.
  std::vector<uint8_t> garbage(publicKey.size(), 0x42);
  CRYPTOSTATUS status = CRYPTO::Verify(garbage, data.data(), data.size(), signature);
  EXPECT_STREQ(status.call, "CryptImportKey");
}

}  // namespace
