// Every message, balloon and counter text of the tutorial fits its box in every language.
#include <string>

#include "Classes/scene/MVTutorialManager.h"
#include "Classes/scene/MVTutorialStepSupport.h"
#include "PopupTestSupport.h"
#include "TextFit.h"

class TutorialTexts : public PopupTest, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    // Starts straight in the case's language instead of running PopupTest::SetUp first, so there
    // is nothing to stop and start again.
    void SetUp() override { start(GetParam()); }
};

TEST_P(TutorialTexts, FitTheirBoxes) {
    MVTutorialManager* t = MVTutorialManager::getInstance();
    // The manager's layer has to hang in the test scene, or the frames below would not draw it and
    // its texts would never be made.
    layer->addChild(t->layerNode.get(), 201);
    using namespace MVTutorialStepSupport;
    struct Message {
        int row;
        int options;
        engine::Vec2 where;
    };
    // Kept by hand: a new tutorial message is checked only once its row is added here, with the
    // place and options it is shown with. The flags combine, as in kBig | kRed for row 447.
    const Message messages[] = {
        {150, kPlain, middle()},     {151, kNoArrow, middle()}, {152, kBig, middle()},
        {410, kPlain, middle()},     {411, kPlain, upper()},    {412, kPlain, upper()},
        {413, kPlain, upper()},      {414, kPlain, middle()},   {415, kPlain, middle()},
        {416, kPlain, middle()},     {417, kRed, middle()},     {418, kPlain, middle()},
        {419, kPlain, middle()},     {420, kPlain, middle()},   {155, kPlain, upper()},
        {156, kPlain, upper()},      {160, kPlain, middle()},   {459, kPlain, middle()},
        {460, kPlain, middle()},     {421, kPlain, upper()},    {422, kPlain, upper()},
        {423, kPlain, upper()},      {424, kPlain, upper()},    {425, kPlain, middle()},
        {426, kPlain, middle()},     {427, kPlain, middle()},   {428, kPlain, middle()},
        {429, kPlain, middle()},     {430, kPlain, middle()},   {431, kPlain, middle()},
        {162, kPlain, middle()},     {163, kPlain, middle()},   {433, kPlain, middle()},
        {434, kPlain, middle()},     {435, kPlain, middle()},   {436, kRed, middle()},
        {437, kPlain, middle()},     {164, kPlain, middle()},   {438, kPlain, middle()},
        {439, kPlain, middle()},     {440, kRed, middle()},     {441, kRed, middle()},
        {442, kPlain, middle()},     {443, kPlain, top()},      {445, kPlain, upper()},
        {444, kPlain, top()},        {166, kPlain, top()},      {167, kPlain, upper()},
        {462, kPlain, upper()},      {446, kPlain, upper()},    {447, kBig | kRed, upper()},
        {448, kBig | kRed, upper()}, {463, kPlain, upper()},    {450, kPlain, upper()},
        {451, kBig, middle()},       {452, kNoArrow, middle()}, {453, kPlain, upper()},
        {454, kPlain, upper()},      {464, kPlain, upper()},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(m.row);
        // Rows with a %s are measured with a five-letter name in its place; rows without one pass
        // unchanged.
        const std::string body = MVUtil::replace(text(m.row), "%s", "Ponta");
        msg(*t, body, m.where, m.options);
        // Draws before measuring, since label texts are only made when drawn.
        frames(1);
        const auto overflows = TextFit::findOverflows(t->layerNode.get(), engine::Rect(0, 0, 640, 1136));
        EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
    }
    // Clears the last message so that the walk below sees just the balloon and the counter, both
    // checked in one go.
    t->hideMessage();
    // With ad_height at 100, as UiTest sets it, the balloon stands at y 275.
    t->makeBalloon(text(158), engine::Vec2(194.f, Glimmora::ad_height + 175.f), false);
    // Set before showCounter(), so that the counter is shown with a target of 2.
    MVTutorialManager::setTargetNum(2);
    t->showCounter();
    frames(1);
    const auto overflows = TextFit::findOverflows(t->layerNode.get(), engine::Rect(0, 0, 640, 1136));
    EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
}

// Without a name function the cases are numbered: /0 is Japanese, /1 English, /2 Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, TutorialTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));
