#include "tests/archive/zipencoders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Bits packed from the least significant end of each byte.
class BITWRITER {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; i++) {
      acc_ |= ((value >> i) & 1u) << n_;
      if (++n_ == 8) {
        out_ += (char)acc_;
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  std::string Finish() {
    if (n_) out_ += (char)acc_;
    acc_ = 0;
    n_ = 0;
    return out_;
  }

 private:
  std::string out_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

// Longest earlier occurrence within `maxDistance`, through chains of 3-byte hashes.
class MATCHER {
 public:
  MATCHER(const std::string& data) : d_(data), head_(1 << 15, -1), prev_(data.size(), -1) {}
  void Insert(size_t pos) {
    if (pos + 3 > d_.size()) return;
    unsigned h = Hash(pos);
    prev_[pos] = head_[h];
    head_[h] = (int)pos;
  }
  // Length 0 when nothing of at least `minLength` is found.
  void Find(size_t pos, size_t maxDistance, size_t minLength, size_t maxLength, size_t* distance,
            size_t* length) const {
    *distance = *length = 0;
    if (pos + 3 > d_.size()) return;
    size_t limit = std::min(maxLength, d_.size() - pos);
    int tries = 64;
    for (int cand = head_[Hash(pos)]; cand >= 0 && tries-- > 0; cand = prev_[(size_t)cand]) {
      size_t dist = pos - (size_t)cand;
      if (dist > maxDistance) break;
      size_t n = 0;
      while (n < limit && d_[(size_t)cand + n] == d_[pos + n]) n++;
      if (n >= minLength && n > *length) {
        *length = n;
        *distance = dist;
      }
    }
  }

 private:
  unsigned Hash(size_t p) const {
    return ((unsigned char)d_[p] * 2654435761u ^ (unsigned char)d_[p + 1] * 40503u ^ (unsigned char)d_[p + 2]) & 0x7FFF;
  }
  const std::string& d_;
  std::vector<int> head_, prev_;
};

}  // namespace

// ---- shrink ----------------------------------------------------------------------------

std::string ShrinkEncode(const std::string& data) {
  const int kCodes = 8192;
  const uint16_t kFree = 0xFFFF;
  std::vector<uint16_t> parent(kCodes, kFree);
  std::vector<uint8_t> value(kCodes, 0);
  std::unordered_map<uint32_t, int> child;
  BITWRITER out;
  int codeSize = 9;
  int freeCode = 256;
  auto emit = [&](int code) {
    while (code >= (1 << codeSize)) {
      out.Put(256, codeSize);
      out.Put(1, codeSize);
      codeSize++;
    }
    out.Put((uint32_t)code, codeSize);
  };
  auto nextFree = [&]() {
    int slot = freeCode + 1;
    while (slot < kCodes && parent[slot] != kFree) slot++;
    return slot;
  };
  auto partialClear = [&]() {
    std::vector<bool> hasChild(kCodes, false);
    for (int c = 257; c < kCodes; c++)
      if (parent[c] != kFree && parent[c] > 256) hasChild[parent[c]] = true;
    for (int c = 257; c < kCodes; c++)
      if (parent[c] != kFree && !hasChild[c]) {
        child.erase((uint32_t)parent[c] << 8 | value[c]);
        parent[c] = kFree;
      }
    freeCode = 256;
  };
  if (data.empty()) return "";
  int w = (unsigned char)data[0];
  bool clearPending = false;
  for (size_t i = 1; i < data.size(); i++) {
    uint8_t c = (uint8_t)data[i];
    // While a clear is pending the current string stays one byte long, so that the code
    // sent before the clear is a literal, which the clear never frees.
    if (!clearPending) {
      auto it = child.find((uint32_t)w << 8 | c);
      if (it != child.end()) {
        w = it->second;
        continue;
      }
    }
    emit(w);
    if (clearPending) {
      out.Put(256, codeSize);
      out.Put(2, codeSize);
      partialClear();
      clearPending = false;
    }
    int slot = nextFree();
    freeCode = slot;
    if (slot < kCodes) {
      parent[slot] = (uint16_t)w;
      value[slot] = c;
      child[(uint32_t)w << 8 | c] = slot;
    }
    if (nextFree() >= kCodes) clearPending = true;
    w = c;
  }
  emit(w);
  return out.Finish();
}

// ---- reduce ----------------------------------------------------------------------------

std::string ReduceEncode(const std::string& data, int factor) {
  const uint8_t kDle = 144;
  const unsigned mask = 0xFFu >> factor;
  const size_t maxDistance = (size_t)256 << factor;
  const size_t maxLength = mask + 255 + 3;
  // Stage 1: the run-length stream.
  std::string mid;
  MATCHER m(data);
  for (size_t pos = 0; pos < data.size();) {
    size_t dist, len;
    m.Find(pos, maxDistance, 3, maxLength, &dist, &len);
    // V = 0 would read as a literal DLE: a 3-byte copy from within 256 bytes cannot be sent.
    if (len == 3 && dist <= 256) len = 0;
    if (len >= 3) {
      unsigned l = (unsigned)(len - 3);
      unsigned high = (unsigned)((dist - 1) >> 8) << (8 - factor);
      mid += (char)kDle;
      if (l < mask) {
        mid += (char)(high | l);
      } else {
        mid += (char)(high | mask);
        mid += (char)(l - mask);
      }
      mid += (char)((dist - 1) & 0xFF);
      for (size_t k = 0; k < len; k++) m.Insert(pos + k);
      pos += len;
    } else {
      uint8_t b = (uint8_t)data[pos];
      mid += (char)b;
      if (b == kDle) mid += '\0';
      m.Insert(pos);
      pos++;
    }
  }
  // Stage 2: follower sets of up to 32 bytes per predecessor, the most frequent first.
  std::vector<std::vector<unsigned>> freq(256, std::vector<unsigned>(256, 0));
  uint8_t last = 0;
  for (char ch : mid) {
    freq[last][(uint8_t)ch]++;
    last = (uint8_t)ch;
  }
  std::vector<std::vector<uint8_t>> sets(256);
  for (int p = 0; p < 256; p++) {
    std::vector<int> order;
    for (int c = 0; c < 256; c++)
      if (freq[p][c]) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[p][a] > freq[p][b]; });
    if (order.size() > 32) order.resize(32);
    for (int c : order) sets[p].push_back((uint8_t)c);
  }
  auto indexBits = [](size_t n) {
    int b = 1;
    while ((size_t)(1u << b) < n) b++;
    return b;
  };
  BITWRITER out;
  for (int p = 255; p >= 0; p--) {
    out.Put((uint32_t)sets[p].size(), 6);
    for (uint8_t c : sets[p]) out.Put(c, 8);
  }
  last = 0;
  for (char ch : mid) {
    uint8_t c = (uint8_t)ch;
    const std::vector<uint8_t>& s = sets[last];
    if (s.empty()) {
      out.Put(c, 8);
    } else {
      auto it = std::find(s.begin(), s.end(), c);
      if (it == s.end()) {
        out.Put(1, 1);
        out.Put(c, 8);
      } else {
        out.Put(0, 1);
        out.Put((uint32_t)(it - s.begin()), indexBits(s.size()));
      }
    }
    last = c;
  }
  return out.Finish();
}

