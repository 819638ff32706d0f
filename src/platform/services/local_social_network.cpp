/*
 * Plays the part of a social network inside the game. Initialize starts a countdown that Tick
 * finishes; after that a login or share request opens its dialog, and a button handler closes it
 * and posts the outcome. One dialog_ value is shared by both kinds of request, so only one dialog
 * can be open at a time. Callbacks go through queue_ and run in the Deliver at the end of Tick, so
 * the owner has to keep calling Tick for any answer to arrive.
 */
#include "platform/services/local_social_network.h"

#include "platform/core/world.h"
#include "platform/services/wall_time.h"

#include <cstdio>
#include <random>

namespace polyx {

namespace {

constexpr const char* kNotInitialised = "the social network is not initialised";
constexpr const char* kNoConnection = "no connection to the social network";
constexpr const char* kDialogOpen = "another social network dialog is open";

// A fresh secret for a login: random, never derived from the game's seeded generator (which must
// stay the same for repeatable runs).
std::string NewSecret() {
  // Masking with 15 keeps four bits of each draw, which index one of the sixteen digits; forty
  // digits make 160 bits.
  std::random_device rd;
  std::string s;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 40; ++i) s.push_back(kHex[rd() & 15u]);
  return s;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test. The
// prefix has 8 characters, and the size check asks for at least one more after it.
bool IsSecureLink(const std::string& url) { return url.rfind("https://", 0) == 0 && url.size() > 8; }

}  // namespace

LocalSocialNetwork::LocalSocialNetwork(World& world, LocalSocialSettings settings)
    : world_(world), settings_(std::move(settings)), actions_(std::make_shared<OverlayActionTable>()) {
  (*actions_)[kSocialAllowLoginHandler] = [this] { AllowLogin(); };
  (*actions_)[kSocialCancelLoginHandler] = [this] { CancelLogin(); };
  (*actions_)[kSocialPostHandler] = [this] { Post(); };
  (*actions_)[kSocialCancelShareHandler] = [this] { CancelShare(); };
  login_ = BuildLoginScreen(world, actions_);
  share_ = BuildShareScreen(world, actions_);
}

LocalSocialNetwork::~LocalSocialNetwork() { actions_->clear(); }

void LocalSocialNetwork::Initialize(InitCompleteFn onInitComplete, HideFn onHide) {
  // Both callbacks are replaced on every call, whatever the state, but a countdown under way is
  // not restarted.
  onInitComplete_ = std::move(onInitComplete);
  onHide_ = std::move(onHide);
  switch (initState_) {
    case InitState::NotStarted:
      initState_ = InitState::Running;
      initLeft_ = settings_.initDelaySeconds;
      break;
    case InitState::Running:
      break;  // the initialisation under way calls the new callback
    case InitState::Done:
      // The member is read on delivery, not here, so another Initialize before the next Tick
      // decides which callback runs.
      queue_.Post([this] { if (onInitComplete_) onInitComplete_(); });
      break;
  }
}

void LocalSocialNetwork::ActivateApp() {
  if (!isInitialized()) {
    world_.log().Warning("social: app not activated: the social network is not initialised");
    return;
  }
  if (!reachable()) {
    world_.log().Info("social: app activation not sent: no connection");
    return;
  }
  // Counted only past both checks, so refused activations leave the number alone.
  ++appActivations_;
  world_.log().Info("social: app activated");
}

void LocalSocialNetwork::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginFn done) {
  // The checks run in order and the first failure gives the message; an empty error afterwards
  // means the request may go on.
  LoginResult refused;
  if (!isInitialized()) refused.error = kNotInitialised;
  else if (dialog_ != SocialDialog::None) refused.error = kDialogOpen;
  else if (!reachable()) refused.error = kNoConnection;
  if (!refused.error.empty()) {
    // The refusal is queued like a normal outcome, so the caller's callback does not run inside
    // this call. loginDone_ is left alone, as it may belong to a dialog already open.
    queue_.Post([done = std::move(done), refused] { if (done) done(refused); });
    return;
  }
  askedPermissions_ = permissions;
  loginDone_ = std::move(done);
  // The dialog gets its contents before OpenDialog makes it visible.
  ShowPermissions(login_, permissions);
  OpenDialog(SocialDialog::Login);
}

