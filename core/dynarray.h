// DYNARRAY: the library's growable list of heap copies of strings, each list with its own
// recursive lock so that one thread may fill it while another reads.
#pragma once

#include "core/strings.h"

class ARRAYLOCK;

class DYNARRAY {
 public:
  DYNARRAY(int initialCapacity, int growBy = -1, const char* typeName = "DYNARRAY");
  DYNARRAY(const DYNARRAY& other);
  DYNARRAY& operator=(const DYNARRAY& other);
  virtual ~DYNARRAY();

  // Ordering of two items; the base class has none and asserts.
  virtual int Compare(const STRING* a, const STRING* b, int flags);

  int Count() const { return ItemCount; }
  STRING* GetItem(int index);
  const STRING* GetItem(int index) const;
  void Insert(int position, const STRING& item);
  int Add(const STRING& item);
  void DeleteItem(int position);
  void DeleteAll();
  void Swap(int pos1, int pos2);
  void Lock();
  void Unlock();

  char TypeName[32];

 protected:
  ARRAYLOCK* pLock;
  STRING** ppItems;
  int ItemCount;
  int MaxItems;
  int GrowBy;

 private:
  void CopyItems(const DYNARRAY& other);
  void FreeItems();
};

// Holds the array's lock for a scope.
class DYNARRAYLOCK {
 public:
  explicit DYNARRAYLOCK(DYNARRAY& a) : array(a) { array.Lock(); }
  ~DYNARRAYLOCK() { array.Unlock(); }
  DYNARRAYLOCK(const DYNARRAYLOCK&) = delete;
  DYNARRAYLOCK& operator=(const DYNARRAYLOCK&) = delete;

 private:
  DYNARRAY& array;
};
