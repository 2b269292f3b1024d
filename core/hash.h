// HASH: a table of name/value texts kept sorted by name (case-insensitive), loaded from
// name=value table files such as setup.cfg; lookups of missing names insert a null value.
#pragma once

#include <vector>

#include "core/stringarray.h"

// A line of a table file that the loader cannot read: its number (from 1), the fault in words
// and the line as written (cut after 200 bytes).
struct HASHPROBLEM {
  int Line;
  STRING Reason;
  STRING Text;
};

// The two columns of a HASH: a STRINGARRAY whose items the table reaches under one held lock.
class HASHCOLUMN : public STRINGARRAY {
 public:
  explicit HASHCOLUMN(const char* typeName);
  HASHCOLUMN(const HASHCOLUMN& other) = default;
  HASHCOLUMN& operator=(const HASHCOLUMN& other) = default;

  // The item at `index` without taking the lock again; the caller holds it.
  STRING* Held(int index) const { return ppItems[index]; }
  // Replaces the whole content by `items` (taking ownership), in one locked step.
  void Adopt(STRING** items, int count);
  // Puts the items into the order `order` (a permutation of the indexes), in one locked step.
  void Reorder(const int* order);
};

class HASH {
 public:
  HASH();
  HASH(const HASH& other) = default;
  HASH& operator=(const HASH& other) = default;
  virtual ~HASH();

  // Replaces the whole content by the pairs of table-file text, sorted. Unreadable lines raise
  // an assertion each; with `problems` they are logged quietly and listed there instead, one
  // entry per line. The pairs are the same either way.
  void Parse(const STRING& text, std::vector<HASHPROBLEM>* problems = nullptr);
  // Replaces the whole content by the file's; keeps `Key` when the file has no "#Key=" line.
  // On failure the table is unchanged. `problems` as for Parse.
  bool Load(const STRING& path, std::vector<HASHPROBLEM>* problems = nullptr);

  // The value of the first pair named `name`; a missing name is inserted with a null value.
  // The reference stays valid until that pair is removed or the table is loaded or parsed anew.
  STRING& Get(const char* name);
  STRING& Get(const STRING& name) { return Get(name.Safe()); }
  bool Contains(const char* name);
  // Removes the first pair named `name`; false when there is none.
  bool Remove(const char* name);
  STRINGARRAY Names();
  int Count() const { return names.Count(); }
  // Restores the order by name; pairs with equal names keep their order.
  void Sort();

  int Handle;

 private:
  // Index of the first name not smaller than `name`; the names lock is held.
  int LowerBound(const char* name) const;

  HASHCOLUMN names;
  HASHCOLUMN values;

 public:
  bool LockTable;
  STRING Key;
};
