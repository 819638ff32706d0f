#pragma once
// The game's central controller: its state, the shared instance every other behaviour reaches it
// through, references to the managers and every panel and widget, the frame loop, touch routing,
// board rotation and the win and loss sequences. Member functions live in the file of the
// concern they serve (game/, ui/, services/).
#include "game/game_state.h"
#include "platform/core/component.h"
#include "platform/scene/physics_system.h"
#include "platform/physics/camera_ray.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace polyx {

class ScoreManager;
class LevelManager;
class SoundManager;
class Collider;
class Text;
class TextMesh;
class DisableOnAnim3DText;
class RectTransform;
class Toggle;
class InputField;
class Button;
class MeshRenderer;
class UiImage;
class HintSearch;
class LineRenderer;

class GameManager : public Behaviour {
 public:
  GameManager();
  ~GameManager() override;
  const char* TypeName() const override { return "GameManager"; }
  void Reflect(FieldVisitor& v) override;
  bool Invoke(std::string_view name, const Value& arg) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // --- shared ----------------------------------------------------------------------------
  static GameManager* instance;    ///< the first controller made; set before any Start runs
  static bool data_save_dirty;     ///< best scores changed since last written
  static bool ach_save_dirty;      ///< collection counters changed since last written

  // --- collaborators (scene) -----------------------------------------------------------
  ScoreManager* scoreManager = nullptr;
  LevelManager* levelManager = nullptr;
  SoundManager* soundManager = nullptr;

  // --- state and shape bookkeeping -------------------------------------------------------
  bool doCancelAllMoves = false;  ///< release every held shape, touch by touch
  bool considerTimer = false;     ///< the clock's expiry is still to be acted on in this attempt
  int _levelScore = 0;            ///< level score as displayed; climbs towards levelScore, never past it
  int mul = 0;                    ///< multiplier of the last scored move
  int combo = 0;                  ///< clears and births of the current move
  GameState gameState = GameState::paused;  ///< menu from start handling on
  int maxPolyxObj = 120;          ///< overpopulation limit; breeding only below it
  int nextNameNumber = 0;         ///< running number of shape names; each new shape takes the next
  float moveDelay = 0.4f;         ///< settling delay, counted down while above 0
  bool moveDetected = false;      ///< a move is in progress; cleared once the delay ran out

  // --- touch routing and board rotation ----------------------------------------------------
  glm::quat originalRotation{1.f, 0.f, 0.f, 0.f};  ///< rest orientation of `game`
  bool canRotate = false;         ///< the rotation switch; the stored "rotateON" sets it
  Ray ray;                        ///< the last ray cast from a new touch
  std::optional<RaycastHit> hit;  ///< what it hit
  bool _isRotating = false;       ///< a board turn is in progress
  glm::vec2 _mouseReference{0.f}; ///< turning finger at the previous step, pixels
  glm::vec2 _mouseOffset{0.f};    ///< its movement since then
  int dirx = 1, diry = 1;         ///< sign factors by screen half
  glm::vec3 _rotation{0.f};       ///< Euler turn of the step; only y is written
  float _sensitivity = 0.12f;     ///< degrees per weighted pixel
  int cnt = 0;                    ///< index of the touch being handled
  GameObject* tempGO = nullptr;   ///< shape looked up for the touch being handled
  std::map<int, GameObject*> touchesIdHashtable;  ///< finger -> held shape; a shape is held at most once
  int fingerIDRotating = 0;       ///< finger that turns, or last turned, the board
  bool doInitRotate = false;      ///< returning `game` to rest
  int doInitRotateIterations = 0; ///< frames left before the return is cut short

  // --- level clock and music ---------------------------------------------------------------
  bool musicMute = false;
  float inGameMusicVol = 0.f, inMenuMusicVol = 0.f;  ///< fade-in levels, 0 up to 1 and above
  int minutes = 0, prevMinutes = 0;                  ///< whole minutes left; what the minute hand last showed

