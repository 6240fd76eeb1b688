/*
 * Building blocks for the HUD and menu screens: labels in the language's font, size fitting,
 * sprites that are never null, and table upkeep. The fitting helpers measure a label as it stands,
 * so its text and font have to be set before they run. The shrink helpers overwrite the label's
 * scale instead of multiplying into it, so they can run again on a reused label. Functions that
 * adjust a given node return quietly when it is null.
 */
#include "Classes/ui/MVUIHelpers.h"

#include <algorithm>

#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVUtil.h"
#include "engine/assets/FontMap.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace MVUIHelpers {

engine::Label* makeLabel(const std::string& text, float size, const engine::Color3B& color) {
    // The language decides the size as well as the file, so font.size and not the requested size
    // goes to the label.
    const MVUtil::LabelFont font = MVUtil::fontForLang(size);
    engine::Label* label = engine::Label::createWithTTF(text, font.file, font.size);
    // An empty label replaces one that could not be made, so callers can set it up and add it
    // without a null check.
    if (label == nullptr) label = engine::Label::create();
    label->setTextColor(engine::Color4B(color, 255));
    return label;
}

float kerning(float designed) {
    // Only the file name matters here; the size of 1 is a filler.
    const std::string file = MVUtil::fontForLang(1.f).file;
    const engine::FontFace face = engine::FontMap::getInstance().resolve(file);
    // The face counts as the language's own font when its resolved path ends in the requested file
    // name. The length test comes first because the subtraction would wrap around for a shorter
    // path. With another face, a designed -5 becomes -0.5.
    const bool ownFont = face.path.size() >= file.size() &&
                         face.path.compare(face.path.size() - file.size(), file.size(), file) == 0;
    return ownFont ? designed : designed * 0.1f;
}

void setKerning(engine::Label* label, float designed) {
    if (label != nullptr) label->setAdditionalKerning(kerning(designed));
}

std::string text(int row) {
    std::string s = MVLang::lang(row);
    if (s.empty()) engine::logWarn("text row %d is missing; showing nothing", row);
    return s;
}

void shrinkToWidth(engine::Label* label, float maxWidth) {
    if (label == nullptr) return;
    const float width = label->getContentSize().width;
    // A label 300 wide with 240 to fill gets scale 0.8. One that fits is set back to 1, which also
    // undoes the shrink of an earlier text.
    label->setScale(width > maxWidth && width > 0.f ? maxWidth / width : 1.f);
}

void shrinkToBox(engine::Label* label, float maxWidth, float maxHeight) {
    if (label == nullptr) return;
    const engine::Size size = label->getContentSize();
    // The smaller ratio wins and keeps the proportions: a 200 × 100 block in a 100 × 80 box gets
    // 0.5, not 0.8.
    float scale = 1.f;
    if (size.width > maxWidth && size.width > 0.f) scale = std::min(scale, maxWidth / size.width);
    if (size.height > maxHeight && size.height > 0.f) scale = std::min(scale, maxHeight / size.height);
    label->setScale(scale);
}

void fitWrappedText(engine::Label* label, float maxHeight, float minSize) {
    if (label == nullptr) return;
    // The height is read again after each step, because a smaller font can re-wrap to fewer lines.
    // The next size is tested before it is set, so the font never drops below minSize.
    for (float size = label->getFontSize();
         label->getContentSize().height > maxHeight && size - 1.f >= minSize;) {
        size -= 1.f;
        label->setFontSize(size);
    }
    // Still too tall at the smallest size: scale the block as a last resort.
    shrinkToBox(label, label->getContentSize().width, maxHeight);
}

void fitTitle(engine::Button* button, float maxWidth, float maxHeight, float minSize) {
    engine::Label* title = button != nullptr ? button->getTitleRenderer() : nullptr;
    if (title == nullptr) return;
    auto tooBig = [&] {
        const engine::Size box = title->getContentSize();
        return (maxWidth > 0.f && box.width > maxWidth) || (maxHeight > 0.f && box.height > maxHeight);
    };
    const float original = button->getTitleFontSize();
    float size = original;
    while (tooBig() && size - 1.f >= minSize) {
        size -= 1.f;
        button->setTitleFontSize(size);
    }
    if (size < original)
        engine::logInfo("button title \"%s\" set at %.1f instead of %.1f to fit", title->getString().c_str(),
                        size, original);
}

void place(engine::Node* node, const engine::Vec2& anchor, float x, float y) {
    if (node == nullptr) return;
    node->setAnchorPoint(anchor);
    node->setPosition(x, y);
}

engine::Sprite* makeSprite(const std::string& path) {
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

engine::Sprite* makeNavigationBar(int textRow, float closeInset, std::function<void()> onClose) {
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    engine::Sprite* bar = makeSprite("map/navibar.png");
    bar->setName("navibar");
    place(bar, engine::Vec2::ANCHOR_TOP_LEFT, 0.f, visible.height);
    const engine::Size size = bar->getContentSize();

    engine::Label* title = makeLabel(text(textRow), 40.f, engine::Color3B::WHITE);
    title->setName("title");
    title->setPosition(size.width / 2.f, size.height / 2.f);
    // Leaves 100 points free on either side of the centred title.
    shrinkToWidth(title, size.width - 200.f);
    bar->addChild(title);

    auto* close = engine::Button::create("ui/popup/close.png");
    close->setName("close");
    // Half the button's width comes off along with the inset, so the inset is measured to the
    // button's right edge.
    close->setPosition(size.width - close->getContentSize().width / 2.f - closeInset, size.height / 2.f);
    // onClose is called without a test, so the caller must pass a callable function.
    close->addClickEventListener([onClose = std::move(onClose)](engine::Ref*) { onClose(); });
    bar->addChild(close);
    return bar;
}

engine::TableView* makeCardRow(engine::TableViewDataSource* source, engine::TableViewDelegate* delegate,
                               const engine::Size& size) {
    engine::TableView* row = engine::TableView::create(source, size);
    row->setName("tableView");
    place(row, engine::Vec2::ANCHOR_BOTTOM_LEFT, 0.f, 0.f);
    row->setDirection(engine::ScrollView::Direction::Horizontal);
    row->setDelegate(delegate);
    return row;
}

void reloadInPlace(engine::TableView* table) {
    if (table == nullptr) return;
    // The offset is read before the reload can change it, and put back without animation so the
    // row does not visibly slide.
    const engine::Vec2 offset = table->getContentOffset();
    table->reloadData();
    table->setContentOffset(offset, false);
}

void detachTable(engine::TableView* table) {
    if (table == nullptr) return;
    table->setDelegate(nullptr);
    table->setDataSource(nullptr);
}

}  // namespace MVUIHelpers
