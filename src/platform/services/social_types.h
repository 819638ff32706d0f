#pragma once
// What the game hands the social network's client and gets back from it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace polyx {

/// The proof of a login. Its text is a secret: it is only for the network's own requests, and
/// is never logged, shown in a widget, dumped or saved.
class AccessToken {
 public:
  AccessToken() = default;
  AccessToken(std::string secret, std::vector<std::string> permissions)
      : secret_(std::move(secret)), permissions_(std::move(permissions)) {}
  /// A login granted this token (an empty token stands for "none").
  bool valid() const { return !secret_.empty(); }
  /// The read permissions the player granted, in the order asked.
  const std::vector<std::string>& permissions() const { return permissions_; }
  /// The secret text. For requests to the network only: never log, show or store it.
  const std::string& secret() const { return secret_; }

 private:
  std::string secret_;                    ///< empty: no token
  std::vector<std::string> permissions_;  ///< empty when there is no token
};

/// How a login attempt ended: exactly one of cancelled, failed (error not empty) or granted
/// (token valid).
struct LoginResult {
  bool cancelled = false;  ///< the player declined
  std::string error;       ///< why the attempt failed; empty unless it failed
  AccessToken token;       ///< valid only when granted
};

/// One link to post.
struct ShareLinkRequest {
  std::string contentUrl;   ///< the link, a secure web address
  std::string title;        ///< shown with the link
  std::string description;  ///< shown under the title
  std::string photoUrl;     ///< a picture for the post; empty: none
};

/// How a share attempt ended. A posted link has an empty error, cancelled false and a raw
/// response that is not empty.
struct ShareResult {
  bool cancelled = false;  ///< the player closed the dialog without posting
  std::string error;       ///< why the attempt failed; empty unless it failed
  std::string postId;      ///< the new post's id; empty unless posted
  std::string rawResult;   ///< the network's answer as received (may be empty)
};

/// The social network's own screen that covers the game, if any.
enum class SocialDialog { None, Login, Share };

/// "none", "login" or "share" (for the runner's dump).
inline const char* SocialDialogName(SocialDialog d) {
  switch (d) {
    case SocialDialog::Login: return "login";
    case SocialDialog::Share: return "share";
    case SocialDialog::None: break;
  }
  return "none";
}

}  // namespace polyx
