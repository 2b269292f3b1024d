// The ring buffer and the byte-stream device base, with a scripted device in place of a transport.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "frame/oxlan.h"
#include "net/ios.h"
#include "net/ringbuffers.h"
#include "tests/net/netlog.h"

using nettest::NowMs;

namespace {

std::string ReadSome(RINGBUFFER& rb, int max, int timeout, const char* terms, bool* ok = nullptr) {
  std::string buf((size_t)max, '\0');
  int n = max;
  bool r = rb.Read(&buf[0], &n, timeout, terms);
  if (ok) *ok = r;
  EXPECT_EQ(r, n > 0);
  buf.resize((size_t)n);
  return buf;
}

TEST(RingBuffer, DeliversOneLineAndKeepsTheNext) {
  RINGBUFFER rb(64);
  ASSERT_TRUE(rb.Write("first\r\nsecond\r\n", 15));
  EXPECT_EQ(ReadSome(rb, 100, 0, "\n"), "first\r\n");
  EXPECT_EQ(rb.Count(), 8);
  EXPECT_EQ(ReadSome(rb, 100, 0, "\n"), "second\r\n");
  EXPECT_EQ(rb.Count(), 0);
}

TEST(RingBuffer, TerminatorsLengthAndZeroByte) {
  struct Case {
    std::string data;
    int max;
    const char* terms;
    std::string expect;
  } cases[] = {
      {"abc;def", 100, ";,", "abc;"},
      {"ab,c;def", 100, ";,", "ab,"},
      {"abcdef", 4, "\n", "abcd"},         // the length limit comes first
      {"abcdef", 100, nullptr, "abcdef"},  // no terminators: everything waiting
      {std::string("ab\0cd", 5), 100, "\n", std::string("ab\0", 3)},
  };
  for (const Case& c : cases) {
    RINGBUFFER rb(32);
    rb.Write(c.data.data(), (int)c.data.size());
    EXPECT_EQ(ReadSome(rb, c.max, 0, c.terms), c.expect) << c.data;
  }
}

TEST(RingBuffer, WrapsAroundTheEnd) {
  RINGBUFFER rb(8);
  rb.Write("123456", 6);
  EXPECT_EQ(ReadSome(rb, 5, 0, nullptr), "12345");
  ASSERT_TRUE(rb.Write("ab\ncdef", 7));  // positions 6, 7, 0 .. 4
  EXPECT_EQ(rb.Count(), 8);
  EXPECT_EQ(ReadSome(rb, 100, 0, "\n"), "6ab\n");
  EXPECT_EQ(ReadSome(rb, 100, 0, "\n"), "cdef");
}

TEST(RingBuffer, ExactFreeSpaceDoesNotWaitOneMoreByteDoes) {
  RINGBUFFER rb(16);
  rb.Write("0123456789", 10);
  EXPECT_EQ(ReadSome(rb, 4, 0, nullptr), "0123");
  double t0 = NowMs();
  ASSERT_TRUE(rb.Write("ABCDEFGHIJ", 10));  // exactly the 10 free bytes
  EXPECT_LT(NowMs() - t0, 95.0) << "a waiting writer sleeps 100 ms";
  EXPECT_EQ(rb.Count(), 16);

  std::atomic<bool> freed(false);
  std::thread reader([&] {
    Sleep(350);
    freed = true;
    EXPECT_EQ(ReadSome(rb, 3, 0, nullptr), "456");
  });
  t0 = NowMs();
  ASSERT_TRUE(rb.Write("!", 1));
  double waited = NowMs() - t0;
  reader.join();
  EXPECT_TRUE(freed);
  EXPECT_GE(waited, 300.0);
  EXPECT_LT(waited, 2000.0);
  EXPECT_EQ(ReadSome(rb, 100, 0, nullptr), "789ABCDEFGHIJ!");
}

TEST(RingBuffer, BlockLargerThanTheBufferArrivesWhole) {
  RINGBUFFER rb(16);
  std::string sent;
  for (int i = 0; i < 100; i++) sent += (char)('a' + i % 26);
  std::string got;
  std::thread reader([&] {
    double start = NowMs();
    while (got.size() < sent.size() && NowMs() - start < 10000) got += ReadSome(rb, 7, 50, nullptr);
  });
  EXPECT_TRUE(rb.Write(sent.data(), (int)sent.size()));
  reader.join();
  EXPECT_EQ(got, sent);
}

TEST(RingBuffer, EmptiedBufferRestartsAtZeroWithItsEventReset) {
  RINGBUFFER rb(16);
  rb.Write("hello", 5);
  EXPECT_EQ(rb.ReadPosition(), 0);
  EXPECT_EQ(ReadSome(rb, 3, 0, nullptr), "hel");
  EXPECT_EQ(rb.ReadPosition(), 3);
  EXPECT_EQ(ReadSome(rb, 10, 0, nullptr), "lo");
  EXPECT_EQ(rb.ReadPosition(), 0);

  double t0 = NowMs();
  bool ok = true;
  EXPECT_EQ(ReadSome(rb, 10, 0, nullptr, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_LT(NowMs() - t0, 500.0);
  // A still signalled event would end this wait at once.
  t0 = NowMs();
  EXPECT_EQ(ReadSome(rb, 10, 200, nullptr, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_GE(NowMs() - t0, 150.0);

  rb.Write("xy", 2);
  EXPECT_EQ(rb.ReadPosition(), 0);
  EXPECT_EQ(ReadSome(rb, 10, 0, nullptr), "xy");
}

TEST(RingBuffer, ReadWaitsForAWriter) {
  RINGBUFFER rb(16);
  std::thread writer([&] {
    Sleep(100);
    rb.Write("late", 4);
  });
  double t0 = NowMs();
  EXPECT_EQ(ReadSome(rb, 10, 3000, nullptr), "late");
  EXPECT_LT(NowMs() - t0, 2000.0);
  writer.join();
}

// A device whose transport is a script of chunks; the connection ends when `connected` is cleared.
class FAKEDEVICE : public BASEIO {
 public:
  explicit FAKEDEVICE(unsigned flags = BASEIO_NO_READER_THREAD)
      : BASEIO("me", "test", "0", flags) {}
  ~FAKEDEVICE() override { KillDaemon(true); }
  bool DevRead(char* buffer, int* length, int timeout) override {
    reads++;
    if (!connected) {
      *length = 0;
      return false;
    }
    std::string chunk;
    {
      std::lock_guard<std::mutex> hold(lock);
      if (!chunks.empty() && (int)chunks.front().size() <= *length) {
        chunk = chunks.front();
        chunks.pop_front();
      }
    }
    if (chunk.empty()) {
      *length = 0;
      Sleep(timeout > 0 ? timeout : timeout < 0 ? 10 : 0);
      return false;
    }
    memcpy(buffer, chunk.data(), chunk.size());
    *length = (int)chunk.size();
    return true;
  }
  bool DevWrite(const char* bytes, int length) override {
    written.append(bytes, (size_t)length);
    return connected;
  }
  int DevGetNumAvail() override {
    std::lock_guard<std::mutex> hold(lock);
    return chunks.empty() ? 0 : (int)chunks.front().size();
  }
  bool DevIsConnected() override { return connected; }
  bool DevIsReady() override { return true; }
  bool MakeCall(const char*) override { return connected = true; }
  bool AcceptCall() override { return false; }
  bool DropCall() override {
    connected = false;
    return true;
  }
  void Add(const std::string& chunk) {
    std::lock_guard<std::mutex> hold(lock);
    chunks.push_back(chunk);
  }

  std::mutex lock;
  std::deque<std::string> chunks;
  std::string written;
  std::atomic<bool> connected{true};
  std::atomic<int> reads{0};
};

std::string DeviceRead(BASEIO& dev, int max, int timeout, const char* terms) {
  std::string buf((size_t)max, '\0');
  int n = max;
  bool ok = dev.Read(&buf[0], &n, timeout, terms);
  EXPECT_EQ(ok, n > 0);
  buf.resize((size_t)n);
  return buf;
}

TEST(BaseIo, ReadsLinesAcrossDeviceChunks) {
  FAKEDEVICE dev;
  dev.Add("250-first\r\n250 sec");
  dev.Add("ond\r\n");
  EXPECT_EQ(DeviceRead(dev, 256, 2000, "\n"), "250-first\r\n");
  EXPECT_EQ(DeviceRead(dev, 256, 2000, "\n"), "250 second\r\n");
}

TEST(BaseIo, PushbackComesFirst) {
  FAKEDEVICE dev;
  dev.Pushback = "ab";
  dev.Add("cd\n");
  EXPECT_EQ(DeviceRead(dev, 256, 1000, "\n"), "abcd\n");
  dev.Pushback = "x\ny";
  EXPECT_EQ(DeviceRead(dev, 256, 1000, "\n"), "x\n") << "a terminator in the pushback ends the read";
  EXPECT_EQ(dev.Pushback, "y");
}

TEST(BaseIo, TimeOutsAndTheEndOfTheConnection) {
  FAKEDEVICE dev;
  double t0 = NowMs();
  EXPECT_EQ(DeviceRead(dev, 16, 300, "\n"), "");
  double waited = NowMs() - t0;
  EXPECT_GE(waited, 280.0);
  EXPECT_LT(waited, 1500.0);
  EXPECT_GE(dev.reads.load(), 5) << "the device is polled in slices of a tenth of the time-out";

  dev.Add("partial");
  t0 = NowMs();
  EXPECT_EQ(DeviceRead(dev, 16, 300, "\n"), "partial") << "a time-out returns what has come";
  EXPECT_GE(NowMs() - t0, 250.0);

  dev.connected = false;
  t0 = NowMs();
  EXPECT_EQ(DeviceRead(dev, 16, 5000, "\n"), "");
  EXPECT_LT(NowMs() - t0, 1000.0) << "a closed connection ends the wait";

  dev.Feed("left over\n", 10);
  EXPECT_EQ(DeviceRead(dev, 16, 0, "\n"), "left over\n") << "received data outlives the connection";
}

TEST(BaseIo, TimeOutZeroReturnsWhatIsWaiting) {
  FAKEDEVICE dev(BASEIO_NO_READER_THREAD | BASEIO_NO_READ_ON_DEMAND);
  dev.Feed("abc", 3);
  double t0 = NowMs();
  EXPECT_EQ(DeviceRead(dev, 16, 0, "\n"), "abc");
  EXPECT_EQ(DeviceRead(dev, 16, 0, "\n"), "");
  EXPECT_LT(NowMs() - t0, 500.0);
  EXPECT_EQ(dev.reads.load(), 0) << "flag 4: the device itself is never read";
}

TEST(BaseIo, WriteAndItsLength) {
  FAKEDEVICE dev;
  EXPECT_TRUE(dev.Write("HELO x\r\n", -1));
  EXPECT_TRUE(dev.Write("abcdef", 3));
  EXPECT_EQ(dev.written, "HELO x\r\nabc");
  dev.connected = false;
  EXPECT_FALSE(dev.Write("z", 1)) << "the device's result is passed on";
}

TEST(BaseIo, Properties) {
  FAKEDEVICE dev;
  dev.LastError = 4099;
  dev.LastErrorString = "gone";
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"ONLINE", "0"},          {"lasterror", "4099"},  {"LastErrorString", "gone"},
      {"OWNID", "me"},          {"CALLERID", "<unknown>"}, {"DeviceName", "BASEIO"},
      {"NOSUCH", "BASEIO::BAD-REQUEST"},
  };
  for (const Case& c : cases) EXPECT_EQ(dev.GetProperty(c.name), c.value) << c.name;
  EXPECT_EQ(BASEIO_RECEIVE_BUFFER_SIZE, 0x100000);
  EXPECT_EQ(STRING("<unknown>"), FAKEDEVICE().LastErrorString) << "the initial error text";

  dev.SetProperty("Colour", "red");
  dev.SetProperty("COLOUR", "blue");
  EXPECT_EQ(dev.GetStoredProperty("colour"), "blue");
  EXPECT_TRUE(dev.GetStoredProperty("size").IsNull());
  dev.SetOurId("you");
  dev.SetCallType("voice");
  EXPECT_EQ(dev.GetProperty("OWNID"), "you");
  EXPECT_EQ(dev.CallType, "voice");
}

TEST(BaseIo, DataCallbackAndReaderThread) {
  struct SINK {
    std::mutex lock;
    std::string data;
  } sink;
  auto collect = [](void* user, const char* data, int length) {
    SINK* s = static_cast<SINK*>(user);
    std::lock_guard<std::mutex> hold(s->lock);
    s->data.append(data, (size_t)length);
  };
  FAKEDEVICE dev;
  dev.Add("one ");
  dev.Add("two");
  ASSERT_TRUE(dev.StartDaemon(collect, &sink));
  EXPECT_TRUE(dev.hThread != nullptr);
  double t0 = NowMs();
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(sink.lock);
      if (sink.data.size() >= 7 || NowMs() - t0 > 5000) break;
    }
    Sleep(10);
  }
  dev.KillDaemon(false);
  EXPECT_TRUE(dev.hThread == nullptr);
  EXPECT_FALSE(dev.IsDead);
  EXPECT_EQ(sink.data, "one two");
  EXPECT_EQ(dev.Received.Count(), 0) << "the callback receives the data instead of the buffer";
}

TEST(BaseIo, AssertionsGuardMisuse) {
  FAKEDEVICE packets(BASEIO_NO_READER_THREAD | BASEIO_DEVICE_IS_PACKETBASED);
  packets.Feed("abc", 3);
  int before = gAssertFailures;
  EXPECT_EQ(DeviceRead(packets, 16, 0, nullptr), "");
  EXPECT_EQ(gAssertFailures - before, 1);
  EXPECT_STREQ(gLastAssertion, "(this->DeviceFlags & BASEIO_DEVICE_IS_PACKETBASED)==0");

  FAKEDEVICE dead;
  dead.KillDaemon(true);
  before = gAssertFailures;
  EXPECT_FALSE(dead.Write("x", 1));
  EXPECT_EQ(gAssertFailures - before, 1);
  EXPECT_STREQ(gLastAssertion, "!this->IsDead");
  EXPECT_EQ(dead.written, "") << "a dead device does not write";
}

TEST(BaseIo, TraceLinesAreInTheDeviceCategory) {
  std::string withCategory, withoutCategory;
  for (unsigned level : {0x103u, 0x003u}) {
    nettest::LOGCAPTURE log("net_baseio_trace.log", level);
    FAKEDEVICE dev;
    dev.Add("hi\n");
    DeviceRead(dev, 16, 100, "\n");
    (level == 0x103 ? withCategory : withoutCategory) = log.Text();
  }
  EXPECT_NE(withCategory.find("BASEIO::Read 16 100"), std::string::npos);
  EXPECT_NE(withCategory.find("RINGBUFFER::Read "), std::string::npos);
  EXPECT_NE(withCategory.find("BASEIO::Read got readuntil byte ... break;"), std::string::npos);
  EXPECT_EQ(withoutCategory.find("BASEIO::Read 16"), std::string::npos);
  EXPECT_NE(withoutCategory.find("BASEIO::BASEIO this= "), std::string::npos)
      << "constructor lines are always written";
}

}  // namespace