  // --- win tally ---------------------------------------------------------------------------
  float tt = 0.f;                 ///< paces the tally; 2.3 when the win panel opens
  bool hiScoreBool = false;       ///< this win set a new best
  float startVreme = 0.f;         ///< real time of the win; bounds the wait for floating scores
  int timeBonus = 0, movesBonus = 0, total = 0, hiscore = 0, gameScore = 0;
  bool nulti = false, prvi = false, drugi = false, treci = false, cetvrti = false, peti = false;  ///< stage still to show

  // --- frame of the board ------------------------------------------------------------------
  Collider* framec1 = nullptr;
  Collider* framec2 = nullptr;
  Collider* framec3 = nullptr;
  Collider* framec4 = nullptr;
  GameObject* frameGO = nullptr;  ///< the frame with its kinematic rigid body
  glm::vec3 frameInitPosition{0.f};
  glm::quat frameInitRotation{1.f, 0.f, 0.f, 0.f};

  // --- stored-preference keys ----------------------------------------------------------------
  const std::string soundPrefName, musicPrefName, showTutor, materialUsed, rotatePrefName;

  // --- screens, panels and widgets (scene, except those taken at start) ------------------------
  GameObject *text3D1 = nullptr, *text3D2 = nullptr, *text3D3 = nullptr, *text3D4 = nullptr;
  TextMesh *text3Dtextmesh1 = nullptr, *text3Dtextmesh2 = nullptr, *text3Dtextmesh3 = nullptr, *text3Dtextmesh4 = nullptr;
  DisableOnAnim3DText *score3Dtext1 = nullptr, *score3Dtext2 = nullptr, *score3Dtext3 = nullptr, *score3Dtext4 = nullptr;
  GameObject* HardToSolveText = nullptr;
  Text* levelScoreText = nullptr;
  Text* winPanelScoreNumbers = nullptr;
  Text* winPanelScoreText = nullptr;
  GameObject* finalLevelGO = nullptr;
  GameObject* newHiScoreGO = nullptr;
  std::vector<GameObject*> horse;  ///< move indicators, one per move
  Text* levelText = nullptr;
  Text* timerText = nullptr;
  GameObject* timerWatchBackGO = nullptr;  ///< the disc behind the clock face; red with the text near the time-out
  UiImage* timerWatchBackDisc = nullptr;   ///< its image, taken at start
  glm::vec4 clockTextColour{1.f};          ///< timerText's colour as the scene gives it, captured at start
  glm::vec4 clockBackColour{1.f};          ///< the same for timerWatchBackGO
  GameObject *mainMenuPanel = nullptr, *game = nullptr, *mainMenuObjects = nullptr, *mainmenuBG = nullptr,
             *gameBG = nullptr, *imagePolyx = nullptr, *shadowMusic = nullptr, *shadowSFX = nullptr;
  GameObject *levelSelectionPanel = nullptr, *tutorPanel = nullptr;
  GameObject *gamePanel = nullptr, *pauseButton = nullptr, *musicPanel = nullptr, *soundFXButton = nullptr,
             *musicButton = nullptr, *rotateButton = nullptr, *cancelButton = nullptr;
  GameObject *pauseMenuPanel = nullptr, *aboutPanel = nullptr, *lostPanel = nullptr, *awardPanel = nullptr,
             *winPanel = nullptr, *buttonNextLevel = nullptr;
  Text* textLostReason = nullptr;
  GameObject* infoAnimatedText = nullptr;
  Text* infoAnimatedTextComponent = nullptr;
  GameObject* cmbAnimatedText = nullptr;
  Text* cmbAnimatedTextComponent = nullptr;
  GameObject* comboObject = nullptr;
  bool paused = false;
  GameObject *secHandGO = nullptr, *minHandGO = nullptr;
  RectTransform *secHandRT = nullptr, *minHandRT = nullptr;
  GameObject* notifyTextGO = nullptr;
  GameObject* FBWinButtonGO = nullptr;
  std::vector<Text*> GemCntWinPanel, GemCntLostPanel, GemCntPausePanel, GemCntLSP;  ///< six each, kind order
  GameObject* welcomePanel = nullptr;

