#pragma once
// Analytics through the host: set-up, screens, events and the status report sent when the app
// goes to the background. Each call logs its own name first, so a run without a host still shows
// what would have been sent.
#include <string>

class MVNativeManager {
  public:
    static void initAnalytics();
    static void sendScreenTracking(const std::string& screen);
    static void sendEventTracking(const std::string& category, const std::string& action,
                                  const std::string& label, int value);
    // Stage, highest unlocked style, hired friends and learned skills, as four "status_open_*" events.
    static void sendStatusLog();
};
