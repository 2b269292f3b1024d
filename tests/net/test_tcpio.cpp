// The TCP/IP device against in-process peers on 127.0.0.1: resolving, connecting with a
// time-out, reading lines, a peer that hangs up, reconnecting, error codes and the log.
#include "tests/net/netpeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "net/tcp.h"
#include "net/tcpio.h"
#include "tests/net/netlog.h"

using nettest::NowMs;
using nettest::PEER;

namespace {

std::string Dotted(unsigned long a) {
  in_addr in;
  in.s_addr = a;
  return inet_ntoa(in);
}

TEST(TcpResolv, DestinationsTable) {
  nettest::StartWinsock();
  struct Case {
    const char* destination;
    bool found;
    int port;
    const char* address;
    const char* name;
  } cases[] = {
      {"localhost:25", true, 25, "127.0.0.1", "localhost"},
      {"localhost 25", true, 25, "127.0.0.1", "localhost"},
      {"localhost", true, 23, "127.0.0.1", "localhost"},
      {" 010.001.002.003", true, 23, "10.1.2.3", "<unknown>"},
      {"#*: 127.0.0.1:smtp", true, 25, "127.0.0.1", "<unknown>"},
      {"127.0.0.1:2525:smtp", true, 2525, "127.0.0.1", "<unknown>"},
      {"127.0.0.1 no-such-service", true, 0, "127.0.0.1", "<unknown>"},
  };
  for (bool legacy : {false, true}) {
    TCPIPIO::UseLegacyResolver(legacy);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.destination) + (legacy ? " (legacy resolver)" : ""));
      TCPHOSTRECORD rec;
      STRING error;
      EXPECT_EQ(TCPIPIO::Resolv(c.destination, &rec, &error, true), c.found) << error.Safe();
      EXPECT_EQ(rec.Port, c.port);
      ASSERT_GE(rec.Count, 1);
      EXPECT_EQ(Dotted(rec.Addresses[0]), c.address);
      EXPECT_STREQ(rec.Name, c.name);
      EXPECT_EQ(rec.Family, AF_INET);
      EXPECT_EQ(rec.AddressLength, 4);
      EXPECT_EQ(error.HasText(), c.port == 0) << error.Safe();
    }
  }
  TCPIPIO::UseLegacyResolver(false);
}

TEST(TcpResolv, NameLookupOfTheAddress) {
  for (bool legacy : {false, true}) {
    TCPIPIO::UseLegacyResolver(legacy);
    TCPHOSTRECORD rec;
    EXPECT_TRUE(TCPIPIO::Resolv("127.0.0.1:25", &rec, nullptr, false));
    EXPECT_STREQ(rec.Name, "localhost") << legacy;
  }
  TCPIPIO::UseLegacyResolver(false);
}

TEST(TcpErrors, CodesClassesAndTexts) {
  struct Case {
    int code;
    int errorClass;
    const char* text;
  } cases[] = {
      {4096, 400, "No response. (why)"},
      {4097, 500, "No TCP/IP socket or service. (why)"},
      {4098, 500, "Host not found. (why)"},
      {4099, 500, "Remote disconnected"},
      {4100, 500, "Recv failed"},
      {4101, 500, "Error Ioctl failed. (why)"},
      {4102, 500, "Listen failed. (why)"},
      {4103, 500, "Accept failed. (why)"},
      {4104, 500, "Bind failed. (why)"},
      {0, 200, "No Error"},
      {1234, 599, "1234"},
  };
  TCPIPIO dev("me", "", "0");
  for (const Case& c : cases) {
    EXPECT_EQ(TCPIPIO::ErrorText(c.code, STRING("why")), c.text);
    EXPECT_EQ(TCPIPIO::ErrorClass(c.code), c.errorClass);
    dev.LastError = c.code;
    dev.LastErrorString = "why";
    EXPECT_EQ(dev.GetProperty("LastErrorString"), c.text);
    EXPECT_EQ(dev.GetProperty("LASTERRORCLASS").ToInt(), c.errorClass);
    EXPECT_EQ(dev.GetProperty("LastError").ToInt(), c.code);
    EXPECT_EQ(dev.GetProperty("WSALASTERRORSTRING"), "why");
  }
}

TEST(TcpErrors, WinsockTexts) {
  STRING refused = TCP::GetLastErrorString(61);  // counted from WSABASEERR: 10061
  EXPECT_EQ(refused, TCP::GetLastErrorString(WSAECONNREFUSED));
  EXPECT_TRUE(refused.HasText());
  EXPECT_NE(refused.Safe()[refused.Length() - 1], '\n');
}

