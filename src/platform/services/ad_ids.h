#pragma once
// The forms of the advertising network's identifiers, checked before any of them is used.
#include <string>
#include <string_view>

namespace polyx {

/// "ca-app-pub-" + 16 digits + "/" + 10 digits (38 characters): an ad unit.
bool IsAdUnitId(std::string_view id);
/// "ca-app-pub-" + 16 digits + "~" + 10 digits: the app's own id with the network.
bool IsAdAppId(std::string_view id);
/// 32 upper-case hexadecimal digits: a developer's test device.
bool IsTestDeviceId(std::string_view id);
/// The 16-digit publisher number of a well-formed unit or app id; empty otherwise.
std::string AdPublisherOf(std::string_view id);

}  // namespace polyx
