// Every message, balloon and counter text of the tutorial fits its box in every language.
#include <string>

#include "Classes/scene/MVTutorialManager.h"
#include "Classes/scene/MVTutorialStepSupport.h"
#include "PopupTestSupport.h"
#include "TextFit.h"

// Each language is a separate run: `start` prepares the popup scene in that language, then the one
// test sends the messages through the same tutorial manager and measures its layer after every
// one.
class TutorialTexts : public PopupTest, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    void SetUp() override { start(GetParam()); }
};

TEST_P(TutorialTexts, FitTheirBoxes) {
    MVTutorialManager* t = MVTutorialManager::getInstance();
    // The manager builds its boxes, balloon and counter under `layerNode`, so this node must be in
    // the running scene to be drawn, and it is the root that the checks below walk.
    layer->addChild(t->layerNode.get(), 201);
    using namespace MVTutorialStepSupport;
    // `row` picks the text, `options` are flags that may be joined, as in `kBig | kRed`, and
    // `where` is the box's place. A text is only proven to fit with the options and place given
    // here, so an entry has to follow the step that shows it.
    struct Message {
        int row;
        int options;
        engine::Vec2 where;
    };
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
        // Names the row in every failure below, since the messages share one test.
        SCOPED_TRACE(m.row);
        // Fills the name slot with a five-letter name, so the fit is proven for names about that
        // wide; texts without "%s" pass unchanged.
        const std::string body = MVUtil::replace(text(m.row), "%s", "Ponta");
        // The pictures the steps name instead of the walking pair.
        const std::string picture = m.row == 462 || m.row == 450   ? "ui/reboss/btn.png"
                                    : m.row == 453 || m.row == 454 ? "chara/witch.png"
                                    : m.row == 464                 ? "item/treasure.png"
                                    : m.row == 426                 ? "item/een.png"
                                    : m.row == 445 || m.row == 444 ? "item/seed.png"
                                                                   : "chara/walk/00_0_01.png";
        msg(*t, body, m.where, picture, m.options);
        // The box must be drawn once before its letters can be measured.
        frames(1);
        const auto overflows = TextFit::findOverflows(t->layerNode.get(), engine::Rect(0, 0, 640, 1136));
        EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
        // The letters end short of the speaker's picture beside them.
        const auto covered = TextFit::findCoveredPictures(t->layerNode.get());
        EXPECT_TRUE(covered.empty()) << picture << ":\n" << TextFit::describe(covered);
        // The blinking next-arrow stays clear of the letters, and a button shown as the box's picture
        // inside the box.
        engine::Node* box = t->layerNode->getChildByTag(MVTutorialManager::kTagMessage);
        // Fatal, since the box is dereferenced right below; a missing one ends the run for this
        // language.
        ASSERT_NE(box, nullptr);
        auto* words = box->getChildByTag<engine::Label*>(MVTutorialManager::kTagMessageText);
        engine::Node* arrow = box->getChildByTag(MVTutorialManager::kTagMessageArrow);
        if (arrow->isVisible()) {
            // The arrow's bounds are in the box's coordinates, but `inkTouches` wants screen
            // points. Converting both corners, not just the origin, also carries the box's scale:
            // a 30-point arrow in a box at 0.5 is tested as 15 points.
            const engine::Rect local = arrow->getBoundingBox();
            const engine::Vec2 low = box->convertToWorldSpace(local.origin);
            const engine::Vec2 high =
                box->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
            EXPECT_FALSE(
                TextFit::inkTouches(words, engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y)))
                << words->getString();
        }
        // The two rectangles live in different spaces, the box's in its parent and the picture's
        // in the box. So only the box's size is used below, with its lower left corner taken as 0,
        // 0.
        const engine::Rect boxRect = box->getBoundingBox();
        const engine::Rect drawn = box->getChildByTag(MVTutorialManager::kTagMessageChara)->getBoundingBox();
        // (The character pictures have clear margins; the button shown as a picture has none.)
        if (picture == "ui/reboss/btn.png") {
            // The far edges get half a point for rounding, the near ones none: in a box 600 wide,
            // a right edge at 600.4 passes and 600.6 fails, as does a left edge at -0.1.
            EXPECT_TRUE(drawn.getMinX() >= 0.f && drawn.getMaxX() <= boxRect.size.width + 0.5f &&
                        drawn.getMinY() >= 0.f && drawn.getMaxY() <= boxRect.size.height + 0.5f)
                << picture << " (" << drawn.getMinX() << "–" << drawn.getMaxX() << ", " << drawn.getMinY()
                << "–" << drawn.getMaxY() << ") leaves the box of " << boxRect.size.width << " × "
                << boxRect.size.height;
        }
    }
    // The last message is dismissed first, then balloon and counter are put up together and
    // measured in one frame. With an `ad_height` of 100 the balloon's y is 275.
    t->hideMessage();
    t->makeBalloon(text(158), engine::Vec2(194.f, Glimmora::ad_height + 175.f), false);
    MVTutorialManager::setTargetNum(2);
    t->showCounter();
    frames(1);
    const auto overflows = TextFit::findOverflows(t->layerNode.get(), engine::Rect(0, 0, 640, 1136));
    EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
}

// No name generator is given, so gtest numbers the runs in this order: 0 is Japanese, 1 English, 2
// Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, TutorialTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));
