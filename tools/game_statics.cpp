// The game's static fields that change during play; a saved state must hold them (game_heap.h).
// Every other static of the game is set once (shared instances) or is a table built on first use.
#include "game/game_manager.h"
#include "game_heap.h"
#include "shapes/player.h"

namespace polyx::game_heap {

namespace {

template <class T>
StaticField Field(T& v) {
  return StaticField{reinterpret_cast<char*>(&v), sizeof(T)};
}

}  // namespace

const std::vector<StaticField>& Statics() {
  static const std::vector<StaticField> fields = {
      Field(Player::dontCreate),  // the last breeding partner: decides which of a pair breeds
      Field(GameManager::data_save_dirty),
      Field(GameManager::ach_save_dirty),
  };
  return fields;
}

}  // namespace polyx::game_heap
