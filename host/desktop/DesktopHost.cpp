// The desktop host's analytics, ads, browser and the calls it only logs.
#include "host/desktop/DesktopHost.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/services/MVServerAddress.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/time/Clock.h"
#include "host/desktop/DesktopAdNetworks.h"
#include "host/desktop/DesktopAdScreen.h"

namespace glimmora {

namespace {

// Unset and empty both give the fallback, so `NAME=` on a command line changes nothing. Only the
// exact text "0" means off; "1", "no" and "00" all count as on.
bool envFlag(const char* name, bool fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    return std::string(value) != "0";
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        // The length test comes first, so a string shorter than the prefix fails before it is
        // indexed past its end. The cast is needed because tolower is undefined for negative char
        // values, which UTF-8 bytes can be.
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

// Host strings may come from anywhere; the log must stay valid JSON even for broken UTF-8.
std::string dumpLine(const nlohmann::json& line) {
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Fills only what the environment can express. `dataDir`, `interactive` and `onPurchaseAnswered`
// keep their defaults, so a caller that opens a window sets those afterwards.
DesktopHostOptions DesktopHostOptions::fromEnvironment() {
    DesktopHostOptions options;
    options.videoAdsReady = envFlag("GLIMMORA_VIDEO_ADS", false);
    options.openUrls = envFlag("GLIMMORA_OPEN_URLS", true);
    if (const char* failing = std::getenv("GLIMMORA_AD_FAIL")) {
        for (const std::string& network : MVUtil::stringSplit(failing, ","))
            if (!network.empty()) options.adFailures.insert(network);
    }
    const char* close = std::getenv("GLIMMORA_AD_CLOSE");
    // Only the exact value "tap" makes panels wait; unset, empty or other text leaves them closing
    // on their own.
    options.adPanelsWait = close != nullptr && std::string(close) == "tap";
    if (const char* answers = std::getenv("GLIMMORA_PURCHASE_ANSWERS")) {
        for (const std::string& answer : MVUtil::stringSplit(answers, ",")) {
            // The match is case-sensitive and the order is kept: "decline,buy" becomes {false,
            // true}. A misspelt answer takes no slot, so the answers after it move up by one.
            if (answer == "buy" || answer == "decline")
                options.purchaseAnswers.push_back(answer == "buy");
            else if (!answer.empty())
                engine::logWarn("GLIMMORA_PURCHASE_ANSWERS: \"%s\" is neither buy nor decline; skipped",
                                answer.c_str());
        }
    }
    if (const char* server = std::getenv("GLIMMORA_SERVER_URL")) options.serverUrl = server;
    return options;
}

// The parameter has been moved from once the body runs, so everything below reads `options_` and
// not `options`.
DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {
    dataDir_ = options_.dataDir.empty() ? engine::dataDirectory() : options_.dataDir;
    // The file writer takes a relative path as relative to the data directory: a relative folder
    // here would be put in front twice ("DIR/DIR/products.json").
    std::error_code ec;
    // Resolved once against the working directory at construction, so a later change of directory
    // does not move the files. If it cannot be resolved, the path stays as given.
    const std::filesystem::path absolute = std::filesystem::absolute(dataDir_, ec);
    if (!ec) dataDir_ = absolute.lexically_normal().string();
    // Normalising keeps a trailing slash, and path() adds its own. Started in /work, "out/"
    // becomes "/work/out/" and then "/work/out". The size test keeps the root "/" from becoming
    // empty.
    while (dataDir_.size() > 1 && dataDir_.back() == '/')
        dataDir_.pop_back();
    DesktopAdScreenOptions screen;
    screen.interactive = options_.interactive;
    screen.panelsWait = options_.adPanelsWait;
    adScreen_ = std::make_shared<DesktopAdScreen>(screen);
}

DesktopHost::~DesktopHost() = default;

std::shared_ptr<MVAdNetworks> DesktopHost::adNetworks() {
    // Created on first use and then kept, so repeated calls return the same object. It shares
    // `adScreen_` with the host, so the networks and the host's own nend banner draw on one
    // screen.
    if (!adNetworks_) adNetworks_ = DesktopAdNetworks::create(adScreen_, options_.adFailures);
    return adNetworks_;
}

void DesktopHost::installServices() {
    if (!options_.serverUrl.empty()) MVServerAddress::setOverride(options_.serverUrl);
    MVAdNetworks::install(adNetworks());
}

std::string DesktopHost::path(const std::string& name) const {
    return dataDir_ + "/" + name;
}

// Opens and closes the file on every call, so no descriptor is held between events. The folder is
// not created here; if opening fails, the line goes to the log instead and the callers still
// return true.
void DesktopHost::appendAnalytics(const std::string& jsonLine) const {
    // One write per line with O_APPEND, so lines from two runs never interleave.
    const std::string file = path("analytics.log");
    // O_CLOEXEC keeps the descriptor from being inherited by a program that launchProgram starts.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::logWarn("DesktopHost: cannot open %s; analytics line dropped: %s", file.c_str(),
                        jsonLine.c_str());
        return;
    }
    // The newline is joined on before writing so that the text and its end go out in the same
    // write.
    const std::string line = jsonLine + "\n";
    // A failed write returns -1, which also differs from the size, so this one test catches both
    // errors and partial writes.
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        engine::logWarn("DesktopHost: short write to %s", file.c_str());
    ::close(fd);
}

bool DesktopHost::setupGoogleAnalytics() {
    appendAnalytics(dumpLine({{"time", engine::Clock::now()}, {"kind", "setup"}}));
    return true;
}

bool DesktopHost::sendScreenGoogleAnalytics(const std::string& screen) {
    appendAnalytics(dumpLine({{"time", engine::Clock::now()}, {"kind", "screen"}, {"screen", screen}}));
    return true;
}

bool DesktopHost::sendEventTracking(const std::string& category, const std::string& action,
                                    const std::string& label, int value) {
    appendAnalytics(dumpLine({{"time", engine::Clock::now()},
                              {"kind", "event"},
                              {"category", category},
                              {"action", action},
                              {"label", label},
                              {"value", value}}));
    return true;
}

bool DesktopHost::AdStoreTrack() {
    appendAnalytics(dumpLine({{"time", engine::Clock::now()}, {"kind", "ad_store_track"}}));
    return true;
}

bool DesktopHost::openContact() {
    engine::logInfo("DesktopHost: the contact form would open here (no e-mail client on the desktop)");
    return true;
}

bool DesktopHost::hideSplash() {
    engine::logInfo("DesktopHost: splash hidden");
    return true;
}

bool DesktopHost::addNendBanner() {
    if (options_.adFailures.count("nend") != 0) {
        engine::logInfo("DesktopHost: no nend banner to show (simulated failure)");
        return true;
    }
    adScreen_->showBanner(DesktopAdNetworks::kNend);
    return true;
}

bool DesktopHost::removeNendBanner() {
    adScreen_->hideBanner(DesktopAdNetworks::kNend);
    return true;
}

bool DesktopHost::canShowVideoAds(bool& result) {
    result = options_.videoAdsReady;
    return true;
}

bool DesktopHost::showAdmobInterstitial() {
    // Captures nothing, so the ad screen can keep it until the panel closes, long after this call
    // has returned.
    const auto closed = [] { bridge::callCustomEvent(MVEvent::kCompleteShowAdI); };
    if (options_.adFailures.count("admob") != 0) {
        // Nothing to show: the game is told at once that no interstitial stands in its way.
        engine::logInfo("DesktopHost: no AdMob interstitial to show (simulated failure)");
        closed();
        return true;
    }
    if (!options_.interactive && !options_.adPanelsWait) {
        // Nobody to look at it: closed as soon as shown, reported on the next frame.
        engine::logInfo("DesktopHost: AdMob interstitial shown and closed (no window)");
        closed();
        return true;
    }
    // Refused while another panel is open. No close tap will then come for this request, so its
    // completion is sent here and the game is not left waiting.
    if (!adScreen_->showInterstitial("AdMob", closed)) closed();
    return true;
}

bool DesktopHost::showAdstirMediation() {
    if (!options_.videoAdsReady) {
        // Like a network without a video to play: nothing follows.
        engine::logInfo("DesktopHost: no rewarded video is ready");
        return true;
    }
    if (!options_.interactive && !options_.adPanelsWait) {
        // Nobody to watch it: it has played by the next frame.
        engine::logInfo("DesktopHost: rewarded video played to the end (no window)");
        // The reward goes out before the completion, in the same order as after the countdown
        // below, so the game sees one sequence with or without a window.
        bridge::callCustomEvent(MVEvent::kVideoAdRewardOk);
        bridge::callCustomEvent(MVEvent::kCompleteVideoAd);
        return true;
    }
    // A countdown of a few seconds, then the completion as the real host sends it.
    adScreen_->playVideo([] {
        bridge::callCustomEvent(MVEvent::kVideoAdRewardOk);
        bridge::callCustomEvent(MVEvent::kCompleteVideoAd);
    });
    return true;
}

bool DesktopHost::isOpenableUrl(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) return false;
    const size_t schemeEnd = url.find("://") + 3;
    if (url.size() <= schemeEnd) return false;  // no host at all
    // Read as unsigned so that bytes from 0x80 up pass; as signed chars they would be negative and
    // be rejected with the blanks.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;  // blanks and control characters split or hide addresses
    }
    return true;
}

