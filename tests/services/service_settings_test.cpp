// The service settings: the shipped sample file, the forms of the ad ids, and clear errors (with
// the ads switched off rather than a bad id sent on) for everything malformed.
#include "services/services_fixture.h"

#include "platform/services/ad_ids.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace polyx::test {
namespace {

// Each row is put to both checks, so an id good in one form must also fail the other: a slash
// marks an ad unit, a tilde an app. The failing rows each stay close to a good id, so a loose
// match on prefix or total length would let some of them through.
TEST(AdIds, Forms) {
  struct Case {
    const char* id;
    bool unit;
    bool app;
  };
  const Case cases[] = {
      {"ca-app-pub-1234567890123456/1234567890", true, false},
      {"ca-app-pub-1234567890123456~1234567890", false, true},
      {"ca-app-pub-123456789012345/1234567890", false, false},    // 15-digit publisher
      {"ca-app-pub-12345678901234567/123456789", false, false},   // digits shifted across the slash
      {"ca-app-pub-1234567890123456/123456789", false, false},    // 9-digit unit
      {"ca-app-pub-1234567890123456/12345678901", false, false},  // 11-digit unit
      {"ca-app-pub-1234567890123456/123456789a", false, false},
      {"ca-app-pub-1234567890123456-1234567890", false, false},
      {"CA-APP-PUB-1234567890123456/1234567890", false, false},
      {"ca-app-pub-1234567890123456/1234567890 ", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAdUnitId(c.id), c.unit) << c.id;
    EXPECT_EQ(IsAdAppId(c.id), c.app) << c.id;
  }
  // The publisher is the 16-digit run between the prefix and the separator. Text that is no ad id
  // gives an empty string rather than an error.
  EXPECT_EQ(AdPublisherOf("ca-app-pub-1234567890123456/1234567890"), "1234567890123456");
  EXPECT_EQ(AdPublisherOf("nonsense"), "");

  // A test-device id is 32 upper-case hex digits. The last case has the right length and ends in
  // G, the first letter past the hex range, so only the character check can refuse it.
  EXPECT_TRUE(IsTestDeviceId("0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_FALSE(IsTestDeviceId("0123456789abcdef0123456789abcdef"));  // lower case
  EXPECT_FALSE(IsTestDeviceId("0123456789ABCDEF0123456789ABCDE"));   // 31 digits
  EXPECT_FALSE(IsTestDeviceId("0123456789ABCDEF0123456789ABCDEG"));
}

TEST(ServiceSettingsFile, ShippedSamplesAreWellFormedAndMarked) {
  std::vector<std::string> errors;
  const ServiceSettings s = LoadServiceSettingsFile(POLYX_SOURCE_ASSETS "/settings/services.json", errors);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(s.sampleValues);
  EXPECT_TRUE(IsAdAppId(s.ads.appId));
  EXPECT_TRUE(IsAdUnitId(s.ads.bannerUnitId));
  EXPECT_TRUE(IsAdUnitId(s.ads.rewardedUnitId));
  // 11 characters of prefix, 16 of publisher, 1 slash and 10 of unit number make 38.
  EXPECT_EQ(s.ads.bannerUnitId.size(), 38u);
  // Both units must share one publisher, because the parser refuses settings whose ids disagree on
  // it.
  EXPECT_EQ(AdPublisherOf(s.ads.bannerUnitId), AdPublisherOf(s.ads.rewardedUnitId));
  EXPECT_NE(s.ads.bannerUnitId, s.ads.rewardedUnitId);
  EXPECT_EQ(s.ads.testDeviceIds.size(), 5u);
  const std::vector<std::string> devices = s.BannerTestDevices();
  // The five ids from the file plus the simulator entry, which comes first. The size is asserted
  // so that front() below has an element to read.
  ASSERT_EQ(devices.size(), 6u);
  EXPECT_EQ(devices.front(), "SIMULATOR");
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(s.social.shareBaseUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(s.social.shareBaseUrl.substr(s.social.shareBaseUrl.size() - 5), "polyx");
  EXPECT_DOUBLE_EQ(s.localAds.loadDelaySeconds, 1.5);
  EXPECT_DOUBLE_EQ(s.localAds.rewardAmount, 1.0);
  EXPECT_TRUE(s.localAds.reachable);
  EXPECT_TRUE(s.localSocial.reachable);
}

// A settings text with one field replaced.
std::string With(const std::string& adsFields, const std::string& socialFields = "") {
  // The extra fields are pasted in behind the last field of their object, so each argument has to
  // bring its own leading comma. A "local" block passed first ends up as ads.local, one passed
  // second as social.local. The text sets no sample mark, which later tests use to tell it from
  // the shipped file.
  return R"({"ads": {"appId": "ca-app-pub-1234567890123456~1234567890",
                     "bannerUnitId": "ca-app-pub-1234567890123456/1000000001",
                     "rewardedUnitId": "ca-app-pub-1234567890123456/1000000002")" +
         adsFields + R"(}, "social": {"shareBaseUrl": "https://polyx.example/polyx")" + socialFields + "}}";
}

// One bad id is enough to blank all three, so no half-configured set of ids reaches the ad
// network.
TEST(ServiceSettingsFile, MalformedAdIdsTurnTheAdsOffWithAClearError) {
  struct Case {
    const char* what;
    std::string text;
    const char* errorNames;  // the error line mentions this
  };
  // Each text breaks a single rule, which is why exactly one error is expected below. In the last
  // row every id is well formed by itself; only comparing the publishers, 1234567890123456 against
  // 9999999999999999, reveals the problem.
  const std::vector<Case> cases = {
      {"short banner id", R"({"ads": {"appId": "ca-app-pub-1234567890123456~1234567890", "bannerUnitId": "ca-app-pub-1234567890123456/12345", "rewardedUnitId": "ca-app-pub-1234567890123456/1000000002"}})",
       "ads.bannerUnitId: 'ca-app-pub-1234567890123456/12345' is not an ad unit id"},
      {"app id in the rewarded slot", R"({"ads": {"appId": "ca-app-pub-1234567890123456~1234567890", "bannerUnitId": "ca-app-pub-1234567890123456/1000000001", "rewardedUnitId": "ca-app-pub-1234567890123456~1000000002"}})",
       "ads.rewardedUnitId"},
      {"malformed app id", R"({"ads": {"appId": "app-1", "bannerUnitId": "ca-app-pub-1234567890123456/1000000001", "rewardedUnitId": "ca-app-pub-1234567890123456/1000000002"}})",
       "ads.appId: 'app-1' is not an app id"},
      {"two publishers", R"({"ads": {"appId": "ca-app-pub-1234567890123456~1234567890", "bannerUnitId": "ca-app-pub-1234567890123456/1000000001", "rewardedUnitId": "ca-app-pub-9999999999999999/1000000002"}})",
       "different publisher numbers"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const ServiceSettings s = ParseServiceSettings(c.text, "case.json", errors);
    // Asserted rather than expected, because the checks below read errors[0].
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_NE(errors[0].find(c.errorNames), std::string::npos) << c.what << ": " << errors[0];
    EXPECT_NE(errors[0].find("case.json"), std::string::npos) << c.what;
    EXPECT_NE(errors[0].find("ads are off"), std::string::npos) << c.what;
    // The well-formed ids are cleared together with the bad one.
    EXPECT_TRUE(s.ads.appId.empty() && s.ads.bannerUnitId.empty() && s.ads.rewardedUnitId.empty()) << c.what;
  }
}

// Unlike a bad ad id, these problems cost only the value concerned: a refused number or flag keeps
// its default, a refused list entry is dropped, and a refused address does not survive.
TEST(ServiceSettingsFile, OtherProblemsAreReportedAndKeepDefaults) {
  struct Case {
    const char* what;
    std::string text;
    const char* errorNames;
  };
  // Only the first error is compared, so the texts without an "ads" block also show that leaving
  // it out is not reported ahead of the share address. The unknown field differs from bannerUnitId
  // in the case of its last letter alone, so field names are matched case by case.
  const std::vector<Case> cases = {
      {"bad test device is left out", With(R"(, "testDeviceIds": ["0123456789ABCDEF0123456789ABCDEF", "oops"])"),
       "'oops' is not a test-device id"},
      {"insecure share address", R"({"social": {"shareBaseUrl": "http://polyx.example/polyx"}})", "social.shareBaseUrl"},
      {"share address not ending in the product word", R"({"social": {"shareBaseUrl": "https://polyx.example/share"}})",
       "social.shareBaseUrl"},
      {"share address without a path", R"({"social": {"shareBaseUrl": "https://polyx"}})", "social.shareBaseUrl"},
      {"wrong type", With(R"(, "local": {"reachable": "no"})"), "ads.local.reachable: should be true or false"},
      {"delay out of range", With(R"(, "local": {"loadDelaySeconds": -1})"), "ads.local.loadDelaySeconds"},
      {"zero-length video", With(R"(, "local": {"videoSeconds": 0})"), "ads.local.videoSeconds"},
      {"unknown field", With(R"(, "bannerUnitID": "x")"), "ads.bannerUnitID: unknown field"},
      {"not JSON", "{\"ads\": ", "not valid JSON"},
      {"not an object", "[1, 2]", "one JSON object"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const ServiceSettings s = ParseServiceSettings(c.text, "case.json", errors);
    ASSERT_FALSE(errors.empty()) << c.what;
    EXPECT_NE(errors[0].find(c.errorNames), std::string::npos) << c.what << ": " << errors[0];
    // Compared with a freshly built object instead of literal numbers, so the test keeps holding
    // when a default changes.
    const ServiceSettings defaults;
    EXPECT_EQ(s.localAds.reachable, defaults.localAds.reachable) << c.what;
    EXPECT_DOUBLE_EQ(s.localAds.loadDelaySeconds, defaults.localAds.loadDelaySeconds) << c.what;
    EXPECT_DOUBLE_EQ(s.localAds.videoSeconds, defaults.localAds.videoSeconds) << c.what;
    // In the first row the good id may stay while "oops" must be gone. For rows without devices
    // the loop has nothing to check.
    for (const std::string& d : s.ads.testDeviceIds) EXPECT_TRUE(IsTestDeviceId(d)) << c.what;
    // The address is either empty or the good one from With; none of the refused addresses may
    // appear here.
    if (!s.social.shareBaseUrl.empty()) {
      EXPECT_EQ(s.social.shareBaseUrl, "https://polyx.example/polyx") << c.what;
    }
  }
}

TEST(ServiceSettingsFile, OfflineSwitchesAndRewardComeFromTheFile) {
  std::vector<std::string> errors;
  // The ad and social networks each have their own "local" block, so both are switched off
  // separately. Zero is accepted for the reward amount and the start-up delay, whereas a video
  // length of zero is refused in the table above.
  const ServiceSettings s = ParseServiceSettings(
      With(R"(, "local": {"reachable": false, "rewardAmount": 0, "rewardType": "retry", "loadDelaySeconds": 0.25})",
           R"(, "local": {"reachable": false, "initDelaySeconds": 0})"),
      "case.json", errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_FALSE(s.localAds.reachable);
  EXPECT_DOUBLE_EQ(s.localAds.rewardAmount, 0.0);
  EXPECT_EQ(s.localAds.rewardType, "retry");
  EXPECT_DOUBLE_EQ(s.localAds.loadDelaySeconds, 0.25);
  EXPECT_FALSE(s.localSocial.reachable);
  EXPECT_DOUBLE_EQ(s.localSocial.initDelaySeconds, 0.0);
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The final 1 overwrites a value that is already set. setenv copies the value, so the string
  // passed in may go away afterwards.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  // Runs on leaving the scope, also when a failed ASSERT returns early, so the override does not
  // leak into the next test.
  ~ScopedEnv() { unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive this object; a literal or a constant does.
  const char* name_;
};

// Runs the whole path from environment variable to running services, with a settings file written
// to a temporary directory when the test needs one.
class SettingsOverrideTest : public ServicesTest {
 protected:
  std::string WriteFile(const std::string& text) {
    // The test's name is part of the directory name, so tests in this fixture do not overwrite
    // each other's file.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("polyx-services-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "services.json").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out for reading.
    std::ofstream(path) << text;
    cleanup_ = dir;
    return path;
  }
  void TearDown() override {
    // Still empty when the test wrote no file, as with the missing override; then there is nothing
    // to delete.
    if (!cleanup_.empty()) std::filesystem::remove_all(cleanup_);
  }
  std::filesystem::path cleanup_;
};

TEST_F(SettingsOverrideTest, EnvironmentNamesAnotherFile) {
  const std::string path = WriteFile(With(R"(, "local": {"reachable": false})"));
  ScopedEnv env(kServiceSettingsEnv, path);
  // The variable has to be set before this call, which picks the settings file. The services are
  // built here and not through Make, so the fixture's ads and social pointers stay null and the
  // test goes through services instead.
  services = Services::CreateLocal(world, POLYX_SOURCE_ASSETS);
  EXPECT_EQ(services->settings().source, path);
  EXPECT_FALSE(services->localAds()->reachable());
  // The shipped file carries the sample mark and the written one does not, so this shows that the
  // two were not merged.
  EXPECT_FALSE(services->settings().sampleValues);
}

TEST_F(SettingsOverrideTest, MissingOverrideFallsBackToTheShippedFile) {
  ScopedEnv env(kServiceSettingsEnv, "/nonexistent/polyx/services.json");
  services = Services::CreateLocal(world, POLYX_SOURCE_ASSETS);
  // The fallback is not silent: the log names the path that could not be used.
  EXPECT_TRUE(world.log().HasError("/nonexistent/polyx/services.json"));
  EXPECT_TRUE(services->settings().sampleValues);
  EXPECT_TRUE(IsAdUnitId(services->settings().ads.rewardedUnitId));
}

TEST_F(SettingsOverrideTest, MalformedUnitIdInTheFileLeavesNoAdsAndSaysWhy) {
  const std::string path = WriteFile(
      R"({"ads": {"appId": "ca-app-pub-1234567890123456~1234567890", "bannerUnitId": "ca-app-pub-1234567890123456/1000000001", "rewardedUnitId": "ca-app-pub-12345/1"}})");
  ScopedEnv env(kServiceSettingsEnv, path);
  services = Services::CreateLocal(world, POLYX_SOURCE_ASSETS);
  EXPECT_TRUE(world.log().HasError("ads.rewardedUnitId: 'ca-app-pub-12345/1' is not an ad unit id"));
  VideoRecorder recorder;
  services->ads().rewardedVideo().AddListener(&recorder);
  // The id passed here is empty, because one malformed id cleared them all. The load must end in a
  // failure event rather than in silence.
  services->ads().rewardedVideo().Load(AdRequest{}, services->settings().ads.rewardedUnitId);
  Seconds(2.0);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].rfind("failed:", 0), 0u);
  EXPECT_FALSE(services->ads().rewardedVideo().IsLoaded());
  // The recorder lives on this function's stack while the services belong to the fixture and
  // outlive it, so it has to unsubscribe before it goes.
  services->ads().rewardedVideo().RemoveListener(&recorder);
}

}  // namespace
}  // namespace polyx::test
