#include "http/request_object.h"

#include <gtest/gtest.h>

#include <string>

#include "http/request_test_support.h"

namespace {

std::shared_ptr<RequestObject> MakeObject() {
  std::shared_ptr<RequestObject> object = TrustingObject();
  if (!object) ADD_FAILURE() << "no request object";
  return object;
}

TEST(RequestObject, FailedCallsAreRecordedAndReadsGiveNothing) {
  const struct {
    const char* name;
    void (*call)(RequestObject&);
  } cases[] = {
      {"Send before Open", [](RequestObject& o) { o.Send(); }},
      {"asynchronous Open",
       [](RequestObject& o) { o.Open("GET", "https://127.0.0.1/", true); }},
      {"method that is no token",
       [](RequestObject& o) { o.Open("GE T", "https://127.0.0.1/"); }},
      {"scheme other than http(s)",
       [](RequestObject& o) { o.Open("GET", "file:///etc/passwd"); }},
      {"unknown option", [](RequestObject& o) { o.Option(5, 1); }},
      {"named proxy without a name", [](RequestObject& o) { o.SetProxy(2); }},
      {"unknown proxy setting",
       [](RequestObject& o) { o.SetProxy(7, "127.0.0.1:1"); }},
      {"unknown credentials target",
       [](RequestObject& o) { o.SetCredentials("u", "p", 2); }},
      {"header before Open",
       [](RequestObject& o) { o.SetRequestHeader("X", "1"); }},
      {"header name of line breaks only",
       [](RequestObject& o) {
         o.Open("GET", "https://127.0.0.1/");
         o.SetRequestHeader("\r\n", "1");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto object = MakeObject();
    ASSERT_TRUE(object);
    c.call(*object);
    EXPECT_NE(object->LastError(), "");
    EXPECT_TRUE(object->ResponseBody().empty());
    EXPECT_EQ(object->GetAllResponseHeaders(), "");
    EXPECT_EQ(object->Status(), 0);
  }
}

TEST(RequestObject, SendsOnlyTheHeadersItWasGiven) {
  TestServer server(AnswerOk, Https());
  const auto object = MakeObject();
  ASSERT_TRUE(object);
  object->Open("POST", server.Url("/form"));
  object->SetRequestHeader("X-Split\r", "one\r\nInjected: yes");
  object->SetRequestHeader("", "dropped");
  object->SetRequestHeader("X-Last", "");
  // A body this large would make libcurl ask for "100-continue".
  object->Send(Text(2 << 20, 'z'));
  EXPECT_NE(object->LastError().find("empty header name"), Text::npos)
      << object->LastError();
  EXPECT_EQ(object->Status(), 200);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::vector<std::string> want = {
      "Host: " + server.HostAndPort(),
      "X-Split: oneInjected: yes",
      "X-Last:",
      "Content-Length: 2097152",
  };
  EXPECT_EQ(requests[0].headerLines, want);
  EXPECT_EQ(requests[0].body.size(), 2u << 20);
}

TEST(RequestObject, ServerCredentialsGoAsBasicAuthorization) {
  TestServer server(AnswerOk, Https());
  const auto object = MakeObject();
  ASSERT_TRUE(object);
  object->SetCredentials("user", "p\xC3\xA4ss:word", kCredentialsForServer);
  object->Open("GET", server.Url("/"));
  object->Send();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // base64 of "user:p\xC3\xA4ss:word"
  EXPECT_EQ(requests[0].Header("Authorization"), "Basic dXNlcjpww6Rzczp3b3Jk");
  EXPECT_EQ(requests[0].Header("Proxy-Authorization"), std::nullopt);
}

TEST(RequestObject, CertificateErrorsIgnoredOnlyWhenAsked) {
  TestServer otherName(AnswerOk, {.tls = &SharedTestCertificates().otherName});
  const struct {
    const char* name;
    bool trustTestAuthority;
    int ignored;
    int wantStatus;
  } cases[] = {
      {"wrong name, verified", true, 0, 0},
      {"wrong name, name check off", true, kIgnoreInvalidCommonName, 200},
      {"unknown authority, name check off only", false,
       kIgnoreInvalidCommonName, 0},
      {"unknown authority, all ignored", false, kIgnoreAllCertificateErrors,
       200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Wine's Schannel checks no chain against the system's store (libcurl
    // checks one itself only against a CA file it is given): there an
    // unknown authority passes, and a case that wants it refused cannot fail.
    if (!c.trustTestAuthority && c.wantStatus == 0 && UnderWine()) continue;
    const auto object =
        c.trustTestAuthority ? MakeObject() : RequestObject::Create();
    ASSERT_TRUE(object);
    object->Option(kOptionIgnoreCertificateErrors, c.ignored);
    object->Open("GET", otherName.Url("/"));
    object->Send();
    EXPECT_EQ(object->Status(), c.wantStatus) << object->LastError();
  }
}

TEST(RequestObject, FailedExchangeClearsThePreviousResponse) {
  TestServer server(AnswerOk, Https());
  const auto object = MakeObject();
  ASSERT_TRUE(object);
  object->Open("GET", server.Url("/"));
  object->Send();
  ASSERT_EQ(object->Status(), 200);
  const RefusingPort refusing;
  object->Open("GET", RefusingUrl(refusing));
  object->Send();
  EXPECT_EQ(object->Status(), 0);
  EXPECT_EQ(object->GetAllResponseHeaders(), "");
  EXPECT_TRUE(object->ResponseBody().empty());
  EXPECT_NE(object->LastError(), "");
}

TEST(RequestObject, SendStallEndsWithinTheSendTimeout) {
  // The server never reads, so the socket buffers fill and sending stalls.
  TestServer server(nullptr, {.silent = true});
  const auto object = MakeObject();
  ASSERT_TRUE(object);
  object->SetTimeouts(1000, 1000, 1000, 1000);
  object->Open("POST", server.Url("/upload"));
  const Stopwatch clock;
  object->Send(Bytes(32 << 20, 0x55));
  const double seconds = clock.Seconds();
  EXPECT_EQ(object->Status(), 0);
  EXPECT_NE(object->LastError().find("sent"), Text::npos)
      << object->LastError();
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 1.0 + kLoadMarginSeconds);
}

}  // namespace
