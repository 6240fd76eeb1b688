// The server documents' reader: any text gives lists without fault and never longer than the kept
// counts (a text that is not a promotion document gives none), and every address it yields is judged web
// or not without fault; a web address always names an http or https host and carries no blank or control
// character.
#include <cctype>
#include <string>

#include "Classes/services/MVServerSettingUtil.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void checkAddress(const std::string& url) {
    if (!MVServerSettingUtil::isWebUrl(url)) return;
    std::string head;
    for (size_t i = 0; i < url.size() && i < 8; ++i)
        head += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) __builtin_trap();
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const std::string text = glimmora::fuzz::text(data, size);
    bool readable = false;
    const MVServerSetting setting = MVServerSettingUtil::parseJson(text, &readable);
    if (setting.banners.size() > MVServerSettingUtil::kMaxBanners ||
        setting.apps.size() > MVServerSettingUtil::kMaxApps)
        __builtin_trap();
    if (!readable && (!setting.banners.empty() || !setting.apps.empty())) __builtin_trap();
    for (const auto& banner : setting.banners) {
        checkAddress(banner.imageEn);
        checkAddress(banner.imageJa);
        checkAddress(banner.imageZh);
        checkAddress(banner.link);
    }
    for (const auto& app : setting.apps) {
        checkAddress(app.image);
        checkAddress(app.link);
    }
    checkAddress(text);
    return 0;
}
