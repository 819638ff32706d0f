// The local social network: initialisation, the login dialog with its three permissions, the
// share dialog with its post, the hide callback around each dialog, and the secret token kept out
// of sight.
#include "services/services_fixture.h"

#include <algorithm>
#include <optional>

namespace polyx::test {
namespace {

// The order counts: the dialog must list them in this sequence and the token must return an equal
// list.
const std::vector<std::string> kPermissions = {"public_profile", "email", "user_friends"};

// Starts every test with an initialised network and records what the callbacks deliver, so tests
// can check both the results and the order in which the game was covered and uncovered.
class SocialTest : public ServicesTest {
 protected:
  void SetUp() override {
    Make();
    // The second callback gets false when a dialog covers the game and true when the game is
    // visible again.
    social->Initialize([this] { ++initCompleted; }, [this](bool shown) { hides.push_back(shown); });
    // The test settings give a start-up delay of 0.5 s, so these 30 frames are just enough.
    Seconds(0.5);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a network
    // that never started.
    ASSERT_TRUE(social->isInitialized());
  }

  void LogIn() {
    social->LogInWithReadPermissions(kPermissions, [this](const LoginResult& r) { login = r; });
    // Results and hide calls are delivered by the tick, so one frame is needed before anything can
    // be checked.
    Frames(1);
  }
  void Share() {
    social->ShareLink(request, [this](const std::optional<ShareResult>& r) {
      // Counted apart from the stored result, because a second call would otherwise just overwrite
      // the first unnoticed.
      ++shareCalls;
      share = r;
    });
    Frames(1);
  }

  /// Fails when the token's text shows anywhere a person could see it.
  void ExpectSecretHidden(const std::string& secret) {
    // An empty string is found in every text at position 0, so without this stop the checks below
    // would fail for the wrong reason.
    ASSERT_FALSE(secret.empty());
    for (const Log::Entry& e : world.log().entries())
      EXPECT_EQ(e.message.find(secret), std::string::npos) << "log: " << e.message;
    // Inactive widgets are included, so text left behind in a closed dialog is caught too.
    for (const std::string& t : AllWidgetTexts()) EXPECT_EQ(t.find(secret), std::string::npos) << "widget: " << t;
    EXPECT_EQ(social->clipboard().text().find(secret), std::string::npos);
  }

