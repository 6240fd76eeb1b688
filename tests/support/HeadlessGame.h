#pragma once
// A game for tests that play scripts: the runner's options for a run without drawing, in language
// 1, saving in the given folder, with the desktop host on that folder, which opens no browser.
#include <filesystem>
#include <memory>
#include <string>

#include "app/ScenarioRunner.h"
#include "host/desktop/DesktopHost.h"

namespace testsupport {

inline std::shared_ptr<glimmora::Host> quietDesktopHost(const std::filesystem::path& data) {
    glimmora::DesktopHostOptions host;
    host.dataDir = data.string();
    host.openUrls = false;
    return std::make_shared<glimmora::DesktopHost>(host);
}

inline glimmora::scenario::RunnerOptions headlessRunnerOptions(const std::filesystem::path& data,
                                                               const std::string& scriptName = "script") {
    glimmora::scenario::RunnerOptions options;
    options.runtime.noRender = true;
    options.runtime.lang = 1;
    options.runtime.dataDir = data.string();
    options.hostFactory = [data] { return quietDesktopHost(data); };
    options.scriptName = scriptName;
    return options;
}

}  // namespace testsupport
