#pragma once
// Game time as the frame loop sees it.

namespace polyx {

struct Time {
  float deltaTime = 0.f;          ///< scaled frame time; 0 while timeScale is 0
  float unscaledDeltaTime = 0.f;  ///< frame time whatever the scale
  float timeScale = 1.f;          ///< >= 0; set by the game (pause uses 0)
  double time = 0.0;              ///< scaled time since start
  double unscaledTime = 0.0;      ///< unscaled time since start
  double realtimeSinceStartup = 0.0;  ///< wall time since start (scenario runs: the sum of frame times)
  float fixedDeltaTime = 1.f / 60.f;  ///< physics step
  int maxStepsPerFrame = 5;           ///< physics steps at most per frame
  long frameCount = 0;            ///< frames completed
};

}  // namespace polyx
