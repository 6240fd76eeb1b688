#pragma once
// The game's entry from the engine: the launch sequence, going to the background and coming back.
#include <memory>

#include "engine/base/Ref.h"
#include "engine/director/Application.h"

class MVGameScene;

class AppDelegate : public engine::ApplicationDelegate {
  public:
    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // With the Japanese ad set, show the banner and load the interstitials.
    void initAd();

    MVGameScene* getGameScene() const { return gameScene_.get(); }

  private:
    void loadWorldMapSheet();

    engine::RefPtr<MVGameScene> gameScene_;
};
