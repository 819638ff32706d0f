#include "platform/render/camera_math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace polyx {

CameraView MakeLookAtCamera(glm::vec3 eye, glm::vec3 target, float fovYDeg, glm::vec2 screenSize) {
    CameraView camera;
    camera.position = eye;
    camera.view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    camera.projection = glm::perspective(glm::radians(fovYDeg), aspect, 0.1f, 200.0f);
    return camera;
}

CameraView MakeBoardCamera(glm::vec2 screenSize) {
    // Steep enough that the far edge of the 14-deep board stays on a portrait screen, low enough
    // that shapes still show their sides.
    return MakeLookAtCamera(glm::vec3(0.0f, 21.0f, 12.0f), glm::vec3(0.0f, 0.0f, 0.9f), 50.0f, screenSize);
}

glm::vec3 WorldToScreen(const CameraView& camera, glm::vec3 world, glm::vec2 screenSize) {
    const glm::vec4 clip = camera.projection * camera.view * glm::vec4(world, 1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return glm::vec3((ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y,
                     ndc.z * 0.5f + 0.5f);
}

}  // namespace polyx
