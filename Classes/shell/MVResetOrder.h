#pragma once
// The order in which the game's process-wide state is dropped (engine/base/ProcessReset.h), lower
// first: the managers before the services they may still call while they go. The engine's own
// state goes before all of these and the save store after them (resetProcessState).
namespace MVResetOrder {

inline constexpr int kGameManager = 10;
inline constexpr int kTutorialManager = 20;
inline constexpr int kTutorialState = 25;  // after the manager, which holds references into it
inline constexpr int kParticleManager = 30;
inline constexpr int kAdFunc = 40;
inline constexpr int kHarvestDrops = 50;
// ss::DataRegistry, below these folders, registers itself at 55.
inline constexpr int kSounds = 60;
inline constexpr int kNumberStyle = 70;

}  // namespace MVResetOrder
