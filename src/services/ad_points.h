#pragma once
// What the advertising manager does at the marked points of the level start, the win, the loss,
// the pause and the resume. Each routine calls the one function named for its point; with no
// Admanager in the scene every point does nothing.

namespace polyx {

class LevelManager;

namespace ads {

/// The rewarded retry's fixed allowance, in place of the level's own limits.
inline constexpr float kRewardedSeconds = 360.f;
inline constexpr int kRewardedMoves = 10;

/// Reward point of the level start (LSPstartClick, first step): asks for a video when none is ready.
void RewardPointOfLevelStart();
/// Reward point of StartLevel (the limits step): a granted reward replaces the level's limits
/// with 360 s and 10 moves and withholds the end-of-level bonuses. The reward stays granted.
void RewardPointOfStartLevel(LevelManager& level);
/// Banner point of the level start (coLSPStartClick, last step): banner hidden, reward used up.
void BannerPointOfLevelStart();
/// Banner point of the win (GameWin): banner shown.
void BannerPointOfWin();
/// Reward point of the loss (GameOver, first step): asks for a video when none is ready.
void RewardPointOfLoss();
/// Banner point of the loss (GameOver): banner shown.
void BannerPointOfLoss();
/// Award point (GameOverCo, in place of the lost panel): when the level manager's stuckCounter
/// is at least 3 and a video is ready, shows the award panel and returns true; otherwise returns
/// false and the caller shows the lost panel.
bool AwardPoint();
/// Banner point of the pause (doPause, when pausing): banner shown.
void BannerPointOfPause();
/// Banner point of the resume (UnPause, before it resumes): banner hidden.
void BannerPointOfResume();

}  // namespace ads
}  // namespace polyx
