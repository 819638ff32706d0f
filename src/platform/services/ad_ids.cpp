/*
 * Tests advertising ids by shape alone: length, fixed prefix, separator and digit groups, with no
 * lookup. The unit and app checks share one matcher and differ only in the separator, and the
 * publisher number is cut out only after one of them has accepted the id.
 */
#include "platform/services/ad_ids.h"

namespace polyx {

namespace {

constexpr std::string_view kPrefix = "ca-app-pub-";
constexpr size_t kPublisherDigits = 16;
constexpr size_t kUnitDigits = 10;

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // An empty run does not count as digits.
  return !s.empty();
}

// prefix, publisher number, separator, unit number: nothing more, nothing less.
bool HasForm(std::string_view id, char separator) {
  // 11 + 16 + 1 + 10 = 38 characters. Testing the length first keeps the separator index, 27, in
  // range below.
  if (id.size() != kPrefix.size() + kPublisherDigits + 1 + kUnitDigits) return false;
  if (id.substr(0, kPrefix.size()) != kPrefix) return false;
  const size_t sep = kPrefix.size() + kPublisherDigits;
  return AllDigits(id.substr(kPrefix.size(), kPublisherDigits)) && id[sep] == separator &&
         AllDigits(id.substr(sep + 1));
}

}  // namespace

bool IsAdUnitId(std::string_view id) { return HasForm(id, '/'); }

bool IsAdAppId(std::string_view id) { return HasForm(id, '~'); }

bool IsTestDeviceId(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string AdPublisherOf(std::string_view id) {
  if (!IsAdUnitId(id) && !IsAdAppId(id)) return {};
  return std::string(id.substr(kPrefix.size(), kPublisherDigits));
}

}  // namespace polyx
