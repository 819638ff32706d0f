/*
 * Turns a JSON text into a ServiceSettings and adds a message to the caller's error list for what
 * it refuses. LoadServiceSettings chooses the file, ParseServiceSettings parses it and passes the
 * ads and social objects to ReadAds and ReadSocial, and a FieldReader for each object checks its
 * fields. A field that is missing or of the wrong type leaves the output variable as it was, which
 * is how defaults survive. A FieldReader remembers the names it was asked for, so RejectUnknown
 * has to come after that object's last read.
 */
#include "platform/services/service_settings.h"

#include "platform/services/ad_ids.h"
#include "platform/services/ad_types.h"
#include "platform/storage/resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <set>

namespace polyx {

namespace {

using json = nlohmann::json;

// 1,048,576 bytes, the 1 MB that the error messages speak of.
constexpr size_t kMaxSettingsBytes = 1u << 20;

// A value from the file, fit for one line of an error message: printable, and not too long.
std::string Shown(const std::string& s) {
  // The limit counts bytes, not characters. The cast matters where char is signed: without it the
  // bytes of non-ASCII letters would be negative, fall below 0x20 and turn into question marks.
  std::string out;
  for (char c : s.substr(0, 60)) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
  if (s.size() > 60) out += "...";
  return "'" + out + "'";
}

// Reads the fields of one JSON object, reporting wrong types and unknown names.
class FieldReader {
 public:
  // obj, source and errors are kept as references, so all three have to outlive the reader; only
  // the path is its own copy.
  FieldReader(const json& obj, std::string path, const std::string& source, std::vector<std::string>& errors)
      : obj_(obj), path_(std::move(path)), source_(source), errors_(errors) {}

  void Error(const std::string& field, const std::string& what) {
    errors_.push_back(source_ + ": " + path_ + field + ": " + what);
  }

  bool Has(const std::string& field) {
    // The name is noted even when the field is absent; the typed readers all pass through here, so
    // reading a field is what makes it known.
    known_.insert(field);
    return obj_.contains(field);
  }

  void String(const std::string& field, std::string& out) {
    if (!Has(field)) return;
    if (obj_[field].is_string()) out = obj_[field].get<std::string>();
    else Error(field, "should be a text");
  }

  void Bool(const std::string& field, bool& out) {
    if (!Has(field)) return;
    if (obj_[field].is_boolean()) out = obj_[field].get<bool>();
    else Error(field, "should be true or false");
  }

  // Takes a number within lo to hi, both included unless loOpen shuts out lo itself. With 0 to 600
  // and loOpen set, 0 is refused and 600 accepted; a refused number leaves `out` unchanged, and
  // the message names the value kept.
  void Number(const std::string& field, double& out, double lo, double hi, bool loOpen = false) {
    if (!Has(field)) return;
    const json& v = obj_[field];
    if (!v.is_number()) {
      Error(field, "should be a number");
      return;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || d > hi || d < lo || (loOpen && d == lo)) {
      Error(field, std::to_string(d) + " is out of range " + (loOpen ? "(" : "[") + std::to_string(lo) + ", " +
                       std::to_string(hi) + "]; keeping " + std::to_string(out));
      return;
    }
    out = d;
  }

  void StringList(const std::string& field, std::vector<std::string>& out) {
    if (!Has(field)) return;
    const json& v = obj_[field];
    if (!v.is_array()) {
      Error(field, "should be a list of texts");
      return;
    }
    // Emptied only once the field is known to be a list, so a wrong type keeps the old entries.
    // Inside a list, entries that are not texts are reported and the others are kept.
    out.clear();
    for (const json& e : v) {
      if (e.is_string()) out.push_back(e.get<std::string>());
      else Error(field, "should hold only texts");
    }
  }

  /// The sub-object `field` (null json when missing or not an object, reported).
  const json* Object(const std::string& field) {
    if (!Has(field)) return nullptr;
    // The pointer leads into the parsed document and is valid only while that document lives
    // unchanged.
    if (obj_[field].is_object()) return &obj_[field];
    Error(field, "should be an object");
    return nullptr;
  }

