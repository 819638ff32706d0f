#pragma once
// Sharing a score on the social network: a link to the game with a title naming a level and the
// player's best score on it, posted after a login with read permissions when needed; the outcome
// is told through the notice.
#include "platform/core/component.h"

#include <glm/vec4.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace polyx {

class SocialNetwork;
struct LoginResult;
struct ShareResult;

class FBManager : public Behaviour {
 public:
  const char* TypeName() const override { return "FBManager"; }
  /// Takes the share base address from the service settings, or, for a second FBManager,
  /// destroys its object at once.
  void Awake() override;
  /// Initialises the social network (or tells it the app opened, when it already is) and builds
  /// the links.
  void Start() override;
  void OnDestroy() override;

  static FBManager* Instance;  ///< the first FBManager made and not yet destroyed; null otherwise

  std::vector<std::string> urls;  ///< the share links; entry n - 1 is link n; empty before Start
  int randomLength = 6;           ///< how many share links there are
  std::string baseUrl;            ///< the links' base address, from the settings at Awake

  /// The read permissions asked for at login, in order.
  static const std::vector<std::string>& ReadPermissions();
  /// The post's description.
  static constexpr const char* kDescription = "Can you beat my score?";
  /// Notice colours of a failure (dark red) and of a posted link (dark blue).
  static const glm::vec4 kFailureColour;
  static const glm::vec4 kSuccessColour;

  /// The title of a post for `level` and its best score `hiScore`.
  static std::string ShareTitle(int level, int hiScore);

  /// The two share buttons: logs the player in when needed, then shares. Does nothing at all
  /// while the network is not initialised.
  void ShareLink();
  /// Offers the post of the current level and its best score with a link picked at random.
  void Share();
  /// The end of a login attempt: shares when a player is logged in now, else tells the failure.
  void AuthCallback(const LoginResult& result);
  /// The end of a share attempt: the notice of its outcome; a posted link switches both share
  /// buttons off.
  void HandleResult(const std::optional<ShareResult>& result);
  /// Initialisation ended: tells the network that the app opened, when it succeeded.
  void OnInitComplete();
  /// The network's screens cover the game (false: time stands still) or uncover it (true: time
  /// runs at normal speed again).
  void OnHideGame(bool isGameShown);
  /// Builds `rng` links from the base address: base + "01/", base + "02/", …; none for rng <= 0.
  void InitUrls(int rng);
  /// The network is initialised and a player is logged in with an access token.
  bool IsLoggedIn() const;

 private:
  SocialNetwork* Network() const;

  bool duplicate_ = false;  ///< this object is a second FBManager and removes itself: it does nothing
  /// Shared with the network's callbacks, which do nothing once this manager is gone.
  std::shared_ptr<FBManager*> self_ = std::make_shared<FBManager*>(this);
};

}  // namespace polyx
