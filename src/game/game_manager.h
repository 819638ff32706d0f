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

#include <map>
#include <optional>
#include <string>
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

class GameManager : public Behaviour {
 public:
  GameManager();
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

  // --- win and loss (win_loss.cpp) ------------------------------------------------------------------
  /// The board is cleared; the caller has set winning.
  void GameWin();
  /// The level is lost for `reason`, shown as is; the caller has set lost.
  void GameOver(const std::string& reason);
  /// Frame step 6: reveals the next due stage of the tally.
  void WinTallyStep();

  // --- temporary level start (temporary_level_start.cpp) -----------------------------------------
  /// Until the level selection exists: the level start sequence for `level`, as the runner's
  /// `start` and `make play` use it. Returns false when the level cannot be started.
  void TemporaryStartLevel(int level);
  /// Set when the last temporary start failed (the level could not be built).
  bool temporaryStartFailed = false;
  /// TEMPORARY, scene data: the level that interactive play starts at once (0: none). Scenario
  /// runs switch it off and start levels with their `start` command.
  int temporaryAutoStartLevel = 0;

 private:
  void FrameRunningWork();
  void SettleMove();
  void ShowFloatingScore();
  Routine GameWinWaitForAnimScore();
  Routine WinPanelAfter(float delay);
  Routine GameOverCo(float delay);
  Routine TemporaryStartRoutine(int level);
  void TemporaryBuildLevel(int level);
  void WriteCounters(const std::vector<Text*>& row);
};

}  // namespace polyx
