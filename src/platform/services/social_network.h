#pragma once
// The game's link to a social network: initialise, log in with read permissions, share a link.
// Game code sees only this interface; the local stand-in or a phone's client library sits behind it.
#include "platform/services/social_types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace polyx {

/// All methods are called on the engine's main thread. Every callback runs on the main thread
/// from Tick, never from inside the call that started it, so a callback may call the network
/// again (a login callback may go straight on to share).
class SocialNetwork {
 public:
  using InitCompleteFn = std::function<void()>;
  /// `isGameShown` false: the network's screens cover the game; true: the game shows again.
  using HideFn = std::function<void(bool isGameShown)>;
  using LoginFn = std::function<void(const LoginResult& result)>;
  /// No result (std::nullopt) when the attempt ended without an answer from the network.
  using ShareFn = std::function<void(const std::optional<ShareResult>& result)>;

  virtual ~SocialNetwork() = default;

  /// Starts the client. `onInitComplete` runs once when initialisation has ended, whether or not
  /// it succeeded (ask isInitialized()). `onHide` runs each time the network's screens cover the
  /// game (false) and uncover it (true), always in that alternation. Both stay for the run.
  virtual void Initialize(InitCompleteFn onInitComplete, HideFn onHide) = 0;
  /// Initialisation has ended and succeeded.
  virtual bool isInitialized() const = 0;
  /// Tells the network that the app was opened. Needs isInitialized().
  virtual void ActivateApp() = 0;
  /// Initialised and a player is logged in with a valid access token.
  virtual bool isLoggedIn() const = 0;
  /// The current access token; null when no player is logged in. Its text is a secret.
  virtual const AccessToken* currentAccessToken() const = 0;

  /// Asks the player to log in and grant `permissions` (in that order). `done` runs exactly once,
  /// after the hide callback's `true` if a dialog was shown; afterwards isLoggedIn() tells
  /// whether it succeeded.
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginFn done) = 0;

  /// Offers the player a post of `request`. `done` runs exactly once, after the hide callback's
  /// `true` if a dialog was shown.
  virtual void ShareLink(const ShareLinkRequest& request, ShareFn done) = 0;

  /// Called by the app once a frame on the main thread, with the wall time since the last call.
  /// Advances initialisation and delivers the queued callbacks.
  virtual void Tick(double realDt) = 0;

  /// The network's screen covering the game now (for diagnostics and the runner's dump).
  virtual SocialDialog dialogShown() const = 0;
};

}  // namespace polyx