  // --- screen layouts (game_manager.cpp) ------------------------------------------------------
  /// The main menu's layout: hides the game screen, panels, banners and floating texts.
  void SetMainMenuComponents();
  /// The in-level layout: shows the play field, the game overlay and the pause button.
  void SetGameComponents();
  /// Forgets every finger's shape and hides the cancel button; shapes get no message.
  void ClearHashtable();

  // --- touch routing (touch_routing.cpp) ---------------------------------------------------------
  /// The cancel button: releases every held shape at its finger's next touch.
  void DoCancelAllMoves();
  /// Frame step 1: touches to shapes and board turns.
  void RouteTouches();
  /// Frame step 2: swings `game` back towards originalRotation.
  void ReturnToRest();
  /// How far, in pixels, a finger landing beside a shape still holds it: half a finger's width
  /// (a finger is about 7 mm across) from the shape's outline, from the screen's DPI, or for an
  /// unknown screen as on a phone held upright (its short side about 65 mm).
  float FingerReachPixels() const;
  /// The free shape whose outline on screen is nearest to `p` within FingerReachPixels(), or
  /// null: what a near miss holds.
  GameObject* ShapeWithinReach(glm::vec2 p) const;

  // --- win and loss (win_loss.cpp) ------------------------------------------------------------------
  /// The board is cleared; the caller has set winning.
  void GameWin();
  /// The level is lost for `reason`, shown as is; the caller has set lost.
  void GameOver(const std::string& reason);
  /// Frame step 6: reveals the next due stage of the tally.
  void WinTallyStep();

  // --- menus and panels (ui/) -----------------------------------------------------------------
  Toggle* tutorToggle = nullptr;      ///< on the tutorial panel: open the tutorial at start-up
  InputField* inputField = nullptr;   ///< the level number on the level selection panel
  Text *LSPScoreText = nullptr, *LSPMovesText = nullptr, *LSPTimeText = nullptr;
  Button* FBLSPButton = nullptr;      ///< share button of the level selection; interactable set there
  /// The level selection's step buttons; each is interactable only while its step can move.
  Button *buttonLSPPrev = nullptr, *buttonLSPPrevRapid = nullptr, *buttonLSPNext = nullptr, *buttonLSPNextRapid = nullptr;
  GameObject* LSPLockGO = nullptr;    ///< the lock beside the level field: a typed level is not unlocked yet
  GameObject* launchHintHandGO = nullptr;  ///< the hand that shows the pull-back and release on level 1
  float launchHintTime = 0.f;              ///< seconds into the hand's loop; 0 while it is hidden
  /// Frame step: on level 1, until the first launch and while no shape is held, the hand pulls
  /// a shape back and lets go, over and over; hidden everywhere else.
  void UpdateLaunchHint();
  /// Icon names of the three switches, on and off.
  std::string musicOnSprite = "music_on", musicOffSprite = "music_off";
  std::string sfxOnSprite = "sound_on", sfxOffSprite = "sound_off";
  std::string rotateLockSprite = "rotate_locked", rotateUnlockSprite = "rotate_unlocked";
  MeshRenderer *planeGame = nullptr, *planeMainMenu = nullptr;  ///< the two board planes
  /// The three board materials, by name; the first 10 characters tell them apart.
  std::string matBlue = "CheckerBlue", matBrown = "CheckerBrown", matClassic = "CheckerClassic";
  bool startUpDone = false;       ///< the start-up routine has opened the first menu
  /// Stored once the game has started: from the second start on, a tap skips the welcome panel.
  static constexpr const char* kStartedPref = "started";
  bool welcomeSkippable = false;  ///< this is not the first start: a tap may skip the welcome panel
  bool welcomeSkipped = false;    ///< a tap asked the start-up routine to open the menu now
  bool levelStartFailed = false;  ///< the last level start found no playable level and stayed in menu

