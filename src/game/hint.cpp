// The hint: after two losses in a row of a level, a button on the play screen searches the first
// shot of a winning line for the board as it is, on a copy of the board, a slice each frame, and
// shows it as a ghost aim line from the shape. A level won after a hint earns no end-of-level
// bonus, as a rewarded retry does.
#include "game/game_manager.h"

#include "audio/sound_manager.h"
#include "game/hint_board.h"
#include "game/hint_search.h"
#include "levels/level_manager.h"
#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "platform/ui/widgets.h"
#include "shapes/player.h"
#include "ui/ui_common.h"

namespace polyx {

namespace {

// The ghost line is the aim line's colour, see-through.
constexpr float kGhostAlpha = 0.55f;
// Losses in a row of a level after which the hint is offered.
constexpr int kLossesBeforeHint = 2;

}  // namespace

void GameManager::HintClick() {
  if (gameState != GameState::running || hintState != HintState::none || lossesInARow < kLossesBeforeHint) return;
  ui::Play(soundManager->buttonSFX);
  std::string error;
  hintBoardTurn = game ? game->rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
  std::unique_ptr<HintBoard> board = HintBoard::Make(world(), CaptureBoard(*this), error);
  hintMoves = levelManager->moves;
  hintFramesWaited = 0;
  hintFramesSimulated = 0;
  if (!board) {
    world().log().Error("hint: " + error);
    hintState = HintState::notFound;
    doNotify("No hint found");
    return;
  }
  hintSearch_ = std::make_unique<HintSearch>(std::move(board));
  hintState = HintState::searching;
}

void GameManager::UpdateHint() {
  const bool playing = gameState == GameState::running;
  const bool levelOver = gameState == GameState::lost || gameState == GameState::winning || gameState == GameState::menu;
  if (levelOver && (hintSearch_ || hintState != HintState::none)) DropHint();

  // The frame of the press has made the copy of the board; the search's slices start with the next.
  if (playing && hintState == HintState::searching && hintSearch_ && hintFramesWaited++ > 0) {
    const HintSearch::Status st = hintSearch_->Run(hintFramesPerFrame);
    hintFramesSimulated = hintSearch_->framesSimulated();
    if (st == HintSearch::Status::found) {
      hintShape = hintSearch_->shot().shape;
      hintShapeName = hintSearch_->shotName();
      hintDir = glm::vec3(hintSearch_->shot().dx, 0.f, hintSearch_->shot().dz);
      hintForce = hintSearch_->shot().force;
      hintSearch_.reset();
      ShowHint();
    } else if (st == HintSearch::Status::notFound || hintFramesWaited >= hintGiveUpFrames) {
      hintSearch_.reset();
      hintState = HintState::notFound;
      doNotify("No hint found");
    }
  }
  // A launch changes the board: what was found (or not) is for the board before it.
  if (playing && (hintState == HintState::shown || hintState == HintState::notFound) &&
      levelManager->moves != hintMoves)
    DropHint();
  if (hintState == HintState::shown) ShowHintLine();

  const bool offered = playing && lossesInARow >= kLossesBeforeHint && hintLevel == levelManager->currentLevel &&
                       (hintState == HintState::none || hintState == HintState::searching);
  if (hintButton) {
    if (hintButton->activeSelf() != offered) hintButton->SetActive(offered);
    if (auto* b = hintButton->GetComponent<Button>()) b->interactable = hintState == HintState::none;
  }
}

void GameManager::ShowHint() {
  hintState = HintState::shown;
  // The win that follows a hint is not the player's own: no time or moves bonus.
  levelManager->noBonus = true;
  ShowHintLine();
}

void GameManager::ShowHintLine() {
  const auto& shapes = levelManager->gameObject()->children();
  GameObject* shape = hintShape >= 0 && hintShape < static_cast<int>(shapes.size())
                          ? shapes[static_cast<size_t>(hintShape)]
                          : nullptr;
  const Player* p = shape && shape->activeInHierarchy() ? shape->GetComponent<Player>() : nullptr;
  if (!hintLineGO) return;
  if (!p || shape->name() != hintShapeName) {
    hintLineGO->SetActive(false);
    return;
  }
  // The aim line a finger pulling this shot would draw, from where the shape is now.
  AimLine line = p->AimLineFor(shape->position(), p->ForceVectorFor(HintDirection(), hintForce));
  line.colour.a *= kGhostAlpha;
  if (auto* lr = hintLineGO->GetComponent<LineRenderer>()) {
    lr->SetPosition(0, line.from);
    lr->SetPosition(1, line.to);
    lr->startColour = line.colour;
    lr->endColour = line.colour;
  }
  if (!hintLineGO->activeSelf()) hintLineGO->SetActive(true);
}

glm::vec3 GameManager::HintDirection() const {
  if (!game) return hintDir;
  glm::vec3 d = game->rotation() * glm::inverse(hintBoardTurn) * hintDir;
  d.y = 0.f;
  return d;
}

void GameManager::DropHint() {
  hintSearch_.reset();
  hintState = HintState::none;
  hintShape = -1;
  hintShapeName.clear();
  if (hintLineGO && hintLineGO->activeSelf()) hintLineGO->SetActive(false);
}

void GameManager::HintLevelStarted() {
  if (levelManager->currentLevel != hintLevel) {
    hintLevel = levelManager->currentLevel;
    lossesInARow = 0;
  }
  DropHint();
}

void GameManager::HintLevelEnded(bool won) {
  if (won) {
    lossesInARow = 0;
  } else if (levelManager->currentLevel == hintLevel) {
    ++lossesInARow;
  } else {
    hintLevel = levelManager->currentLevel;
    lossesInARow = 1;
  }
  DropHint();
}

}  // namespace polyx