bool DesktopHost::hasDisplay() const {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The address is logged before any check, so the log shows what the game asked for even when
// nothing is opened. Every outcome returns true, including a refused address.
bool DesktopHost::openBrowser(const std::string& url) {
    engine::logInfo("DesktopHost: openBrowser %s", url.c_str());
    if (!isOpenableUrl(url)) {
        engine::logWarn("DesktopHost: not opening \"%s\": only plain http and https addresses are opened",
                        url.c_str());
        return true;
    }
    if (!options_.openUrls || !hasDisplay()) {
        engine::logInfo("DesktopHost: no display; the address is only logged");
        return true;
    }
    // The address is an argument of its own and no shell parses it, so an & in a query stays part
    // of it. As it must begin with http, it cannot be taken for an option either.
    if (!launchProgram({"xdg-open", url})) engine::logWarn("DesktopHost: xdg-open could not be started");
    return true;
}

// True means that the second fork worked. Whether the program was found or how it ended is not
// known here, because nobody collects the grandchild's exit code 127.
bool DesktopHost::launchProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers refer to the strings in `argv`, which stay alive through the call. The array is
    // built before forking, so the child has no memory to allocate for it.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    // Fork twice so the program is adopted by init and never waits as a zombie for us.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // Waits only for the first child, which exits right after its own fork, so the game is not
    // held up while the program runs. A signal can interrupt the wait, and it is then repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace glimmora