  /// Reports every field of the object that was never asked for.
  void RejectUnknown() {
    for (auto it = obj_.begin(); it != obj_.end(); ++it)
      if (!known_.count(it.key())) Error(it.key(), "unknown field");
  }

 private:
  const json& obj_;
  std::string path_;               ///< "ads." etc.: the object's place in the file
  const std::string& source_;
  std::vector<std::string>& errors_;
  std::set<std::string> known_;    ///< the fields asked for so far
};

// A secure address of a page whose path ends in the product word.
bool IsShareBaseUrl(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size() || url.compare(0, kScheme.size(), kScheme) != 0) return false;
  // With '?' and '#' barred, everything after the host's slash is path, so the ending tested below
  // cannot sit in a query or fragment. The cast lets bytes from 0x80 up pass.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '?' || c == '#' || c == '\\') return false;
  const size_t slash = url.find('/', kScheme.size());
  if (slash == std::string::npos || slash == kScheme.size()) return false;  // no host or no path
  constexpr std::string_view kWord = "polyx";
  // The length test keeps the word wholly behind the first slash, so a host name cannot supply it.
  // With a one-letter host the slash is at index 9, and the shortest address accepted has 9 + 1 +
  // 5 = 15 characters.
  return url.size() >= slash + 1 + kWord.size() && url.compare(url.size() - kWord.size(), kWord.size(), kWord) == 0;
}

void ReadAds(FieldReader& r, ServiceSettings& s, std::vector<std::string>& errors, const std::string& source) {
  AdSettings& a = s.ads;
  r.String("appId", a.appId);
  r.String("bannerUnitId", a.bannerUnitId);
  r.String("rewardedUnitId", a.rewardedUnitId);
  r.StringList("testDeviceIds", a.testDeviceIds);

  bool adsOff = false;
  // An empty id counts as not set and is no error; only a filled one has to have the right form.
  if (!a.appId.empty() && !IsAdAppId(a.appId)) {
    r.Error("appId", Shown(a.appId) + " is not an app id (\"ca-app-pub-\" + 16 digits + \"~\" + 10 digits); ads are off");
    adsOff = true;
  }
  for (auto [field, id] : {std::pair<const char*, const std::string*>{"bannerUnitId", &a.bannerUnitId},
                           {"rewardedUnitId", &a.rewardedUnitId}}) {
    if (!id->empty() && !IsAdUnitId(*id)) {
      r.Error(field, Shown(*id) + " is not an ad unit id (\"ca-app-pub-\" + 16 digits + \"/\" + 10 digits); ads are off");
      adsOff = true;
    }
  }
  // Publisher numbers are compared only when the filled ids have passed their form checks, so
  // AdPublisherOf is not given a malformed one.
  if (!adsOff) {
    // One account: every id carries the same publisher number.
    std::set<std::string> publishers;
    for (const std::string* id : {&a.appId, &a.bannerUnitId, &a.rewardedUnitId})
      if (!id->empty()) publishers.insert(AdPublisherOf(*id));
    if (publishers.size() > 1) {
      errors.push_back(source + ": ads: the app id and the ad unit ids name different publisher numbers; ads are off");
      adsOff = true;
    }
  }
  // One bad id clears all three, so later code does not meet a half-configured set.
  if (adsOff) a.appId.clear(), a.bannerUnitId.clear(), a.rewardedUnitId.clear();

  std::vector<std::string> devices;
  // A bad device id costs only itself: the good ones keep their order and ads stay on.
  for (const std::string& d : a.testDeviceIds) {
    if (IsTestDeviceId(d)) devices.push_back(d);
    else r.Error("testDeviceIds", Shown(d) + " is not a test-device id (32 upper-case hexadecimal digits); left out");
  }
  a.testDeviceIds = std::move(devices);

  if (const json* local = r.Object("local")) {
    // The nested object gets its own reader, with its own list of known names and a longer path
    // for messages; its unknown fields are therefore checked here and not by the caller.
    FieldReader l(*local, "ads.local.", source, errors);
    LocalAdSettings& la = s.localAds;
    l.Bool("reachable", la.reachable);
    l.Number("loadDelaySeconds", la.loadDelaySeconds, 0.0, 60.0);
    l.Number("videoSeconds", la.videoSeconds, 0.0, 600.0, true);
    l.String("rewardType", la.rewardType);
    l.Number("rewardAmount", la.rewardAmount, -1e9, 1e9);
    l.RejectUnknown();
  }
}

void ReadSocial(FieldReader& r, ServiceSettings& s, std::vector<std::string>& errors, const std::string& source) {
  // Read into a local first, so that a refused address never reaches the settings. A missing or
  // empty field passes the test below and stores an empty base.
  std::string base;
  r.String("shareBaseUrl", base);
  if (!base.empty() && !IsShareBaseUrl(base))
    r.Error("shareBaseUrl", Shown(base) + " is not a secure web address (\"https://\") whose path ends in \"polyx\"; sharing has no links");
  else s.social.shareBaseUrl = base;

  if (const json* local = r.Object("local")) {
    FieldReader l(*local, "social.local.", source, errors);
    l.Bool("reachable", s.localSocial.reachable);
    l.Number("initDelaySeconds", s.localSocial.initDelaySeconds, 0.0, 60.0);
    l.RejectUnknown();
  }
}

}  // namespace

