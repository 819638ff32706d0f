/*
 * Runs the rewarded video as a small state machine. Load takes Empty to Loading, Tick counts the
 * delay down to Ready or back to Empty, Show takes Ready to Showing, and Close ends in Empty, so
 * one load pays for one showing. Listeners are not called from these methods: the events are
 * posted to the network's queue and arrive, in posting order, when it is delivered.
 */
#include "platform/services/local_rewarded_video.h"

#include "platform/core/world.h"
#include "platform/services/ad_ids.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/wall_time.h"

namespace polyx {

LocalRewardedVideo::LocalRewardedVideo(LocalAdNetwork& network)
    : network_(network), actions_(std::make_shared<OverlayActionTable>()) {
  (*actions_)[kAdCloseVideoHandler] = [this] { Close(); };
  screen_ = BuildVideoScreen(network.world(), actions_);
}

LocalRewardedVideo::~LocalRewardedVideo() { actions_->clear(); }

void LocalRewardedVideo::PostFailed(const std::string& message) {
  network_.queue().Post([this, message] {
    ForEachListener([&](RewardedVideoListener& l) { l.OnRewardedVideoFailedToLoad(message); });
  });
}

void LocalRewardedVideo::Load(const AdRequest& request, const std::string& adUnitId) {
  network_.CheckRequest(request);
  switch (state_) {
    case State::Loading:
      return;  // the load under way answers this one too
    case State::Ready:
      // The loaded video is kept and no new delay starts; the caller still gets its event.
      network_.queue().Post([this] { ForEachListener([](RewardedVideoListener& l) { l.OnRewardedVideoLoaded(); }); });
      return;
    case State::Showing:
      PostFailed("a rewarded video is showing");
      return;
    case State::Empty:
      break;
  }
  if (!network_.initialized()) {
    PostFailed("the ad network is not set up");
    return;
  }
  if (!IsAdUnitId(adUnitId)) {
    PostFailed("'" + adUnitId + "' is not an ad unit id");
    return;
  }
  state_ = State::Loading;
  loadLeft_ = network_.settings().loadDelaySeconds;
}

void LocalRewardedVideo::Show() {
  if (state_ != State::Ready) {
    network_.world().log().Warning("ads: no rewarded video is loaded; nothing to show");
    return;
  }
  state_ = State::Showing;
  elapsed_ = 0.0;
  // Set to time zero before the root is activated; otherwise the last frame of an earlier showing
  // could appear first.
  AnimateVideoScreen(screen_, elapsed_, network_.settings().videoSeconds);
  screen_.root->SetActive(true);
  network_.queue().Post([this] { ForEachListener([](RewardedVideoListener& l) { l.OnRewardedVideoOpening(); }); });
  network_.queue().Post([this] { ForEachListener([](RewardedVideoListener& l) { l.OnRewardedVideoStarted(); }); });
}

void LocalRewardedVideo::Tick(double realDt) {
  if (state_ == State::Loading) {
    loadLeft_ -= realDt;
    // The slack forgives a remainder left by rounding when many small frame times are subtracted.
    if (loadLeft_ > kWallTimeSlack) return;
    if (network_.reachable()) {
      state_ = State::Ready;
      network_.queue().Post([this] { ForEachListener([](RewardedVideoListener& l) { l.OnRewardedVideoLoaded(); }); });
    } else {
      state_ = State::Empty;
      PostFailed("no connection to the ad network");
    }
  } else if (state_ == State::Showing) {
    elapsed_ += realDt;
    AnimateVideoScreen(screen_, elapsed_, network_.settings().videoSeconds);
  }
}

void LocalRewardedVideo::Close() {
  if (state_ != State::Showing) return;
  // Worked out before elapsed_ is reset below. With a 5 second video, closing at 3 seconds earns
  // nothing and closing at 5 earns the reward.
  const bool earned = elapsed_ + kWallTimeSlack >= network_.settings().videoSeconds;
  state_ = State::Empty;
  elapsed_ = 0.0;
  screen_.root->SetActive(false);
  if (earned) {
    // Copied now, so the event carries the reward as it stood at closing, whatever the settings
    // say on delivery.
    const AdReward reward{network_.settings().rewardType, network_.settings().rewardAmount};
    network_.queue().Post(
        [this, reward] { ForEachListener([&](RewardedVideoListener& l) { l.OnRewardedVideoRewarded(reward); }); });
  }
  network_.queue().Post([this] { ForEachListener([](RewardedVideoListener& l) { l.OnRewardedVideoClosed(); }); });
}

}  // namespace polyx
