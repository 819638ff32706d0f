/*
 * Runs one banner as a small state machine: Load starts a countdown, Tick ends it as Loaded or
 * Empty, and Destroy is final. The wish to be shown is kept apart from the load state, so Show and
 * Load may come in either order. Changes that can affect visibility end in Refresh, which brings
 * the root object into line.
 */
#include "platform/services/local_banner_view.h"

#include "platform/core/world.h"
#include "platform/services/ad_ids.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/wall_time.h"

namespace polyx {

LocalBannerView::LocalBannerView(LocalAdNetwork& network, std::string adUnitId, AdPosition position, int index)
    : network_(network), adUnitId_(std::move(adUnitId)), screen_(BuildBannerScreen(network.world(), position, index)) {}

void LocalBannerView::Load(const AdRequest& request) {
  if (state_ == State::Destroyed) return;
  network_.CheckRequest(request);
  Log& log = network_.world().log();
  if (!network_.initialized()) {
    log.Warning("ads: banner not loaded: the ad network is not set up");
    return;
  }
  if (!IsAdUnitId(adUnitId_)) {
    log.Warning("ads: banner not loaded: '" + adUnitId_ + "' is not an ad unit id");
    return;
  }
  // A reload keeps the ad on screen; a first load waits like any fetch.
  if (state_ == State::Loaded) return;
  // Calling Load again during a load restarts the full delay. Even with a delay of zero the ad
  // arrives only at the next Tick.
  state_ = State::Loading;
  loadLeft_ = network_.settings().loadDelaySeconds;
}

void LocalBannerView::Show() {
  if (state_ == State::Destroyed) return;
  wanted_ = true;
  Refresh();
}

void LocalBannerView::Hide() {
  if (state_ == State::Destroyed) return;
  wanted_ = false;
  Refresh();
}

// Only switches the screen off; its objects stay in the world.
void LocalBannerView::Destroy() {
  state_ = State::Destroyed;
  wanted_ = false;
  Refresh();
}

bool LocalBannerView::visible() const { return state_ == State::Loaded && wanted_; }

void LocalBannerView::Tick(double realDt) {
  if (state_ != State::Loading) return;
  loadLeft_ -= realDt;
  // Repeated subtraction can leave a tiny remainder: 0.5 s less five steps of 0.1 s is not exactly
  // 0. The slack keeps that from costing another frame.
  if (loadLeft_ > kWallTimeSlack) return;
  // Reachability counts at the end of the delay, not at its start. After a failure the wish to be
  // shown remains, so a later successful Load shows the banner without another Show.
  if (network_.reachable()) {
    state_ = State::Loaded;
  } else {
    state_ = State::Empty;
    network_.world().log().Info("ads: banner not loaded: no connection to the ad network");
  }
  Refresh();
}

void LocalBannerView::Refresh() {
  if (screen_.root->activeSelf() != visible()) screen_.root->SetActive(visible());
}

}  // namespace polyx
