#include "setup/manifest.h"

#include <cstring>

const char kManifestName[] = "setup.sig";

namespace {

const char kHeader[] = "OxLan setup manifest 1";
const size_t kMaxSignature = 1024;  // bytes: RSA keys of up to 8192 bits

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is not written, so not read either: one spelling per manifest
}

bool ReadHex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.empty() || text.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back((uint8_t)(high << 4 | low));
  }
  return true;
}

// Decimal digits only, no sign, no leading zero, at most kManifestMaxSize.
bool ReadSize(const std::string& text, uint64_t* size) {
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (uint64_t)(c - '0');  // 19 digits cannot overflow 64 bits
  }
  if (value > kManifestMaxSize) return false;
  *size = value;
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Device names that Windows opens as a device whatever folder or extension is given.
bool IsDeviceName(const std::string& name) {
  std::string base = name.substr(0, name.find('.'));
  for (char& c : base) c = Lower(c);
  static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* device : kDevices)
    if (base == device) return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || strchr("\\/:*?\"<>|", c)) return false;
  char last = name.back();
  return last != '.' && last != ' ' && !IsDeviceName(name);
}

bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string HexText(const uint8_t* data, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; i++) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

const MANIFESTFILE* MANIFEST::Find(const std::string& name) const {
  for (const MANIFESTFILE& file : files)
    if (SameFileName(file.name, name)) return &file;
  return nullptr;
}

std::string MANIFEST::Body() const {
  std::string text = std::string(kHeader) + "\r\nproduct " + product + "\r\nversion " + version + "\r\n";
  for (const MANIFESTFILE& file : files)
    text += "file " + std::to_string(file.size) + " " + HexText(file.sha256, 32) + " " + file.name + "\r\n";
  return text;
}

std::string MANIFEST::SignatureLine(const std::vector<uint8_t>& signature) {
  return "signature " + HexText(signature.data(), signature.size()) + "\r\n";
}

bool MANIFEST::Parse(const uint8_t* text, size_t length, std::string* problem) {
  *this = MANIFEST();
  int number = 0;
  bool haveProduct = false, haveVersion = false;
  auto fail = [&](const std::string& why) {
    *problem = "line " + std::to_string(number) + ": " + why;
    *this = MANIFEST();
    return false;
  };
  if (length > kManifestMaxLength) return fail("the manifest is larger than any the tool writes");
  size_t at = 0;
  while (at < length) {
    number++;
    size_t lineStart = at;
    const uint8_t* end = static_cast<const uint8_t*>(memchr(text + at, '\n', length - at));
    if (!end) return fail("the last line has no line end: the file was cut short");
    size_t stop = (size_t)(end - text);
    at = stop + 1;
    if (stop > lineStart && text[stop - 1] == '\r') stop--;
    std::string line(reinterpret_cast<const char*>(text) + lineStart, stop - lineStart);
    if (line.find('\0') != std::string::npos || line.find('\r') != std::string::npos)
      return fail("a control character inside the line");
    if (!signature.empty()) return fail("text after the signature");
    if (number == 1) {
      if (line != kHeader) return fail("not an OxLan setup manifest of version 1");
      continue;
    }
    size_t blank = line.find(' ');
    std::string word = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (blank == std::string::npos) return fail("\"" + word + "\" without a value");
    if (word == "product" || word == "version") {
      bool& have = word == "product" ? haveProduct : haveVersion;
      if (have) return fail("a second " + word + " line");
      if (!files.empty()) return fail(word + " after the first file");
      have = true;
      (word == "product" ? product : version) = rest;
    } else if (word == "file") {
      size_t second = rest.find(' ');
      size_t third = second == std::string::npos ? second : rest.find(' ', second + 1);
      if (third == std::string::npos) return fail("a file line needs a size, a hash and a name");
      MANIFESTFILE file;
      if (!ReadSize(rest.substr(0, second), &file.size)) return fail("the size is not a number from 0 to 2^63-1");
      std::vector<uint8_t> hash;
      if (third - second - 1 != 64 || !ReadHex(rest.substr(second + 1, 64), &hash))
        return fail("the hash is not 64 lower-case hex digits");
      memcpy(file.sha256, hash.data(), 32);
      file.name = rest.substr(third + 1);
      if (!IsPlainFileName(file.name)) return fail("\"" + file.name + "\" is not a plain file name of the folder");
      if (SameFileName(file.name, kManifestName)) return fail("the manifest cannot list itself");
      if (Find(file.name)) return fail("\"" + file.name + "\" is listed twice");
      files.push_back(file);
    } else if (word == "signature") {
      if (!ReadHex(rest, &signature) || signature.size() > kMaxSignature)
        return fail("the signature is not lower-case hex of at most 1024 bytes");
      signedLength = lineStart;
    } else {
      return fail("unknown line \"" + word + "\"");
    }
  }
  if (number == 0) return fail("the manifest is empty");
  if (!haveProduct || !haveVersion) return fail("the product or the version line is missing");
  if (files.empty()) return fail("no file is listed");
  problem->clear();
  return true;
}
