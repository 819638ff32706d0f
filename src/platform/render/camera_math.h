#pragma once
// Camera helpers shared by the renderer, the look tests and the scene: the default board camera
// and the world -> screen projection with the same matrices the renderer uses.

#include "platform/render/render_frame.h"

namespace polyx {

/// The default play-field camera: above and behind the near (+z) edge of a 10 x 14 board centred
/// at the origin, looking down at it, for a screen of `screenSize` pixels (portrait by default).
CameraView MakeBoardCamera(glm::vec2 screenSize);

/// A camera looking from `eye` at `target` with vertical field of view `fovYDeg` for a screen of
/// `screenSize` pixels. Near and far planes suit the board scene (0.1 .. 200).
CameraView MakeLookAtCamera(glm::vec3 eye, glm::vec3 target, float fovYDeg, glm::vec2 screenSize);

/// Screen position (pixels, origin lower left) of world point `world` seen by `camera` on a screen
/// of `screenSize`; z of the result is the window depth 0..1 (> 1 or < 0: outside the depth range).
glm::vec3 WorldToScreen(const CameraView& camera, glm::vec3 world, glm::vec2 screenSize);

}  // namespace polyx
