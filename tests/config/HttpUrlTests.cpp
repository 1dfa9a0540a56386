#include <utility>  // pair
#include <vector>   // vector

#include <gtest/gtest.h>

#include "config/HttpUrl.h"

namespace tarvel {
namespace {

using detail::HttpUrl;

TEST(HttpUrlTests, AcceptsAbsoluteHttpUrlsAndNamesTheirOrigin) {
  struct Row {
    const char* text;
    const char* origin;
    bool query, fragment;
  };
  const std::vector<Row> rows = {
      {"https://api.tarvel.in/v1/order/verify", "https://api.tarvel.in:443", false, false},
      {"HTTPS://API.Tarvel.in", "https://api.tarvel.in:443", false, false},
      {"http://127.0.0.1:8080/v2/rto/track?a=%20b", "http://127.0.0.1:8080", true, false},
      {"http://[::1]:8080/x", "http://[::1]:8080", false, false},
      {"http://host?q", "http://host:80", true, false},
      {"http://host/#top", "http://host:80", false, true},
      {"http://host/#a?b", "http://host:80", false, true},  // "?" inside the fragment
      {"https://host:65535", "https://host:65535", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto url = HttpUrl::parse(row.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->origin(), row.origin);
    EXPECT_EQ(url->hasQuery(), row.query);
    EXPECT_EQ(url->hasFragment(), row.fragment);
  }
}

TEST(HttpUrlTests, RefusesEverythingElse) {
  for (const char* bad : {"",
                          "not a url",
                          "api.tarvel.in/v1",
                          "ftp://host/x",
                          "file:///etc/hosts",
                          "javascript:alert(1)",
                          "http:///v1/user/send-otp",
                          "http://",
                          "https:///path",
                          "http://a b/",
                          "http://host/a b",
                          "http://host/\n",
                          "http://host\n/",
                          "http://host:99999/",
                          "http://host:0/",
                          "http://host:/",
                          "http://host:8x/",
                          "http://user:pw@host/",
                          "http://[::1/",
                          "http://[]/",
                          "http://ho<st/"}) {
    EXPECT_FALSE(HttpUrl::parse(bad)) << bad;
  }
}

TEST(HttpUrlTests, TextForTheLogLosesQueryFragmentAndCredentials) {
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"http://127.0.0.1:9/steal?auth_token=x#f", "http://127.0.0.1:9/steal"},
      {"https://user:secret@host/path?x", "https://host/path"},
      {"https://host/a@b", "https://host/a@b"},  // an "@" in the path is no credential
      {"no url?at=all", "no url"},
  };
  for (const auto& [text, cleaned] : rows) EXPECT_EQ(HttpUrl::withoutSecrets(text), cleaned);
}

}  // namespace
}  // namespace tarvel
