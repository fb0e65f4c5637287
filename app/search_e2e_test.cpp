// The built finder against a suggestion service on this machine: run by
// testing/e2e/in_namespace.sh, in whose namespaces suggest.taobao.com is
// 127.0.0.1, nginx serves the fixture replies over HTTPS with a certificate
// that only the namespace trusts, and every request is logged. The program
// itself has no test hook: it is driven through its window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "testing/desktop.h"
#include "testing/scratch.h"
#include "text/codepage.h"
#include "text/find.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kQuery[] =
    "&_ksTS=1545615822749_1198&callback=jsonp1199&k=1&area=c2c&bucketid=11";
constexpr char kMessageTitle[] = "信息：";
constexpr char kSaveTitle[] = "另存为";
// GBK bytes of the texts the result box shows.
constexpr char kNoData[] = "\xCE\xDE\xCA\xFD\xBE\xDD";  // 无数据

// One logged request: the request line and the headers the log names, in the
// order of testing/e2e/nginx.conf.in; nginx writes a CR in a value as \r.
struct LoggedRequest {
  std::string line, traceId, server, status, transportSecurity, timingOrigin,
      vary, accept, referer, acceptLanguage, userAgent, contentType, cookie;
};

std::vector<LoggedRequest> ReadRequestLog(const fs::path& file) {
  std::vector<LoggedRequest> requests;
  std::ifstream in(file);
  for (std::string row; std::getline(in, row);) {
    std::vector<std::string> f;
    std::istringstream fields(row);
    for (std::string field; std::getline(fields, field, '\t');) {
      f.push_back(field);
    }
    f.resize(13);
    requests.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8],
                        f[9], f[10], f[11], f[12]});
  }
  return requests;
}

class SearchEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("FINDER_E2E_DIR");
    const char* program = std::getenv("FINDER_EXECUTABLE");
    if (dir == nullptr || std::getenv("DISPLAY") == nullptr) {
      // Continuous integration runs as root, where the test can run: a skip
      // there would pass it silently.
      if (std::getenv("CI") != nullptr && geteuid() == 0) {
        FAIL() << "CI is set and this is root: run the test through "
                  "testing/e2e/in_namespace.sh (ctest -R search_e2e)";
      }
      GTEST_SKIP() << "run through testing/e2e/in_namespace.sh";
    }
    ASSERT_NE(program, nullptr);
    dir_ = dir;
    pid_ = desktop::StartProgram(program);
    window_ = desktop::FindWindowOf(pid_);
    ASSERT_FALSE(window_.empty()) << "the window did not appear";
    origin_ = desktop::WindowGeometry(window_);
    desktop::Focus(window_);
    logged_ = ReadRequestLog(dir_ / "requests.log").size();
  }

  void TearDown() override { desktop::StopProgram(pid_); }

  // Client-area positions of the controls, as laid out in the window.
  void Click(int x, int y) { desktop::ClickAt(origin_.x + x, origin_.y + y); }

  // Types `keyword` and clicks 搜索. The display of the reply dispatches
  // window events, so a click that waits in the queue (an export) would run
  // inside it, while the box is still empty: a search with a keyword waits
  // until the service has logged the request (with `sent`) and the reply has
  // been listed. The result box holds a mark meanwhile, which the listing
  // replaces; the listing has ended once the box no longer shows the mark and
  // has settled.
  void Search(const std::string& keyword, bool sent = true) {
    const std::size_t before = ReadRequestLog(dir_ / "requests.log").size();
    if (!keyword.empty()) {
      Click(16 + 144, 48 + 188);  // 编辑框2
      desktop::Key("ctrl+a");
      desktop::Type("#");
    }
    Click(66 + 115, 8 + 12);  // 编辑框1
    desktop::Key("ctrl+a BackSpace");
    if (!keyword.empty()) TypeKeyword(keyword);
    const std::vector<unsigned long> marked = ResultBox();
    Click(304 + 32, 8 + 12);  // 搜索
    if (keyword.empty()) return;
    for (int i = 0; sent && i < 200; ++i) {
      if (ReadRequestLog(dir_ / "requests.log").size() > before) break;
      std::this_thread::sleep_for(100ms);
    }
    for (int i = 0; i < 100 && ResultBox() == marked; ++i) {
      std::this_thread::sleep_for(100ms);
    }
  }

  // Types `keyword` into the emptied keyword box. On a busy machine the X
  // server may lose what xdotool types through a key that it borrows for a
  // character of no key (中): while the box still shows nothing more than a
  // caret, the keyword is typed again.
  void TypeKeyword(const std::string& keyword) {
    constexpr long kCaretPixels = 40;
    const auto inside = [this] {
      return desktop::ScreenPixels(origin_.x + 68, origin_.y + 10, 226, 20);
    };
    const std::vector<unsigned long> empty = inside();
    for (int attempt = 0; attempt < 3; ++attempt) {
      desktop::Type(keyword);
      for (int i = 0; i < 20; ++i) {
        const std::vector<unsigned long> now = inside();
        long differing = 0;
        for (std::size_t p = 0; p < now.size() && p < empty.size(); ++p) {
          differing += now[p] != empty[p] ? 1 : 0;
        }
        if (differing > kCaretPixels) return;
        std::this_thread::sleep_for(100ms);
      }
    }
  }

  // The pixels inside the result box once they have stopped changing: two
  // looks a little apart agree.
  std::vector<unsigned long> ResultBox() {
    std::vector<unsigned long> last;
    for (int look = 0; look < 40; ++look) {
      std::vector<unsigned long> now =
          desktop::ScreenPixels(origin_.x + 18, origin_.y + 50, 260, 372);
      if (look > 0 && now == last) break;
      last = std::move(now);
      std::this_thread::sleep_for(50ms);
    }
    return last;
  }

  // The window of a message box, waited for up to `seconds`.
  std::string MessageBox(double seconds) {
    return desktop::FindOtherWindow(pid_, window_, kMessageTitle, seconds);
  }

  // Exports the result box through the save dialog and returns the bytes
  // written.
  std::string ExportedResult() {
    const fs::path file = dir_ / ("result" + std::to_string(++exports_));
    Click(320 + 12, 136 + 88);  // 导出结果
    EXPECT_TRUE(desktop::SaveAs(pid_, window_, kSaveTitle, file.string()));
    const std::string box = MessageBox(20);
    EXPECT_FALSE(box.empty()) << "no message after the export";
    desktop::Focus(box);
    desktop::Key("Return");
    return ReadFile(file.string() + ".txt");
  }

  // The requests logged since this test began.
  std::vector<LoggedRequest> Requests() {
    auto all = ReadRequestLog(dir_ / "requests.log");
    all.erase(all.begin(), all.begin() + std::min(logged_, all.size()));
    return all;
  }

  // Stops nginx and waits, up to 20 s, until it has gone.
  void StopServer() {
    const fs::path pidFile = dir_ / "nginx.pid";
    const std::string pid = ReadFile(pidFile);
    ASSERT_FALSE(pid.empty());
    desktop::Shell("kill " + std::to_string(std::stoi(pid)));
    for (int i = 0; i < 200 && fs::exists(pidFile); ++i) {
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(fs::exists(pidFile)) << "nginx did not stop";
  }

  // Starts nginx again and waits, up to 20 s, until it has written its pid.
  void StartServer() {
    const fs::path pidFile = dir_ / "nginx.pid";
    desktop::Shell("nginx -c " + (dir_ / "nginx.conf").string() + " -e " +
                   (dir_ / "nginx-error.log").string() + " >/dev/null 2>&1 &");
    for (int i = 0; i < 200 && ReadFile(pidFile).empty(); ++i) {
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(ReadFile(pidFile).empty()) << "nginx did not start";
  }

  fs::path dir_;
  pid_t pid_ = -1;
  std::string window_;
  desktop::Geometry origin_;
  std::size_t logged_ = 0;
  static inline int exports_ = 0;  // every export gets a new file name
};

TEST_F(SearchEndToEnd, ListsTheTermsOfAnAsciiKeywordAndRepeatsTheRequest) {
  Search("ab");
  EXPECT_EQ(ExportedResult(), "abc\r\nabd\r\n");
  Search("ab");
  EXPECT_EQ(ExportedResult(), "abc\r\nabd\r\n");

  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].line,
            std::string("GET /sug?code=utf-8&q=%61%62") + kQuery + " HTTP/1.1");
  // Two searches for one keyword send the same request.
  const auto& a = requests[0];
  const auto& b = requests[1];
  EXPECT_EQ(std::tie(a.line, a.vary, a.referer, a.userAgent),
            std::tie(b.line, b.vary, b.referer, b.userAgent));
}

