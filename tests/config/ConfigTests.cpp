// The configuration's pure parts: bounded JSON, URL texts and base URL overrides, where the extra
// certificate authority applies without overrides, order routing and colours.
#include <cstdlib>   // getenv
#include <optional>  // optional, nullopt
#include <string>    // string
#include <utility>   // pair
#include <vector>    // vector

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "config/BaseUrlOverride.h"
#include "config/BoundedJson.h"
#include "config/ExtraCaScope.h"
#include "config/HttpUrl.h"
#include "config/OrderRoute.h"
#include "network/LogRedaction.h"
#include "tarvel/Color.h"

namespace tarvel {
namespace {

using detail::BoundedJson;
using detail::HttpUrl;
using Refusal = BoundedJson::Refusal;

std::string nested(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(BoundedJsonTests, ParsesWithinBoundsAndNamesWhyNot) {
  constexpr std::size_t kBytes = 64;
  constexpr std::size_t kDepth = 8;
  struct Row {
    std::string text;
    std::optional<Refusal> refusal;  // nothing: parsed
  };
  const std::vector<Row> rows = {
      {R"({"a": [1, {"b": "c"}]})", std::nullopt},
      {"\"caf\\u00e9 \U0001F3A8\"", std::nullopt},  // escapes and four-byte UTF-8
      {nested(kDepth), std::nullopt},
      {"[" + nested(kDepth) + "]", Refusal::tooDeep},
      {"{\"a\": \"" + std::string(30, '[') + "\\\"\"}", std::nullopt},  // brackets in strings
      {std::string(kBytes - 2, ' ') + "{}", std::nullopt},              // exactly the limit
      {std::string(kBytes - 1, ' ') + "{}", Refusal::tooLarge},
      {"\xFF{}", Refusal::notUtf8},                 // no UTF-8 lead byte
      {"{\"a\": \"\xC3\x28\"}", Refusal::notUtf8},  // broken sequence inside a string
      {"\"\xED\xA0\x80\"", Refusal::notUtf8},       // surrogate
      {"\"\xF4\x90\x80\x80\"", Refusal::notUtf8},   // beyond U+10FFFF
      {"{\"data\": {}} trailing", Refusal::notJson},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto parsed = detail::parseBoundedJson(row.text, kBytes, kDepth);
    EXPECT_EQ(parsed.value.has_value(), !row.refusal.has_value());
    if (row.refusal) {
      EXPECT_EQ(parsed.refusal, *row.refusal);
    }
  }
}

// Each level is one stack frame in a recursive parser, printer or destructor; 60 000 of them
// overflow a thread's stack. The bound refuses them before parsing; allowed that deep, they
// must still parse, print and go away without recursion.
TEST(BoundedJsonTests, SixtyThousandLevelsNeverRecurse) {
  const std::string deep = nested(60000);
  EXPECT_EQ(detail::parseBoundedJson(deep, deep.size(), 64).refusal, Refusal::tooDeep);

  auto parsed = detail::parseBoundedJson(deep, deep.size(), 60000);
  ASSERT_TRUE(parsed);
  std::string described = detail::describeForLog(*parsed.value, 100);
  EXPECT_EQ(described.rfind(std::string(100, '['), 0), 0u);
  EXPECT_NE(described.find("(120000 bytes in all)"), std::string::npos) << described;
  parsed.value.reset();  // destroyed here, within the test
}

// One table of URL texts: whether each parses as an absolute http(s) URL and its origin, and
// whether it may stand as a base URL override (no query or fragment: paths are appended to it).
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
      {"http://host#a?b", "http://host:80", false, true},  // "?" inside the fragment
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

// The default staging origins (another scheme, port or a production host, with overrides:
// ComponentAgainstSandboxTests).
TEST(ConfigTests, ExtraAuthorityAppliesToTheDefaultStagingOriginsOnly) {
  for (const char* variable :
       {"TARVEL_STAGING_API_URL", "TARVEL_STAGING_ANALYTICS_URL", "TARVEL_STAGING_WEB_URL"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') GTEST_SKIP() << variable << " is set";
  }
  const std::vector<std::pair<const char*, bool>> urls = {
      {"https://STAGING-API.tarvel.in:443/v1/order/verify", true},
      // The staging web page is the production one unless overridden: production wins.
      {"https://checkout.tarvel.in/custom.html", false},
      {"https://staging-api.tarvel.in.example/", false},
      {"not a url", false},
  };
  for (const auto& [url, applies] : urls) {
    EXPECT_EQ(detail::extraCaAppliesTo(url), applies) << url;
  }
}

// Every route runs end to end in TarvelCheckoutRoutingTests; these are the orders it leaves out.
TEST(OrderRouteTests, NearMissesOfTheTableTakeTheDefaultRow) {
  const std::nullopt_t missing = std::nullopt;  // the key is left out of the order
  struct Row {
    Dictionary orderType;
    std::optional<Dictionary> upiApp;
    detail::OrderRoute route;
  };
  const std::vector<Row> rows = {
      {Dictionary::object(), "customweb", detail::OrderRoute::none},
      {"Non-VX", missing, detail::OrderRoute::verifyOtpPushed},
      {"cod", Dictionary(false), detail::OrderRoute::verifyOtpPushed},
  };
  for (const auto& row : rows) {
    Dictionary order = {{"mid", "m"}, {"moid", "o"}, {"order_type", row.orderType}};
    if (row.upiApp) order["upi_app"] = *row.upiApp;
    SCOPED_TRACE(order.dump());
    EXPECT_EQ(detail::routeOrder(order), row.route);
  }
}

TEST(ColorTests, HexStringEdgeCases) {
  const Color black{0, 0, 0, 255};
  const Color green{10, 156, 77, 255};
  // "\u" takes exactly four hex digits, "\U" eight, an octal escape at most three: the digits
  // after them stay digits.
  const std::vector<std::pair<std::string, Color>> cases = {
      {"FFF", {255, 255, 255, 255}},   // short form repeats each digit
      {"#0a9c4d;", green},             // trimmed decoration
      {"80FF0000", {255, 0, 0, 128}},  // eight digits carry alpha first
      {"FFFF", black},                 // any other length
      {"0x1234", {0, 18, 52, 255}},
      {"\u00A0\U0001F3A80A9C4D\u3000", green},  // non-ASCII spaces and emoji are trimmed
      {"\3770A9C4D\303", green},                // malformed UTF-8 (\377, a lone \303) is no letter
      {"\xC0\xAF\xED\xA0\x80", black},          // overlong, surrogate
      {"AB\377CDE", {0, 0, 0xAB, 255}},         // inner malformed bytes count one each
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE('"' + text + '"');
    EXPECT_EQ(Color::fromHexString(text), expected);
  }
}

}  // namespace
}  // namespace tarvel
