#include "os/cryptoapi.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>

// Windows XP SP3 has SHA-256 in PROV_RSA_AES; the headers of the XP target hide its identifier.
#ifndef CALG_SHA_256
#define CALG_SHA_256 (ALG_CLASS_HASH | ALG_TYPE_ANY | 12)
#endif

namespace {

CRYPTOSTATUS Failed(const char* call) {
  CRYPTOSTATUS status;
  status.call = call;
  status.error = GetLastError();
  return status;
}

// A context without a stored key container: keys live only as long as the handle.
CRYPTOSTATUS Acquire(HCRYPTPROV* provider) {
  if (CryptAcquireContextA(provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return CRYPTOSTATUS();
  *provider = 0;
  return Failed("CryptAcquireContext");
}

// The blob's type byte and the RSAPUBKEY magic behind the 8-byte BLOBHEADER.
bool IsKeyBlob(const uint8_t* data, size_t length, uint8_t type, const char* magic) {
  if (length < 20 || data[0] != type || data[1] != CUR_BLOB_VERSION) return false;
  unsigned algorithm = data[4] | data[5] << 8 | data[6] << 16 | (unsigned)data[7] << 24;
  return algorithm == CALG_RSA_SIGN && memcmp(data + 8, magic, 4) == 0;
}

// Hashes `data` with SHA-256 in `provider`; the caller destroys *hash when it is set.
CRYPTOSTATUS HashIn(HCRYPTPROV provider, const void* data, size_t length, HCRYPTHASH* hash) {
  if (!CryptCreateHash(provider, CALG_SHA_256, 0, 0, hash)) {
    *hash = 0;
    return Failed("CryptCreateHash");
  }
  if (!CryptHashData(*hash, static_cast<const BYTE*>(data), (DWORD)length, 0)) return Failed("CryptHashData");
  return CRYPTOSTATUS();
}

}  // namespace

std::string CRYPTOSTATUS::Text() const {
  if (!call) return "ok";
  char text[96];
  snprintf(text, sizeof text, "%s failed with error 0x%08lx", call, error);
  return text;
}

SHA256HASH::SHA256HASH() {
  HCRYPTPROV provider = 0;
  status_ = Acquire(&provider);
  provider_ = provider;
  if (!status_.Ok()) return;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash))
    hash_ = hash;
  else
    status_ = Failed("CryptCreateHash");
}

SHA256HASH::~SHA256HASH() {
  if (hash_) CryptDestroyHash(hash_);
  if (provider_) CryptReleaseContext(provider_, 0);
}

bool SHA256HASH::Add(const void* data, size_t length) {
  if (!status_.Ok() || !hash_) return false;
  // CryptHashData takes a 32-bit length.
  const BYTE* bytes = static_cast<const BYTE*>(data);
  while (length > 0) {
    DWORD piece = length > 0x40000000u ? 0x40000000u : (DWORD)length;
    if (!CryptHashData(hash_, bytes, piece, 0)) {
      status_ = Failed("CryptHashData");
      return false;
    }
    bytes += piece;
    length -= piece;
  }
  return true;
}

bool SHA256HASH::Finish(uint8_t digest[32]) {
  if (!status_.Ok() || !hash_) return false;
  DWORD size = 32;
  if (!CryptGetHashParam(hash_, HP_HASHVAL, digest, &size, 0) || size != 32) {
    status_ = Failed("CryptGetHashParam");
    return false;
  }
  CryptDestroyHash(hash_);
  hash_ = 0;
  return true;
}

namespace CRYPTO {

bool IsPublicKeyBlob(const uint8_t* data, size_t length) { return IsKeyBlob(data, length, PUBLICKEYBLOB, "RSA1"); }
bool IsPrivateKeyBlob(const uint8_t* data, size_t length) { return IsKeyBlob(data, length, PRIVATEKEYBLOB, "RSA2"); }

CRYPTOSTATUS MakeKeyPair(unsigned bits, std::vector<uint8_t>* privateBlob, std::vector<uint8_t>* publicBlob) {
  HCRYPTPROV provider = 0;
  CRYPTOSTATUS status = Acquire(&provider);
  if (!status.Ok()) return status;
  HCRYPTKEY key = 0;
  if (!CryptGenKey(provider, AT_SIGNATURE, (DWORD)bits << 16 | CRYPT_EXPORTABLE, &key)) {
    status = Failed("CryptGenKey");
  } else {
    for (auto [type, blob] : {std::pair<DWORD, std::vector<uint8_t>*>{PRIVATEKEYBLOB, privateBlob},
                              std::pair<DWORD, std::vector<uint8_t>*>{PUBLICKEYBLOB, publicBlob}}) {
      DWORD size = 0;
      if (!CryptExportKey(key, 0, type, 0, nullptr, &size)) {
        status = Failed("CryptExportKey");
        break;
      }
      blob->resize(size);
      if (!CryptExportKey(key, 0, type, 0, blob->data(), &size)) {
        status = Failed("CryptExportKey");
        break;
      }
      blob->resize(size);
    }
    CryptDestroyKey(key);
  }
  CryptReleaseContext(provider, 0);
  return status;
}

CRYPTOSTATUS Sign(const std::vector<uint8_t>& privateBlob, const void* data, size_t length,
                  std::vector<uint8_t>* signature) {
  HCRYPTPROV provider = 0;
  CRYPTOSTATUS status = Acquire(&provider);
  if (!status.Ok()) return status;
  HCRYPTKEY key = 0;
  HCRYPTHASH hash = 0;
  // The imported signature key becomes the context's AT_SIGNATURE key, which CryptSignHash uses.
  if (!CryptImportKey(provider, privateBlob.data(), (DWORD)privateBlob.size(), 0, 0, &key)) {
    key = 0;
    status = Failed("CryptImportKey");
  } else {
    status = HashIn(provider, data, length, &hash);
  }
  DWORD size = 0;
  if (status.Ok() && !CryptSignHashA(hash, AT_SIGNATURE, nullptr, 0, nullptr, &size)) status = Failed("CryptSignHash");
  if (status.Ok()) {
    signature->resize(size);
    if (!CryptSignHashA(hash, AT_SIGNATURE, nullptr, 0, signature->data(), &size))
      status = Failed("CryptSignHash");
    else
      signature->resize(size);
  }
  if (hash) CryptDestroyHash(hash);
  if (key) CryptDestroyKey(key);
  CryptReleaseContext(provider, 0);
  return status;
}

CRYPTOSTATUS Verify(const std::vector<uint8_t>& publicBlob, const void* data, size_t length,
                    const std::vector<uint8_t>& signature) {
  HCRYPTPROV provider = 0;
  CRYPTOSTATUS status = Acquire(&provider);
  if (!status.Ok()) return status;
  HCRYPTKEY key = 0;
  HCRYPTHASH hash = 0;
  if (!CryptImportKey(provider, publicBlob.data(), (DWORD)publicBlob.size(), 0, 0, &key)) {
    key = 0;
    status = Failed("CryptImportKey");
  } else {
    status = HashIn(provider, data, length, &hash);
  }
  if (status.Ok() && !CryptVerifySignatureA(hash, signature.data(), (DWORD)signature.size(), key, nullptr, 0)) {
    status = Failed("CryptVerifySignature");
    // Wine leaves the error unset for a signature that does not match.
    if (status.error == 0) status.error = (unsigned long)NTE_BAD_SIGNATURE;
  }
  if (hash) CryptDestroyHash(hash);
  if (key) CryptDestroyKey(key);
  CryptReleaseContext(provider, 0);
  return status;
}

}  // namespace CRYPTO