  /// Handlers that the menu buttons, toggles and the level field call by name (ui/ui_handlers.cpp).
  bool InvokeMenuHandler(std::string_view name, const Value& arg);
  /// The menu fields bound from the scene (ui/ui_handlers.cpp).
  void ReflectMenus(FieldVisitor& v);

  // --- main menu and settings (ui/main_menu.cpp) ----------------------------------------------
  /// Applies the stored rotation, sound and music switches, all three, whichever changed.
  void SetAllFromStoredPrefs();
  /// The three switches: button sound, flip the stored value (1 <-> anything else), apply.
  void SoundFXButtonClick();
  void MusicButtonClick();
  void RotateButtonClick();
  /// Puts material `mat` on both board planes and stores its index; nothing when the game plane
  /// already shows it. Plays the board sound unless `initTime`.
  void SetPlaneMaterial(const std::string& mat, bool initTime);
  /// The board button: blue, brown, classic, blue.
  void SetNextPlaneMaterial();
  /// The start button: the level selection on the highest selectable level.
  void startClick();
  /// The about panel in place of the main menu, and back.
  void aboutClick();
  void aboutBackClick();
  /// Quits the app; quit handling writes the preferences and any unsaved progress.
  void exitClick();

  // --- level selection (ui/level_selection.cpp) -----------------------------------------------
  /// Shows the level selection in place of every other screen, fills the counters, refreshes.
  void SetLevelSelectionPanelComponents();
  /// Writes the selected level's number, scores, limits and share rule into the panel.
  void UpdateLSPLevelNo();
  /// One and ten levels down and up, kept within 1 .. lastClearedLevel.
  void LSPPrev();
  void LSPNext();
  void LSPPrevRapid();
  void LSPNextRapid();
  /// The end of an edit of the level field: the typed number, clamped; empty or not a number
  /// keeps the level.
  void OnEidtLSPLevelText(InputField* input);
  /// Starts currentLevel: music, the swing back to rest, then coLSPStartClick. State stays menu.
  void LSPstartClick();
  /// Waits for the rest orientation, builds the level and switches to the game screen.
  Routine coLSPStartClick();
  /// Back to the main menu.
  void LSPbackClick();

  // --- pause, end panels, tutorial, notices (ui/pause_menu.cpp, ui/end_panels.cpp, ...) ------
  /// Pauses when not paused, resumes when paused; callers set the state when resuming.
  void doPause();
  /// The resume button: running, then doPause.
  void UnPause();
  /// Restart and leave from the pause menu; ignored in menu.
  void pauseMenuRestartClick();
  void pauseMenuExitClick();
  /// The end panels' next, play-again and leave buttons.
  void WinNextClick();
  void LostWinRestartClick();
  void WinOnExitClick();
  void LostOnExitClick();
  /// The tutorial panel in place of the main menu, and back.
  void tutorShowClick();
  void tutorOKClick();
  /// Stores the tutorial toggle under "showtutor" and writes the preferences out at once.
  void OnTutorToggle();
  /// Shows `s` as the notice, restarting its animation; the colour as it is, or `col` first.
  void doNotify(const std::string& s);
  void doNotify(const std::string& s, const glm::vec4& col);

  // --- award panel and share buttons (services/award_panel.cpp, services/share_buttons.cpp) ------
  /// Handlers that the award panel's and the share buttons call by name (services/service_handlers.cpp).
  bool InvokeServiceHandler(std::string_view name, const Value& arg);
  /// The award panel's watch button: the rewarded video when one is still ready, else the lost panel.
  void OnAwardPanelAwardClick();
  /// The award panel's cancel button (and the back key on it): the lost panel, the count from 0.
  void OnAwardPanelCancelClick();
  /// The share buttons of the level selection and of the win panel.
  void FBClickLSP();
  void FBClickWinnerPanel();

