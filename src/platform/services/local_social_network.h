#pragma once
// The social network that runs here without any network: initialisation after a short delay, a
// login dialog and a share dialog drawn by the game's own widgets, and posts that land on the
// clipboard.
#include "platform/services/clipboard.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/overlay_actions.h"
#include "platform/services/service_settings.h"
#include "platform/services/social_network.h"
#include "platform/services/social_screens.h"

#include <memory>
#include <string>
#include <vector>

namespace polyx {

class World;

class LocalSocialNetwork : public SocialNetwork {
 public:
  /// Builds both dialogs in `world` at once (inactive). The network must not be used after the
  /// world is gone; it may be destroyed before or after the world.
  LocalSocialNetwork(World& world, LocalSocialSettings settings);
  ~LocalSocialNetwork() override;

  void Initialize(InitCompleteFn onInitComplete, HideFn onHide) override;
  bool isInitialized() const override { return initState_ == InitState::Done; }
  void ActivateApp() override;
  bool isLoggedIn() const override { return isInitialized() && token_.valid(); }
  const AccessToken* currentAccessToken() const override { return isLoggedIn() ? &token_ : nullptr; }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginFn done) override;
  void ShareLink(const ShareLinkRequest& request, ShareFn done) override;
  void Tick(double realDt) override;
  SocialDialog dialogShown() const override { return dialog_; }

  /// False: the network cannot be reached; logins and shares end with an error (initialisation,
  /// which needs no connection, still succeeds). Main thread; the command line's `--social-offline`.
  void SetReachable(bool reachable) { settings_.reachable = reachable; }
  bool reachable() const { return settings_.reachable; }
  /// Where posted links went (title and link).
  const Clipboard& clipboard() const { return clipboard_; }
  /// How many times ActivateApp reached the network.
  int appActivations() const { return appActivations_; }

  // The dialogs' buttons (their handlers land here).
  void AllowLogin();
  void CancelLogin();
  void Post();
  void CancelShare();

 private:
  enum class InitState { NotStarted, Running, Done };
  void OpenDialog(SocialDialog d);
  void CloseDialog();
  void PostLogin(LoginResult result);
  void PostShare(std::optional<ShareResult> result);

  World& world_;
  LocalSocialSettings settings_;      ///< as read, changed by SetReachable
  MainThreadQueue queue_;             ///< callbacks waiting for the next Tick
  std::shared_ptr<OverlayActionTable> actions_;  ///< the dialogs' button actions; emptied on destruction
  LoginScreen login_;                 ///< root active exactly while dialog_ is Login
  ShareScreen share_;                 ///< root active exactly while dialog_ is Share
  Clipboard clipboard_;

  InitState initState_ = InitState::NotStarted;
  double initLeft_ = 0.0;             ///< seconds until initialisation ends (state Running)
  InitCompleteFn onInitComplete_;     ///< the latest Initialize's callback
  HideFn onHide_;                     ///< the latest Initialize's callback
  AccessToken token_;                 ///< the logged-in player's token; invalid when nobody is logged in
  SocialDialog dialog_ = SocialDialog::None;
  std::vector<std::string> askedPermissions_;  ///< of the login dialog shown
  LoginFn loginDone_;                 ///< set exactly while the login dialog is shown
  ShareLinkRequest shareRequest_;     ///< of the share dialog shown
  ShareFn shareDone_;                 ///< set exactly while the share dialog is shown
  int posts_ = 0;                     ///< links posted so far; numbers the post ids
  int appActivations_ = 0;
};

}  // namespace polyx