TEST(TcpDevice, PropertiesOfANewDevice) {
  TCPIPIO dev("host:port", "", "0");
  EXPECT_EQ(dev.OurId, "port[host]");
  EXPECT_TRUE(dev.DevIsReady());
  char own[256] = "";
  gethostname(own, sizeof own);
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {
      {"ONLINE", "0"},       {"OwnId", own},           {"CALLERID", "<unknown>"},
      {"DEVICENAME", "TCPIP"}, {"SOCKET", "-1"},       {"ACCEPTPORT", "-1"},
      {"BANDWIDTH", "10000000"}, {"IDLE_TIME", "-1"}, {"LASTERROR", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(dev.GetProperty(c.name).Safe()), c.value) << c.name;
  int before = gAssertFailures;
  dev.GetProperty("COLOUR");
  EXPECT_EQ(gAssertFailures - before, 1);
  EXPECT_STREQ(gLastAssertion, "FALSE");
}

TEST(TcpDevice, ConnectsExchangesLinesAndSeesThePeerHangUp) {
  std::string fromDevice;
  PEER peer({[&](SOCKET c) {
    nettest::SendText(c, "220 ready\r\n");
    fromDevice = nettest::Receive(c, 100, 3000, "\n");
    nettest::SendText(c, "250-first\r\n250 last\r\n221 bye\r\n");
    Sleep(100);
  }});
  TCPIPIO dev("me", "", "0");
  ASSERT_TRUE(dev.MakeCall(peer.Destination().c_str())) << dev.GetProperty("LASTERRORSTRING").Safe();
  EXPECT_EQ(dev.GetProperty("ONLINE"), "1");
  EXPECT_EQ(dev.GetProperty("CALLERID"), "localhost (127.0.0.1)");
  EXPECT_EQ(dev.GetProperty("IDLE_TIME"), "0");
  char line[256];
  ASSERT_TRUE(TCP::ReadLine(&dev, line, sizeof line, 5000));
  EXPECT_STREQ(line, "220 ready");
  ASSERT_TRUE(TCP::WriteCmd(&dev, "EHLO me", line, sizeof line, 5000));
  EXPECT_STREQ(line, "250-first");
  EXPECT_TRUE(TCP::ReadLine(&dev, line, sizeof line, 5000));
  EXPECT_STREQ(line, "250 last");
  EXPECT_TRUE(TCP::ReadLine(&dev, line, sizeof line, 5000));
  EXPECT_STREQ(line, "221 bye");
  peer.Join();
  EXPECT_EQ(fromDevice, "EHLO me\r\n");

  double t0 = NowMs();
  EXPECT_FALSE(TCP::ReadLine(&dev, line, sizeof line, 5000));
  EXPECT_LT(NowMs() - t0, 2000.0) << "a closed connection ends the read early";
  EXPECT_STREQ(line, "");
  EXPECT_FALSE(dev.DevIsConnected());
  EXPECT_EQ(dev.GetProperty("ONLINE"), "0");
  EXPECT_EQ(dev.LastError, TCPERR_REMOTE_DISCONNECTED) << "the reason stays readable";
  EXPECT_EQ(dev.GetProperty("CALLERID"), "<unknown>");
  EXPECT_FALSE(dev.Write("x", 1));
}

TEST(TcpDevice, ConnectsAgainAfterADrop) {
  std::vector<std::string> got(2);
  PEER peer({[&](SOCKET c) { nettest::SendText(c, "one\r\n"); },
             [&](SOCKET c) {
               nettest::SendText(c, "two\r\n");
               got[1] = nettest::Receive(c, 100, 3000, "\n");
             }});
  TCPIPIO dev("me", "", "0");
  char line[64];
  ASSERT_TRUE(dev.MakeCall(peer.Destination().c_str()));
  EXPECT_TRUE(TCP::ReadLine(&dev, line, sizeof line, 5000));
  EXPECT_STREQ(line, "one");
  EXPECT_FALSE(TCP::ReadLine(&dev, line, sizeof line, 5000));
  EXPECT_FALSE(dev.DevIsConnected());

  ASSERT_TRUE(dev.MakeCall(peer.Destination().c_str())) << dev.GetProperty("LASTERRORSTRING").Safe();
  EXPECT_EQ(dev.LastError, 0);
  EXPECT_TRUE(TCP::ReadLine(&dev, line, sizeof line, 5000));
  EXPECT_STREQ(line, "two");
  EXPECT_TRUE(TCP::WriteCmd(&dev, "QUIT", nullptr, 0, 0));
  peer.Join();
  EXPECT_EQ(got[1], "QUIT\r\n");
  EXPECT_TRUE(dev.DropCall());
  EXPECT_EQ(dev.LastError, 0);
  EXPECT_FALSE(dev.DevIsConnected());
}

TEST(TcpDevice, ConnectFailures) {
  TCPIPIO dev("me", "", "0");
  // A port nobody listens on: bound, then closed again.
  int port = 0;
  SOCKET s = nettest::Listen(1, &port);
  closesocket(s);
  double t0 = NowMs();
  EXPECT_FALSE(dev.MakeCall(("127.0.0.1:" + std::to_string(port)).c_str()));
  EXPECT_LT(NowMs() - t0, 5000.0);
  EXPECT_EQ(dev.LastError, TCPERR_NO_RESPONSE);
  EXPECT_EQ(dev.GetProperty("LASTERRORCLASS"), "400");
  EXPECT_EQ(std::string(dev.GetProperty("LASTERRORSTRING").Safe()).rfind("No response. (", 0), 0u);
  EXPECT_TRUE(dev.LastErrorString.HasText());

  EXPECT_FALSE(dev.MakeCall("127.0.0.1 no-such-service"));
  EXPECT_EQ(dev.LastError, TCPERR_NO_SOCKET_OR_SERVICE);
  EXPECT_FALSE(dev.DevIsConnected());
}

TEST(TcpDevice, ConnectTimeOutAgainstAListenerThatNeverAccepts) {
  int port = 0;
  SOCKET listener = nettest::Listen(0, &port);
  ASSERT_NE(listener, INVALID_SOCKET);
  // Fill the listener's queue until a connect stays pending.
  std::vector<SOCKET> fillers;
  bool pending = false;
  for (int i = 0; i < 8 && !pending; i++) {
    SOCKET f = socket(AF_INET, SOCK_STREAM, 0);
    u_long nb = 1;
    ioctlsocket(f, FIONBIO, &nb);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((u_short)port);
    connect(f, (sockaddr*)&a, sizeof a);
    fd_set w;
    FD_ZERO(&w);
    FD_SET(f, &w);
    timeval tv = {0, 300000};
    pending = select(0, nullptr, &w, nullptr, &tv) == 0;
    fillers.push_back(f);
  }
  ASSERT_TRUE(pending) << "every connect to the full listener was accepted at once";

  TCPIPIO dev("me", "", "0");
  dev.ConnectTimeout = 1000;
  double t0 = NowMs();
  EXPECT_FALSE(dev.MakeCall(("127.0.0.1:" + std::to_string(port)).c_str()));
  double waited = NowMs() - t0;
  EXPECT_GE(waited, 900.0);
  EXPECT_LT(waited, 5000.0);
  EXPECT_EQ(dev.LastError, TCPERR_NO_RESPONSE);
  EXPECT_TRUE(dev.LastErrorString.HasText());
  for (SOCKET f : fillers) closesocket(f);
  closesocket(listener);
}

TEST(TcpDevice, AWriteThatCannotCompleteGivesUp) {
  std::atomic<bool> done(false);
  PEER peer({[&](SOCKET) {
    // Never reads: the connection's buffers fill up.
    for (int i = 0; i < 1500 && !done; i++) Sleep(10);
  }});
  TCPIPIO dev("me", "", "0");
  ASSERT_TRUE(dev.MakeCall(peer.Destination().c_str()));
  std::string block(64 * 1024 * 1024, 'x');
  double t0 = NowMs();
  EXPECT_FALSE(dev.Write(block.data(), (int)block.size()));
  done = true;
  EXPECT_LT(NowMs() - t0, 15000.0);
  EXPECT_FALSE(dev.DevIsConnected());
  EXPECT_EQ(dev.LastError, TCPERR_NO_RESPONSE) << dev.LastErrorString.Safe();
}

TEST(TcpLog, PasswordsAreMaskedAndDumpsNeedLevelSeven) {
  struct Case {
    const char* command;
    const char* shown;
  } cases[] = {
      {"PASS secret", "PASS ******"},
      {"pass secret word", "pass ******"},
      {"a1 IMAP LOGIN bob secret", "a1 IMAP LOGIN ******"},
      {"USER bob", "USER bob"},
      {"LOGIN bob", "LOGIN bob"},
  };
  for (const Case& c : cases) EXPECT_EQ(TCP::MaskCommand(c.command), c.shown);

  std::string received;
  PEER peer({[&](SOCKET c) {
    received = nettest::Receive(c, 100, 3000, "HELLO\r\n");
    nettest::SendText(c, "+OK\r\n");
    Sleep(100);
  }});
  std::string dumped;
  {
    nettest::LOGCAPTURE log("net_tcp_trace.log", 0x206);
    TCPIPIO dev("me", "", "0");
    ASSERT_TRUE(dev.MakeCall(peer.Destination().c_str()));
    char reply[64];
    EXPECT_TRUE(TCP::WriteCmd(&dev, "PASS secret", nullptr, 0, 0));
    LogitLevel = 0x207;
    EXPECT_TRUE(TCP::WriteCmd(&dev, "HELLO", reply, sizeof reply, 5000));
    EXPECT_STREQ(reply, "+OK");
    dumped = log.Text();
  }
  peer.Join();
  EXPECT_EQ(received, "PASS secret\r\nHELLO\r\n");
  EXPECT_NE(dumped.find("TCP::WriteCmd PASS ******"), std::string::npos);
  EXPECT_EQ(dumped.find("secret"), std::string::npos) << "the password appears nowhere";
  EXPECT_NE(dumped.find("TCP::WriteCmd HELLO"), std::string::npos);
  EXPECT_NE(dumped.find("TCP::WriteCmd returned +OK"), std::string::npos);
  EXPECT_NE(dumped.find("TCPIPIO::SEND : "), std::string::npos);
  EXPECT_NE(dumped.find("    48 45 4c 4c 4f 0d 0a  [HELLO..]"), std::string::npos)
      << "the level-7 dump";
  EXPECT_NE(dumped.find("    2b 4f 4b 0d 0a  [+OK..]"), std::string::npos);
}

}  // namespace