TEST_F(SearchEndToEnd, ChineseKeywordIsSentAsUtf8AndListedInGbk) {
  Search("中");
  if (const char* shot = std::getenv("FINDER_E2E_SCREENSHOT")) {
    desktop::Shell("import -window " + window_ + " " + shot);
  }
  EXPECT_TRUE(MessageBox(0).empty()) << "a search shows no message box";
  EXPECT_EQ(ExportedResult(),
            "\xD6\xD0\xCE\xC4\r\n"                    // 中文
            "\xD6\xD0\xB9\xFA\r\n"                    // 中国
            "\xD6\xD0\xB9\xFA\xD2\xC6\xB6\xAF\r\n");  // 中国移动

  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  const LoggedRequest& r = requests[0];
  const std::string target =
      std::string("/sug?code=utf-8&q=%E4%B8%AD") + kQuery;
  EXPECT_EQ(r.line, "GET " + target + " HTTP/1.1");
  EXPECT_EQ(r.traceId, "7f3c2ad0b4e61987c05d2b3f9a1e4c");
  EXPECT_EQ(r.server, "Tengine/Aserver");
  EXPECT_EQ(r.status, "200");
  EXPECT_EQ(r.transportSecurity, "max-age=31536000");
  EXPECT_EQ(r.timingOrigin, "*");
  EXPECT_EQ(r.vary, "Accept-Encoding");  // the block's final CR is not sent
  EXPECT_EQ(r.accept, "*/*");
  EXPECT_EQ(r.referer, "https://suggest.taobao.com" + target);
  EXPECT_EQ(r.acceptLanguage, "zh-cn");
  EXPECT_EQ(r.userAgent, "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(r.cookie, "");
}

TEST_F(SearchEndToEnd, EscapedTermsAndFullWidthSpacesListCleanTerms) {
  Search("pct");
  EXPECT_EQ(ExportedResult(), "\xD6\xD0\xCE\xC4\r\nabc\r\n");  // 中文, abc
}

TEST_F(SearchEndToEnd, EmptyKeywordAsksForOneAndSendsNothing) {
  Search("", false);
  const std::string box = MessageBox(20);
  ASSERT_FALSE(box.empty()) << "no message box for an empty keyword";
  desktop::Focus(box);
  desktop::Key("Return");
  EXPECT_TRUE(Requests().empty());
}

TEST_F(SearchEndToEnd, ReplyWithoutTermsAndStoppedServerShowNoData) {
  Search("zz");
  EXPECT_TRUE(MessageBox(1).empty());
  EXPECT_EQ(ExportedResult(), kNoData);
  ASSERT_EQ(Requests().size(), 1u);

  StopServer();
  Search("ab", false);
  EXPECT_TRUE(MessageBox(1).empty()) << "a failed search shows no message";
  EXPECT_EQ(ExportedResult(), kNoData);
  StartServer();
}

// finder-cli asks the same service, in the same world, and lists the same
// terms as the window, in UTF-8.
TEST_F(SearchEndToEnd, CommandLineListsTheSameTermsAsTheWindow) {
  const char* cli = std::getenv("FINDER_CLI_EXECUTABLE");
  ASSERT_NE(cli, nullptr);
  for (const std::string keyword : {"中", "pct", "ab"}) {
    SCOPED_TRACE(keyword);
    Search(keyword);
    std::string listed = AnsiToUtf8(ExportedResult());
    listed = ReplaceSubtext(listed, "\r\n", "\n", true);
    const fs::path out = dir_ / ("cli-" + std::to_string(exports_));
    desktop::Shell(std::string(cli) + " --no-history -q " + keyword + " > " +
                   out.string());
    EXPECT_EQ(ReadFile(out), listed);
  }
}

}  // namespace
