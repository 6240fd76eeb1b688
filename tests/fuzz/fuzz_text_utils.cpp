// Saved integer lists and time stamps, and the string utilities they are built on.
#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVUtil.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const std::string text = glimmora::fuzz::text(data, size);
    std::vector<int> values = MVSaveFormat::splitIntegers(text);
    // A list written back reads as the same list, in both written forms.
    if (MVSaveFormat::splitIntegers(MVSaveFormat::joinIntegers(values)) != values) __builtin_trap();
    if (MVSaveFormat::splitIntegers(MVSaveFormat::joinIntegersWithTrailingComma(values)) != values)
        __builtin_trap();
    if (MVSaveFormat::fitted(values, 8).size() != 8) __builtin_trap();
    int64_t stamp = MVSaveFormat::parseTimeStamp(text);
    if (MVSaveFormat::parseTimeStamp(MVSaveFormat::formatTimeStamp(stamp)) != stamp) __builtin_trap();
    MVUtil::compareDayWithNow(stamp);

    std::string trimmed = MVUtil::trim(text, " \t\r\n");
    if (trimmed.size() > text.size()) __builtin_trap();
    MVUtil::replace(text, ",", ",,");
    MVUtil::replace(text, "", "x");
    MVUtil::stringSplit(text, ",;");
    MVUtil::stringSplit(text, "");
    MVUtil::stringSplitInteger(text, " ");
    return 0;
}
