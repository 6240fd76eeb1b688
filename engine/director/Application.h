#pragma once
// The application: its delegate is the game's entry (launch, background, foreground), and `run`
// drives the director's frame loop until the player quits.
#include <memory>

namespace engine {

// Surface settings asked for before the window exists (bits per channel, depth, stencil).
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual void initGLContextAttrs() {}
    // Builds the first scene; false aborts the run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

class Application {
  public:
    static Application* getInstance();

    // Not owned; nullptr detaches.
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* getDelegate() const { return delegate_; }

    // Launches (delegate), then runs frames until the director ends. Returns the exit status.
    int run();
    // Only the launch step (for hosts and tests that drive frames themselves).
    bool launch();

    // Called by the director when the renderer reports the app leaving / returning. Repeated
    // reports of the same state are ignored.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

  private:
    Application() = default;
    ApplicationDelegate* delegate_ = nullptr;
    bool inBackground_ = false;
};

}  // namespace engine
