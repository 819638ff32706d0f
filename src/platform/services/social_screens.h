#pragma once
// What the local social network draws: a login dialog that names the permissions asked for, and a
// share dialog that shows the post before it goes out.
#include "platform/services/overlay_actions.h"

#include <memory>
#include <string>
#include <vector>

namespace polyx {

class World;
class GameObject;
class Text;
struct ShareLinkRequest;

/// The handlers of the dialogs' buttons.
inline constexpr const char* kSocialAllowLoginHandler = "SocialAllowLogin";
inline constexpr const char* kSocialCancelLoginHandler = "SocialCancelLogin";
inline constexpr const char* kSocialPostHandler = "SocialPost";
inline constexpr const char* kSocialCancelShareHandler = "SocialCancelShare";

struct LoginScreen {
  GameObject* root = nullptr;  ///< "SocialLoginDialog", own canvas; its buttons' target
  Text* permissions = nullptr; ///< one line per permission asked for
};

struct ShareScreen {
  GameObject* root = nullptr;  ///< "SocialShareDialog", own canvas; its buttons' target
  Text* title = nullptr;       ///< the post's title
  Text* description = nullptr; ///< the post's description
  Text* link = nullptr;        ///< the link (and the picture's address, when there is one)
};

/// Builds the login dialog, inactive; its Allow and Cancel buttons run what `actions` holds for
/// kSocialAllowLoginHandler and kSocialCancelLoginHandler.
LoginScreen BuildLoginScreen(World& world, std::shared_ptr<OverlayActionTable> actions);
/// Builds the share dialog, inactive; its Post and Cancel buttons run what `actions` holds for
/// kSocialPostHandler and kSocialCancelShareHandler.
ShareScreen BuildShareScreen(World& world, std::shared_ptr<OverlayActionTable> actions);

/// Fills the login dialog's list with `permissions`, each named for people and by its own name.
void ShowPermissions(LoginScreen& screen, const std::vector<std::string>& permissions);
/// Fills the share dialog with the post.
void ShowPost(ShareScreen& screen, const ShareLinkRequest& request);

}  // namespace polyx
