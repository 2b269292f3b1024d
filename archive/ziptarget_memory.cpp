#include "archive/ziptarget_memory.h"

#include <cstdint>

namespace {
std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

bool ZIPMEMORYTARGET::MakeDirectory(const std::string& path) {
  if (files.count(path) || !directories.count(Parent(path))) return false;
  directories.insert(path);
  return true;
}

bool ZIPMEMORYTARGET::OpenOutput(const std::string& path) {
  current_ = nullptr;
  if (directories.count(path) || !directories.count(Parent(path))) return false;
  current_ = &files[path];
  *current_ = FILEDATA();
  return true;
}

bool ZIPMEMORYTARGET::Write(const void* data, size_t length) {
  if (!current_ || failWrites || length > writeLimit - bytesWritten) return false;
  bytesWritten += length;
  size_t keep = current_->data.size() < keepLimit ? keepLimit - current_->data.size() : 0;
  current_->data.append(static_cast<const char*>(data), length < keep ? length : keep);
  return true;
}

bool ZIPMEMORYTARGET::CloseOutput(uint16_t dosDate, uint16_t dosTime, unsigned attributes) {
  if (!current_) return false;
  current_->dosDate = dosDate;
  current_->dosTime = dosTime;
  current_->attributes = attributes;
  current_->closed = true;
  current_ = nullptr;
  return true;
}

std::string ZIPMEMORYTARGET::AllMessages() const {
  std::string all;
  for (const std::string& m : messages) all += m + "\n";
  return all;
}
