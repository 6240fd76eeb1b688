#pragma once
// The application: its delegate is the game's entry (launch, background, foreground), and `run`
// drives the director's frame loop until the player quits.
#include <memory>

namespace engine {

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    // Builds the first scene; false aborts the run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

class Application {
  public:
    static Application& getInstance();

    // Not owned; nullptr detaches.
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* getDelegate() const { return delegate_; }

    // Launches (delegate), then runs frames until the director ends. Returns the exit status.
    int run();
    // Only the launch step (for hosts and tests that drive frames themselves).
    bool launch();

    // Called by the director when the window reports the app leaving / returning (and by hosts
    // and the desktop side that decide so themselves). Repeated reports of the same state are
    // ignored.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

  private:
    Application() = default;
    ApplicationDelegate* delegate_ = nullptr;
    bool inBackground_ = false;
};

}  // namespace engine
