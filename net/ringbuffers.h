// RINGBUFFER: the thread-safe byte queue in which a device's received data waits for Read.
// A full buffer makes the writer wait; an emptied buffer restarts at position 0.
#pragma once

#include "os/syncobjects.h"

class RINGBUFFER {
 public:
  explicit RINGBUFFER(int capacity);
  ~RINGBUFFER();
  RINGBUFFER(const RINGBUFFER&) = delete;
  RINGBUFFER& operator=(const RINGBUFFER&) = delete;

  // Stores all bytes, waiting in 100 ms steps while there is no room; false without a data block.
  bool Write(const void* source, int length);
  // Delivers up to *length bytes, stopping after the first terminator byte when `terminators` is
  // given; waits up to `timeout` ms when empty. *length becomes the count delivered.
  bool Read(void* destination, int* length, int timeout, const char* terminators);
  int Count();
  // Throws away whatever is waiting; returns the number of bytes dropped.
  int Clear();
  // Position of the next byte to be read inside the data block (for diagnostics and tests).
  int ReadPosition();

 private:
  MUTEXSEM lock;
  EVENTSEM dataWaiting;
  int head;
  int tail;
  int capacity;
  unsigned char* data;
};
