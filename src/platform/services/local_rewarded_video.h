#pragma once
// The local ad network's shared rewarded video: a short animated house ad that covers the screen,
// counts down to its reward and closes on the player's tap.
#include "platform/services/ad_screens.h"
#include "platform/services/overlay_actions.h"
#include "platform/services/rewarded_video.h"

#include <memory>
#include <string>

namespace polyx {

class LocalAdNetwork;

class LocalRewardedVideo : public RewardedVideo {
 public:
  /// Builds the video screen (inactive).
  explicit LocalRewardedVideo(LocalAdNetwork& network);
  ~LocalRewardedVideo() override;

  void Load(const AdRequest& request, const std::string& adUnitId) override;
  bool IsLoaded() const override { return state_ == State::Ready; }
  void Show() override;
  bool showing() const override { return state_ == State::Showing; }

  /// Advances a load or the showing video by `realDt` seconds (from the network's Tick).
  void Tick(double realDt);
  /// The close button: ends the showing; the reward is earned only when the countdown is over.
  void Close();
  /// Seconds the showing video has played (0 when none shows).
  double elapsed() const { return elapsed_; }

 private:
  enum class State { Empty, Loading, Ready, Showing };
  void PostFailed(const std::string& message);

  LocalAdNetwork& network_;
  std::shared_ptr<OverlayActionTable> actions_;  ///< the close button's action; emptied on destruction
  VideoScreen screen_;        ///< root active exactly while showing
  State state_ = State::Empty;
  double loadLeft_ = 0.0;     ///< seconds until the load under way ends (state Loading)
  double elapsed_ = 0.0;      ///< seconds shown so far (state Showing)
};

}  // namespace polyx
