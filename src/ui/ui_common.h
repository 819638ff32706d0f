#pragma once
// Small steps that every menu handler repeats: showing and hiding optional scene objects,
// playing optional sources, and the six counters of a panel.
#include <string>
#include <vector>

namespace polyx {

class GameObject;
class AudioSource;
class Text;
class ScoreManager;

namespace ui {

/// Sets the active flag of `o`; nothing when the scene has no such object.
void Show(GameObject* o, bool on);
/// Whether `o` exists and is active itself (its own flag, as the panels test it).
bool Shown(const GameObject* o);
/// Plays `s` from its start; nothing when the scene has no such source.
void Play(AudioSource* s);
/// Writes the six collection counters, in kind order, into `row` as plain integers.
void WriteCounters(const ScoreManager& scores, const std::vector<Text*>& row);

}  // namespace ui
}  // namespace polyx
