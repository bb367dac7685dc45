#pragma once
// Small helpers the screens use on views: destroying a view's children (all, or all but one) and
// setting the opacity of a picture or a text while keeping its colour.

#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig::ViewUtils {

inline void DestroyAllChildren(View& view) {
    view.DestroyChildren();
}

inline void DestroyAllChildrenExceptIndex(int index, View& view) {
    for (std::size_t i = view.ChildCount(); i-- > 0;)
        if (static_cast<int>(i) != index)
            view.Child(i).Destroy();
}

inline void SetAlpha(Image& image, float alpha) {
    image.color.a = alpha;
}
inline void SetAlpha(Text& text, float alpha) {
    text.SetAlpha(alpha);
}
inline void SetHalfAlpha(Image& image) {
    SetAlpha(image, 0.5f);
}
inline void SetHalfAlpha(Text& text) {
    SetAlpha(text, 0.5f);
}

} // namespace idlerig::ViewUtils
