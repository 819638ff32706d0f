/*
 * Builds the login and share dialogs as hidden widget trees and later fills in their text. Both
 * start from the same frame, add their own rows and two buttons, and return pointers to the
 * widgets that change. A button carries a handler name and the root's name as its target, and the
 * root holds the action table with that handler. Filling a dialog does not show it; the caller
 * activates the root.
 */
#include "platform/services/social_screens.h"

#include "platform/core/world.h"
#include "platform/services/overlay_widgets.h"
#include "platform/services/social_types.h"
#include "platform/ui/widgets.h"

namespace polyx {

namespace {

const glm::vec4 kCard(0.98f, 0.98f, 0.99f, 1.f);
const glm::vec4 kHeader(0.22f, 0.36f, 0.66f, 1.f);
const glm::vec4 kInk(0.16f, 0.18f, 0.24f, 1.f);
const glm::vec4 kMuted(0.42f, 0.45f, 0.52f, 1.f);
const glm::vec4 kWhite(1.f);
const glm::vec4 kConfirm(0.22f, 0.50f, 0.90f, 1.f);
const glm::vec4 kCancel(0.62f, 0.65f, 0.72f, 1.f);

constexpr float kCardWidth = 480.f;

// A dialog root: its canvas above the game and the video, a tap blocker, a dimmed backdrop and a
// white card with a coloured header. Returns the card.
GameObject* BuildDialogFrame(World& world, const std::string& name, GameObject*& root, float cardHeight,
                             const std::string& heading, std::shared_ptr<OverlayActionTable> actions) {
  // Written through the reference, so the caller's screen struct gets the root while the card is
  // returned to take the content. The buttons are given this same name as their target, so the two
  // must stay equal.
  root = MakeOverlayCanvas(world, name, kDialogSortOrder);
  root->AddComponent<OverlayActions>(std::move(actions));
  AddTapBlocker(world, name + "Blocker", root);
  AddPanel(world, name + "Backdrop", root, UiRect::Fill(), glm::vec4(0.02f, 0.03f, 0.06f, 0.62f), 0.f);
  GameObject* card =
      AddPanel(world, name + "Card", root, UiRect::Centred({0.f, 40.f}, {kCardWidth, cardHeight}), kCard, 26.f, 12.f)
          ->gameObject();
  // Anchored to both top corners with no extra width, the band spans the card, and the top pivot
  // makes its 76 units hang down from the card's edge.
  UiRect header;
  header.anchorMin = glm::vec2(0.f, 1.f);
  header.anchorMax = glm::vec2(1.f, 1.f);
  header.pivot = glm::vec2(0.5f, 1.f);
  header.size = glm::vec2(0.f, 76.f);
  GameObject* band = AddPanel(world, name + "Header", card, header, kHeader, 26.f)->gameObject();
  AddText(world, name + "Heading", band, UiRect::Fill(), heading, 30.f, kWhite);
  return card;
}

// Two buttons side by side at the bottom of the card: cancel on the left, confirm on the right.
void AddDialogButtons(World& world, const std::string& name, GameObject* card, const std::string& target,
                      const std::string& cancelHandler, const std::string& confirmLabel,
                      const std::string& confirmHandler) {
  // x is the button's centre, measured from the middle of the card's bottom edge. At a width of
  // 190, centres of -105 and 105 cover -200 to -10 and 10 to 200, which leaves 20 between the
  // buttons and 40 on each side of the 480 wide card.
  auto at = [](float x) {
    UiRect r;
    r.anchorMin = r.anchorMax = glm::vec2(0.5f, 0.f);
    r.pivot = glm::vec2(0.5f, 0.f);
    r.position = glm::vec2(x, 26.f);
    r.size = glm::vec2(190.f, 72.f);
    return r;
  };
  AddButton(world, name + "Cancel", card, at(-105.f), "Cancel", cancelHandler, target, kCancel);
  AddButton(world, name + (confirmLabel == "Allow" ? "Allow" : "Post"), card, at(105.f), confirmLabel, confirmHandler,
            target, kConfirm);
}

// How a permission reads for people.
std::string PermissionWords(const std::string& p) {
  // An unknown permission comes back unchanged, which ShowPermissions takes as the sign that there
  // are no friendlier words.
  if (p == "public_profile") return "your public profile";
  if (p == "email") return "your email address";
  if (p == "user_friends") return "your friend list";
  return p;
}

}  // namespace

LoginScreen BuildLoginScreen(World& world, std::shared_ptr<OverlayActionTable> actions) {
  LoginScreen s;
  const std::string name = "SocialLoginDialog";
  GameObject* card = BuildDialogFrame(world, name, s.root, 520.f, "Log in", std::move(actions));
  AddText(world, name + "Intro", card, UiRect::Centred({0.f, 125.f}, {440.f, 70.f}),
          "Polyx would like to use\nthese parts of your account:", 22.f, kInk);
  s.permissions = AddText(world, name + "Permissions", card, UiRect::Centred({10.f, 30.f}, {390.f, 110.f}), "", 20.f, kInk);
  s.permissions->align.h = 0;
  AddText(world, name + "Note", card, UiRect::Centred({0.f, -65.f}, {440.f, 40.f}),
          "Polyx never posts without asking you.", 18.f, kMuted);
  AddDialogButtons(world, name, card, name, kSocialCancelLoginHandler, "Allow", kSocialAllowLoginHandler);
  s.root->SetActive(false);
  return s;
}

ShareScreen BuildShareScreen(World& world, std::shared_ptr<OverlayActionTable> actions) {
  ShareScreen s;
  const std::string name = "SocialShareDialog";
  GameObject* card = BuildDialogFrame(world, name, s.root, 600.f, "Share a post", std::move(actions));
  GameObject* preview =
      AddPanel(world, name + "Preview", card, UiRect::Centred({0.f, 40.f}, {440.f, 320.f}),
               glm::vec4(0.92f, 0.94f, 0.97f, 1.f), 16.f)
          ->gameObject();
  // In the 320 high preview, centred on 0, the three rows cover 35 to 145, -20 to 20 and -145 to
  // -45, so a taller row can run into its neighbour.
  s.title = AddText(world, name + "Title", preview, UiRect::Centred({0.f, 90.f}, {410.f, 110.f}), "", 22.f, kInk);
  s.description =
      AddText(world, name + "Description", preview, UiRect::Centred({0.f, 0.f}, {410.f, 40.f}), "", 20.f, kMuted);
  s.link = AddText(world, name + "Link", preview, UiRect::Centred({0.f, -95.f}, {410.f, 100.f}), "", 18.f, kConfirm);
  AddDialogButtons(world, name, card, name, kSocialCancelShareHandler, "Post", kSocialPostHandler);
  s.root->SetActive(false);
  return s;
}

void ShowPermissions(LoginScreen& s, const std::vector<std::string>& permissions) {
  std::string lines;
  for (const std::string& p : permissions) {
    if (!lines.empty()) lines += '\n';
    const std::string words = PermissionWords(p);
    // "email" becomes "your email address (email)", while a permission without friendlier words is
    // listed once, without brackets.
    lines += "\xC2\xB7 " + (words == p ? p : words + " (" + p + ")");
  }
  s.permissions->text = lines.empty() ? "\xC2\xB7 nothing beyond your login" : lines;
}

void ShowPost(ShareScreen& s, const ShareLinkRequest& request) {
  // The character limits rise as the text size falls from 22 to 20 to 18, since all three rows are
  // 410 wide.
  s.title->text = WrapText(request.title, 32);
  s.description->text = WrapText(request.description, 36);
  std::string link = WrapText(request.contentUrl, 40);
  if (!request.photoUrl.empty()) link += "\nPicture: " + WrapText(request.photoUrl, 40);
  s.link->text = link;
}

}  // namespace polyx