std::vector<std::string> ServiceSettings::BannerTestDevices() const {
  // The simulator entry is there even when the file lists no devices.
  std::vector<std::string> list{kAdSimulatorDevice};
  list.insert(list.end(), ads.testDeviceIds.begin(), ads.testDeviceIds.end());
  return list;
}

ServiceSettings ParseServiceSettings(std::string_view text, const std::string& source,
                                     std::vector<std::string>& errors) {
  ServiceSettings s;
  // Set before parsing, so the defaults returned after a failure still say where they were meant
  // to come from.
  s.source = source;
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    errors.push_back(source + ": not valid JSON (" + e.what() + "); ads are off and sharing has no links");
    return s;
  }
  if (!doc.is_object()) {
    errors.push_back(source + ": should hold one JSON object; ads are off and sharing has no links");
    return s;
  }
  FieldReader top(doc, "", source, errors);
  // The value is read and dropped; asking for it keeps RejectUnknown from reporting a note in the
  // file.
  std::string note;
  top.String("note", note);
  top.Bool("sampleValues", s.sampleValues);
  if (const json* ads = top.Object("ads")) {
    FieldReader r(*ads, "ads.", source, errors);
    ReadAds(r, s, errors, source);
    r.RejectUnknown();
  }
  if (const json* social = top.Object("social")) {
    FieldReader r(*social, "social.", source, errors);
    ReadSocial(r, s, errors, source);
    r.RejectUnknown();
  }
  top.RejectUnknown();
  return s;
}

ServiceSettings LoadServiceSettingsFile(const std::string& path, std::vector<std::string>& errors) {
  const std::optional<std::string> text = Resources::ReadFile(path, kMaxSettingsBytes);
  if (!text) {
    errors.push_back("service settings " + path + ": missing, unreadable or larger than 1 MB; ads are off and sharing has no links");
    return ServiceSettings{};
  }
  return ParseServiceSettings(*text, path, errors);
}

ServiceSettings LoadServiceSettings(const std::string& assetsDir, std::vector<std::string>& errors) {
  const std::string shipped = assetsDir + "/settings/services.json";
  const char* override = std::getenv(kServiceSettingsEnv);
  // An environment variable set to an empty text counts as unset.
  if (override && *override) {
    const std::string path(override);
    // The shipped file steps in only when the named one cannot be read. If it can be read but
    // holds bad JSON, its errors and the defaults are returned and the shipped file is not tried.
    if (const std::optional<std::string> text = Resources::ReadFile(path, kMaxSettingsBytes))
      return ParseServiceSettings(*text, path, errors);
    errors.push_back(std::string(kServiceSettingsEnv) + " names " + path +
                     ", which is missing, unreadable or larger than 1 MB; reading " + shipped + " instead");
  }
  return LoadServiceSettingsFile(shipped, errors);
}

}  // namespace polyx