  // --- back key (ui/back_key.cpp) ---------------------------------------------------------------
  /// Frame step 6, first half: the first matching panel's back handler when the key went down.
  /// Returns true when the win panel's row was the one taken (the tally then runs this frame).
  bool BackKeyStep();

  // --- hint (game/hint.cpp) -----------------------------------------------------------------------
  /// Where the hint stands in the level being played.
  enum class HintState {
    none,       ///< no hint asked for since the last launch
    searching,  ///< a search runs on a copy of the board, a slice each frame
    shown,      ///< the first shot of a winning line shows as a ghost aim line
    notFound,   ///< the search gave up ("No hint found") for this board
  };
  GameObject* hintButton = nullptr;  ///< scene: on the play screen after two losses in a row of the level
  GameObject* hintLineGO = nullptr;  ///< scene: the ghost aim line of the hinted shot
  int hintLevel = 0;                 ///< the level whose losses lossesInARow counts
  int lossesInARow = 0;              ///< losses of hintLevel since its last win or another level's start
  HintState hintState = HintState::none;
  /// Frames of the board's copy a search simulates in one frame of play: its whole cost per frame.
  int hintFramesPerFrame = 60;
  /// Frames of play after which a search that found nothing gives up (six seconds at 60 Hz).
  int hintGiveUpFrames = 360;
  int hintFramesWaited = 0;          ///< frames of play the current search has run
  long hintFramesSimulated = 0;      ///< the copy's frames the last search simulated
  int hintMoves = 0;                 ///< moves left when the hint was asked for; a launch makes it stale
  int hintShape = -1;                ///< the hinted shape's place among the level manager's children
  std::string hintShapeName;         ///< and its name
  glm::vec3 hintDir{0.f};            ///< the hinted shot's direction, as the board stood at the press
  float hintForce = 0.f;             ///< and its aimed force
  glm::quat hintBoardTurn{1.f, 0.f, 0.f, 0.f};  ///< rotation of `game` at the press
  /// The hinted shot's direction on the board as it stands now: a board turned since the press
  /// turns the shot with it (the shapes turned with it too).
  glm::vec3 HintDirection() const;
  /// The hint button: searches the first shot of a winning line for the board as it is now.
  void HintClick();
  /// Frame step: runs the search's slice, shows its outcome, offers the button, drops a stale hint.
  void UpdateHint();
  /// A level start (after the board is built): another level starts the count of losses again.
  void HintLevelStarted();
  /// The end of a level: a win clears the count of losses, a loss adds one.
  void HintLevelEnded(bool won);
  /// Stops a search and hides the ghost line; the button shows again when it is due.
  void DropHint();

  // --- start-up (game/start_up.cpp) -------------------------------------------------------------
  /// 2.5 s after start: the main menu or the tutorial, with the stored switches applied.
  Routine StartInicijalizacija(float delay);

 private:
  void FrameRunningWork();
  void SettleMove();
  /// The clock's text and disc in red (`on`) or in their scene colours.
  void ShowClockWarning(bool on);
  /// Seconds left at which the clock turns red: when the ticking starts.
  static constexpr float kClockWarningSeconds = 6.f;
  void ShowFloatingScore();
  Routine GameWinWaitForAnimScore();
  Routine WinPanelAfter(float delay);
  Routine GameOverCo(float delay);
  void ReturnToLevelSelection();
  void RefuseLevelStart();
  void WriteCounters(const std::vector<Text*>& row);
  void ShowHint();
  void ShowHintLine();
  /// Hides the move knights under an end panel.
  void HideMoveKnights();
  std::unique_ptr<HintSearch> hintSearch_;  ///< null unless a search runs: nothing is built before the button is pressed
};

}  // namespace polyx
