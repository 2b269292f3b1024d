#include "core/dynarray.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"
#include "os/syncobjects.h"

DYNARRAY::DYNARRAY(int initialCapacity, int growBy, const char* typeName)
    : pLock(nullptr), ppItems(nullptr), ItemCount(0), MaxItems(0), GrowBy(0) {
  snprintf(TypeName, sizeof TypeName, "%s", typeName ? typeName : "DYNARRAY");
  if (initialCapacity < 0) initialCapacity = 0;
  MaxItems = initialCapacity;
  GrowBy = growBy == -1 ? initialCapacity : growBy;
  pLock = new ARRAYLOCK();
  ASSERT(pLock);
  ppItems = static_cast<STRING**>(calloc(MaxItems > 0 ? MaxItems : 1, sizeof(STRING*)));
  ASSERT(this->ppItems);
  if (!ppItems) MaxItems = 0;
}

DYNARRAY::DYNARRAY(const DYNARRAY& other)
    : pLock(nullptr), ppItems(nullptr), ItemCount(0), MaxItems(0), GrowBy(other.GrowBy) {
  memcpy(TypeName, other.TypeName, sizeof TypeName);
  pLock = new ARRAYLOCK();
  ASSERT(pLock);
  CopyItems(other);
}

DYNARRAY& DYNARRAY::operator=(const DYNARRAY& other) {
  if (this == &other) return *this;
  Lock();
  FreeItems();
  free(ppItems);
  ppItems = nullptr;
  GrowBy = other.GrowBy;
  CopyItems(other);
  Unlock();
  return *this;
}

void DYNARRAY::CopyItems(const DYNARRAY& other) {
  DYNARRAY& src = const_cast<DYNARRAY&>(other);
  src.Lock();
  MaxItems = other.MaxItems;
  ppItems = static_cast<STRING**>(calloc(MaxItems > 0 ? MaxItems : 1, sizeof(STRING*)));
  ASSERT(this->ppItems);
  ItemCount = 0;
  if (ppItems) {
    for (int i = 0; i < other.ItemCount; i++) ppItems[i] = new STRING(*other.ppItems[i]);
    ItemCount = other.ItemCount;
  } else {
    MaxItems = 0;
  }
  src.Unlock();
}

void DYNARRAY::FreeItems() {
  for (int i = ItemCount - 1; i >= 0; i--) {
    delete ppItems[i];
    ppItems[i] = nullptr;
  }
  ItemCount = 0;
}

DYNARRAY::~DYNARRAY() {
  FreeItems();
  free(ppItems);
  delete pLock;
}

int DYNARRAY::Compare(const STRING*, const STRING*, int) {
  ASSERT(FALSE);
  return 0;
}

STRING* DYNARRAY::GetItem(int index) {
  Lock();
  STRING* item = nullptr;
  if (index >= 0 && index < ItemCount)
    item = ppItems[index];
  else
    ASSERT_INFO(FALSE, "i= %d, max= %d, count= %d, type= %s, this= %08x", index, MaxItems,
                ItemCount, TypeName, (unsigned)(UINT_PTR)this);
  Unlock();
  return item;
}

const STRING* DYNARRAY::GetItem(int index) const { return const_cast<DYNARRAY*>(this)->GetItem(index); }

void DYNARRAY::Insert(int position, const STRING& item) {
  Lock();
  if (!(position >= 0 && position <= ItemCount)) {
    ASSERT_TEXT(false, "pos>=0 && pos<=this->ItemCount", "%d/%d", position, ItemCount);
    Unlock();
    return;
  }
  if (ItemCount >= MaxItems) {
    if (GrowBy <= 0) {
      ASSERT(this->ItemCount<this->MaxItems);
      Unlock();
      return;
    }
    int grown = MaxItems + GrowBy;
    STRING** items = static_cast<STRING**>(calloc(grown, sizeof(STRING*)));
    ASSERT_TEXT(items, "this->ppItems");
    if (!items) {
      Unlock();
      return;
    }
    if (ItemCount) memcpy(items, ppItems, ItemCount * sizeof(STRING*));
    free(ppItems);
    ppItems = items;
    MaxItems = grown;
  }
  memmove(ppItems + position + 1, ppItems + position, (ItemCount - position) * sizeof(STRING*));
  ppItems[position] = new STRING(item);
  ItemCount++;
  Unlock();
}

int DYNARRAY::Add(const STRING& item) {
  Lock();
  int position = ItemCount;
  Insert(position, item);
  int result = ItemCount > position ? position : -1;
  Unlock();
  return result;
}

void DYNARRAY::DeleteItem(int position) {
  Lock();
  if (!(position >= 0 && position < ItemCount)) {
    ASSERT_TEXT(false, "pos>=0 && pos<this->ItemCount", "%d/%d", position, ItemCount);
    Unlock();
    return;
  }
  STRING* item = ppItems[position];
  LogitAt(1, "DYNARRAY::DeleteItem is called for pitem= 0x%08x\n", (unsigned)(UINT_PTR)item);
  delete item;
  memmove(ppItems + position, ppItems + position + 1, (ItemCount - position - 1) * sizeof(STRING*));
  ppItems[--ItemCount] = nullptr;
  Unlock();
}

void DYNARRAY::DeleteAll() {
  Lock();
  for (int i = ItemCount - 1; i >= 0; i--) DeleteItem(i);
  Unlock();
}

void DYNARRAY::Swap(int pos1, int pos2) {
  Lock();
  bool ok1 = pos1 >= 0 && pos1 < ItemCount, ok2 = pos2 >= 0 && pos2 < ItemCount;
  ASSERT_TEXT(ok1, "pos1>=0 && pos1<this->ItemCount", "%d/%d", pos1, ItemCount);
  ASSERT_TEXT(ok2, "pos2>=0 && pos2<this->ItemCount", "%d/%d", pos2, ItemCount);
  if (ok1 && ok2) {
    STRING* t = ppItems[pos1];
    ppItems[pos1] = ppItems[pos2];
    ppItems[pos2] = t;
  }
  Unlock();
}

void DYNARRAY::Lock() {
  if (pLock) pLock->Obtain();
}

void DYNARRAY::Unlock() {
  if (pLock) pLock->Release();
}