  int initCompleted = 0;
  std::vector<bool> hides;
  std::optional<LoginResult> login;
  ShareLinkRequest request{"https://polyx.example/share/polyx03/",
                           "I have completed POLYX level 12 and got a score of 4321.", "Can you beat my score?", ""};
  std::optional<ShareResult> share;
  int shareCalls = 0;
};

// Uses the plain fixture, because the SetUp of SocialTest would already have finished the
// initialisation.
TEST_F(ServicesTest, InitialisationTakesItsDelayAndCallsBackOnce) {
  Make();
  int completed = 0;
  social->Initialize([&] { ++completed; }, [](bool) {});
  // 24 frames fall short of the 0.5 s delay; the 6 frames further down bring the total to the 30
  // it needs.
  Seconds(0.4);
  EXPECT_FALSE(social->isInitialized());
  EXPECT_EQ(completed, 0);
  Seconds(0.1);
  EXPECT_TRUE(social->isInitialized());
  EXPECT_EQ(completed, 1);
  social->ActivateApp();
  EXPECT_EQ(social->appActivations(), 1);
  // Another 60 frames show that the completion callback is not repeated.
  Seconds(1.0);
  EXPECT_EQ(completed, 1);
}

TEST_F(ServicesTest, NothingWorksBeforeInitialisation) {
  Make();
  std::optional<LoginResult> login;
  std::optional<ShareResult> share;
  social->LogInWithReadPermissions(kPermissions, [&](const LoginResult& r) { login = r; });
  social->ShareLink({"https://polyx.example/share/polyx01/", "t", "d", ""},
                    [&](const std::optional<ShareResult>& r) { share = r; });
  Frames(1);
  // Both calls must be answered even when refused; a caller left without a callback would wait
  // forever. The assert also protects the accesses below.
  ASSERT_TRUE(login && share);
  EXPECT_FALSE(login->error.empty());
  EXPECT_FALSE(share->error.empty());
  EXPECT_EQ(social->dialogShown(), SocialDialog::None);
  EXPECT_FALSE(social->isLoggedIn());
}

TEST_F(SocialTest, LoginDialogNamesThePermissionsAndAllowLogsIn) {
  // Called directly and not through LogIn, whose frame would already have delivered the callback
  // that the next check expects to be outstanding.
  social->LogInWithReadPermissions(kPermissions, [this](const LoginResult& r) { login = r; });
  EXPECT_TRUE(hides.empty()) << "callbacks wait for the tick";
  EXPECT_EQ(social->dialogShown(), SocialDialog::Login);
  EXPECT_TRUE(Shown("SocialLoginDialog"));
  Frames(1);
  EXPECT_EQ(hides, std::vector<bool>{false});
  const std::string listed = TextOf("SocialLoginDialogPermissions")->text;
  for (const std::string& p : kPermissions) EXPECT_NE(listed.find(p), std::string::npos) << p;
  // Comparing the positions found in the text checks that the permissions are listed in the order
  // requested.
  EXPECT_LT(listed.find("public_profile"), listed.find("email"));
  EXPECT_LT(listed.find("email"), listed.find("user_friends"));

  // The press closes the dialog at once, but the result and the uncovering wait for the next
  // frame, hence the checks on both sides of it.
  ASSERT_TRUE(Press("SocialAllowLogin"));
  EXPECT_FALSE(Shown("SocialLoginDialog"));
  EXPECT_FALSE(login.has_value());
  Frames(1);
  EXPECT_EQ(hides, (std::vector<bool>{false, true}));
  ASSERT_TRUE(login.has_value());
  EXPECT_FALSE(login->cancelled);
  EXPECT_TRUE(login->error.empty());
  EXPECT_TRUE(login->token.valid());
  EXPECT_EQ(login->token.permissions(), kPermissions);
  EXPECT_TRUE(social->isLoggedIn());
  ASSERT_NE(social->currentAccessToken(), nullptr);
  // The token handed to the callback and the one the network keeps must carry the same secret.
  EXPECT_EQ(social->currentAccessToken()->secret(), login->token.secret());
  ExpectSecretHidden(login->token.secret());
}

TEST_F(SocialTest, CancelledOrOfflineLoginLeavesThePlayerLoggedOut) {
  LogIn();
  ASSERT_TRUE(Press("SocialCancelLogin"));
  Frames(1);
  ASSERT_TRUE(login.has_value());
  EXPECT_TRUE(login->cancelled);
  EXPECT_FALSE(login->token.valid());
  EXPECT_FALSE(social->isLoggedIn());
  EXPECT_EQ(hides, (std::vector<bool>{false, true}));

  // Clears what the first half recorded, so that the checks below can only be met by the offline
  // attempt.
  login.reset();
  hides.clear();
  services->SetSocialReachable(false);
  LogIn();
  ASSERT_TRUE(login.has_value());
  EXPECT_FALSE(login->error.empty());
  EXPECT_FALSE(social->isLoggedIn());
  EXPECT_EQ(social->dialogShown(), SocialDialog::None);
  EXPECT_TRUE(hides.empty()) << "no dialog, so the game was never covered";
}

TEST_F(SocialTest, PostingShowsThePostAndPutsTitleAndLinkOnTheClipboard) {
  Share();
  EXPECT_EQ(social->dialogShown(), SocialDialog::Share);
  EXPECT_EQ(services->state().dialog, SocialDialog::Share);
  EXPECT_EQ(hides, std::vector<bool>{false});
  // The dialog breaks long text over several lines. In the title a break stands for a space, so it
  // is turned back into one; in the link it is an addition, so below it is removed outright.
  auto flat = [](std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
  };
  EXPECT_EQ(flat(TextOf("SocialShareDialogTitle")->text), request.title);
  EXPECT_EQ(TextOf("SocialShareDialogDescription")->text, request.description);
  std::string link = TextOf("SocialShareDialogLink")->text;
  link.erase(std::remove(link.begin(), link.end(), '\n'), link.end());
  EXPECT_EQ(link, request.contentUrl);

  ASSERT_TRUE(Press("SocialPost"));
  Frames(1);
  EXPECT_EQ(hides, (std::vector<bool>{false, true}));
  ASSERT_EQ(shareCalls, 1);
  ASSERT_TRUE(share.has_value());
  EXPECT_FALSE(share->cancelled);
  EXPECT_TRUE(share->error.empty());
  EXPECT_FALSE(share->rawResult.empty());
  EXPECT_FALSE(share->postId.empty());
  // The clipboard holds the title and the link together, so each is searched for instead of
  // comparing the whole text.
  const std::string clip = social->clipboard().text();
  EXPECT_NE(clip.find(request.title), std::string::npos);
  EXPECT_NE(clip.find(request.contentUrl), std::string::npos);
  EXPECT_FALSE(social->clipboard().reachedSystem()) << "headless: no system clipboard";
  EXPECT_FALSE(Shown("SocialShareDialog"));
}

TEST_F(SocialTest, CancelledShareChangesNothing) {
  Share();
  ASSERT_TRUE(Press("SocialCancelShare"));
  Frames(1);
  ASSERT_TRUE(share.has_value());
  EXPECT_TRUE(share->cancelled);
  EXPECT_TRUE(share->postId.empty());
  // Opening the dialog copies nothing; the clipboard is filled by posting alone.
  EXPECT_TRUE(social->clipboard().text().empty());
  EXPECT_EQ(hides, (std::vector<bool>{false, true}));
}

TEST_F(SocialTest, OfflineShareEndsWithAnError) {
  // Straight away when the network is unreachable at the start ...
  services->SetSocialReachable(false);
  Share();
  ASSERT_TRUE(share.has_value());
  EXPECT_FALSE(share->error.empty());
  EXPECT_EQ(social->dialogShown(), SocialDialog::None);
  EXPECT_TRUE(hides.empty());

  // ... and on Post when the connection went while the dialog was open.
  services->SetSocialReachable(true);
  share.reset();
  Share();
  // Has to come after Share, or the dialog would not open and this would only repeat the first
  // half.
  services->SetSocialReachable(false);
  Press("SocialPost");
  Frames(1);
  ASSERT_TRUE(share.has_value());
  EXPECT_FALSE(share->error.empty());
  EXPECT_TRUE(share->rawResult.empty());
  EXPECT_TRUE(social->clipboard().text().empty());
  // A single cover and uncover pair, all from the second attempt, since the first opened no
  // dialog.
  EXPECT_EQ(hides, (std::vector<bool>{false, true}));
}

TEST_F(SocialTest, LoginThatGoesOnToShareCoversAndUncoversTheGameInTurn) {
  // The share is started from inside the login callback, so the network must accept a new dialog
  // while it is still delivering the result of the previous one.
  social->LogInWithReadPermissions(kPermissions, [this](const LoginResult&) {
    if (!social->isLoggedIn()) return;
    social->ShareLink(request, [this](const std::optional<ShareResult>& r) {
      ++shareCalls;
      share = r;
    });
  });
  Frames(1);
  Press("SocialAllowLogin");
  // The login result, the share it starts and the cover call for the new dialog all have to pass
  // through ticks before the check.
  Frames(2);
  EXPECT_EQ(social->dialogShown(), SocialDialog::Share);
  Press("SocialPost");
  Frames(1);
  // Login covers, login uncovers, share covers, share uncovers. If the first uncovering came after
  // the second covering, the game would run on beneath the share dialog.
  EXPECT_EQ(hides, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(shareCalls, 1);
  ExpectSecretHidden(social->currentAccessToken()->secret());
}

TEST_F(SocialTest, OneDialogAtATime) {
  Share();
  std::optional<ShareResult> second;
  // The share dialog is still open here, so this request and the login below must each be refused
  // with an error of their own.
  social->ShareLink(request, [&](const std::optional<ShareResult>& r) { second = r; });
  std::optional<LoginResult> third;
  social->LogInWithReadPermissions(kPermissions, [&](const LoginResult& r) { third = r; });
  Frames(1);
  ASSERT_TRUE(second && third);
  EXPECT_FALSE(second->error.empty());
  EXPECT_FALSE(third->error.empty());
  EXPECT_EQ(social->dialogShown(), SocialDialog::Share) << "the first dialog stays";
  // The refusals must not answer or close the first request, which is still waiting for the
  // player.
  EXPECT_EQ(shareCalls, 0);
  EXPECT_FALSE(Press("SocialAllowLogin")) << "no login dialog appeared";
}

TEST_F(SocialTest, InsecureLinkIsRefused) {
  // Same form of address with http in place of https, so the scheme is what gets it refused.
  request.contentUrl = "http://polyx.example/share/polyx01/";
  Share();
  ASSERT_TRUE(share.has_value());
  EXPECT_FALSE(share->error.empty());
  EXPECT_EQ(social->dialogShown(), SocialDialog::None);
}

}  // namespace
}  // namespace polyx::test