// ---- implode ---------------------------------------------------------------------------

namespace {

// Code lengths (1 to 16) for every symbol from frequencies, by Huffman's construction.
std::vector<int> CodeLengths(std::vector<unsigned> freq) {
  size_t n = freq.size();
  for (;;) {
    std::vector<uint64_t> weight;
    std::vector<int> up;
    for (unsigned f : freq) {
      weight.push_back((uint64_t)f + 1);  // every symbol needs a code
      up.push_back(-1);
    }
    std::vector<int> live(n);
    for (size_t i = 0; i < n; i++) live[i] = (int)i;
    while (live.size() > 1) {
      std::sort(live.begin(), live.end(), [&](int a, int b) { return weight[(size_t)a] > weight[(size_t)b]; });
      int a = live.back();
      live.pop_back();
      int b = live.back();
      live.pop_back();
      weight.push_back(weight[(size_t)a] + weight[(size_t)b]);
      up.push_back(-1);
      up[(size_t)a] = up[(size_t)b] = (int)weight.size() - 1;
      live.push_back((int)weight.size() - 1);
    }
    std::vector<int> len(n);
    int longest = 0;
    for (size_t i = 0; i < n; i++) {
      int d = 0;
      for (int k = (int)i; up[(size_t)k] >= 0; k = up[(size_t)k]) d++;
      len[i] = d;
      longest = std::max(longest, d);
    }
    if (longest <= 16) return len;
    for (unsigned& f : freq) f /= 2;  // flatten until the tree is shallow enough
  }
}

struct CODE {
  uint32_t bits;
  int length;
};

// Canonical codes of the lengths; the stream carries each one inverted, first bit first.
std::vector<CODE> Canonical(const std::vector<int>& len) {
  std::vector<CODE> codes(len.size());
  uint32_t code = 0;
  for (int l = 1; l <= 16; l++) {
    for (size_t s = 0; s < len.size(); s++)
      if (len[s] == l) codes[s] = {code++, l};
    code <<= 1;
  }
  return codes;
}

void PutCode(BITWRITER& out, const CODE& c) {
  for (int i = c.length - 1; i >= 0; i--) out.Put(((c.bits >> i) & 1u) ^ 1u, 1);
}

void PutTree(std::string& out, const std::vector<int>& len) {
  std::string runs;
  for (size_t i = 0; i < len.size();) {
    size_t j = i;
    while (j < len.size() && len[j] == len[i] && j - i < 16) j++;
    runs += (char)((j - i - 1) << 4 | (size_t)(len[i] - 1));
    i = j;
  }
  out += (char)(runs.size() - 1);
  out += runs;
}

}  // namespace

