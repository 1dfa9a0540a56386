// One table of URL texts: whether each parses as an absolute http(s) URL and its origin, and
// whether it may stand as a base URL override (no query or fragment: paths are appended to it).
#include <string>   // string
#include <utility>  // pair
#include <vector>   // vector

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "config/BaseUrlOverride.h"
#include "config/HttpUrl.h"

namespace tarvel {
namespace {

using detail::HttpUrl;

TEST(HttpUrlTests, AcceptsAbsoluteHttpUrlsAndOnlyThoseWithoutQueryOrFragmentAsBases) {
  struct Row {
    const char* text;
    const char* origin;  // nullptr: refused
    bool query = false, fragment = false;
  };
  std::vector<Row> rows = {
      {"HTTPS://API.Tarvel.in/v1/order/verify", "https://api.tarvel.in:443"},
      {"http://127.0.0.1:8080/v2/rto/track?a=%20b", "http://127.0.0.1:8080", true},
      {"http://[::1]:8080/x/", "http://[::1]:8080"},
      {"http://host?q", "http://host:80", true},
      {"http://host/#a?b", "http://host:80", false, true},  // "?" inside the fragment
      {"https://host:65535", "https://host:65535"},
  };
  // Refused, one for each reason.
  for (const char* text : {"127.0.0.1:8080", "http://host/a b", "http:///v1/user/send-otp",
                           "http://user:pw@host/", "http://[::1/", "http://ho<st/", "http://host:/",
                           "http://host:99999/", "http://host:8x/"}) {
    rows.push_back({text, nullptr});
  }
  test::LogCapture log;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto url = HttpUrl::parse(row.text);
    ASSERT_EQ(url.has_value(), row.origin != nullptr);
    if (url) {
      EXPECT_EQ(url->origin(), row.origin);
      EXPECT_EQ(url->hasQuery(), row.query);
      EXPECT_EQ(url->hasFragment(), row.fragment);
    }
    // As an override: taken with a closing slash, or refused for the default with one line.
    log.clear();
    const std::string base = row.text;
    const bool isBase = row.origin && !row.query && !row.fragment;
    EXPECT_EQ(detail::resolveBaseUrl("TARVEL_STAGING_API_URL", row.text, "https://d/"),
              isBase ? base + (base.back() == '/' ? "" : "/") : "https://d/");
    EXPECT_EQ(log.lines().size(), isBase ? 0u : 1u);
    EXPECT_TRUE(isBase || log.contains("TARVEL_STAGING_API_URL=")) << log.text();
    EXPECT_TRUE(isBase || log.contains("not an http or https URL")) << log.text();
  }
  // Unset or empty: the default, silently.
  log.clear();
  EXPECT_EQ(detail::resolveBaseUrl("V", nullptr, "https://d/"), "https://d/");
  EXPECT_EQ(detail::resolveBaseUrl("V", "", "https://d/"), "https://d/");
  EXPECT_TRUE(log.lines().empty());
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
