#pragma once
// What the harvest layer shows while a magical skill is active: the awakening over the pair, the
// cheer's purple backdrop and guest, the rain's fog and its hit, the bubbles, the two alter egos
// and the critical aura. Effects are built when "pz_event_skill_on" arrives and taken down on
// "pz_event_skill_end"; in between they animate on their own, so a frame allocates nothing.
class MVGameSceneLayer;

namespace MVSkillEffects {

// Layer children, found by name.
inline constexpr const char* kCheerBackdrop = "magical_02_fog";
inline constexpr const char* kCheerGuest = "magical_02";
inline constexpr const char* kBubble = "magical_03";
inline constexpr const char* kAlterEgoBack = "magical_04_back";
inline constexpr const char* kAlterEgoFront = "magical_04_front";
inline constexpr const char* kCritical = "magical_05";
// The rain's fog is held in the layer's fogSprite; this is its name in the tree.
inline constexpr const char* kRainFog = "magical_01_fog";

// An index outside 0–5 does nothing (logged).
void start(MVGameSceneLayer* layer, int skill);
// Ending a skill whose effect is not (or no longer) on the layer does nothing.
void end(MVGameSceneLayer* layer, int skill);

}  // namespace MVSkillEffects