std::string ImplodeEncode(const std::string& data, unsigned flags) {
  const bool three = (flags & 4) != 0;
  const int lowBits = (flags & 2) ? 7 : 6;
  const size_t minMatch = three ? 3 : 2;
  const size_t maxDistance = (size_t)64 << lowBits;
  const size_t maxLength = minMatch + 63 + 255;
  struct TOKEN {
    bool literal;
    uint8_t c;
    size_t distance, length;
  };
  std::vector<TOKEN> tokens;
  MATCHER m(data);
  for (size_t pos = 0; pos < data.size();) {
    size_t dist, len;
    m.Find(pos, maxDistance, std::max<size_t>(minMatch, 3), maxLength, &dist, &len);
    if (len) {
      tokens.push_back({false, 0, dist, len});
      for (size_t k = 0; k < len; k++) m.Insert(pos + k);
      pos += len;
    } else {
      tokens.push_back({true, (uint8_t)data[pos], 0, 0});
      m.Insert(pos);
      pos++;
    }
  }
  std::vector<unsigned> litFreq(256, 0), lenFreq(64, 0), distFreq(64, 0);
  for (const TOKEN& t : tokens) {
    if (t.literal) {
      litFreq[t.c]++;
    } else {
      lenFreq[std::min<size_t>(t.length - minMatch, 63)]++;
      distFreq[(t.distance - 1) >> lowBits]++;
    }
  }
  std::vector<int> litLen = CodeLengths(litFreq), lenLen = CodeLengths(lenFreq), distLen = CodeLengths(distFreq);
  std::string trees;
  if (three) PutTree(trees, litLen);
  PutTree(trees, lenLen);
  PutTree(trees, distLen);
  std::vector<CODE> lit = Canonical(litLen), lens = Canonical(lenLen), dists = Canonical(distLen);
  BITWRITER out;
  for (char ch : trees) out.Put((uint8_t)ch, 8);
  for (const TOKEN& t : tokens) {
    if (t.literal) {
      out.Put(1, 1);
      if (three) PutCode(out, lit[t.c]);
      else out.Put(t.c, 8);
      continue;
    }
    out.Put(0, 1);
    size_t d = t.distance - 1;
    out.Put((uint32_t)(d & ((1u << lowBits) - 1)), lowBits);
    PutCode(out, dists[d >> lowBits]);
    size_t l = t.length - minMatch;
    PutCode(out, lens[std::min<size_t>(l, 63)]);
    if (l >= 63) out.Put((uint32_t)(l - 63), 8);
  }
  return out.Finish();
}