void LocalSocialNetwork::ShareLink(const ShareLinkRequest& request, ShareFn done) {
  ShareResult refused;
  if (!isInitialized()) refused.error = kNotInitialised;
  else if (dialog_ != SocialDialog::None) refused.error = kDialogOpen;
  else if (!reachable()) refused.error = kNoConnection;
  else if (!IsSecureLink(request.contentUrl)) refused.error = "the link is not a secure web address";
  if (!refused.error.empty()) {
    queue_.Post([done = std::move(done), refused] { if (done) done(refused); });
    return;
  }
  shareRequest_ = request;
  shareDone_ = std::move(done);
  ShowPost(share_, request);
  OpenDialog(SocialDialog::Share);
}

void LocalSocialNetwork::Tick(double realDt) {
  if (initState_ == InitState::Running) {
    initLeft_ -= realDt;
    if (initLeft_ <= kWallTimeSlack) {
      initState_ = InitState::Done;
      world_.log().Info("social: initialised");
      queue_.Post([this] { if (onInitComplete_) onInitComplete_(); });
    }
  }
  // Comes last so that a completion posted just above is delivered in this same Tick.
  queue_.Deliver();
}

void LocalSocialNetwork::AllowLogin() {
  // A click that comes when the login dialog is not open is ignored, so one dialog gives one
  // outcome.
  if (dialog_ != SocialDialog::Login) return;
  // Has to stay ahead of PostLogin: the queue keeps posting order, and CloseDialog posts the
  // onHide_ call.
  CloseDialog();
  LoginResult result;
  // Checked again because SetReachable may have changed the answer while the dialog was open. On
  // failure token_ is not touched, so an earlier login stays in force.
  if (!reachable()) {
    result.error = kNoConnection;
  } else {
    token_ = AccessToken(NewSecret(), askedPermissions_);
    result.token = token_;
    world_.log().Info("social: logged in with " + std::to_string(askedPermissions_.size()) + " read permissions");
  }
  PostLogin(std::move(result));
}

void LocalSocialNetwork::CancelLogin() {
  if (dialog_ != SocialDialog::Login) return;
  CloseDialog();
  LoginResult result;
  result.cancelled = true;
  PostLogin(std::move(result));
}

void LocalSocialNetwork::Post() {
  if (dialog_ != SocialDialog::Share) return;
  CloseDialog();
  ShareResult result;
  if (!reachable()) {
    result.error = kNoConnection;
  } else {
    // Raised before use, so the first post is number 1 and its id ends in 000001.
    ++posts_;
    // The prefix takes 12 characters and an int at most 11, so with the terminator 24 of the 32
    // bytes are enough.
    char id[32];
    std::snprintf(id, sizeof id, "polyx-local-%06d", posts_);
    result.postId = id;
    // The id holds only letters, digits and hyphens, so it needs no JSON escaping.
    result.rawResult = std::string("{\"post_id\":\"") + id + "\"}";
    clipboard_.SetText(shareRequest_.title + " " + shareRequest_.contentUrl);
    world_.log().Info(std::string("social: posted a link (") + id + (clipboard_.reachedSystem() ? ", copied to the clipboard)" : ")"));
  }
  PostShare(std::move(result));
}

void LocalSocialNetwork::CancelShare() {
  if (dialog_ != SocialDialog::Share) return;
  CloseDialog();
  ShareResult result;
  result.cancelled = true;
  result.rawResult = "{\"cancelled\":true}";
  PostShare(std::move(result));
}

void LocalSocialNetwork::OpenDialog(SocialDialog d) {
  dialog_ = d;
  (d == SocialDialog::Login ? login_.root : share_.root)->SetActive(true);
  queue_.Post([this] { if (onHide_) onHide_(false); });
}

void LocalSocialNetwork::CloseDialog() {
  // Both roots are switched off without asking which one was open; for the other this changes
  // nothing.
  login_.root->SetActive(false);
  share_.root->SetActive(false);
  dialog_ = SocialDialog::None;
  // The game shows again before it hears the outcome, so a login that goes on to share hides it
  // anew in the right order.
  queue_.Post([this] { if (onHide_) onHide_(true); });
}

void LocalSocialNetwork::PostLogin(LoginResult result) {
  LoginFn done = std::move(loginDone_);
  // A moved-from std::function has an unspecified value, so the member is emptied explicitly.
  loginDone_ = nullptr;
  queue_.Post([done = std::move(done), result = std::move(result)] { if (done) done(result); });
}

void LocalSocialNetwork::PostShare(std::optional<ShareResult> result) {
  ShareFn done = std::move(shareDone_);
  shareDone_ = nullptr;
  queue_.Post([done = std::move(done), result = std::move(result)] { if (done) done(result); });
}

}  // namespace polyx
