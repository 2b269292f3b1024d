// The floor of the copy step: what writing a payload's files costs on this platform and
// nothing else. Reads every file below a source folder into memory, then writes them below a
// destination with CreateDirectory, CreateFile, WriteFile, SetFileTime and CloseHandle, and
// prints the time of the writing alone. The order is that of the list file when one is given
// (an archive's order: Wine's cost of creating a file depends on the folders visited before),
// else folder by folder. With -ahead, a second thread makes the folders and the files (new,
// empty) a few files ahead of the one being written, and the first thread writes them.
//   setup_floor [-ahead] source destination [list of relative paths, "/" separated]
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ITEM {
  std::string path;  // relative to the source and destination folders
  bool directory;
  FILETIME modified;
  std::vector<char> data;
};

bool ReadWhole(const std::string& path, std::vector<char>* data) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(f, &size) != 0;
  if (ok) {
    data->resize((size_t)size.QuadPart);
    DWORD got = 0;
    ok = data->empty() || (ReadFile(f, data->data(), (DWORD)data->size(), &got, nullptr) && got == data->size());
  }
  CloseHandle(f);
  return ok;
}

// Directories before their contents, as an extraction meets them.
bool Collect(const std::string& root, const std::string& relative, std::vector<ITEM>* items) {
  WIN32_FIND_DATAA found;
  std::string folder = relative.empty() ? root : root + "\\" + relative;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "\\" + name;
    bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    items->push_back(ITEM{path, directory, found.ftLastWriteTime, {}});
    if (directory)
      ok = Collect(root, path, items) && ok;
    else
      ok = ReadWhole(root + "\\" + path, &items->back().data) && ok;
  } while (ok && FindNextFileA(h, &found));
  FindClose(h);
  return ok;
}

// The files of the list in its order, each preceded by those of its folders not seen before.
bool Listed(const std::string& root, const char* listFile, std::vector<ITEM>* items) {
  std::ifstream list(listFile);
  if (!list) return false;
  std::set<std::string> folders;
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.back() == '/') continue;
    for (char& c : line)
      if (c == '/') c = '\\';
    for (size_t at = line.find('\\'); at != std::string::npos; at = line.find('\\', at + 1))
      if (folders.insert(line.substr(0, at)).second) items->push_back(ITEM{line.substr(0, at), true, {}, {}});
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::string path = root + "\\" + line;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    items->push_back(ITEM{line, false, data.ftLastWriteTime, {}});
    if (!ReadWhole(path, &items->back().data)) return false;
  }
  return true;
}

// False when the folder could not be made and is not there.
bool MakeFolder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

HANDLE Create(const std::string& path, DWORD disposition) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

// Writes one file's data and time; false on a failure.
bool Fill(HANDLE f, const ITEM& item) {
  DWORD written = 0;
  bool ok = item.data.empty() ||
            (WriteFile(f, item.data.data(), (DWORD)item.data.size(), &written, nullptr) && written == item.data.size());
  return SetFileTime(f, nullptr, nullptr, &item.modified) && ok;
}

// The -ahead way: `items` in order, files made at most `kAhead` ahead of the writing.
size_t WriteAhead(const std::string& destination, const std::vector<ITEM>& items) {
  const size_t kAhead = 8;
  std::vector<const ITEM*> files;
  for (const ITEM& item : items)
    if (!item.directory) files.push_back(&item);
  std::vector<HANDLE> made(files.size(), INVALID_HANDLE_VALUE);
  std::mutex lock;
  std::condition_variable changed;
  // Under the lock: files made (their handles in `made`) and files written.
  size_t madeCount = 0, written = 0;
  size_t failed = 0, folderFailures = 0;  // each thread counts its own
  std::thread maker([&] {
    for (const ITEM& item : items) {
      std::string path = destination + "\\" + item.path;
      if (item.directory) {
        if (!MakeFolder(path)) folderFailures++;
        continue;
      }
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return madeCount < written + kAhead; });
      }
      HANDLE f = Create(path, CREATE_NEW);
      std::lock_guard<std::mutex> hold(lock);
      made[madeCount++] = f;
      changed.notify_all();
    }
  });
  for (size_t i = 0; i < files.size(); i++) {
    {
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return madeCount > i; });
    }
    HANDLE f = made[i];
    // One that exists (a name twice, in another case) is replaced in its turn.
    if (f == INVALID_HANDLE_VALUE) f = Create(destination + "\\" + files[i]->path, CREATE_ALWAYS);
    if (f == INVALID_HANDLE_VALUE || !Fill(f, *files[i])) failed++;
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    std::lock_guard<std::mutex> hold(lock);
    written = i + 1;
    changed.notify_all();
  }
  maker.join();
  return failed + folderFailures;
}

}  // namespace

int main(int argc, char** argv) {
  bool ahead = argc > 1 && strcmp(argv[1], "-ahead") == 0;
  if (ahead) {
    argc--;
    argv++;
  }
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: setup_floor [-ahead] source destination [list]\n");
    return 2;
  }
  std::vector<ITEM> items;
  if (argc == 4 ? !Listed(argv[1], argv[3], &items) : !Collect(argv[1], "", &items)) {
    fprintf(stderr, "setup_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string destination = argv[2];
  LARGE_INTEGER frequency, t0, t1;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&t0);
  CreateDirectoryA(destination.c_str(), nullptr);
  size_t files = 0, bytes = 0, failed = 0;
  for (const ITEM& item : items) {
    if (item.directory) continue;
    files++;
    bytes += item.data.size();
  }
  if (ahead) {
    failed = WriteAhead(destination, items);
  } else {
    for (const ITEM& item : items) {
      std::string path = destination + "\\" + item.path;
      if (item.directory) {
        if (!MakeFolder(path)) failed++;
        continue;
      }
      HANDLE f = Create(path, CREATE_ALWAYS);
      if (f == INVALID_HANDLE_VALUE) {
        failed++;
        continue;
      }
      if (!Fill(f, item)) failed++;
      CloseHandle(f);
    }
  }
  QueryPerformanceCounter(&t1);
  printf("floor files %zu bytes %zu failed %zu writing %.3f s\n", files, bytes, failed,
         (double)(t1.QuadPart - t0.QuadPart) / (double)frequency.QuadPart);
  return failed ? 1 : 0;
}
