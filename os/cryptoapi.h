// SHA-256 and RSA signatures (PKCS#1 v1.5) from the system's CryptoAPI, provider type
// PROV_RSA_AES: nothing hand-written, nothing to ship, present from Windows XP SP3 on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The outcome of a CryptoAPI step: the call that failed and its error, or none.
struct CRYPTOSTATUS {
  const char* call = nullptr;  // null: every call succeeded
  unsigned long error = 0;
  bool Ok() const { return call == nullptr; }
  // "CryptImportKey failed with error 0x80090005" or "ok".
  std::string Text() const;
};

// One SHA-256 hash computed over data added piece by piece.
class SHA256HASH {
 public:
  SHA256HASH();
  ~SHA256HASH();
  SHA256HASH(const SHA256HASH&) = delete;
  SHA256HASH& operator=(const SHA256HASH&) = delete;
  bool Add(const void* data, size_t length);
  // The hash of everything added; the object takes no more data afterwards.
  bool Finish(uint8_t digest[32]);
  const CRYPTOSTATUS& Status() const { return status_; }

 private:
  uintptr_t provider_ = 0;
  uintptr_t hash_ = 0;
  CRYPTOSTATUS status_;
};

// Key blobs are CryptoAPI's own PRIVATEKEYBLOB and PUBLICKEYBLOB of an RSA signature key;
// signatures are as CryptSignHash writes them (least significant byte first).
namespace CRYPTO {
CRYPTOSTATUS MakeKeyPair(unsigned bits, std::vector<uint8_t>* privateBlob, std::vector<uint8_t>* publicBlob);
CRYPTOSTATUS Sign(const std::vector<uint8_t>& privateBlob, const void* data, size_t length,
                  std::vector<uint8_t>* signature);
// Ok only when `signature` is `publicBlob`'s key's signature of `data`.
CRYPTOSTATUS Verify(const std::vector<uint8_t>& publicBlob, const void* data, size_t length,
                    const std::vector<uint8_t>& signature);
// Whether the bytes are an RSA public key blob (and not, by mistake, the private one).
bool IsPublicKeyBlob(const uint8_t* data, size_t length);
bool IsPrivateKeyBlob(const uint8_t* data, size_t length);
}  // namespace CRYPTO
