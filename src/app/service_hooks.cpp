#include "app/service_hooks.h"

#include "app/scenario_runner.h"
#include "platform/app/app.h"
#include "platform/services/local_social_network.h"
#include "platform/services/services.h"
#include "services/admanager.h"
#include "services/fb_manager.h"

namespace polyx {

void InstallServiceCommands(ScenarioRunner& runner) {
  // network ads|social online|offline: as if the connection came or went during the run.
  runner.AddCommand("network", [&runner](const std::vector<std::string>& a, std::string& e) {
    if (a.size() != 2 || (a[0] != "ads" && a[0] != "social") || (a[1] != "online" && a[1] != "offline")) {
      e = "network ads|social online|offline";
      return false;
    }
    Services& s = runner.app().services();
    const bool on = a[1] == "online";
    if (a[0] == "ads") s.SetAdsReachable(on);
    else s.SetSocialReachable(on);
    return true;
  });

  // banner show: puts the bottom banner up as the game does at a pause, on whatever screen is
  // showing; the game's next hide takes it down again. Lets a test see a screen with it up.
  runner.AddCommand("banner", [](const std::vector<std::string>& a, std::string& e) {
    if (a.size() != 1 || a[0] != "show") {
      e = "banner show";
      return false;
    }
    if (!Admanager::Instance) {
      e = "no Admanager in the scene";
      return false;
    }
    Admanager::Instance->BannerViewBottomShow(true);
    return true;
  });

  runner.AddDumpSection([&runner](nlohmann::json& d) {
    Services& s = runner.app().services();
    d["rew"] = Admanager::Instance ? nlohmann::json(Admanager::Instance->rew) : nlohmann::json(nullptr);
    nlohmann::json share = {{"initialized", s.social().isInitialized()}, {"loggedIn", s.social().isLoggedIn()}};
    if (FBManager* fb = FBManager::Instance) share["urls"] = fb->urls;
    // What the last post put on the clipboard (the local network only); never a token.
    if (LocalSocialNetwork* local = s.localSocial()) share["clipboard"] = local->clipboard().text();
    d["share"] = share;
  });
}

}  // namespace polyx
