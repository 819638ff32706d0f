/*
 * Posts the player's best score on the current level through a chain of network callbacks. A
 * button press enters at ShareLink, which goes straight to Share when a login stands, and
 * otherwise logs in first and lets AuthCallback decide. The outcome of the post ends in
 * HandleResult. Start has to come before all this: without an initialised network ShareLink
 * returns silently, and without links Share only logs an error. GameManager supplies the level and
 * score managers and shows the notices.
 */
#include "services/fb_manager.h"

#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/services/services.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

#include <cstdio>

namespace polyx {

FBManager* FBManager::Instance = nullptr;

const glm::vec4 FBManager::kFailureColour{150.f / 255.f, 0.f, 0.f, 237.f / 255.f};
const glm::vec4 FBManager::kSuccessColour{0.f, 44.f / 255.f, 150.f / 255.f, 237.f / 255.f};

const std::vector<std::string>& FBManager::ReadPermissions() {
  static const std::vector<std::string> kPermissions{"public_profile", "email", "user_friends"};
  return kPermissions;
}

std::string FBManager::ShareTitle(int level, int hiScore) {
  return "I have completed POLYX level " + std::to_string(level) + " and got a score of " +
         std::to_string(hiScore) + ".";
}

SocialNetwork* FBManager::Network() const {
  Services* s = world().services();
  return s ? &s->social() : nullptr;
}

void FBManager::Awake() {
  if (Instance && Instance != this) {
    // One sharing manager per run: a second one leaves at once.
    duplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  Instance = this;
  if (Services* s = world().services()) baseUrl = s->settings().social.shareBaseUrl;
}

void FBManager::Start() {
  if (duplicate_) return;
  if (SocialNetwork* net = Network()) {
    if (net->isInitialized()) {
      net->ActivateApp();
    } else {
      // The callbacks hold a weak pointer to a cell owned by this manager, not `this` itself. Once
      // the manager is destroyed the cell is gone, lock() yields null and a late answer is
      // dropped.
      std::weak_ptr<FBManager*> self = self_;
      net->Initialize([self] { if (auto p = self.lock()) (*p)->OnInitComplete(); },
                      [self](bool shown) { if (auto p = self.lock()) (*p)->OnHideGame(shown); });
    }
  } else {
    world().log().Error("FBManager: no social network; sharing is off");
  }
  InitUrls(randomLength);
}

void FBManager::OnDestroy() {
  // The check matters for a second manager: its destruction must leave the first one registered.
  if (Instance == this) Instance = nullptr;
}

void FBManager::OnInitComplete() {
  SocialNetwork* net = Network();
  if (net && net->isInitialized()) net->ActivateApp();
}

void FBManager::OnHideGame(bool isGameShown) { world().time().timeScale = isGameShown ? 1.f : 0.f; }

void FBManager::InitUrls(int rng) {
  urls.clear();
  if (baseUrl.empty() && rng > 0) world().log().Error("FBManager: no share base address in the settings; links cannot be shared");
  for (int i = 0; i < rng; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", i + 1);
    // The number follows the base address directly, so the base has to bring its own closing
    // slash. For i = 0 the ending is "01/", for i = 9 it is "10/".
    urls.push_back(baseUrl + number + "/");
  }
}

bool FBManager::IsLoggedIn() const {
  const SocialNetwork* net = Network();
  // The token is only looked at, never read out: it is the network's secret.
  return net && net->isInitialized() && net->isLoggedIn() && net->currentAccessToken() != nullptr;
}

void FBManager::ShareLink() {
  const std::vector<std::string>& permissions = ReadPermissions();
  SocialNetwork* net = Network();
  // Before the network is ready (or when it failed to start) a share button does nothing.
  if (!net || !net->isInitialized()) return;
  if (IsLoggedIn()) {
    Share();
    return;
  }
  std::weak_ptr<FBManager*> self = self_;
  net->LogInWithReadPermissions(permissions, [self](const LoginResult& r) {
    if (auto p = self.lock()) (*p)->AuthCallback(r);
  });
}

void FBManager::AuthCallback(const LoginResult& result) {
  // The outcome is read from the network's login state, not from the result.
  if (IsLoggedIn()) {
    Share();
    return;
  }
  if (GameManager* gm = GameManager::instance) gm->doNotify("FB login was not successful", kFailureColour);
}

void FBManager::Share() {
  SocialNetwork* net = Network();
  GameManager* gm = GameManager::instance;
  if (!net || !net->isInitialized() || !gm || !gm->levelManager || !gm->scoreManager) return;
  if (urls.empty() || randomLength <= 0) {
    world().log().Error("FBManager: no share links to post");
    return;
  }
  ShareLinkRequest request;
  request.title = ShareTitle(gm->levelManager->currentLevel, gm->scoreManager->GetHiScore());
  const int pick = world().random().Range(0, randomLength);
  // `randomLength` is public and may differ from the count the links were built with, so the
  // remainder keeps the index inside the list: with 6 links and a pick of 7, entry 1 is used.
  request.contentUrl = urls[static_cast<size_t>(pick) % urls.size()];
  request.description = kDescription;
  std::weak_ptr<FBManager*> self = self_;
  net->ShareLink(request, [self](const std::optional<ShareResult>& r) {
    if (auto p = self.lock()) (*p)->HandleResult(r);
  });
}

void FBManager::HandleResult(const std::optional<ShareResult>& result) {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  // The order of the tests decides the notice. A missing result comes first because the later
  // branches dereference it, and cancellation is tested before the empty response so that a
  // cancelled post without a response is not reported as an error.
  if (!result) {
    gm->doNotify("Can't connect to Facebook", kFailureColour);
  } else if (!result->error.empty()) {
    gm->doNotify("ERROR: Can't connect to Facebook", kFailureColour);
  } else if (result->cancelled) {
    // A post the player cancelled ends without a word.
  } else if (result->rawResult.empty()) {
    gm->doNotify("Error: Can't connect to Facebook. Empty Response.", kFailureColour);
  } else {
    gm->doNotify("You've successfully shared Facebook post.", kSuccessColour);
    if (gm->FBLSPButton) gm->FBLSPButton->interactable = false;
    if (gm->FBWinButtonGO) gm->FBWinButtonGO->SetActive(false);
  }
}

}  // namespace polyx
