// The maker's side of setup.sig: a key pair for signing, and the manifest of a checked
// distribution folder, signed when a private key is given. Windows only (CryptoAPI).
#pragma once

#include <string>

// setupcheck /MAKEKEY: writes a new RSA key pair of 3072 bits; 0, or 2 with a message on stderr.
int MakeKeyFiles(const std::string& privatePath, const std::string& publicPath);
// setupcheck /MANIFEST: checks `folder` as setupcheck does and, without errors, writes its
// setup.sig (signed with the key in `privatePath` unless that is empty); 0, or 2 when refused.
int WriteManifest(const std::string& folder, const std::string& privatePath);
